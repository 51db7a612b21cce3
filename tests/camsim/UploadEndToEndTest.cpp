// Firmware uploads to the real simulator over real sockets, in a private
// network namespace: the request the desktop program sends is built by hand
// here, since the uploader is tested on its own.
#include <gtest/gtest.h>
#include <sys/socket.h>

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

bool HasFinished(const ProgressReceiver::Reports& reports, const std::string& source) {
  auto it = reports.find(source);
  return it != reports.end() && !it->second.empty() && it->second.back() == 100;
}

class UploadEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    NORVANE_REQUIRE_PRIVATE_NETWORK();
    ASSERT_EQ(sim.Error(), "");
    ASSERT_TRUE(progress.IsOpen());
  }

  // Whatever the test sent, the simulator must still stop cleanly (and, in a
  // sanitizer build, without a finding).
  void TearDown() override {
    if (sim.Error().empty()) {
      EXPECT_EQ(sim.Stop(), 0) << sim.Output();
    }
  }

  UploadExchange UploadTo(int camera, const std::string& image, const std::string& name = "fw image.bin") {
    return Upload(CameraAddress(camera), kHttpPort, DesktopUpload(CameraAddress(camera), name, image));
  }

  // The log line with `event` about `camera`; waits for it, as a stall is logged while the uploader still sends.
  std::optional<json> LogLine(const std::string& event, int camera) {
    return log.WaitFor(
        [&](const json& line) { return line.value("event", "") == event && line.value("camera", 0) == camera; });
  }

  SimLog log;
  CamsimProcess sim{{"--cameras",
                     "9",
                     "--http-port",
                     std::to_string(kHttpPort),
                     "--progress-port",
                     std::to_string(kProgressPort),
                     "--write-ms",
                     "40",
                     "--log",
                     log.Path(),
                     "--fault-refuse",
                     "3",
                     "--fault-close",
                     "4",
                     "--fault-silent",
                     "5",
                     "--fault-garbage",
                     "6",
                     "--fault-wrong-source",
                     "7",
                     "--fault-stall",
                     "8",
                     "--fault-reject",
                     "9"}};
  ProgressReceiver progress{kProgressPort};
  const std::string image = SampleImage(3 << 20);
};

TEST_F(UploadEndToEnd, TwoCamerasTakeAnImageReportProgressFromTheirOwnAddressesAndRestart) {
  for (int camera : {1, 2}) EXPECT_EQ(UploadTo(camera, image).answer, kOk) << "camera " << camera;
  ASSERT_TRUE(progress.ReceiveUntil(
      [](const auto& r) { return HasFinished(r, CameraAddress(1)) && HasFinished(r, CameraAddress(2)); }));
  EXPECT_EQ(progress.Received(),
            (ProgressReceiver::Reports{{CameraAddress(1), kFullProgress}, {CameraAddress(2), kFullProgress}}));

  for (int camera : {1, 2}) {
    const auto line = LogLine("upload", camera);
    ASSERT_TRUE(line) << "camera " << camera;
    EXPECT_EQ((*line)["sha256"], Sha256Of(image));
    EXPECT_EQ((*line)["image_length"], image.size());
    EXPECT_EQ((*line)["file"], "fw image.bin");
    EXPECT_EQ((*line)["mac"], FormatMacLower(CameraMac(camera)));
    EXPECT_EQ((*line)["address"], CameraAddress(camera));
  }
  // Each reply is read after the camera's last report, so the restart has happened.
  for (int camera : {1, 2, 3}) {
    const auto reply = SearchFor(CameraMac(camera), [](const CameraPacket&) { return true; });
    ASSERT_TRUE(reply) << "camera " << camera;
    EXPECT_EQ(reply->Get(fields::runTime) < kLeastInitialRunTime, camera != 3) << "camera " << camera;
    EXPECT_EQ(FormatIpAddr(reply->Get(fields::ipAddr)), CameraAddress(camera)) << "a restart keeps the settings";
  }
}

TEST_F(UploadEndToEnd, FaultyCamerasFailTheConnection) {
  const UploadExchange refused = UploadTo(3, image);
  EXPECT_EQ(refused.connectError, ECONNREFUSED);

  const UploadExchange closed = UploadTo(4, image);
  EXPECT_TRUE(closed.sendError == ECONNRESET || closed.sendError == EPIPE || closed.readError == ECONNRESET)
      << "send: " << closed.sendError << ", read: " << closed.readError;
  EXPECT_EQ(closed.answer, "");
  const auto reset = LogLine("upload-fault", 4);
  ASSERT_TRUE(reset);
  EXPECT_EQ((*reset)["fault"], "close");
  EXPECT_EQ((*reset)["body_bytes"], 65536);
}

TEST_F(UploadEndToEnd, ARejectingCameraReadsAGoodUploadAnswers400AndDoesNotWriteIt) {
  const UploadExchange rejected = UploadTo(9, image);
  EXPECT_EQ(rejected.answer.substr(0, kBadRequest.size()), kBadRequest);
  const auto line = LogLine("upload-fault", 9);
  ASSERT_TRUE(line);
  EXPECT_EQ((*line)["fault"], "reject");
  EXPECT_EQ((*line)["body_bytes"], image.size() + 52) << "the whole body was read";

  // Camera 1 goes after it: once it has finished, camera 9 would have reported.
  EXPECT_EQ(UploadTo(1, image).answer, kOk);
  ASSERT_TRUE(progress.ReceiveUntil([](const auto& r) { return HasFinished(r, CameraAddress(1)); }));
  EXPECT_EQ(progress.Received(), (ProgressReceiver::Reports{{CameraAddress(1), kFullProgress}}));
}

TEST_F(UploadEndToEnd, AStalledCameraStopsReadingButKeepsTheConnection) {
  int error = 0;
  UniqueFd socket = ConnectTo(CameraAddress(8), kHttpPort, error);
  ASSERT_EQ(error, 0);
  // Larger than everything the kernel buffers on both ends of a loopback connection.
  const std::string request = DesktopUpload(CameraAddress(8), "fw.bin", SampleImage(64 << 20));
  // Send what fits without blocking; the camera takes its 64 KiB and no more.
  std::size_t sent = 0;
  while (sent < request.size()) {
    const ssize_t n = ::send(socket.Get(), request.data() + sent, request.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  const auto stall = LogLine("upload-fault", 8);
  ASSERT_TRUE(stall);
  EXPECT_EQ((*stall)["fault"], "stall");
  EXPECT_EQ((*stall)["body_bytes"], 65536);
  EXPECT_LT(sent, request.size()) << "the camera went on reading";
  char byte;
  EXPECT_EQ(::recv(socket.Get(), &byte, 1, MSG_DONTWAIT), -1) << "the camera answered or closed";
  EXPECT_EQ(errno, EAGAIN);
}

TEST_F(UploadEndToEnd, FaultyCamerasReportProgressWrongly) {
  // Camera 1 goes last: once it is done, every earlier camera would have reported.
  for (int camera : {5, 6, 7, 1}) EXPECT_EQ(UploadTo(camera, image).answer, kOk) << "camera " << camera;
  ASSERT_TRUE(progress.ReceiveUntil([](const auto& r) {
    return HasFinished(r, CameraAddress(1)) && HasFinished(r, CameraAddress(6)) && HasFinished(r, "127.99.0.7");
  }));
  const ProgressReceiver::Reports expected = {
      {CameraAddress(1), kFullProgress},
      {CameraAddress(6), {0, 50, 200, 100}},  // 200 reads as -56 in a signed byte
      {"127.99.0.7", kFullProgress},          // not camera 7's address; camera 5 says nothing
  };
  EXPECT_EQ(progress.Received(), expected);
  for (int camera : {5, 6, 7}) EXPECT_TRUE(LogLine("upload", camera)) << "camera " << camera;
}

TEST_F(UploadEndToEnd, MalformedRequestsGet400AndALogLineAndTheCameraKeepsServing) {
  const std::string good = DesktopUpload(CameraAddress(2), "fw.bin", image);
  const struct {
    const char* name;
    std::string request;
    bool endAfterSending;
    const char* reason;
  } cases[] = {
      {"wrong path", "POST /appupdate.cgx" + good.substr(19), false, "header-mismatch"},
      {"bad trailer", good.substr(0, good.size() - 1) + "x", false, "bad-trailer"},
      {"client stops in the image", good.substr(0, good.size() - 1000), true, "closed-early"},
  };
  for (const auto& c : cases) {
    const UploadExchange exchange = Upload(CameraAddress(2), kHttpPort, c.request, c.endAfterSending);
    EXPECT_EQ(exchange.answer.substr(0, kBadRequest.size()), kBadRequest) << c.name;
  }
  const std::vector<json> rejected = log.Events("upload-rejected");
  ASSERT_EQ(rejected.size(), std::size(cases));
  for (std::size_t i = 0; i < rejected.size(); ++i) {
    EXPECT_EQ(rejected[i]["reason"], cases[i].reason) << cases[i].name << ": " << rejected[i]["detail"];
    EXPECT_EQ(rejected[i]["camera"], 2);
  }

  EXPECT_EQ(UploadTo(2, image).answer, kOk);
  ASSERT_TRUE(progress.ReceiveUntil([](const auto& r) { return HasFinished(r, CameraAddress(2)); }));
  EXPECT_EQ(progress.Received(), (ProgressReceiver::Reports{{CameraAddress(2), kFullProgress}}))
      << "only the good upload is written";
}

TEST_F(UploadEndToEnd, AListenerFollowsItsCameraToANewAddress) {
  const auto reply = SearchFor(CameraMac(1), [](const CameraPacket&) { return true; });
  ASSERT_TRUE(reply);
  CameraPacket command = *reply;
  MakeCommand(command, OPC_SET_IP);
  command.Set(fields::newIpAddr, {127, 20, 0, 5});
  ASSERT_TRUE(SendCommand(command));
  // The simulator takes datagrams in order, so this answer comes after the move.
  ASSERT_TRUE(SearchFor(CameraMac(1), [](const CameraPacket& p) {
    return p.Get(fields::ipAddr) == Ipv4Octets{127, 20, 0, 5};
  }));

  EXPECT_EQ(Upload("127.20.0.5", kHttpPort, DesktopUpload("127.20.0.5", "fw.bin", image)).answer, kOk);
  EXPECT_EQ(Upload(CameraAddress(1), kHttpPort, DesktopUpload(CameraAddress(1), "fw.bin", image)).connectError,
            ECONNREFUSED);
  const auto line = LogLine("upload", 1);
  ASSERT_TRUE(line);
  EXPECT_EQ((*line)["address"], "127.20.0.5");
}

// Camera 2 keeps the fleet's write time of ten minutes, so while cameras 1 and
// 3, given none of their own, write and finish, it has reported only its start.
TEST(UploadWriteTime, CamerasGivenTheirOwnWriteTimeTakeItAndTheOthersTheFleets) {
  NORVANE_REQUIRE_PRIVATE_NETWORK();
  CamsimProcess sim{{"--cameras", "3", "--http-port", std::to_string(kHttpPort), "--progress-port",
                     std::to_string(kProgressPort), "--write-ms", "600000", "--write-ms-for", "1:0", "--write-ms-for",
                     "3:20"}};
  ASSERT_EQ(sim.Error(), "");
  ProgressReceiver progress{kProgressPort};
  ASSERT_TRUE(progress.IsOpen());
  const std::string image = SampleImage(64 << 10);
  for (int camera : {2, 1, 3}) {
    EXPECT_EQ(Upload(CameraAddress(camera), kHttpPort, DesktopUpload(CameraAddress(camera), "fw.bin", image)).answer,
              kOk)
        << "camera " << camera;
  }
  ASSERT_TRUE(progress.ReceiveUntil(
      [](const auto& r) { return HasFinished(r, CameraAddress(1)) && HasFinished(r, CameraAddress(3)); }));
  EXPECT_EQ(progress.Received(),
            (ProgressReceiver::Reports{
                {CameraAddress(1), kFullProgress}, {CameraAddress(2), {0}}, {CameraAddress(3), kFullProgress}}));
  EXPECT_EQ(sim.Stop(), 0) << sim.Output();
}

}  // namespace
}  // namespace norvane::camsim::testing
