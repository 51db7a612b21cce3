// The searches this run has sent, and whether a reply answers one of them.
//
// Any host on the network can send a record to the reply port at any moment,
// and a camera's late answer to an earlier run's search looks like any other.
// A reply counts as an answer only when it shows that it answers a search of
// this run: it carries back the tick of one of them, or, from a camera that
// does not carry the tick back (the field reads 0), it arrives after this run's
// first search and within the answer time of the latest one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_set>

namespace norvane {

enum class Freshness {
  kStale,   // answers no search of this run
  kTimely,  // no tick carried back, but it came while a search of this run was open
  kEchoed,  // carries back the tick of a search of this run
};

class SearchLedger {
 public:
  // How long after a search a reply without a tick still counts as its answer:
  // the second a scan keeps listening after its last search.
  static constexpr std::uint32_t kAnswerTimeMs = 1000;
  // Ticks remembered: over five hours of searches back to back.
  static constexpr std::size_t kRememberedSearches = 65536;

  // A search carrying `tick` went out.
  void Sent(std::uint32_t tick);
  // Whether a reply carrying `replyTick`, judged when the tick count reads
  // `now`, answers a search of this run.
  Freshness Judge(std::uint32_t replyTick, std::uint32_t now) const;
  bool AnySent() const { return !m_order.empty(); }

 private:
  std::deque<std::uint32_t> m_order;  // oldest first, for forgetting
  std::unordered_multiset<std::uint32_t> m_ticks;
  std::uint32_t m_lastTick = 0;
};

}  // namespace norvane
