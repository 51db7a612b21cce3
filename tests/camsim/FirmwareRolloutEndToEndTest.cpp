// A firmware rollout against the real simulator, in a private network
// namespace: the version a camera reports after a write, as a client's search
// sees it; cameras that do not apply an image or never come back; faults that
// hit only a camera's first upload; and the times that show when uploads ran.
#include <gtest/gtest.h>

#include <cerrno>

#include "CamsimProcess.h"
#include "PrivateNetwork.h"
#include "SimLog.h"
#include "UploadRequestBytes.h"
#include "UploadTestNetwork.h"
#include "discovery/CameraText.h"

namespace norvane::camsim::testing {
namespace {

using nlohmann::json;
using norvane::testing::CamsimProcess;

// An image of 256 KiB, more than one read of the camera's, that names `version`
// in its middle.
std::string ImageNaming(const std::string& version) {
  std::string image = SampleImage(256 << 10, 5);
  const std::string marker = "FIRMWARE-VERSION=" + version + '\0';
  return image.replace(100'000, marker.size(), marker);
}

std::vector<std::string> CommonOptions(const SimLog& log) {
  return {"--cameras",       "4",
          "--http-port",     std::to_string(kHttpPort),
          "--progress-port", std::to_string(kProgressPort),
          "--write-ms",      "20",
          "--restart-ms",    "50",
          "--log",           log.Path()};
}

std::vector<std::string> With(std::vector<std::string> options, const std::vector<std::string>& more) {
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

class RolloutTest : public ::testing::Test {
 protected:
  explicit RolloutTest(const std::vector<std::string>& faults) : sim(With(CommonOptions(log), faults)) {}

  void SetUp() override {
    NORVANE_REQUIRE_PRIVATE_NETWORK();
    ASSERT_EQ(sim.Error(), "");
    ASSERT_TRUE(progress.IsOpen());
  }

  void TearDown() override {
    if (sim.Error().empty()) {
      EXPECT_EQ(sim.Stop(), 0) << sim.Output();
    }
  }

  static UploadExchange UploadTo(int camera, const std::string& image) {
    return Upload(CameraAddress(camera), kHttpPort, DesktopUpload(CameraAddress(camera), "fw.bin", image));
  }

  // The first `count` log lines with `event` about `camera`, once there are that many.
  std::vector<json> Lines(const std::string& event, int camera, std::size_t count) const {
    const auto lines = log.WaitForCount(
        [&](const json& line) { return line.value("event", "") == event && line.value("camera", 0) == camera; }, count);
    return lines ? std::vector<json>(lines->begin(), lines->begin() + static_cast<std::ptrdiff_t>(count))
                 : std::vector<json>{};
  }

  // Camera `camera`'s search reply, the first it gives once the log has its
  // `writes`-th write-done line: after that restart.
  std::optional<CameraPacket> ReplyAfterWrite(int camera, std::size_t writes) const {
    if (Lines("write-done", camera, writes).size() != writes) return std::nullopt;
    return SearchFor(CameraMac(camera), [](const CameraPacket&) { return true; });
  }

  SimLog log;
  CamsimProcess sim;
  ProgressReceiver progress{kProgressPort};
};

// Camera 2 does not apply what it writes; camera 3 never comes back.
class FirmwareRollout : public RolloutTest {
 protected:
  FirmwareRollout() : RolloutTest({"--fault-no-apply", "2", "--fault-no-return", "3"}) {}
};

TEST_F(FirmwareRollout, ACameraRestartsWithTheVersionItsImageNames) {
  const std::string plain = SampleImage(256 << 10, 6);
  const struct {
    const char* name;
    std::string image;
    json imageFirmware;    // the upload line's
    const char* firmware;  // what the camera reports afterwards
  } cases[] = {
      {"a marker", ImageNaming("4360.0"), "4360.0", "4360.0"},
      {"no marker: the version stays", plain, nullptr, "4360.0"},
      {"a text longer than 20 bytes: its first 20", ImageNaming("4361.0-with-a-long-suffix"), "4361.0-with-a-long-s",
       "4361.0-with-a-long-s"},
      {"a marker at the image's very end", plain + "FIRMWARE-VERSION=4362.0", "4362.0", "4362.0"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    ASSERT_EQ(UploadTo(1, c.image).answer, kOk) << c.name;
    const auto reply = ReplyAfterWrite(1, i + 1);
    ASSERT_TRUE(reply) << c.name;
    EXPECT_EQ(reply->Get(fields::fwVersion), c.firmware) << c.name;
    EXPECT_LT(reply->Get(fields::runTime), kLeastInitialRunTime) << c.name << ": it restarted";

    const json upload = Lines("upload", 1, i + 1).back();
    EXPECT_EQ(upload["image_firmware"], c.imageFirmware) << c.name;
    const json done = Lines("write-done", 1, i + 1).back();
    EXPECT_EQ(done["then"], "restart") << c.name;
    EXPECT_EQ(done["firmware"], c.firmware) << c.name;
    EXPECT_EQ(done["mac"], FormatMacLower(CameraMac(1))) << c.name;
    EXPECT_GE(done["elapsed_ms"].get<double>(), 0) << c.name;
  }
}

TEST_F(FirmwareRollout, ACameraThatDoesNotApplyTheImageReportsToTheEndAndRestartsWithItsOldVersion) {
  ASSERT_EQ(UploadTo(2, ImageNaming("4360.0")).answer, kOk);
  ASSERT_TRUE(progress.ReceiveUntil(
      [](const auto& r) { return r.count(CameraAddress(2)) && r.at(CameraAddress(2)).back() == 100; }));
  EXPECT_EQ(progress.Received().at(CameraAddress(2)), kFullProgress);
  const auto reply = ReplyAfterWrite(2, 1);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->Get(fields::fwVersion), "4352.1") << "the version it had";
  EXPECT_LT(reply->Get(fields::runTime), kLeastInitialRunTime) << "it restarted";
  const json done = Lines("write-done", 2, 1).back();
  EXPECT_EQ(done["then"], "no-apply");
  EXPECT_EQ(done["firmware"], "4352.1");
  EXPECT_EQ(Lines("upload", 2, 1).back()["image_firmware"], "4360.0") << "the image did name one";
}

TEST_F(FirmwareRollout, ACameraThatDoesNotReturnReportsToTheEndAndIsNeverSeenAgain) {
  const auto before = SearchFor(CameraMac(3), [](const CameraPacket&) { return true; });
  ASSERT_TRUE(before);
  ASSERT_EQ(UploadTo(3, ImageNaming("4360.0")).answer, kOk);
  ASSERT_TRUE(progress.ReceiveUntil(
      [](const auto& r) { return r.count(CameraAddress(3)) && r.at(CameraAddress(3)).back() == 100; }));
  EXPECT_EQ(progress.Received().at(CameraAddress(3)), kFullProgress);
  const std::vector<json> done = Lines("write-done", 3, 1);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0]["then"], "no-return");

  // Neither a reboot command nor an upload brings it back.
  CameraPacket reboot = *before;
  MakeCommand(reboot, OPC_REBOOT);
  ASSERT_TRUE(SendCommand(reboot));
  EXPECT_TRUE(log.WaitFor([](const json& line) { return line.value("action", "") == "ignored-gone"; }));
  EXPECT_EQ(UploadTo(3, ImageNaming("4360.0")).connectError, ECONNREFUSED);

  // Camera 4 writes and restarts after camera 3 went, and restarts as long as
  // camera 3 would have: once camera 4 answers, camera 3 would too. The
  // simulator answers camera by camera, so camera 3's reply would come first.
  ASSERT_EQ(UploadTo(4, ImageNaming("4360.0")).answer, kOk);
  ASSERT_EQ(Lines("write-done", 4, 1).size(), 1u);
  const auto round = SearchRoundFor(CameraMac(4), [](const CameraPacket&) { return true; });
  ASSERT_TRUE(round);
  std::vector<std::string> answered;
  for (const CameraPacket& reply : *round) answered.push_back(FormatMacLower(reply.Get(fields::macAddr)));
  EXPECT_EQ(answered, (std::vector<std::string>{FormatMacLower(CameraMac(1)), FormatMacLower(CameraMac(2)),
                                                FormatMacLower(CameraMac(4))}));
}

TEST_F(FirmwareRollout, EachUploadLineSaysWhenTheUploadStartedAndEnded) {
  const std::string good = ImageNaming("4360.0");
  ASSERT_EQ(UploadTo(1, good).answer, kOk);
  const std::string bad = DesktopUpload(CameraAddress(1), "fw.bin", good);
  EXPECT_EQ(
      Upload(CameraAddress(1), kHttpPort, bad.substr(0, bad.size() - 1) + "x").answer.substr(0, kBadRequest.size()),
      kBadRequest);
  ASSERT_EQ(UploadTo(4, good).answer, kOk);
  const json lines[] = {Lines("upload", 1, 1).back(), Lines("upload-rejected", 1, 1).back(),
                        Lines("upload", 4, 1).back()};
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    const json& line = lines[i];
    ASSERT_TRUE(line.contains("started_ms") && line.contains("ended_ms")) << line.dump();
    EXPECT_LE(line["started_ms"].get<double>(), line["ended_ms"].get<double>()) << line.dump();
    EXPECT_EQ(line["ended_ms"], line["t_ms"]) << "the line is written as the upload ends";
    // One after the other: each started after the one before had ended.
    if (i > 0) {
      EXPECT_GE(line["started_ms"].get<double>(), lines[i - 1]["ended_ms"].get<double>()) << line.dump();
    }
  }
}

// Every upload fault hits only the camera's first upload.
class FaultOnce : public RolloutTest {
 protected:
  FaultOnce()
      : RolloutTest({"--fault-once", "--fault-reject", "1", "--fault-close", "2", "--fault-no-apply", "3",
                     "--fault-garbage", "4"}) {}
};

TEST_F(FaultOnce, ARetryAfterAFaultyFirstUploadGoesWell) {
  const struct {
    int camera;
    const char* fault;
    bool firstAccepted;
    std::vector<std::uint8_t> firstReports;
  } cases[] = {
      {1, "reject", false, {}},
      {2, "close", false, {}},
      {3, "no-apply", true, kFullProgress},
      {4, "garbage", true, {0, 50, 200, 100}},
  };
  for (const auto& c : cases) {
    const UploadExchange first = UploadTo(c.camera, ImageNaming("4370.1"));
    if (c.firstAccepted) {
      EXPECT_EQ(first.answer, kOk) << c.fault;
      ASSERT_EQ(Lines("write-done", c.camera, 1).size(), 1u) << c.fault;
    } else {
      EXPECT_NE(first.answer, kOk) << c.fault;
      const std::vector<json> fault = Lines("upload-fault", c.camera, 1);
      ASSERT_EQ(fault.size(), 1u) << c.fault;
      EXPECT_EQ(fault[0]["fault"], c.fault);
      EXPECT_LE(fault[0]["started_ms"].get<double>(), fault[0]["ended_ms"].get<double>()) << c.fault;
    }

    EXPECT_EQ(UploadTo(c.camera, ImageNaming("4370.2")).answer, kOk) << c.fault;
    const std::size_t writes = c.firstAccepted ? 2 : 1;
    const auto reply = ReplyAfterWrite(c.camera, writes);
    ASSERT_TRUE(reply) << c.fault;
    EXPECT_EQ(reply->Get(fields::fwVersion), "4370.2") << c.fault;
    EXPECT_EQ(Lines("write-done", c.camera, writes).back()["then"], "restart") << c.fault;

    std::vector<std::uint8_t> reports = c.firstReports;
    reports.insert(reports.end(), kFullProgress.begin(), kFullProgress.end());
    const std::string from = CameraAddress(c.camera);
    ASSERT_TRUE(progress.ReceiveUntil([&](const auto& r) {
      return r.count(from) && r.at(from).size() >= reports.size();
    })) << c.fault;
    EXPECT_EQ(progress.Received().at(from), reports) << c.fault;
  }
}

}  // namespace
}  // namespace norvane::camsim::testing
