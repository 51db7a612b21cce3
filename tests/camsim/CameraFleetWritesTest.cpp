// What a camera is after it has written an image: the firmware version the
// image names, its old one, or gone for good.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CameraFleet.h"

namespace norvane::camsim {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Finishes writes on camera 0 of a two-camera fleet and then looks at the outcome through search
// replies, command results and the camera's own state. Time is an argument of the calls, so a
// restart of 500 ms is over as soon as a later time is passed in, and the tests never sleep.
// Camera 1 is never written to, so a change in it would mean that a write reached the wrong
// camera.
class CameraFleetWrites : public ::testing::Test {
 protected:
  // Static because it feeds the initializer of `fleet` and is called again where a test builds a
  // fresh fleet, so both get the same setup.
  static FleetOptions Options() {
    FleetOptions o;
    o.cameras = 2;
    o.restartTime = milliseconds(500);
    return o;
  }

  // The result holds zero-based camera indexes, so {1} means that only the second camera answered.
  std::vector<std::size_t> Answering(SimClock::time_point now) {
    return fleet.HandleDatagram(BuildSearchRequest(1).bytes, now).cameras;
  }

  // The firmware text in camera `camera`'s search reply, as a client reads it.
  std::string ReportedFirmware(std::size_t camera, SimClock::time_point now) const {
    return AcceptDatagram(fleet.At(camera).BuildReply(now))->Get(fields::fwVersion);
  }

  // The command is made out of the camera's own reply, which is what aims it at that camera. The
  // reply is built on the camera directly and not through a search, so a command can be made even
  // for a camera that no longer answers one.
  std::string Command(std::size_t camera, std::uint8_t opcode, SimClock::time_point now) {
    CameraPacket command = *AcceptDatagram(fleet.At(camera).BuildReply(now));
    MakeCommand(command, opcode);
    return fleet.HandleDatagram(command.bytes, now).action;
  }

  // Must stay declared before `fleet`: members are initialized in declaration order, and `fleet`
  // takes `start` as its argument.
  const SimClock::time_point start = SimClock::now();
  CameraFleet fleet{Options(), start};
};

TEST_F(CameraFleetWrites, ACameraRestartsWithTheVersionTheImageNamesUnlessAFaultSaysOtherwise) {
  const struct {
    const char* name;
    WriteEndFault end;
    std::optional<std::string> imageVersion;
    const char* firmware;  // reported after the restart
  } cases[] = {
      {"an image naming a version", WriteEndFault::kNone, "4360.0", "4360.0"},
      {"an image naming none", WriteEndFault::kNone, std::nullopt, "4352.0"},
      {"a 20-byte version", WriteEndFault::kNone, "12345678901234567890", "12345678901234567890"},
      {"a camera that does not apply it", WriteEndFault::kNoApply, "4360.0", "4352.0"},
  };
  for (const auto& c : cases) {
    // A finished write changes the version and the run time, so each case needs a new fleet;
    // otherwise the check for "4352.0" below would fail after the first case.
    fleet = CameraFleet(Options(), start);
    const auto at = start + seconds(100);
    ASSERT_EQ(ReportedFirmware(0, at), "4352.0");
    fleet.FinishWrite(0, c.end, c.imageVersion, at);
    // The camera is silent from the very moment its write ends and answers again at exactly 500
    // ms, so the end of the restart time counts as being back.
    EXPECT_EQ(Answering(at), std::vector<std::size_t>{1}) << c.name << ": restarting";
    EXPECT_EQ(Answering(at + milliseconds(500)), (std::vector<std::size_t>{0, 1})) << c.name;
    EXPECT_EQ(fleet.At(0).RunTime(at + milliseconds(500)), 0u) << c.name << ": its run time starts again";
    EXPECT_EQ(ReportedFirmware(0, at + milliseconds(500)), c.firmware) << c.name;
    // The two cameras start with different versions, 4352.0 and 4352.1, so a mix-up between them
    // would show here.
    EXPECT_EQ(ReportedFirmware(1, at + milliseconds(500)), "4352.1") << c.name << ": only the camera written to";
  }
}

TEST_F(CameraFleetWrites, AFactoryResetKeepsTheFirmwareTheCameraRuns) {
  const auto at = start + seconds(100);
  fleet.FinishWrite(0, WriteEndFault::kNone, "4360.0", at);
  // One second is past the 500 ms restart, so the camera is back up when the command arrives.
  ASSERT_EQ(Command(0, OPC_FACTORY, at + seconds(1)), "factory");
  EXPECT_EQ(ReportedFirmware(0, at + seconds(2)), "4360.0");
}

TEST_F(CameraFleetWrites, ACameraThatDoesNotReturnAnswersNoSearchAndTakesNoCommandAgain) {
  const auto at = start + seconds(100);
  fleet.FinishWrite(0, WriteEndFault::kNoReturn, "4360.0", at);
  EXPECT_TRUE(fleet.At(0).Gone());
  EXPECT_FALSE(fleet.At(1).Gone());
  EXPECT_EQ(Command(0, OPC_REBOOT, at + seconds(1)), "ignored-gone") << "a reboot does not bring it back";
  EXPECT_EQ(Command(0, OPC_SET_IP, at + seconds(1)), "ignored-gone");
  // The three times are the moment the write ends, a time when a 500 ms restart would be over, and
  // an hour later.
  for (const auto later : {seconds(0), seconds(1), seconds(3600)}) {
    EXPECT_EQ(Answering(at + later), std::vector<std::size_t>{1}) << later.count() << " s later";
  }
  // Another write finishing changes nothing either.
  fleet.FinishWrite(0, WriteEndFault::kNone, "4361.0", at + seconds(2));
  // A write finishing at 2 s would normally have the camera back at 2.5 s, so at 10 s its silence
  // is not just a restart still going on.
  EXPECT_EQ(Answering(at + seconds(10)), std::vector<std::size_t>{1});
}

}  // namespace
}  // namespace norvane::camsim
