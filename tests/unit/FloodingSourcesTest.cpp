// Which addresses answer for more MAC addresses than cameras do: the handful
// one address may answer with, the record that takes it past, the count and
// its text, the limit of the count, and a flooding source from one scan to
// the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/FloodingSources.h"

namespace norvane::testing {
namespace {

constexpr Ipv4Octets kNeighbour{127, 0, 0, 99}, kCamera{127, 10, 0, 1};

// Spreads the low 32 bits of n over the four middle bytes, so different small numbers give
// different addresses: 1,000 is 0x03E8 and gives 06:00:00:03:E8:01. The first byte marks a locally
// administered, unicast address.
MacBytes MadeUpMac(long n) {
  return {0x06,
          static_cast<std::uint8_t>(n >> 24),
          static_cast<std::uint8_t>(n >> 16),
          static_cast<std::uint8_t>(n >> 8),
          static_cast<std::uint8_t>(n),
          0x01};
}

// Notes `count` distinct MAC addresses from `source`, the first numbered `first`; the last verdict.
SourceVerdict Spray(FloodingSources& sources, const Ipv4Octets& source, long count, long first = 0) {
  // Also the answer when count is zero and nothing is noted.
  SourceVerdict last = SourceVerdict::kCamera;
  for (long n = first; n < first + count; ++n) last = sources.Note(source, MadeUpMac(n));
  return last;
}

TEST(FloodingSources, AnAddressIsCamerasUpToAHandfulOfMacAddressesAndAFloodPastIt) {
  FloodingSources sources;
  // Notes the numbers 0 to 15, as the handful is 16.
  EXPECT_EQ(Spray(sources, kNeighbour, kMacsPerSource), SourceVerdict::kCamera) << "a handful: cameras sharing it";
  EXPECT_EQ(sources.Note(kNeighbour, MadeUpMac(0)), SourceVerdict::kCamera) << "a MAC address it had, again";
  EXPECT_FALSE(sources.Floods(kNeighbour));
  // Number 16 is the seventeenth distinct address. kBecameFlooding comes back for the record that
  // crosses the limit, and kFlooding for those after it.
  EXPECT_EQ(sources.Note(kNeighbour, MadeUpMac(kMacsPerSource)), SourceVerdict::kBecameFlooding);
  EXPECT_TRUE(sources.Floods(kNeighbour));
  EXPECT_EQ(sources.Note(kNeighbour, MadeUpMac(0)), SourceVerdict::kFlooding) << "from then on, every record";
  EXPECT_EQ(sources.Note(kCamera, MadeUpMac(0)), SourceVerdict::kCamera) << "another address is judged by itself";
  EXPECT_FALSE(sources.Floods(kCamera));
}

TEST(FloodingSources, AFloodIsToldOnceWithHowManyMacAddressesItAnsweredFor) {
  const struct {
    const char* name;
    // The first row is one past the limit, 16 + 1 = 17. The last goes 500 past kCountedMacs, where
    // the text must say "more than" instead of giving a number that is too low.
    long macs;    // distinct MAC addresses sent
    int repeats;  // times each is sent
    std::string text;
  } cases[] = {
      {"just past the handful", kMacsPerSource + 1, 1, "127.0.0.99 answers for 17 MAC addresses"},
      {"repeats count once", 1'000, 3, "127.0.0.99 answers for 1,000 MAC addresses"},
      {"a spray", 48'211, 1, "127.0.0.99 answers for 48,211 MAC addresses"},
      {"counting stops at its limit", static_cast<long>(FloodingSources::kCountedMacs) + 500, 1,
       "127.0.0.99 answers for more than 65,536 MAC addresses"},
  };
  for (const auto& c : cases) {
    FloodingSources sources;
    // Each round starts again at number 0, so it sends the same addresses: 3 rounds of 1,000 still
    // count as 1,000.
    for (int r = 0; r < c.repeats; ++r) Spray(sources, kNeighbour, c.macs);
    Spray(sources, kCamera, 1);
    const std::vector<FloodingSource> floods = sources.Floods();
    // ASSERT, because the next line reads floods[0].
    ASSERT_EQ(floods.size(), 1u) << c.name << ": the camera beside it is no flood";
    EXPECT_EQ(FloodingSourceText(floods[0]), c.text) << c.name;
  }
}

TEST(FloodingSources, AFloodingSourceKeepsOnlyAFewRows) {
  FloodingSources sources;
  EXPECT_FALSE(sources.TakeRow(kNeighbour)) << "no flood yet: no flood rows";
  Spray(sources, kNeighbour, 1'000);
  // The bound of 100 ends the loop even if TakeRow never refuses, so that fault shows as a wrong
  // count and not as a hang.
  int rows = 0;
  while (rows < 100 && sources.TakeRow(kNeighbour)) ++rows;
  EXPECT_EQ(rows, kFloodRowsPerSource);
}

TEST(FloodingSources, AFloodGoesOnFromTheFirstRecordOfTheNextScanUntilAScanWithinTheHandful) {
  FloodingSources sources;
  Spray(sources, kNeighbour, 100);
  // Starts the count afresh but keeps the mark of a source that flooded the scan just ended.
  sources.NewScan();
  EXPECT_TRUE(sources.Floods(kNeighbour)) << "it flooded the last scan";
  EXPECT_EQ(sources.Note(kNeighbour, MadeUpMac(5'000)), SourceVerdict::kFlooding)
      << "its first record already answers nothing";
  EXPECT_TRUE(sources.Floods().empty()) << "one MAC address in this scan is no flood to tell";
  // The scan that ends here held one address from this source, so its mark is dropped.
  sources.NewScan();
  EXPECT_FALSE(sources.Floods(kNeighbour)) << "a whole scan within the handful: judged anew";
  EXPECT_EQ(sources.Note(kNeighbour, MadeUpMac(1)), SourceVerdict::kCamera);
}

TEST(FloodingSources, ManyFloodingSourcesAreAllToldAndOnlyAFewCountedInFull) {
  FloodingSources sources;
  const int floods = static_cast<int>(FloodingSources::kCountedSources) + 2;
  // Blocks 1,000 apart keep the sources' addresses from overlapping: source 1 sends numbers 1,000
  // to 1,199.
  for (int i = 0; i < floods; ++i) Spray(sources, {127, 0, 1, static_cast<std::uint8_t>(i)}, 200, i * 1000L);
  const std::vector<FloodingSource> told = sources.Floods();
  ASSERT_EQ(told.size(), static_cast<std::size_t>(floods));
  EXPECT_EQ(FloodingSourceText(told.front()), "127.0.1.0 answers for 200 MAC addresses") << "in the order they began";
  // For such a source only the crossing of the handful is known, hence 16 and not 200.
  EXPECT_EQ(FloodingSourceText(told.back()), "127.0.1.9 answers for more than 16 MAC addresses")
      << "past the counted ones, what is known";
}

}  // namespace
}  // namespace norvane::testing
