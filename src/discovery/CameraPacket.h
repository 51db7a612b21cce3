// One 235-byte record serves as search request, reply and command alike. Some
// fields sit at odd offsets, so instead of a packed struct the record stays raw
// bytes, and each field is read and written through a typed descriptor below.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/Addresses.h"

namespace norvane {

inline constexpr std::size_t CAMERA_PACKET_SIZE = 235;
// A reply may omit the trailing run time.
inline constexpr std::size_t CAMERA_PACKET_SHORT_SIZE = 231;
// "strx" on the wire.
inline constexpr std::uint32_t CAMERA_MAGIC = 0x73747278;

// Operation codes (byte 0).
inline constexpr std::uint8_t OPC_SEARCH_REPLY = 2;
inline constexpr std::uint8_t OPC_LISTED = 3;
inline constexpr std::uint8_t OPC_SET_IP = 4;
inline constexpr std::uint8_t OPC_REBOOT = 8;
inline constexpr std::uint8_t OPC_SET_MAC = 11;
inline constexpr std::uint8_t OPC_SET_AUTO_IP = 12;
inline constexpr std::uint8_t OPC_SET_DHCP = 13;
inline constexpr std::uint8_t OPC_SEARCH = 14;
inline constexpr std::uint8_t OPC_UPDATE_COMPLETE = 15;
inline constexpr std::uint8_t OPC_FACTORY = 16;
inline constexpr std::uint8_t OPC_ZOOM_IN_STEP = 19;
inline constexpr std::uint8_t OPC_ZOOM_OUT_STEP = 20;
inline constexpr std::uint8_t OPC_ZOOM_IN = 25;
inline constexpr std::uint8_t OPC_ZOOM_OUT = 26;
inline constexpr std::uint8_t OPC_ZOOM_STOP = 27;
inline constexpr std::uint8_t OPC_KEY_UP = 30;
inline constexpr std::uint8_t OPC_KEY_DOWN = 31;
inline constexpr std::uint8_t OPC_KEY_LEFT = 32;
inline constexpr std::uint8_t OPC_KEY_RIGHT = 33;
inline constexpr std::uint8_t OPC_KEY_CENTER = 34;

// Mode bits of the `flags` field, counted in its host-order value.
inline constexpr std::uint32_t FLAG_AUTO_IP = 1u << 0;
inline constexpr std::uint32_t FLAG_DHCP = 1u << 1;

struct U8Field {
  std::size_t offset;
};
struct U32BeField {
  std::size_t offset;
};
struct Ipv4Field {
  std::size_t offset;
};
struct MacField {
  std::size_t offset;
};
struct TextField {
  std::size_t offset;
  std::size_t size;
};
struct BytesField {
  std::size_t offset;
  std::size_t size;
};

// Every field of the record, at its wire offset.
namespace fields {
inline constexpr U8Field opcode{0};
inline constexpr U8Field opFlag{1};
inline constexpr BytesField reserved1{2, 2};
inline constexpr U32BeField searchTick{4};
inline constexpr U32BeField magic{8};
inline constexpr Ipv4Field ipAddr{12};
inline constexpr MacField macAddr{16};
inline constexpr BytesField reserved2{22, 10};
inline constexpr Ipv4Field newIpAddr{32};
inline constexpr Ipv4Field netMask{36};
inline constexpr Ipv4Field gateway{40};
inline constexpr Ipv4Field dns1{44};
inline constexpr Ipv4Field dns2{48};
inline constexpr BytesField reserved3{52, 12};
inline constexpr U32BeField httpPort{64};
inline constexpr TextField userId{68, 128};
inline constexpr U32BeField rtspPort{196};
inline constexpr TextField fwVersion{200, 21};
inline constexpr U32BeField flags{221};
inline constexpr MacField newMacAddr{225};
inline constexpr U32BeField runTime{231};
}  // namespace fields

struct CameraPacket {
  std::array<std::uint8_t, CAMERA_PACKET_SIZE> bytes{};

  std::uint8_t Get(U8Field f) const { return bytes[f.offset]; }
  void Set(U8Field f, std::uint8_t value) { bytes[f.offset] = value; }

  std::uint32_t Get(U32BeField f) const;
  void Set(U32BeField f, std::uint32_t value);

  Ipv4Octets Get(Ipv4Field f) const;
  void Set(Ipv4Field f, const Ipv4Octets& value);

  MacBytes Get(MacField f) const;
  void Set(MacField f, const MacBytes& value);

  // A text field's bytes, stopping at a NUL; a field without one is read whole and never past its end.
  std::string Get(TextField f) const;
  // Writes `text`, cut to the field's size, and zero-fills the rest of the field.
  void Set(TextField f, std::string_view text);

  std::uint8_t opcode() const { return Get(fields::opcode); }
  bool HasFlag(std::uint32_t flag) const { return (Get(fields::flags) & flag) != 0; }
  // Sets or clears one mode bit, leaving the other bits as they are.
  void SetFlag(std::uint32_t flag, bool on);

  friend bool operator==(const CameraPacket&, const CameraPacket&) = default;
};

// A search request: all zero but the opcode, the sender's tick count and the magic.
CameraPacket BuildSearchRequest(std::uint32_t tickCount);

// Copies a datagram of 235 or 231 bytes into a zero-filled record; any other
// length is refused. The contents are not judged here (see IsValidReply).
std::optional<CameraPacket> AcceptDatagram(std::span<const std::uint8_t> datagram);

// True when the record is a search reply carrying the magic.
bool IsValidReply(const CameraPacket& record);

// True for the four commands that change a camera's settings.
bool IsSettingsCommand(std::uint8_t opcode);

// Turns a record into a command in place: writes the opcode and, for the
// settings commands, an opFlag of 1. Other bytes stay as the camera sent them.
void MakeCommand(CameraPacket& record, std::uint8_t opcode);

}  // namespace norvane
