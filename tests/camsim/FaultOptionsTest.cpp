// The per-camera fault options: camera lists, their checks, which faults may
// go together, and the per-camera write times.
#include <gtest/gtest.h>

#include "FaultOptions.h"

namespace norvane::camsim {
namespace {

TEST(FaultOptions, CameraListsAreOneBasedAndChecked) {
  const struct {
    const char* list;
    bool valid;
  } cases[] = {
      {"1", true},     {"1,3", true}, {"3,1,3", true}, {"", false},    {"0", false}, {"4", false},
      {"1,,2", false}, {"1,", false}, {" 1", false},   {"1-3", false}, {"x", false}, {"99999999999999999999", false},
  };
  for (const auto& c : cases) {
    FaultPlan plan(3);
    EXPECT_EQ(!plan.Add(FaultKind::kStall, c.list).has_value(), c.valid) << '"' << c.list << '"';
  }
  FaultPlan plan(3);
  ASSERT_FALSE(plan.Add(FaultKind::kRefuse, "1,3"));
  EXPECT_EQ(plan.For(0).connection, ConnectionFault::kRefuse);
  EXPECT_EQ(plan.For(1).connection, ConnectionFault::kNone);
  EXPECT_EQ(plan.For(2).connection, ConnectionFault::kRefuse);
}

TEST(FaultOptions, ContradictingFaultsAreRefusedAndLeaveThePlanAsItWas) {
  const struct {
    FaultKind first;
    FaultKind second;
    bool together;
  } cases[] = {
      {FaultKind::kRefuse, FaultKind::kStall, false}, {FaultKind::kStall, FaultKind::kClose, false},
      {FaultKind::kReject, FaultKind::kClose, false}, {FaultKind::kSilent, FaultKind::kGarbage, false},
      {FaultKind::kRefuse, FaultKind::kRefuse, true}, {FaultKind::kClose, FaultKind::kGarbage, true},
      {FaultKind::kReject, FaultKind::kSilent, true}, {FaultKind::kGarbage, FaultKind::kWrongSource, true},
  };
  for (const auto& c : cases) {
    FaultPlan plan(2);
    ASSERT_FALSE(plan.Add(c.first, "2"));
    const CameraFaults before = plan.For(0);
    EXPECT_EQ(!plan.Add(c.second, "1,2").has_value(), c.together)
        << static_cast<int>(c.first) << " with " << static_cast<int>(c.second);
    if (!c.together) {
      EXPECT_EQ(plan.For(0).connection, before.connection) << "camera 1 must not be half-changed";
      EXPECT_EQ(plan.For(0).progress, before.progress);
    }
  }
}

TEST(FaultOptions, WriteTimesNameCamerasAndMilliseconds) {
  using std::chrono::milliseconds;
  const struct {
    const char* option;
    bool valid;
  } cases[] = {
      {"1:500", true},      {"1,3:0", true}, {"2:3600000", true}, {"3,1,3:7", true},
      {"2:3600001", false}, {"4:10", false}, {"0:10", false},     {":10", false},
      {"1", false},         {"1:", false},   {"1:x", false},      {"1:-5", false},
      {"1:5:6", false},     {"1,:5", false}, {"1: 5", false},     {"1:99999999999999999999", false},
      {"", false},
  };
  for (const auto& c : cases) {
    FaultPlan plan(3);
    const auto error = plan.AddWriteTime(c.option);
    EXPECT_EQ(!error.has_value(), c.valid) << '"' << c.option << "\": " << error.value_or("");
    if (error) {
      for (std::size_t camera = 0; camera < 3; ++camera) {
        EXPECT_FALSE(plan.For(camera).writeTime) << '"' << c.option << "\" left a write time on camera " << camera + 1;
      }
    }
  }
  FaultPlan plan(3);
  ASSERT_FALSE(plan.AddWriteTime("1,3:250"));
  ASSERT_FALSE(plan.Add(FaultKind::kGarbage, "3"));
  EXPECT_EQ(plan.For(0).writeTime, milliseconds(250));
  EXPECT_FALSE(plan.For(1).writeTime) << "an unnamed camera writes over the fleet's time";
  EXPECT_EQ(plan.For(2).writeTime, milliseconds(250));
  EXPECT_EQ(plan.For(2).progress, ProgressFault::kGarbage) << "a write time goes with a fault";
}

TEST(FaultOptions, ARepeatedWriteTimeMayAgreeButNotDiffer) {
  using std::chrono::milliseconds;
  FaultPlan plan(3);
  ASSERT_FALSE(plan.AddWriteTime("1:100"));
  EXPECT_FALSE(plan.AddWriteTime("2:300")) << "another camera";
  EXPECT_FALSE(plan.AddWriteTime("1,3:100")) << "the same time again";
  const auto error = plan.AddWriteTime("3,2:100");
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, "camera 2 already has a write time of 300 ms");
  EXPECT_EQ(plan.For(0).writeTime, milliseconds(100));
  EXPECT_EQ(plan.For(1).writeTime, milliseconds(300));
  EXPECT_EQ(plan.For(2).writeTime, milliseconds(100));
}

}  // namespace
}  // namespace norvane::camsim
