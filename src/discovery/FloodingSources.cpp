/*
 * Tells flooding sources from cameras by counting the distinct MAC addresses each source address
 * answers with. Note creates the entries in m_sources and passes judgement; Floods and TakeRow
 * only look entries up. NewScan carries a flooding verdict over but empties its counts, so the
 * list of floods checks the remembered MAC addresses as well as the flag.
 */
#include "discovery/FloodingSources.h"

#include <algorithm>

#include "discovery/CameraText.h"

namespace norvane {

namespace {

std::uint32_t SourceKey(const Ipv4Octets& address) {
  std::uint32_t key = 0;
  for (std::uint8_t b : address) key = (key << 8) | b;
  return key;
}

std::uint64_t FloodMacKey(const MacBytes& mac) {
  std::uint64_t key = 0;
  for (std::uint8_t b : mac) key = (key << 8) | b;
  return key;
}

Ipv4Octets SourceOf(std::uint32_t key) {
  return {static_cast<std::uint8_t>(key >> 24), static_cast<std::uint8_t>(key >> 16),
          static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key)};
}

// 48211 as "48,211".
std::string WithThousands(long number) {
  std::string digits = std::to_string(number);
  // Works from the right, so an insertion never shifts a position still to come: 1234567 gets
  // commas at 4, then at 1.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

}  // namespace

std::string FloodingSourceText(const FloodingSource& flood) {
  return FormatIpAddr(flood.source) + " answers for " + (flood.more ? "more than " : "") + WithThousands(flood.macs) +
         " MAC addresses";
}

SourceVerdict FloodingSources::Note(const Ipv4Octets& source, const MacBytes& mac) {
  const std::uint32_t key = SourceKey(source);
  auto found = m_sources.find(key);
  if (found == m_sources.end()) {
    // A source past the limit gets no entry, so Floods and TakeRow both answer false for it.
    if (m_sources.size() >= kFollowedSources) return SourceVerdict::kCamera;
    found = m_sources.emplace(key, Followed{}).first;
  }
  Followed& followed = found->second;
  const std::uint64_t macKey = FloodMacKey(mac);
  // The first MAC addresses, up to the handful and one, tell whether the address floods.
  const bool known = std::find(followed.macs.begin(), followed.macs.end(), macKey) != followed.macs.end();
  // Stops at 17 entries, one past the 16 allowed: the 17th distinct address is what proves a
  // flood.
  if (!known && followed.macs.size() <= static_cast<std::size_t>(kMacsPerSource)) followed.macs.push_back(macKey);
  if (followed.flooding) {
    if (followed.counting && !followed.more) {
      if (followed.counted.size() < kCountedMacs) {
        followed.counted.insert(macKey);
      } else if (followed.counted.count(macKey) == 0) {
        // Only an address not yet counted sets this; a repeat arriving at a full set proves
        // nothing more.
        followed.more = true;
      }
    }
    return SourceVerdict::kFlooding;
  }
  if (followed.macs.size() <= static_cast<std::size_t>(kMacsPerSource)) return SourceVerdict::kCamera;
  followed.flooding = true;
  followed.order = ++m_floodsBegun;
  if (m_countingSources < kCountedSources) {
    ++m_countingSources;
    followed.counting = true;
    // These came before counting began and would otherwise be missing from the total.
    followed.counted.insert(followed.macs.begin(), followed.macs.end());
  }
  return SourceVerdict::kBecameFlooding;
}

bool FloodingSources::Floods(const Ipv4Octets& source) const {
  const auto found = m_sources.find(SourceKey(source));
  return found != m_sources.end() && found->second.flooding;
}

bool FloodingSources::TakeRow(const Ipv4Octets& source) {
  const auto found = m_sources.find(SourceKey(source));
  // Does not check that the source floods; callers establish that first.
  if (found == m_sources.end() || found->second.rows >= kFloodRowsPerSource) return false;
  ++found->second.rows;
  return true;
}

void FloodingSources::NewScan() {
  std::unordered_map<std::uint32_t, Followed> kept;
  m_countingSources = 0;
  m_floodsBegun = 0;
  for (const auto& [key, followed] : m_sources) {
    // Flooded in the last scan: more MAC addresses than the handful.
    if (!followed.flooding || followed.macs.size() <= static_cast<std::size_t>(kMacsPerSource)) continue;
    // Starts with no MAC addresses and no rows taken, so the source has its full row allowance
    // again.
    Followed again;
    again.flooding = true;
    again.order = ++m_floodsBegun;
    if (m_countingSources < kCountedSources) {
      ++m_countingSources;
      again.counting = true;
    }
    kept.emplace(key, std::move(again));
  }
  m_sources = std::move(kept);
}

std::vector<FloodingSource> FloodingSources::Floods() const {
  std::vector<std::pair<long, FloodingSource>> floods;
  for (const auto& [key, followed] : m_sources) {
    // Remembered from the last scan, but within the handful in this one: no flood now.
    if (!followed.flooding || followed.macs.size() <= static_cast<std::size_t>(kMacsPerSource)) continue;
    // Past the counted sources, what is known: more than the handful.
    const long macs = followed.counting ? static_cast<long>(followed.counted.size()) : long{kMacsPerSource};
    // An uncounted source reads "more than 16", the one thing known about it.
    floods.emplace_back(followed.order, FloodingSource{SourceOf(key), macs, followed.more || !followed.counting});
  }
  // The map has no useful order of its own; the numbers from m_floodsBegun are unique within a
  // scan.
  std::sort(floods.begin(), floods.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<FloodingSource> result;
  result.reserve(floods.size());
  for (auto& [order, flood] : floods) result.push_back(flood);
  return result;
}

}  // namespace norvane
