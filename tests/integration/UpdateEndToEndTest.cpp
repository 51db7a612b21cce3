// A firmware update batch over real sockets against simulated cameras, some of
// them faulty: the healthy ones get the image and finish, the faulty ones fail
// within their time-outs, and the batch ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "CamsimProcess.h"
#include "FakeDesktop.h"
#include "FakeDialogs.h"
#include "FakeMainView.h"
#include "PrivateNetwork.h"
#include "RecordingMessages.h"
#include "UploadRequestBytes.h"
#include "app/NorvaneDlg.h"
#include "discovery/CameraText.h"
#include "discovery/UdpCameraTransport.h"
#include "net/PollEventLoop.h"
#include "net/SocketAddress.h"
#include "net/UniqueFd.h"
#include "update/SocketUpdateBackend.h"

namespace norvane::testing {
namespace {

using std::chrono::milliseconds;

// Runs firmware updates from the dialog's button down to the sockets. A test starts its own
// simulator with the faults it needs, scans until the cameras are listed, selects rows, writes an
// image, presses update and runs the loop until the batch is over. The result is read from both
// ends: the dialog's progress callback, messages and table on one side, the simulator's log of
// JSON lines on the other. The callback and any changed time-out are set before the update starts,
// and the log and the image share a folder that lasts for one test.
class UpdateEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    NORVANE_REQUIRE_PRIVATE_NETWORK();
    // mkdtemp writes the generated name over the X characters, so it needs a writable array and
    // not a string literal.
    char dir[] = "/tmp/norvane-update-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    folder = dir;
    ASSERT_TRUE(dlg.OnInitDialog());
  }
  // Runs after the test body has ended, when its local simulator and log stream are already
  // destroyed.
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string WriteImage(std::size_t size, const std::string& name = "fw.bin") {
    image = camsim::testing::SampleImage(size, 11);
    const std::string path = folder + "/" + name;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is handed out. The bytes stay in `image` for comparing with what the cameras
    // log.
    std::ofstream(path, std::ios::binary) << image;
    return path;
  }

  void ScanUntil(int cameras) {
    dlg.OnCommandButton(IDC_START_SCAN);
    ASSERT_TRUE(loop.RunUntil([&] { return dlg.Table().RowCount() == cameras; }, milliseconds(15'000)));
    // This press stops the scan, which has to be running still when the last camera is listed; the
    // wait below lets the stop take effect before an update begins.
    dlg.OnCommandButton(IDC_START_SCAN);
    ASSERT_TRUE(loop.RunUntil([&] { return !dlg.IsScanning(); }, milliseconds(5'000)));
  }

  std::string folder;
  std::string image;
  PollEventLoop loop;
  RecordingMessages messages;
  UdpCameraTransport transport{loop};
  FakeMainView view;
  FakeDialogs dialogs;
  FakeDesktop desktop;
  // Time-outs of one or two seconds let the faulty cameras fail quickly. Tests that need others
  // change them through Timeouts() before they press update.
  SocketUpdateBackend updates{NetworkSettings{}.progressPort,
                              UpdateTimeouts{milliseconds(2000), milliseconds(1000), milliseconds(2000)}, nullptr};
  CNorvaneDlg dlg{{loop, transport, view, messages, dialogs, desktop, updates}};
};

TEST_F(UpdateEndToEnd, HealthyCamerasFinishAndEveryFaultyOneFails) {
  // Cameras 1-5 are healthy, 6 reports a byte of 200 (-56) before its 100 and
  // finishes too; 7-12 are faulty, each in its own way.
  const std::string log = folder + "/cameras.jsonl";
  CamsimProcess sim({"--cameras",
                     "12",
                     "--log",
                     log,
                     "--write-ms",
                     "300",
                     "--fault-garbage",
                     "6",
                     "--fault-refuse",
                     "7",
                     "--fault-stall",
                     "8",
                     "--fault-close",
                     "9",
                     "--fault-silent",
                     "10",
                     "--fault-nonsense",
                     "11",
                     "--fault-wrong-source",
                     "12"});
  ASSERT_EQ(sim.Error(), "");
  ScanUntil(12);
  for (int i = 0; i < 12; ++i) dlg.Table().SetSelected(i, true);
  view.SetControlText(IDC_UPDATE_PATH, WriteImage(4 << 20));

  struct Outcome {
    std::string last;  // the camera's last state
    bool sawNegative = false;
    double secondsToEnd = 0;
  };
  std::map<int, Outcome> outcome;  // by camera number
  bool scanAfterFinish = false;
  const auto started = std::chrono::steady_clock::now();
  const Connection progressTold = dlg.events.updateProgress.Connect(
      [&](const CameraPacket& camera, const UpdateProgressMsg& msg) {
        const char* names[] = {"upload", "wait", "writing", "Finish", "Fail", "Skipped"};
        Outcome& o = outcome[camera.Get(fields::macAddr)[5]];
        o.last = names[static_cast<int>(msg.state)];
        o.sawNegative |= msg.state == UpdateState::kWriting && msg.percent < 0;
        o.secondsToEnd = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (msg.state == UpdateState::kFinish) loop.Post([&] { scanAfterFinish |= dlg.IsScanning(); });
      });
  dlg.OnCommandButton(IDC_UPDATE);
  ASSERT_TRUE(dlg.IsUpdating());
  EXPECT_FALSE(view.Enabled(IDC_IP_CHANGE));
  ASSERT_TRUE(loop.RunUntil([&] { return !dlg.IsUpdating(); }, milliseconds(60'000))) << "the batch ends";

  const char* fault[] = {"",
                         "",
                         "",
                         "",
                         "",
                         "",
                         "garbage then 100",
                         "refused",
                         "stalled",
                         "closed",
                         "silent",
                         "nonsense",
                         "foreign address"};
  for (int camera = 1; camera <= 12; ++camera) {
    EXPECT_EQ(outcome[camera].last, camera <= 6 ? "Finish" : "Fail") << "camera " << camera << " " << fault[camera];
    std::printf("camera %2d %-16s %-6s after %.2f s\n", camera, fault[camera], outcome[camera].last.c_str(),
                outcome[camera].secondsToEnd);
  }
  EXPECT_TRUE(outcome[6].sawNegative) << "the progress byte is signed: 200 reads as -56";
  EXPECT_TRUE(scanAfterFinish) << "a finished camera starts a scan";
  EXPECT_TRUE(messages.shown.empty());

  std::map<std::string, std::string> received;  // camera -> SHA-256 it logged
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const auto entry = nlohmann::json::parse(line);
    if (entry.value("event", "") == "upload") received[entry.value("mac", "")] = entry.value("sha256", "");
  }
  for (int camera = 1; camera <= 6; ++camera) {
    char mac[18];
    std::snprintf(mac, sizeof mac, "02:4e:56:00:00:%02x", camera);
    EXPECT_EQ(received[mac], camsim::testing::Sha256Of(image)) << mac;
  }
}

TEST_F(UpdateEndToEnd, AnUploadIsCompleteOnlyOnceTheCameraHasTakenIt) {
  // A 1 MiB image: a camera that stops reading after 64 KiB leaves the rest in
  // the kernels' buffers, so every send returns and only the camera's silence
  // shows that it never took the image. Only a camera that took its image
  // shows 100 % and gets the update-complete command.
  const struct {
    int camera;
    const char* name;
    const char* last;    // the camera's last state
    const char* reason;  // why it failed
    bool completed;      // its upload reached 100 %
  } cases[] = {
      {1, "healthy", "finish", "", true},
      {2, "stops reading", "fail", "the upload broke off", false},
      {3, "resets the connection", "fail", "the upload broke off", false},
      {4, "refuses the upload", "fail", "the camera refused the upload", false},
  };
  updates.Timeouts().sendStall = milliseconds(1000);
  const std::string log = folder + "/cameras.jsonl";
  CamsimProcess sim({"--cameras", "4", "--log", log, "--write-ms", "300", "--fault-stall", "2", "--fault-close", "3",
                     "--fault-reject", "4"});
  ASSERT_EQ(sim.Error(), "");
  ScanUntil(4);
  for (int i = 0; i < 4; ++i) dlg.Table().SetSelected(i, true);
  view.SetControlText(IDC_UPDATE_PATH, WriteImage(1 << 20));

  struct Seen {
    std::vector<std::string> states;  // each state once, in the order first seen
    std::vector<int> uploaded;        // the upload percentages
    std::string reason;
  };
  std::map<int, Seen> seen;  // by camera number
  const Connection progressTold = dlg.events.updateProgress.Connect(
      [&](const CameraPacket& camera, const UpdateProgressMsg& msg) {
        Seen& s = seen[camera.Get(fields::macAddr)[5]];
        const std::string state(ToString(msg.state));
        if (s.states.empty() || s.states.back() != state) s.states.push_back(state);
        if (msg.state == UpdateState::kUpload) s.uploaded.push_back(msg.percent);
        if (msg.state == UpdateState::kFail) s.reason = std::string(msg.reason);
      });
  dlg.OnCommandButton(IDC_UPDATE);
  ASSERT_TRUE(loop.RunUntil([&] { return !dlg.IsUpdating(); }, milliseconds(60'000))) << "the batch ends";

  std::map<std::string, int> updateCompletes;  // camera MAC -> update-complete commands it received
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const auto entry = nlohmann::json::parse(line);
    if (entry.value("opcode", -1) == OPC_UPDATE_COMPLETE) ++updateCompletes[entry.value("mac", "")];
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Seen& s = seen[c.camera];
    char mac[18];
    std::snprintf(mac, sizeof mac, "02:4e:56:00:00:%02x", c.camera);
    ASSERT_FALSE(s.states.empty());
    EXPECT_EQ(s.states.back(), c.last);
    EXPECT_EQ(s.reason, c.reason);
    ASSERT_FALSE(s.uploaded.empty());
    EXPECT_TRUE(std::is_sorted(s.uploaded.begin(), s.uploaded.end()));
    if (c.completed) {
      EXPECT_EQ(s.states, (std::vector<std::string>{"upload", "wait", "writing", "finish"}));
      EXPECT_EQ(s.uploaded.back(), 100) << "100 % exactly, once the camera has the whole request";
      EXPECT_EQ(std::count(s.uploaded.begin(), s.uploaded.end(), 100), 1);
      EXPECT_EQ(updateCompletes[mac], 1) << "update-complete once";
    } else {
      EXPECT_LT(s.uploaded.back(), 100);
      EXPECT_EQ(updateCompletes[mac], 0) << "no update-complete for a camera that did not take its image";
    }
  }
}

TEST_F(UpdateEndToEnd, AFileNameWithAQuoteAndControlBytesReachesTheCameraWithUnderscores) {
  // Unchanged, this name would end the header's quoted file name early and
  // start a header line of its own; the simulated camera would refuse it.
  const std::string name = "fw \"new\"\r\nX-Extra: 1\x01\x7f\t.bin";
  const std::string log = folder + "/cameras.jsonl";
  CamsimProcess sim({"--cameras", "1", "--log", log, "--write-ms", "0"});
  ASSERT_EQ(sim.Error(), "");
  ScanUntil(1);
  dlg.Table().SetSelected(0, true);
  view.SetControlText(IDC_UPDATE_PATH, WriteImage(100'000, name));
  std::string last;
  const Connection progressTold = dlg.events.updateProgress.Connect(
      [&](const CameraPacket&, const UpdateProgressMsg& msg) {
        if (msg.state == UpdateState::kFinish || msg.state == UpdateState::kFail) {
          last = msg.state == UpdateState::kFinish ? "Finish" : "Fail";
        }
      });
  dlg.OnCommandButton(IDC_UPDATE);
  ASSERT_TRUE(dlg.IsUpdating());
  ASSERT_TRUE(loop.RunUntil([&] { return !dlg.IsUpdating(); }, milliseconds(60'000))) << "the batch ends";
  EXPECT_EQ(last, "Finish");

  std::vector<nlohmann::json> uploads;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const auto entry = nlohmann::json::parse(line);
    if (entry.value("event", "").starts_with("upload")) uploads.push_back(entry);
  }
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0]["event"], "upload") << uploads[0].dump();
  EXPECT_EQ(uploads[0]["file"], "fw _new___X-Extra: 1___.bin");
  EXPECT_EQ(uploads[0]["sha256"], camsim::testing::Sha256Of(image)) << "the image goes unchanged";
  EXPECT_EQ(uploads[0]["image_length"], image.size());
}

TEST_F(UpdateEndToEnd, ACameraThatRefusesTheUploadFailsWithoutWaitingForItsWriteProgress) {
  // Camera 2 reads the whole upload and answers 400. The write-progress
  // time-out is far longer than the batch is given, so only the answer can end it.
  updates.Timeouts().writeProgress = milliseconds(120'000);
  const std::string log = folder + "/cameras.jsonl";
  CamsimProcess sim({"--cameras", "2", "--log", log, "--write-ms", "0", "--fault-reject", "2"});
  ASSERT_EQ(sim.Error(), "");
  ScanUntil(2);
  for (int i = 0; i < 2; ++i) dlg.Table().SetSelected(i, true);
  view.SetControlText(IDC_UPDATE_PATH, WriteImage(1 << 20));
  std::map<int, std::string> last;  // by camera number
  const Connection progressTold = dlg.events.updateProgress.Connect(
      [&](const CameraPacket& camera, const UpdateProgressMsg& msg) {
        const char* names[] = {"upload", "wait", "writing", "Finish", "Fail", "Skipped"};
        last[camera.Get(fields::macAddr)[5]] = names[static_cast<int>(msg.state)];
      });
  dlg.OnCommandButton(IDC_UPDATE);
  ASSERT_TRUE(dlg.IsUpdating());
  ASSERT_TRUE(loop.RunUntil([&] { return !dlg.IsUpdating(); }, milliseconds(60'000))) << "the batch ends";
  EXPECT_EQ(last[1], "Finish");
  EXPECT_EQ(last[2], "Fail");

  std::map<std::string, std::string> events;  // event -> MAC of its camera
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const auto entry = nlohmann::json::parse(line);
    if (entry.value("event", "").starts_with("upload")) events[entry.value("event", "")] = entry.value("mac", "");
  }
  EXPECT_EQ(events, (std::map<std::string, std::string>{{"upload", "02:4e:56:00:00:01"},
                                                        {"upload-fault", "02:4e:56:00:00:02"}}));
}

TEST_F(UpdateEndToEnd, WithTheProgressPortTakenNothingIsUploadedAndEveryCameraFails) {
  // Another program holds the write-progress port.
  UniqueFd squatter(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  const sockaddr_in any = MakeSocketAddress({0, 0, 0, 0}, NetworkSettings{}.progressPort);
  // Bound to the wildcard address, the port is taken on every local address, and it stays taken
  // until the descriptor closes at the end of the test. This has to happen before the update is
  // started. SOCK_CLOEXEC keeps a program executed later from inheriting the descriptor.
  ASSERT_EQ(::bind(squatter.Get(), reinterpret_cast<const sockaddr*>(&any), sizeof any), 0);
  const std::string log = folder + "/cameras.jsonl";
  CamsimProcess sim({"--cameras", "3", "--log", log, "--write-ms", "0"});
  ASSERT_EQ(sim.Error(), "");
  ScanUntil(3);
  for (int i = 0; i < 3; ++i) dlg.Table().SetSelected(i, true);
  view.SetControlText(IDC_UPDATE_PATH, WriteImage(256 << 10));
  dlg.OnCommandButton(IDC_UPDATE);
  ASSERT_TRUE(loop.RunUntil([&] { return !dlg.IsUpdating(); }, milliseconds(10'000))) << "the batch ends";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dlg.Table().Row(i).texts[COL_UPDATE], "Fail") << "row " << i;
  ASSERT_EQ(messages.shown.size(), 1u) << "told once for the batch";
  EXPECT_EQ(messages.shown[0], "Update Socket Binding Failed! (port 59165: Address already in use)");

  // Give the simulator a moment to log anything that might have reached it.
  loop.RunFor(milliseconds(300));
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    EXPECT_FALSE(nlohmann::json::parse(line).value("event", "").starts_with("upload")) << line;
  }
}

TEST_F(UpdateEndToEnd, AStalledCameraInTheFirstWaveHoldsNobodyUpWhileItWaitsForItsTimeOut) {
  // Two at a time; camera 1 stops reading its upload and is given up after
  // the stall time-out (5 s), long after cameras 2 to 5 went through the
  // other place one after another.
  const std::string log = folder + "/cameras.jsonl";
  CamsimProcess sim({"--cameras", "5", "--log", log, "--write-ms", "100", "--fault-stall", "1"});
  ASSERT_EQ(sim.Error(), "");
  ScanUntil(5);
  for (int i = 0; i < 5; ++i) dlg.Table().SetSelected(i, true);
  view.SetControlText(IDC_UPDATE_PATH, WriteImage(4 << 20));
  updates.Timeouts().sendStall = milliseconds(5000);
  dialogs.notify = [](CNotifyDlg&, FakeDialogControls& controls) {
    controls.SetText(CNotifyDlg::IDC_PARALLEL, "2");
    return DialogAnswer::kOk;
  };
  std::vector<std::pair<int, UpdateState>> ends;  // camera, how it ended, in order
  int mostAtWork = 0;
  const Connection progressTold = dlg.events.updateProgress.Connect(
      [&](const CameraPacket& camera, const UpdateProgressMsg& msg) {
        mostAtWork = std::max(mostAtWork, dlg.Batch().CamerasAtWork());
        if (msg.state == UpdateState::kFinish || msg.state == UpdateState::kFail) {
          ends.emplace_back(camera.Get(fields::macAddr)[5], msg.state);
        }
      });
  dlg.OnCommandButton(IDC_UPDATE);
  ASSERT_TRUE(loop.RunUntil([&] { return !dlg.IsUpdating(); }, milliseconds(60'000))) << "the batch ends";
  const std::vector<std::pair<int, UpdateState>> expected = {{2, UpdateState::kFinish},
                                                             {3, UpdateState::kFinish},
                                                             {4, UpdateState::kFinish},
                                                             {5, UpdateState::kFinish},
                                                             {1, UpdateState::kFail}};
  EXPECT_EQ(ends, expected);
  EXPECT_EQ(mostAtWork, 2);
}

}  // namespace
}  // namespace norvane::testing
