/*
 * Keeps each remembered tick twice, in a queue for its age and in a multiset for lookup.
 */
#include "discovery/SearchLedger.h"

namespace norvane {

void SearchLedger::Sent(std::uint32_t tick) {
  m_order.push_back(tick);
  m_ticks.insert(tick);
  m_lastTick = tick;
  if (m_order.size() > kRememberedSearches) {
    // Erasing by iterator removes one copy; by value, a newer search with the same tick would be
    // forgotten too.
    m_ticks.erase(m_ticks.find(m_order.front()));
    m_order.pop_front();
  }
}

Freshness SearchLedger::Judge(std::uint32_t replyTick, std::uint32_t now) const {
  if (m_order.empty()) return Freshness::kStale;
  if (replyTick != 0) return m_ticks.contains(replyTick) ? Freshness::kEchoed : Freshness::kStale;
  // Unsigned difference: the tick count wraps.
  return now - m_lastTick <= kAnswerTimeMs ? Freshness::kTimely : Freshness::kStale;
}

}  // namespace norvane
