// The per-camera fault options: camera lists, their checks, which faults may
// go together, the per-camera write times, and faults on the first upload only.
#include <gtest/gtest.h>

#include <functional>

#include "FaultOptions.h"

namespace norvane::camsim {
namespace {

// Builds fault plans from option text and reads back what each camera got. The text numbers
// cameras from 1, while `For` and `ForUpload` take indexes from 0, so camera "2" is read as index
// 1. `Add` and `AddWriteTime` return an error text on failure and nothing on success, which is why
// a successful call is asserted false. Faults and write times go into the same plan, and a refused
// call must leave that plan as it was.
TEST(FaultOptions, CameraListsAreOneBasedAndChecked) {
  // For three cameras the valid numbers are 1 to 3. Naming a camera twice is accepted, while an
  // empty item, a space, a range or a number too large for an integer is refused.
  const struct {
    const char* list;
    bool valid;
  } cases[] = {
      {"1", true},     {"1,3", true}, {"3,1,3", true}, {"", false},    {"0", false}, {"4", false},
      {"1,,2", false}, {"1,", false}, {" 1", false},   {"1-3", false}, {"x", false}, {"99999999999999999999", false},
  };
  for (const auto& c : cases) {
    // A new plan for each list keeps an earlier row from affecting the result.
    FaultPlan plan(3);
    EXPECT_EQ(!plan.Add(FaultKind::kStall, c.list).has_value(), c.valid) << '"' << c.list << '"';
  }
  FaultPlan plan(3);
  ASSERT_FALSE(plan.Add(FaultKind::kRefuse, "1,3"));
  // The list "1,3" lands on indexes 0 and 2, and index 1 between them must stay untouched.
  EXPECT_EQ(plan.For(0).connection, ConnectionFault::kRefuse);
  EXPECT_EQ(plan.For(1).connection, ConnectionFault::kNone);
  EXPECT_EQ(plan.For(2).connection, ConnectionFault::kRefuse);
}

TEST(FaultOptions, ContradictingFaultsAreRefusedAndLeaveThePlanAsItWas) {
  // Two different faults contradict each other when they need the same field. Refuse, stall, close
  // and reject share `connection`; silent and garbage share `progress`; no-apply, no-return and
  // keep-running share `writeEnd`. Faults in different fields combine, and the same fault may be
  // given twice.
  const struct {
    FaultKind first;
    FaultKind second;
    bool together;
  } cases[] = {
      {FaultKind::kRefuse, FaultKind::kStall, false},         {FaultKind::kStall, FaultKind::kClose, false},
      {FaultKind::kReject, FaultKind::kClose, false},         {FaultKind::kSilent, FaultKind::kGarbage, false},
      {FaultKind::kRefuse, FaultKind::kRefuse, true},         {FaultKind::kClose, FaultKind::kGarbage, true},
      {FaultKind::kReject, FaultKind::kSilent, true},         {FaultKind::kGarbage, FaultKind::kWrongSource, true},
      {FaultKind::kNoApply, FaultKind::kNoReturn, false},     {FaultKind::kNoApply, FaultKind::kNoApply, true},
      {FaultKind::kNoReturn, FaultKind::kGarbage, true},      {FaultKind::kNoApply, FaultKind::kStall, true},
      {FaultKind::kKeepRunning, FaultKind::kNoReturn, false},
  };
  for (const auto& c : cases) {
    FaultPlan plan(2);
    // Only camera 2 gets the first fault, while the second is asked for on "1,2". Camera 1 has no
    // conflict and comes first in the list, so a plan that changed cameras one by one while still
    // checking would leave the new fault on it.
    ASSERT_FALSE(plan.Add(c.first, "2"));
    // A copy, not a reference, so the comparison below still has the old values after the second
    // `Add`.
    const CameraFaults before = plan.For(0);
    EXPECT_EQ(!plan.Add(c.second, "1,2").has_value(), c.together)
        << static_cast<int>(c.first) << " with " << static_cast<int>(c.second);
    if (!c.together) {
      EXPECT_EQ(plan.For(0).connection, before.connection) << "camera 1 must not be half-changed";
      EXPECT_EQ(plan.For(0).progress, before.progress);
      EXPECT_EQ(plan.For(0).writeEnd, before.writeEnd);
    }
  }
}

TEST(FaultOptions, UploadFaultsMayBeLimitedToEachCamerasFirstUpload) {
  const struct {
    const char* name;
    FaultKind kind;
    // Each kind shows up in a different field or value, so every row brings its own test for it.
    std::function<bool(const CameraFaults&)> has;
    bool commandOrListenerFault;  // not the upload's: it stays for every upload
  } cases[] = {
      {"stall", FaultKind::kStall, [](const CameraFaults& f) { return f.connection == ConnectionFault::kStall; },
       false},
      {"close", FaultKind::kClose, [](const CameraFaults& f) { return f.connection == ConnectionFault::kClose; },
       false},
      {"reject", FaultKind::kReject, [](const CameraFaults& f) { return f.connection == ConnectionFault::kReject; },
       false},
      {"silent", FaultKind::kSilent, [](const CameraFaults& f) { return f.progress == ProgressFault::kSilent; }, false},
      {"garbage", FaultKind::kGarbage, [](const CameraFaults& f) { return f.progress == ProgressFault::kGarbage; },
       false},
      {"nonsense", FaultKind::kNonsense, [](const CameraFaults& f) { return f.progress == ProgressFault::kNonsense; },
       false},
      {"no-apply", FaultKind::kNoApply, [](const CameraFaults& f) { return f.writeEnd == WriteEndFault::kNoApply; },
       false},
      {"no-return", FaultKind::kNoReturn, [](const CameraFaults& f) { return f.writeEnd == WriteEndFault::kNoReturn; },
       false},
      {"keep-running", FaultKind::kKeepRunning,
       [](const CameraFaults& f) { return f.writeEnd == WriteEndFault::kNoRestart; }, false},
      {"wrong-source", FaultKind::kWrongSource, [](const CameraFaults& f) { return f.wrongSource; }, false},
      {"refuse", FaultKind::kRefuse, [](const CameraFaults& f) { return f.connection == ConnectionFault::kRefuse; },
       true},
      {"no-restart", FaultKind::kNoRestart, [](const CameraFaults& f) { return f.ignoresRestartCommands; }, true},
      {"ignore-settings", FaultKind::kIgnoreSettings, [](const CameraFaults& f) { return f.ignoresSettingsCommands; },
       true},
  };
  for (const auto& c : cases) {
    // The runs without the limit are the control: there, each fault must show on later uploads
    // too.
    for (const bool once : {false, true}) {
      FaultPlan plan(2);
      // Set before the fault is added, so the limit has to hold for faults that arrive after it.
      if (once) plan.LimitUploadFaultsToFirstUpload();
      ASSERT_FALSE(plan.AddWriteTime("1:300"));
      ASSERT_FALSE(plan.Add(c.kind, "1"));
      // With the limit on, stall gives false here and must be gone from the second upload, while
      // refuse gives true and must remain. Without the limit both give true.
      const bool later = !once || c.commandOrListenerFault;
      // The second argument is the number of uploads the camera had before this one: 0 is the
      // first upload, 1 the second and 7 the eighth.
      EXPECT_TRUE(c.has(plan.ForUpload(0, 0))) << c.name << ", first upload, once " << once;
      EXPECT_EQ(c.has(plan.ForUpload(0, 1)), later) << c.name << ", second upload, once " << once;
      EXPECT_EQ(c.has(plan.ForUpload(0, 7)), later) << c.name << ", eighth upload, once " << once;
      // `For` ignores the limit, so code that deals with an upload has to ask `ForUpload` instead.
      EXPECT_TRUE(c.has(plan.For(0))) << c.name << ": the camera keeps the fault it was given";
      EXPECT_EQ(plan.ForUpload(0, 1).writeTime, std::chrono::milliseconds(300)) << "a write time is no fault";
      EXPECT_FALSE(c.has(plan.ForUpload(1, 0))) << c.name << ": camera 2 has none";
    }
  }
}

TEST(FaultOptions, WriteEndsHaveTheirLogWords) {
  // These words appear as `then` in the log's write-done lines, where the rollout tests compare
  // them, so changing one changes the log format.
  EXPECT_STREQ(WriteEndText(WriteEndFault::kNone), "restart");
  EXPECT_STREQ(WriteEndText(WriteEndFault::kNoApply), "no-apply");
  EXPECT_STREQ(WriteEndText(WriteEndFault::kNoReturn), "no-return");
  // Two similar names mean different things. `WriteEndFault::kNoRestart` comes from
  // `FaultKind::kKeepRunning` and concerns the end of a write, while `FaultKind::kNoRestart` makes
  // a camera ignore restart commands.
  EXPECT_STREQ(WriteEndText(WriteEndFault::kNoRestart), "keep-running");
}

TEST(FaultOptions, WriteTimesNameCamerasAndMilliseconds) {
  using std::chrono::milliseconds;
  // The time runs from 0 to 3600000 ms with both ends allowed, so 3600001 is the first value
  // refused. Exactly one colon is needed, with a valid camera list before it and a plain number
  // after it: no sign, no space, no second colon.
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
      // All three cameras are checked, because a list can fail after some of its cameras were
      // already read, as in "1,:5".
      for (std::size_t camera = 0; camera < 3; ++camera) {
        EXPECT_FALSE(plan.For(camera).writeTime) << '"' << c.option << "\" left a write time on camera " << camera + 1;
      }
    }
  }
  FaultPlan plan(3);
  ASSERT_FALSE(plan.AddWriteTime("1,3:250"));
  ASSERT_FALSE(plan.Add(FaultKind::kGarbage, "3"));
  EXPECT_EQ(plan.For(0).writeTime, milliseconds(250));
  // An unset time differs from a time of 0, which "1,3:0" above shows to be a valid setting.
  EXPECT_FALSE(plan.For(1).writeTime) << "an unnamed camera writes over the fleet's time";
  EXPECT_EQ(plan.For(2).writeTime, milliseconds(250));
  EXPECT_EQ(plan.For(2).progress, ProgressFault::kGarbage) << "a write time goes with a fault";
}

TEST(FaultOptions, ARepeatedWriteTimeMayAgreeButNotDiffer) {
  using std::chrono::milliseconds;
  // The accepted calls build up 100 ms for camera 1, 300 ms for camera 2 and 100 ms for camera 3.
  // The last call is refused and must leave those values standing.
  FaultPlan plan(3);
  ASSERT_FALSE(plan.AddWriteTime("1:100"));
  EXPECT_FALSE(plan.AddWriteTime("2:300")) << "another camera";
  EXPECT_FALSE(plan.AddWriteTime("1,3:100")) << "the same time again";
  // Camera 3 comes first and agrees with its 100 ms, so the error can only come from camera 2,
  // whose 300 ms differs. The message names that camera and the time it already has, not the one
  // asked for.
  const auto error = plan.AddWriteTime("3,2:100");
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, "camera 2 already has a write time of 300 ms");
  EXPECT_EQ(plan.For(0).writeTime, milliseconds(100));
  EXPECT_EQ(plan.For(1).writeTime, milliseconds(300));
  EXPECT_EQ(plan.For(2).writeTime, milliseconds(100));
}

}  // namespace
}  // namespace norvane::camsim
