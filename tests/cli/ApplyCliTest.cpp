// norvane-cli apply: an addressing plan given to the simulated fleet in a
// private namespace. A good plan is sent and each camera verified at its new
// address; a plan that cannot be read, or whose checks find something, sends
// nothing (the simulator's log shows it); every command's result also comes as JSON.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "CamsimProcess.h"
#include "PrivateNetwork.h"
#include "RunProgram.h"
#include "SimulatedMacs.h"

namespace norvane::testing {
namespace {

// Runs norvane-cli against a simulated fleet and judges each run from outside: by its exit code
// and output, by a fresh scan or the written report, and by the simulator's log of what reached
// the cameras. A test starts its fleet first, then writes a plan, runs the tool and counts log
// entries by action. Plan, report, image and log share one temporary folder per test. The log only
// grows while a test runs, so a later count includes what earlier commands in the same test sent.
class ApplyCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NORVANE_REQUIRE_PRIVATE_NETWORK();
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char dir[] = "/tmp/norvane-apply-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    folder = dir;
    logPath = folder + "/cameras.jsonl";
  }
  void TearDown() override {
    // The simulator object goes before the folder, because the log it was told to write lies
    // inside.
    sim.reset();
    std::filesystem::remove_all(folder);
  }

  void StartCameras(std::vector<std::string> options) {
    options.insert(options.end(), {"--log", logPath});
    sim = std::make_unique<CamsimProcess>(options);
    ASSERT_EQ(sim->Error(), "");
  }

  // Adds the short timeout to whatever the test passes. Runs that bypass this helper, such as the
  // interrupted one, have to give their own.
  static ProgramResult Cli(std::vector<std::string> args) {
    args.insert(args.end(), {"--timeout", "2"});
    return RunProgram(NORVANE_CLI_PATH, args);
  }

  // Every call overwrites the same plan.csv, so a test has one plan at a time. The temporary
  // stream closes at the end of its statement, and the file is complete before the path is
  // returned.
  std::string Plan(const std::string& text) const {
    const std::string path = folder + "/plan.csv";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Datagrams of each kind the cameras received: "search", "set-ip", ...
  int Received(const std::string& action) const {
    int n = 0;
    std::ifstream in(logPath);
    for (std::string line; std::getline(in, line);) {
      // Matches text and parses nothing, so it relies on the log having no space after the colon.
      // The closing quote keeps one action from matching a longer name that begins the same way. A
      // log that cannot be opened counts as 0.
      n += line.find("\"action\":\"" + action + "\"") != std::string::npos ? 1 : 0;
    }
    return n;
  }
  // Sums the kinds that change a camera. Searches stay out, since checking a plan against the live
  // network needs them even when nothing may be changed.
  int SettingsReceived() const {
    return Received("set-ip") + Received("set-dhcp") + Received("set-auto-ip") + Received("set-mac");
  }

  // What a scan lists now, by MAC address.
  static std::map<std::string, nlohmann::json> Listed() {
    const ProgramResult scan = RunProgram(NORVANE_CLI_PATH, {"scan", "--seconds", "1", "--format", "json"});
    std::map<std::string, nlohmann::json> cameras;
    // Keyed by MAC address, so of two cameras answering with the same one only the later in the
    // scan is kept. Use it for fleets without clones.
    for (const auto& camera : nlohmann::json::parse(scan.out)) cameras[camera["mac"]] = camera;
    return cameras;
  }

  std::string folder, logPath;
  std::unique_ptr<CamsimProcess> sim;
};

TEST_F(ApplyCliTest, AGoodPlanGivesEveryCameraItsSettingsAndVerifiesItAtItsNewAddress) {
  StartCameras({"--cameras", "4"});
  const std::string plan = Plan("# first floor\nmac,ip,gateway,dns1,dhcp,auto_ip\n" + Mac(1) +
                                ",127.10.1.1,127.10.0.254,,,\n" + Mac(2) + ",127.10.1.2,,127.10.0.53,off,\n" + Mac(3) +
                                ",,,,,on\n");
  const std::string report = folder + "/report.json";
  // Three plan lines at two in parallel cannot all go at once, so this also covers a run of more
  // than one wave.
  const ProgramResult applied = Cli({"apply", plan, "--parallel", "2", "--report", report});
  ASSERT_EQ(applied.exitCode, 0) << applied.out << applied.err;
  EXPECT_NE(applied.out.find("line 3  02:4E:56:00:00:01  127.10.0.1 -> 127.10.1.1  verified"), std::string::npos)
      << applied.out;
  EXPECT_NE(applied.out.find("3 of 3 line(s) applied and verified"), std::string::npos) << applied.out;

  const std::map<std::string, nlohmann::json> listed = Listed();
  EXPECT_EQ(listed.at(Mac(1))["ip"], "127.10.1.1");
  EXPECT_EQ(listed.at(Mac(1))["gateway"], "127.10.0.254");
  EXPECT_EQ(listed.at(Mac(2))["ip"], "127.10.1.2");
  EXPECT_EQ(listed.at(Mac(2))["gateway"], "127.10.255.254");  // left empty: kept
  EXPECT_EQ(listed.at(Mac(2))["dns1"], "127.10.0.53");
  EXPECT_EQ(listed.at(Mac(3))["ip"], "127.10.0.3");
  EXPECT_EQ(listed.at(Mac(3))["auto_ip"], true);
  EXPECT_EQ(listed.at(Mac(4))["ip"], "127.10.0.4");  // not in the plan
  // Only what changes is sent: camera 2's DHCP was off already.
  EXPECT_EQ(Received("set-dhcp"), 0);
  // Five datagrams are one command's burst, here camera 3's. If all three lines had sent the
  // setting, the count would be 15.
  EXPECT_EQ(Received("set-auto-ip"), 5);

  std::ifstream in(report);
  const nlohmann::json written = nlohmann::json::parse(in);
  EXPECT_EQ(written["command"], "apply");
  ASSERT_EQ(written["cameras"].size(), 3u);
  for (const auto& line : written["cameras"]) {
    EXPECT_EQ(line["outcome"], "verified") << line;
    // A verified line has a JSON null as its reason, not an empty text.
    EXPECT_TRUE(line["reason"].is_null()) << line;
  }
  EXPECT_EQ(written["cameras"][0]["line"], 3);
  // "address" is where the camera was before the run, "new_address" where the plan moved it.
  EXPECT_EQ(written["cameras"][0]["address"], "127.10.0.1");
  EXPECT_EQ(written["cameras"][0]["new_address"], "127.10.1.1");
}

TEST_F(ApplyCliTest, CtrlCSendsNoFurtherWaveAndTheReportSaysSo) {
  StartCameras({"--cameras", "3"});
  const std::string plan = Plan("mac,ip\n" + Mac(1) + ",127.10.1.1\n" + Mac(2) + ",127.10.1.2\n" + Mac(3) +
                                ",127.10.1.3\n");
  const std::string report = folder + "/report.json";
  // The interrupt waits for the first set-ip in the log and not for a fixed delay, so it falls
  // while camera 1 is being worked on. With --parallel 1 each wave is a single camera, which
  // leaves cameras 2 and 3 unsent.
  const ProgramResult stopped = RunProgramInterrupted(
      NORVANE_CLI_PATH, {"apply", plan, "--parallel", "1", "--report", report, "--timeout", "5"},
      {[&] { return Received("set-ip") > 0; }});
  // 130 is the usual exit code after Ctrl-C: 128 plus 2, the number of SIGINT.
  EXPECT_EQ(stopped.exitCode, 130) << stopped.err;
  std::ifstream in(report);
  const nlohmann::json written = nlohmann::json::parse(in);
  ASSERT_EQ(written["cameras"].size(), 3u);
  EXPECT_EQ(written["cameras"][0]["outcome"], "verified");  // the wave at work finished
  for (int line : {1, 2}) {
    EXPECT_EQ(written["cameras"][line]["outcome"], "not sent");
    EXPECT_EQ(written["cameras"][line]["reason"], "the operator stopped the run");
  }
  EXPECT_EQ(Received("set-ip"), 5);  // camera 1's burst only
}

TEST_F(ApplyCliTest, APlanThatCannotBeReadIsRefusedWithItsLineAndNothingIsSent) {
  StartCameras({"--cameras", "2"});
  const std::string title = "mac,ip,mask,gateway,dns1,dns2,dhcp,auto_ip\n";
  const std::string good = Mac(1) + ",127.10.1.1,,,,,,\n";
  const struct {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"unknown column", "mac,ip,netmask\n" + Mac(1) + ",127.10.1.1,255.0.0.0\n", "line 1: unknown column"},
      {"bad address", title + good + Mac(2) + ",127.10.1.256,,,,,,\n", "line 3: not an IPv4 address in column ip"},
      {"wrong width", title + good + Mac(2) + ",127.10.1.2\n", "line 3: 2 cells where the title line has 8"},
      {"not UTF-8", title + good + "\xc3\x28" + Mac(2) + ",,,,,,,\n", "line 3: not UTF-8 text"},
  };
  for (const auto& c : cases) {
    const ProgramResult refused = Cli({"apply", Plan(c.text)});
    // Exit code 2 means the plan could not be read. Findings against the live network give 1, as
    // the next test shows.
    EXPECT_EQ(refused.exitCode, 2) << c.name << "\n" << refused.err;
    EXPECT_NE(refused.err.find(c.says), std::string::npos) << c.name << "\n" << refused.err;
    EXPECT_NE(refused.err.find("nothing was sent"), std::string::npos) << c.name << "\n" << refused.err;
  }
  // Refused before the tool so much as searched.
  EXPECT_EQ(Received("search"), 0);
}

TEST_F(ApplyCliTest, FindingsAgainstTheLiveNetworkStopTheRunUnlessForced) {
  // Camera 3 answers with camera 2's MAC address: a clone.
  StartCameras({"--cameras", "4", "--duplicate-mac", "3"});
  const std::string plan = Plan("mac,ip\n" + Mac(1) + ",127.10.0.4\n" + Mac(2) +
                                ",127.10.1.2\n02:4E:56:00:00:77,127.10.1.77\n");
  const ProgramResult stopped = Cli({"apply", plan});
  EXPECT_EQ(stopped.exitCode, 1) << stopped.err;
  for (const char* finding : {"line 2: 127.10.0.4 (for 02:4E:56:00:00:01) is already the address of 02:4E:56:00:00:04",
                              "line 3: 02:4E:56:00:00:02 is answered by 127.10.0.2 and 127.10.0.3",
                              "line 4: 02:4E:56:00:00:77 did not answer", "3 findings in the plan; nothing was sent"}) {
    EXPECT_NE(stopped.err.find(finding), std::string::npos) << finding << "\n" << stopped.err;
  }
  EXPECT_EQ(SettingsReceived(), 0);

  // A dry run shows the changes beside the findings, and sends nothing either.
  const ProgramResult dry = Cli({"apply", plan, "--dry-run"});
  EXPECT_EQ(dry.exitCode, 1) << dry.err;
  EXPECT_NE(dry.out.find("IP Address  127.10.0.1  127.10.0.4"), std::string::npos) << dry.out;
  // The count runs from the simulator's start, so this zero covers both the stopped run and the
  // dry run.
  EXPECT_EQ(SettingsReceived(), 0);

  // Forced: what can be sent is, and the silent camera's line fails the run.
  const ProgramResult forced = Cli({"apply", plan, "--force", "--format", "json"});
  EXPECT_EQ(forced.exitCode, 1) << forced.err;
  const nlohmann::json result = nlohmann::json::parse(forced.out);
  ASSERT_EQ(result["cameras"].size(), 3u) << forced.out;
  EXPECT_EQ(result["cameras"][0]["outcome"], "verified");
  // The cloned camera's line is checked only for its place in the result, not for its outcome.
  EXPECT_EQ(result["cameras"][1]["line"], 3);
  EXPECT_EQ(result["cameras"][2]["outcome"], "not sent");
  EXPECT_EQ(result["cameras"][2]["reason"], "the camera did not answer");
  EXPECT_GT(Received("set-ip"), 0);
}

TEST_F(ApplyCliTest, EveryCommandTellsItsResultAsJson) {
  StartCameras({"--cameras", "2", "--fault-ignore-settings", "2", "--write-ms", "200", "--restart-ms", "500"});
  const ProgramResult dhcp = Cli({"dhcp", "on", "--all", "--format", "json"});
  // One camera that fails is enough for exit code 1, although camera 1 is verified.
  EXPECT_EQ(dhcp.exitCode, 1) << dhcp.err;  // camera 2 ignores it
  const nlohmann::json result = nlohmann::json::parse(dhcp.out);
  EXPECT_EQ(result["command"], "dhcp");
  ASSERT_EQ(result["cameras"].size(), 2u) << dhcp.out;
  EXPECT_EQ(result["cameras"][0]["mac"], Mac(1));
  EXPECT_EQ(result["cameras"][0]["address"], "127.10.0.1");
  EXPECT_EQ(result["cameras"][0]["outcome"], "verified");
  EXPECT_TRUE(result["cameras"][0]["reason"].is_null());
  EXPECT_EQ(result["cameras"][1]["outcome"], "not verified");
  EXPECT_NE(result["cameras"][1]["reason"].get<std::string>().find("no answer showed the result"), std::string::npos);

  // An update's result is its report, on standard output; its progress goes to standard error.
  const std::string image = folder + "/fw.bin";
  // The zero byte is written as a character of its own, because a string literal streamed as text
  // would end at it. The image comes to 1000 + 22 + 1 + 8000 = 9023 bytes.
  std::ofstream(image, std::ios::binary) << std::string(1000, '\x01') << "FIRMWARE-VERSION=5.0.0" << '\0'
                                         << std::string(8000, '\x02');
  const ProgramResult update = Cli({"update", Mac(1), "--file", image, "--format", "json", "--return-timeout", "20"});
  EXPECT_EQ(update.exitCode, 0) << update.err;
  // The whole of standard output is parsed, so a single stray progress line there would make this
  // throw.
  const nlohmann::json report = nlohmann::json::parse(update.out);
  ASSERT_EQ(report["cameras"].size(), 1u) << update.out;
  EXPECT_EQ(report["cameras"][0]["mac"], Mac(1));
  EXPECT_EQ(report["cameras"][0]["address"], "127.10.0.1");
  EXPECT_EQ(report["cameras"][0]["outcome"], "updated");
  EXPECT_NE(update.err.find("1 of 1 camera(s) updated"), std::string::npos) << update.err;

  const ProgramResult csv = Cli({"reboot", "--all", "--yes", "--format", "csv"});
  EXPECT_EQ(csv.exitCode, 2);
  EXPECT_NE(csv.err.find("--format csv is for scan"), std::string::npos) << csv.err;
}

}  // namespace
}  // namespace norvane::testing
