// A firmware update batch over real sockets against simulated cameras, some of
// them faulty: the healthy ones get the image and finish, the faulty ones fail
// within their time-outs, and the batch ends.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>

#include "CamsimProcess.h"
#include "FakeDesktop.h"
#include "FakeDialogs.h"
#include "FakeMainView.h"
#include "PrivateNetwork.h"
#include "RecordingMessages.h"
#include "app/NorvaneDlg.h"
#include "app/PollEventLoop.h"
#include "discovery/CameraText.h"
#include "discovery/UdpCameraTransport.h"
#include "update/SocketUpdateBackend.h"

namespace norvane::testing {
namespace {

using std::chrono::milliseconds;

class UpdateEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    NORVANE_REQUIRE_PRIVATE_NETWORK();
    char dir[] = "/tmp/norvane-update-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    folder = dir;
    ASSERT_TRUE(dlg.OnInitDialog());
  }
  void TearDown() override { std::system(("rm -rf " + folder).c_str()); }

  std::string WriteImage(std::size_t size) {
    image.resize(size);
    std::mt19937 random(11);
    for (auto& b : image) b = static_cast<unsigned char>(random());
    const std::string path = folder + "/fw.bin";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
    return path;
  }

  std::string ImageSha256() const {
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_Digest(image.data(), image.size(), digest, &length, EVP_sha256(), nullptr);
    char hex[65];
    for (int i = 0; i < 32; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
  }

  void ScanUntil(int cameras) {
    dlg.OnCommandButton(IDC_START_SCAN);
    ASSERT_TRUE(loop.RunUntil([&] { return dlg.Table().RowCount() == cameras; }, milliseconds(15'000)));
    dlg.OnCommandButton(IDC_START_SCAN);
    ASSERT_TRUE(loop.RunUntil([&] { return !dlg.IsScanning(); }, milliseconds(5'000)));
  }

  std::string folder;
  std::vector<unsigned char> image;
  PollEventLoop loop;
  RecordingMessages messages;
  UdpCameraTransport transport{loop, messages};
  FakeMainView view;
  FakeDialogs dialogs;
  FakeDesktop desktop;
  SocketUpdateBackend updates{NetworkSettings{}.progressPort,
                              UpdateTimeouts{milliseconds(2000), milliseconds(1000), milliseconds(2000)}, nullptr};
  CNorvaneDlg dlg{{loop, transport, view, messages, dialogs, desktop, updates}};
};

TEST_F(UpdateEndToEnd, HealthyCamerasFinishAndEveryFaultyOneFails) {
  const std::string log = folder + "/cameras.jsonl";
  CamsimProcess sim({"--cameras", "8", "--log", log, "--write-ms", "300", "--fault-garbage", "3",
                     "--fault-refuse", "4", "--fault-stall", "5", "--fault-close", "6", "--fault-silent", "7",
                     "--fault-wrong-source", "8"});
  ASSERT_EQ(sim.Error(), "");
  ScanUntil(8);
  for (int i = 0; i < 8; ++i) dlg.Table().SetSelected(i, true);
  view.SetControlText(IDC_UPDATE_PATH, WriteImage(4 << 20));

  std::map<std::string, std::string> last;  // camera -> its last progress text
  bool scanAfterFinish = false;
  dlg.onUpdateProgress = [&](const CameraPacket& camera, const UpdateProgressMsg& msg) {
    const char* names[] = {"upload", "wait", "writing", "Finish", "Fail"};
    last[FormatMacUpper(camera.Get(fields::macAddr))] = names[msg.nState];
    if (msg.nState == UPDATE_STATE_FINISH) loop.Post([&] { scanAfterFinish |= dlg.IsScanning(); });
  };
  dlg.OnCommandButton(IDC_UPDATE);
  ASSERT_TRUE(dlg.m_bUpdating);
  EXPECT_FALSE(view.Enabled(IDC_IP_CHANGE));
  ASSERT_TRUE(loop.RunUntil([&] { return !dlg.m_bUpdating; }, milliseconds(60'000))) << "the batch ends";

  for (int camera = 1; camera <= 8; ++camera) {
    const std::string mac = "02:4E:56:00:00:0" + std::to_string(camera);
    EXPECT_EQ(last[mac], camera <= 3 ? "Finish" : "Fail") << "camera " << camera;
  }
  EXPECT_TRUE(scanAfterFinish) << "a finished camera starts a scan";
  EXPECT_TRUE(messages.shown.empty());

  std::map<std::string, std::string> received;  // camera -> SHA-256 it logged
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const auto entry = nlohmann::json::parse(line);
    if (entry.value("event", "") == "upload") received[entry.value("mac", "")] = entry.value("sha256", "");
  }
  for (const char* mac : {"02:4e:56:00:00:01", "02:4e:56:00:00:02", "02:4e:56:00:00:03"}) {
    EXPECT_EQ(received[mac], ImageSha256()) << mac;
  }
}

}  // namespace
}  // namespace norvane::testing
