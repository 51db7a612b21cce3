// Which replies answer a search of this run: the tick carried back, or a reply
// without one that came while a search was open.
#include <gtest/gtest.h>

#include "discovery/SearchLedger.h"

namespace norvane {
namespace {

// One row of the table below. `name` becomes part of the test's name, so it holds only letters and
// digits.
struct JudgeCase {
  const char* name;
  std::vector<std::uint32_t> sent;  // ticks of the searches sent, in order
  // Zero stands for a reply that carries no tick; such a reply is judged by `now` alone.
  std::uint32_t replyTick;
  std::uint32_t now;
  Freshness expected;
};

class SearchLedgerJudges : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(SearchLedgerJudges, AReplyByItsTickAndWhenItCame) {
  const JudgeCase& c = GetParam();
  SearchLedger ledger;
  for (std::uint32_t tick : c.sent) ledger.Sent(tick);
  EXPECT_EQ(ledger.Judge(c.replyTick, c.now), c.expected);
}

// Without a tick the time counts from the latest search, limit included: after 600, a reply at 600
// + kAnswerTimeMs is timely and one at 601 + kAnswerTimeMs is stale. Across the wrap, unsigned
// subtraction still gives the true age: 0x10 - 0xFFFFFF00 = 0x110, or 272 ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchLedgerJudges,
    ::testing::Values(
        JudgeCase{"BeforeAnySearchNothingIsAnAnswer", {}, 0, 100, Freshness::kStale},
        JudgeCase{"BeforeAnySearchNotEvenAPlausibleTick", {}, 5000, 5000, Freshness::kStale},
        JudgeCase{"TheTickOfTheLatestSearch", {300, 600}, 600, 650, Freshness::kEchoed},
        JudgeCase{"TheTickOfAnEarlierSearchOfThisRun", {300, 600, 900}, 300, 950, Freshness::kEchoed},
        JudgeCase{"ATickThisRunNeverSent", {300, 600}, 450, 650, Freshness::kStale},
        JudgeCase{"AnEchoedTickCountsLongAfter", {300}, 300, 300 + 60'000, Freshness::kEchoed},
        JudgeCase{"NoTickWithinTheAnswerTime", {300, 600}, 0, 600 + SearchLedger::kAnswerTimeMs, Freshness::kTimely},
        JudgeCase{"NoTickAfterTheAnswerTime", {300, 600}, 0, 601 + SearchLedger::kAnswerTimeMs, Freshness::kStale},
        JudgeCase{"NoTickAcrossTheTickCountsWrap", {0xFFFFFF00u}, 0, 0x10u, Freshness::kTimely}),
    [](const ::testing::TestParamInfo<JudgeCase>& info) { return std::string(info.param.name); });

TEST(SearchLedger, ForgetsTheOldestTicksBeyondWhatItRemembers) {
  SearchLedger ledger;
  // Sends one search more than the ledger remembers, with ticks 300, 600, 900 and so on. That
  // pushes out 300 and leaves 600 as the oldest one known.
  for (std::uint32_t i = 1; i <= SearchLedger::kRememberedSearches + 1; ++i) ledger.Sent(i * 300);
  EXPECT_EQ(ledger.Judge(300, 0), Freshness::kStale) << "the first search is forgotten";
  EXPECT_EQ(ledger.Judge(600, 0), Freshness::kEchoed);
}

}  // namespace
}  // namespace norvane
