// What a camera reports while it writes an image, and when.
#include <gtest/gtest.h>

#include <vector>

#include "WriteProgress.h"

namespace norvane::camsim {
namespace {

using std::chrono::milliseconds;

// The normal sequence has 11 steps from 0 to 100. The garbage one still ends at 100 after its
// impossible 200, while the nonsense one holds no valid percentage at all: as signed bytes its
// values are -56, -1 and -100.
TEST(WriteProgress, EachFaultHasItsOwnSequence) {
  const struct {
    ProgressFault fault;
    std::vector<std::uint8_t> percentages;
  } cases[] = {
      {ProgressFault::kNone, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
      {ProgressFault::kSilent, {}},
      {ProgressFault::kGarbage, {0, 50, 200, 100}},
      {ProgressFault::kNonsense, {200, 255, 156}},
  };
  for (const auto& c : cases) {
    // The fault is printed as a number because a scoped enum has no stream output of its own.
    EXPECT_EQ(ProgressPercentages(c.fault), c.percentages) << static_cast<int>(c.fault);
  }
  // 200 is no percentage; read as a signed byte it is negative.
  EXPECT_EQ(static_cast<std::int8_t>(ProgressPercentages(ProgressFault::kGarbage)[2]), -56);
}

// The first report comes at the start and the last at the very end, so the step is the write time
// divided by one less than the count: 2000 / 10 = 200 ms, and 90 / 3 = 30 ms. With no write time
// all reports fall at 0.
TEST(WriteProgress, ReportsAreSpreadEvenlyOverTheWriteTime) {
  const struct {
    std::size_t count;
    milliseconds writeTime;
    std::vector<milliseconds> offsets;
  } cases[] = {
      {11,
       milliseconds(2000),
       {milliseconds(0), milliseconds(200), milliseconds(400), milliseconds(600), milliseconds(800), milliseconds(1000),
        milliseconds(1200), milliseconds(1400), milliseconds(1600), milliseconds(1800), milliseconds(2000)}},
      {4, milliseconds(90), {milliseconds(0), milliseconds(30), milliseconds(60), milliseconds(90)}},
      {11, milliseconds(0), std::vector<milliseconds>(11, milliseconds(0))},
  };
  for (const auto& c : cases) {
    std::vector<milliseconds> offsets;
    for (std::size_t i = 0; i < c.count; ++i) offsets.push_back(ProgressOffset(i, c.count, c.writeTime));
    EXPECT_EQ(offsets, c.offsets) << c.count << " reports over " << c.writeTime.count() << " ms";
  }
}

TEST(WriteProgress, AWrongSourceIsAnotherLoopbackAddress) {
  // The last two differ only in their second octet. A function that just put a fixed 98 or 99
  // there would return one of them unchanged and fail.
  const Ipv4Octets cameras[] = {{127, 10, 0, 1}, {127, 99, 3, 7}, {127, 98, 3, 7}};
  for (const Ipv4Octets& camera : cameras) {
    const Ipv4Octets wrong = WrongSourceAddress(camera);
    EXPECT_EQ(wrong[0], 127);
    EXPECT_NE(wrong, camera);
  }
}

}  // namespace
}  // namespace norvane::camsim
