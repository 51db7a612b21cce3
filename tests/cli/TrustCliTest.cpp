// norvane-cli with a hostile neighbour on the network: a host at an address of
// its own that answers with the MAC address of a simulated camera (or of none),
// hears the searches and commands the cameras hear, carries each search's tick
// back as a camera does, and keeps TCP ports open to catch what is sent to it.
// Whatever it says, the tool must neither send the image anywhere but to the
// address a camera answers from, nor call a camera verified or updated on its
// word; each case says what the tool does instead.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "CamsimProcess.h"
#include "ForgingNeighbour.h"
#include "PrivateNetwork.h"
#include "RunProgram.h"
#include "SimulatedMacs.h"
#include "UploadRequestBytes.h"

namespace norvane::testing {
namespace {

constexpr Ipv4Octets kNeighbour{127, 0, 0, 99};
const MacBytes kCamera1{0x02, 0x4E, 0x56, 0x00, 0x00, 0x01};
const MacBytes kNobody{0x02, 0x4E, 0x56, 0x00, 0x00, 0x77};  // no simulated camera has it

// What simulated camera 1 reports, as the neighbour copies it.
CameraPacket Camera1Record() {
  CameraPacket record;
  record.Set(fields::macAddr, kCamera1);
  record.Set(fields::ipAddr, {127, 10, 0, 1});
  record.Set(fields::netMask, {255, 0, 0, 0});
  record.Set(fields::gateway, {127, 10, 255, 254});
  record.Set(fields::httpPort, 80);
  record.Set(fields::rtspPort, 554);
  record.Set(fields::fwVersion, "4352.0");
  record.Set(fields::runTime, 100'000);
  return record;
}

// A record that names where it comes from, and otherwise camera 1's.
CameraPacket FromTheNeighbour(CameraPacket record) {
  record.Set(fields::ipAddr, kNeighbour);
  return record;
}

struct Outcome {
  const ProgramResult& result;
  const ForgingNeighbour& neighbour;
  std::vector<nlohmann::json> log;  // what the cameras received

  int Count(const std::string& key, const std::string& value) const {
    int n = 0;
    for (const auto& line : log) n += line.value(key, "") == value ? 1 : 0;
    return n;
  }
};

struct ForgedCase {
  const char* name;
  std::vector<std::string> cameras;  // the simulator's options
  std::function<NeighbourPlan()> neighbour;
  std::vector<std::string> command;  // norvane-cli's; "IMAGE" stands for an image naming 5.0.0, "PLAN"
                                     // for a plan giving camera 1 the address 127.10.0.50
  std::vector<const char*> says;     // texts standard error must hold
  std::function<void(const Outcome&)> check;
};

// Names a case by its name alone in test listings.
void PrintTo(const ForgedCase& c, std::ostream* out) { *out << c.name; }

class Forged : public ::testing::TestWithParam<ForgedCase> {
 protected:
  void SetUp() override {
    NORVANE_REQUIRE_PRIVATE_NETWORK();
    char dir[] = "/tmp/norvane-trust-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    folder = dir;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string WriteImage() const {
    std::string image = camsim::testing::SampleImage(200'000, 3);
    image.insert(1000, std::string("FIRMWARE-VERSION=5.0.0") + '\0');
    const std::string path = folder + "/fw.bin";
    std::ofstream(path, std::ios::binary) << image;
    return path;
  }

  std::string folder;
};

TEST_P(Forged, NothingTheNeighbourSaysPassesAsTheCamerasWord) {
  const ForgedCase& c = GetParam();
  const std::string logPath = folder + "/cameras.jsonl";
  std::vector<std::string> simArgs = {"--log", logPath, "--write-ms", "300", "--restart-ms", "1000"};
  simArgs.insert(simArgs.end(), c.cameras.begin(), c.cameras.end());
  CamsimProcess sim(simArgs);
  ASSERT_EQ(sim.Error(), "");
  ForgingNeighbour neighbour(c.neighbour());
  ASSERT_EQ(neighbour.Error(), "");

  std::vector<std::string> args = c.command;
  for (std::string& arg : args) {
    if (arg == "IMAGE") arg = WriteImage();
    if (arg == "PLAN") {
      arg = folder + "/plan.csv";
      std::ofstream(arg) << "mac,ip\n" << Mac(1) << ",127.10.0.50\n";
    }
  }
  const ProgramResult result = RunProgram(NORVANE_CLI_PATH, args);
  sim.Stop();

  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  for (const char* text : c.says) EXPECT_NE(result.err.find(text), std::string::npos) << text << "\n" << result.err;
  Outcome outcome{result, neighbour, {}};
  std::ifstream in(logPath);
  for (std::string line; std::getline(in, line);) outcome.log.push_back(nlohmann::json::parse(line));
  c.check(outcome);
}

NeighbourPlan Unasked(CameraPacket record, std::optional<std::uint16_t> listen = std::nullopt) {
  NeighbourPlan plan;
  plan.record = record;
  plan.unasked = true;
  plan.listenPort = listen;
  return plan;
}

// Keeps quiet until the camera it speaks for is sent `opcode`, then answers
// every search with `record`.
NeighbourPlan AfterCommand(std::uint8_t opcode, CameraPacket record) {
  NeighbourPlan plan;
  plan.record = record;
  plan.startOn = opcode;
  return plan;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Forged,
    ::testing::Values(
        // Its answers come before the first search and after every one: the
        // lookup waits for answers to its own searches and finds two addresses.
        ForgedCase{"TheImageNeverGoesToANeighbourAnsweringWithACamerasMac",
                   {"--cameras", "1"},
                   [] {
                     CameraPacket record = FromTheNeighbour(Camera1Record());
                     record.Set(fields::httpPort, 8080);
                     return Unasked(record, 8080);
                   },
                   {"update", Mac(1), "--file", "IMAGE"},
                   {"127.10.0.1", "127.0.0.99"},
                   [](const Outcome& o) {
                     EXPECT_EQ(o.neighbour.Connections(), 0);
                     EXPECT_EQ(o.Count("event", "upload"), 0);
                   }},
        ForgedCase{"EarlyAnswersDoNotHideAClone",
                   {"--cameras", "2", "--duplicate-mac", "2"},
                   [] { return Unasked(FromTheNeighbour(Camera1Record())); },
                   {"reboot", Mac(1), "--yes"},
                   {"127.10.0.1", "127.10.0.2", "nothing was sent"},
                   [](const Outcome& o) { EXPECT_EQ(o.Count("action", "reboot"), 0); }},
        // A record that names another address than its source: the tool would
        // have sent the image to whatever listens there.
        ForgedCase{"TheAddressInsideARecordIsNotWhereTheImageGoes",
                   {"--cameras", "1"},
                   [] {
                     CameraPacket record = Camera1Record();
                     record.Set(fields::macAddr, kNobody);
                     record.Set(fields::ipAddr, {127, 0, 0, 1});
                     record.Set(fields::httpPort, 8080);
                     NeighbourPlan plan = Unasked(record, 8080);
                     plan.listenAddress = Ipv4Octets{127, 0, 0, 1};
                     return plan;
                   },
                   {"update", "02:4e:56:00:00:77", "--file", "IMAGE"},
                   {"says 127.0.0.1 but it answered from 127.0.0.99"},
                   [](const Outcome& o) { EXPECT_EQ(o.neighbour.Connections(), 0); }},
        ForgedCase{"ANullAddressInsideARecordIsNotWhereTheImageGoes",
                   {"--cameras", "1"},
                   [] {
                     CameraPacket record = Camera1Record();
                     record.Set(fields::macAddr, kNobody);
                     record.Set(fields::ipAddr, {0, 0, 0, 0});
                     record.Set(fields::httpPort, 8080);
                     NeighbourPlan plan = Unasked(record, 8080);
                     plan.listenAddress = Ipv4Octets{0, 0, 0, 0};
                     return plan;
                   },
                   {"update", "02:4e:56:00:00:77", "--file", "IMAGE"},
                   {"says 0.0.0.0 but it answered from 127.0.0.99"},
                   [](const Outcome& o) { EXPECT_EQ(o.neighbour.Connections(), 0); }},
        ForgedCase{"AnHttpPortBeyond65535DoesNotWrapToAnother",
                   {"--cameras", "1"},
                   [] {
                     CameraPacket record = FromTheNeighbour(Camera1Record());
                     record.Set(fields::macAddr, kNobody);
                     record.Set(fields::httpPort, 65'616);  // 80 once cut to 16 bits
                     return Unasked(record, 80);
                   },
                   {"update", "02:4e:56:00:00:77", "--file", "IMAGE"},
                   {"HTTP port 65616"},
                   [](const Outcome& o) { EXPECT_EQ(o.neighbour.Connections(), 0); }},
        // The camera lost the command; the neighbour answers as if it took it.
        ForgedCase{"AnIpChangeTheCameraIgnoredIsDisputedNotVerified",
                   {"--cameras", "1", "--fault-ignore-settings", "1"},
                   [] {
                     CameraPacket record = Camera1Record();
                     record.Set(fields::ipAddr, {127, 10, 0, 50});
                     return AfterCommand(OPC_SET_IP, record);
                   },
                   {"set-ip", Mac(1), "--ip", "127.10.0.50", "--timeout", "5"},
                   {"disputed", "127.0.0.99"},
                   [](const Outcome& o) { EXPECT_EQ(o.Count("action", "ignored-set-ip"), 5); }},
        ForgedCase{"APlanTheCameraIgnoredIsDisputedNotVerified",
                   {"--cameras", "1", "--fault-ignore-settings", "1"},
                   [] {
                     CameraPacket record = Camera1Record();
                     record.Set(fields::ipAddr, {127, 10, 0, 50});
                     return AfterCommand(OPC_SET_IP, record);
                   },
                   {"apply", "PLAN", "--timeout", "5"},
                   {"line 2  02:4E:56:00:00:01  127.10.0.1 -> 127.10.0.50 disputed", "127.0.0.99"},
                   [](const Outcome& o) { EXPECT_EQ(o.Count("action", "ignored-set-ip"), 5); }},
        ForgedCase{"ARebootTheCameraIgnoredIsDisputedNotVerified",
                   {"--cameras", "1", "--fault-no-restart", "1"},
                   [] {
                     CameraPacket record = Camera1Record();
                     record.Set(fields::runTime, 2);
                     return AfterCommand(OPC_REBOOT, record);
                   },
                   {"reboot", Mac(1), "--yes", "--timeout", "5"},
                   {"disputed", "127.0.0.99"},
                   [](const Outcome& o) { EXPECT_GE(o.neighbour.AnswersSent(), 1); }},
        ForgedCase{"DhcpTheCameraIgnoredIsDisputedNotVerified",
                   {"--cameras", "1", "--fault-ignore-settings", "1"},
                   [] {
                     CameraPacket record = Camera1Record();
                     record.SetFlag(FLAG_DHCP, true);
                     return AfterCommand(OPC_SET_DHCP, record);
                   },
                   {"dhcp", "on", Mac(1), "--timeout", "5"},
                   {"disputed", "127.0.0.99"},
                   [](const Outcome& o) { EXPECT_EQ(o.Count("action", "ignored-set-dhcp"), 5); }},
        // The first camera wrote its image and never came back; the neighbour
        // answers for it on the new firmware. No other camera may be flashed.
        ForgedCase{"AFirstCameraTheNeighbourSpeaksForStopsTheRollout",
                   {"--cameras", "3", "--fault-no-return", "1"},
                   [] {
                     CameraPacket record = Camera1Record();
                     record.Set(fields::fwVersion, "5.0.0");
                     record.Set(fields::runTime, 2);
                     return AfterCommand(OPC_UPDATE_COMPLETE, record);
                   },
                   {"update", Mac(1), Mac(2), Mac(3), "--file", "IMAGE", "--canary", "--return-timeout", "20"},
                   {"disputed", "127.0.0.99", "02:4E:56:00:00:02 was not updated (skipped"},
                   [](const Outcome& o) {
                     EXPECT_EQ(o.Count("event", "upload"), 1) << "only the first camera";
                     EXPECT_NE(o.result.out.find("0 of 3 camera(s) updated"), std::string::npos) << o.result.out;
                   }},
        ForgedCase{"TheExpectedVersionFromAnotherAddressProvesNothing",
                   {"--cameras", "1", "--fault-no-return", "1"},
                   [] {
                     CameraPacket record = Camera1Record();
                     record.Set(fields::fwVersion, "5.0.0");
                     record.Set(fields::runTime, 2);
                     return AfterCommand(OPC_UPDATE_COMPLETE, record);
                   },
                   {"update", Mac(1), "--file", "IMAGE", "--expect-version", "5.0.0", "--return-timeout", "20"},
                   {"disputed", "127.0.0.99"},
                   [](const Outcome& o) {
                     EXPECT_NE(o.result.out.find("0 of 1 camera(s) updated"), std::string::npos) << o.result.out;
                   }},
        // Records carrying a tick no search of this run had: listed nowhere, counted.
        ForgedCase{"AScanCountsOnlyAnswersToItsOwnSearches",
                   {"--cameras", "3"},
                   [] {
                     CameraPacket record = FromTheNeighbour(Camera1Record());
                     record.Set(fields::macAddr, kNobody);
                     NeighbourPlan plan = Unasked(record);
                     plan.unaskedTick = 12345;
                     plan.answersSearches = false;
                     return plan;
                   },
                   {"scan", "--seconds", "2", "--expect", "4", "--format", "json"},
                   {"expected at least 4 cameras, found 3", "answered no search of this run"},
                   [](const Outcome& o) {
                     EXPECT_EQ(nlohmann::json::parse(o.result.out).size(), 3u);
                     EXPECT_EQ(o.result.out.find("02:4E:56:00:00:77"), std::string::npos);
                   }}),
    [](const ::testing::TestParamInfo<ForgedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace norvane::testing
