// What is wrong with a listed camera as seen from here: its MAC address is
// shared by another camera (a clone; every command addressed by MAC reaches
// both), its IP address is shared by a camera with another MAC address, its
// address and mask put it outside the subnet of the interface it was seen on
// (it answers the search, but its web page and firmware upload cannot work),
// its record answered no search of this run (a late answer, or a made-up
// one), its record names another address than the one it came from, or a
// port no TCP or RTSP service can have.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Addresses.h"
#include "discovery/CameraReply.h"

namespace norvane {

enum class HealthFlag : unsigned {
  kDuplicateMac = 1u << 0,
  kDuplicateIp = 1u << 1,
  kSubnetMismatch = 1u << 2,
  kUnanswered = 1u << 3,
  kAddressMismatch = 1u << 4,
  kBadPort = 1u << 5,
};
inline constexpr HealthFlag kHealthFlags[] = {HealthFlag::kDuplicateMac,    HealthFlag::kDuplicateIp,
                                              HealthFlag::kSubnetMismatch,  HealthFlag::kUnanswered,
                                              HealthFlag::kAddressMismatch, HealthFlag::kBadPort};
// The flags that keep a firmware image from being sent to a camera: where it
// would go is not where the camera answered from.
inline constexpr unsigned kNoUploadFlags = static_cast<unsigned>(HealthFlag::kUnanswered) |
                                           static_cast<unsigned>(HealthFlag::kAddressMismatch) |
                                           static_cast<unsigned>(HealthFlag::kBadPort);

// A set of flags, one bit each.
class HealthFlags {
 public:
  constexpr HealthFlags() = default;
  constexpr bool Has(HealthFlag flag) const { return (m_bits & static_cast<unsigned>(flag)) != 0; }
  constexpr void Set(HealthFlag flag, bool on) {
    m_bits = on ? m_bits | static_cast<unsigned>(flag) : m_bits & ~static_cast<unsigned>(flag);
  }
  constexpr bool Any() const { return m_bits != 0; }
  constexpr unsigned Bits() const { return m_bits; }
  bool operator==(const HealthFlags&) const = default;

 private:
  unsigned m_bits = 0;
};

// "duplicate MAC", "duplicate IP", "subnet mismatch", "answered no search",
// "address mismatch", "bad port".
std::string_view ToString(HealthFlag flag);
// The flags' names joined by ", "; empty for none.
std::string HealthText(HealthFlags flags);

// Whether `address` lies in the subnet of `network` under `mask`.
bool InSubnet(const Ipv4Octets& address, const Ipv4Octets& network, const Ipv4Octets& mask);

// A camera is out of reach when its own address and mask do not hold the local
// address its reply reached (it would send its answers to a gateway), or the
// receiving interface's subnet does not hold the camera's address (this host
// would). Without a known interface nothing is flagged.
bool IsSubnetMismatch(const Ipv4Octets& cameraAddress, const Ipv4Octets& cameraMask, const ReplyOrigin& origin);

// The record names another address than the one its reply came from (an
// unknown source, 0.0.0.0, names none).
bool IsAddressMismatch(const Ipv4Octets& recordAddress, const ReplyOrigin& origin);

// A port field holds a number no port can have (0, or above 65535).
bool IsBadPort(std::uint32_t port);

// The lowest host address of the subnet `local`/`mask` that is neither `local`
// nor in `taken` (network and broadcast addresses excluded), or nothing when
// the subnet is full or has no host addresses.
std::optional<Ipv4Octets> NextFreeAddress(const Ipv4Octets& local, const Ipv4Octets& mask,
                                          const std::vector<Ipv4Octets>& taken);

}  // namespace norvane
