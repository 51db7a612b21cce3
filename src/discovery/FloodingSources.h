// Which addresses answer for more MAC addresses than cameras do. A camera is
// its address: one address answers with one MAC address, or with a handful
// when cameras share an address by mistake (several fresh cameras on their
// factory address). An address that answers with more than that is a host
// making records up, a flooding source, not cameras: the scan holds it to a
// few rows that count for nothing and says so once, so that it can neither
// crowd out the cameras nor pass for a fleet.
//
// Memory stays bounded under any flood: the addresses followed, the MAC
// addresses remembered for each, and the flooding sources counted in full
// all have a limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Addresses.h"
#include "discovery/CameraPacket.h"

namespace norvane {

// MAC addresses one address may answer with and still be cameras.
inline constexpr int kMacsPerSource = 16;
// Rows a flooding source keeps in the table, so the operator sees what it sends.
inline constexpr int kFloodRowsPerSource = 4;

// What a record says about the address it came from.
enum class SourceVerdict {
  kCamera,          // within the handful: the record may be a camera's
  kBecameFlooding,  // this record took the address past the handful
  kFlooding,        // the address floods already
};

// A flooding source as a scan saw it: how many MAC addresses it answered for.
struct FloodingSource {
  Ipv4Octets source{};
  long macs = 0;
  bool more = false;  // counting stopped at `macs`: there were more
};

// "127.0.0.99 answers for 48,211 MAC addresses" ("more than 65,536" once
// counting stopped).
std::string FloodingSourceText(const FloodingSource& flood);

class FloodingSources {
 public:
  // Addresses followed at once; records from further ones are let through
  // unjudged (the table's own limits then hold them).
  static constexpr std::size_t kFollowedSources = 40'000;
  // Flooding sources whose MAC addresses are counted, and how many each.
  static constexpr std::size_t kCountedSources = 8;
  static constexpr std::size_t kCountedMacs = 65'536;

  // Notes a record with `mac` from `source`.
  SourceVerdict Note(const Ipv4Octets& source, const MacBytes& mac);
  bool Floods(const Ipv4Octets& source) const;
  // Whether a flooding source may have one more row listed; counts it when so.
  bool TakeRow(const Ipv4Octets& source);

  // A new scan: counting starts again. An address that flooded in the last
  // scan stays a flooding source from its first record on, so its records
  // never pass for cameras while it takes the handful again; one that answers
  // within the handful through a whole scan is judged anew in the next.
  void NewScan();

  // The flooding sources of this scan, in the order they began to flood.
  std::vector<FloodingSource> Floods() const;

 private:
  struct Followed {
    std::vector<std::uint64_t> macs;            // the first ones, up to the handful and one
    std::unordered_set<std::uint64_t> counted;  // a counted flooding source's, up to kCountedMacs
    bool flooding = false;
    bool counting = false;  // one of the kCountedSources
    bool more = false;      // counting stopped
    int rows = 0;           // rows listed while flooding
    long order = 0;         // when it began to flood
  };

  std::unordered_map<std::uint32_t, Followed> m_sources;
  std::size_t m_countingSources = 0;
  long m_floodsBegun = 0;
};

}  // namespace norvane
