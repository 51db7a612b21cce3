// The per-camera fault options: camera lists, their checks, and which faults
// may go together.
#include <gtest/gtest.h>

#include "FaultOptions.h"

namespace norvane::camsim {
namespace {

TEST(FaultOptions, CameraListsAreOneBasedAndChecked) {
  const struct {
    const char* list;
    bool valid;
  } cases[] = {
      {"1", true}, {"1,3", true}, {"3,1,3", true},
      {"", false}, {"0", false}, {"4", false}, {"1,,2", false}, {"1,", false},
      {" 1", false}, {"1-3", false}, {"x", false}, {"99999999999999999999", false},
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
      {FaultKind::kRefuse, FaultKind::kStall, false},
      {FaultKind::kStall, FaultKind::kClose, false},
      {FaultKind::kSilent, FaultKind::kGarbage, false},
      {FaultKind::kRefuse, FaultKind::kRefuse, true},
      {FaultKind::kClose, FaultKind::kGarbage, true},
      {FaultKind::kGarbage, FaultKind::kWrongSource, true},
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

}  // namespace
}  // namespace norvane::camsim
