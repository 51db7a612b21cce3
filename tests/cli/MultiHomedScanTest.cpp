// norvane-cli on a host with two interfaces: cameras on loopback, as in the
// other tests, and cameras behind a veth link in a second private namespace.
// The fixture gives the near side's interfaces, so that each camera can be
// checked against the interface it is reached through.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "CamsimProcess.h"
#include "FarNamespace.h"
#include "PrivateNetwork.h"
#include "RunProgram.h"
#include "discovery/CameraText.h"

namespace norvane::testing {
namespace {

// A camera as the scan must list it, and the near interface it lies behind.
struct ExpectedCamera {
  std::string mac;
  std::string ip;
  std::string via;  // the near side's interface
};

class MultiHomedScan : public ::testing::Test {
 protected:
  static constexpr int kNearCameras = 2;
  static constexpr int kFarCameras = 3;
  static constexpr Ipv4Octets kFarFirstAddress{198, 18, 0, 10};
  static constexpr const char* kFarFirstMac = "02:4E:56:00:01:01";

  void SetUp() override {
    NORVANE_REQUIRE_PRIVATE_NETWORK();
    far = std::make_unique<FarNamespace>();
    if (!far->SkipReason().empty()) GTEST_SKIP() << "no second namespace here: " << far->SkipReason();
    ASSERT_EQ(far->AddFarAddresses(kFarFirstAddress, kFarCameras), "");
    farCameras = std::make_unique<CamsimProcess>(
        std::vector<std::string>{"--cameras", std::to_string(kFarCameras), "--first-address",
                                 FormatIpAddr(kFarFirstAddress), "--first-mac", kFarFirstMac},
        far->Enter());
    ASSERT_EQ(farCameras->Error(), "");
    nearCameras = std::make_unique<CamsimProcess>(std::vector<std::string>{"--cameras", std::to_string(kNearCameras)});
    ASSERT_EQ(nearCameras->Error(), "");
  }

  // The simulators first, then the namespace they ran in.
  void TearDown() override {
    nearCameras.reset();
    farCameras.reset();
    far.reset();
  }

  // The near side's interfaces, by name: the one that reaches the far cameras and loopback.
  LinkEnd Loopback() const { return {"lo", "127.0.0.1", 8}; }
  const LinkEnd& Link() const { return far->Near(); }

  std::vector<ExpectedCamera> Expected() const {
    std::vector<ExpectedCamera> cameras;
    for (int n = 1; n <= kNearCameras; ++n) {
      cameras.push_back(
          {"02:4E:56:00:00:0" + std::to_string(n), "127.10.0." + std::to_string(n), Loopback().interface});
    }
    for (int n = 1; n <= kFarCameras; ++n) {
      Ipv4Octets ip = kFarFirstAddress;
      ip[3] = static_cast<std::uint8_t>(ip[3] + n - 1);
      cameras.push_back({"02:4E:56:00:01:0" + std::to_string(n), FormatIpAddr(ip), Link().interface});
    }
    return cameras;
  }

  // True when `ip` lies in the subnet of the near interface named `via`.
  bool InSubnetOf(const std::string& ip, const std::string& via) const {
    const LinkEnd end = via == Loopback().interface ? Loopback() : Link();
    const auto address = ParseIpv4(ip);
    const auto own = ParseIpv4(end.address);
    if (!address || !own) return false;
    const std::uint32_t mask = end.prefixLength == 0 ? 0 : ~0u << (32 - end.prefixLength);
    const auto value = [](const Ipv4Octets& a) {
      return (std::uint32_t{a[0]} << 24) | (std::uint32_t{a[1]} << 16) | (std::uint32_t{a[2]} << 8) | a[3];
    };
    return (value(*address) & mask) == (value(*own) & mask);
  }

  std::unique_ptr<FarNamespace> far;
  std::unique_ptr<CamsimProcess> farCameras, nearCameras;
};

TEST_F(MultiHomedScan, ScanListsTheCamerasOfBothInterfaces) {
  const ProgramResult scan = RunProgram(NORVANE_CLI_PATH, {"scan", "--seconds", "2", "--format", "json"});
  ASSERT_EQ(scan.exitCode, 0) << scan.err;
  const nlohmann::json listed = nlohmann::json::parse(scan.out);
  const std::vector<ExpectedCamera> expected = Expected();
  EXPECT_EQ(listed.size(), expected.size()) << scan.out;
  for (const ExpectedCamera& camera : expected) {
    const auto found = std::find_if(listed.begin(), listed.end(),
                                    [&](const nlohmann::json& entry) { return entry["mac"] == camera.mac; });
    ASSERT_NE(found, listed.end()) << camera.mac << " behind " << camera.via << " is missing: " << scan.out;
    EXPECT_EQ((*found)["ip"], camera.ip) << camera.mac;
    EXPECT_TRUE(InSubnetOf(camera.ip, camera.via)) << camera.mac << " at " << camera.ip << " behind " << camera.via;
    // Each reply says which interface and local address it reached.
    const LinkEnd& end = camera.via == Loopback().interface ? Loopback() : Link();
    EXPECT_EQ((*found)["seen_via"], end.interface + " " + end.address) << camera.mac;
    EXPECT_EQ((*found)["flags"], nlohmann::json::array()) << camera.mac;
  }
}

}  // namespace
}  // namespace norvane::testing
