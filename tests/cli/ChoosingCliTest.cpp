// norvane-cli choosing its cameras without MAC addresses on the command line
// (every camera, by address, from a file or a pipe) and showing a command
// without sending it, against the simulated fleet in a private namespace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CameraRecords.h"
#include "CamsimProcess.h"
#include "PrivateNetwork.h"
#include "RunProgram.h"
#include "SimulatedMacs.h"

namespace norvane::testing {
namespace {

// Checks that the tool picks the same cameras whichever way they are chosen, and that dry runs,
// refused clones and usage errors change nothing. A test starts the fleet, runs the tool through
// Cli, reads the printed plan by MAC address or word by word, and then looks in the simulator's
// log for what reached the cameras. The fleet has to be started first, as both the answers and the
// log come from it. The log covers the whole test, so one check at the end speaks for all runs
// before it.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

class ChoosingCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NORVANE_REQUIRE_PRIVATE_NETWORK();
    char dir[] = "/tmp/norvane-choosing-XXXXXX";
    // When this fails, GoogleTest skips the test body but still runs TearDown, which then finds no
    // simulator to stop.
    ASSERT_NE(::mkdtemp(dir), nullptr);
    folder = dir;
    logPath = folder + "/cameras.jsonl";
  }
  void TearDown() override {
    sim.reset();
    std::filesystem::remove_all(folder);
  }

  // Five cameras, 127.10.0.1 to .5, unless `options` says otherwise.
  void StartCameras(std::vector<std::string> options = {"--cameras", "5"}) {
    options.insert(options.end(), {"--log", logPath});
    sim = std::make_unique<CamsimProcess>(options);
    ASSERT_EQ(sim->Error(), "");
  }

  // `input` is what the tool reads on standard input, which matters only with `--from -`.
  static ProgramResult Cli(std::vector<std::string> args, const std::string& input = {}) {
    args.insert(args.end(), {"--timeout", "1"});
    return RunProgram(NORVANE_CLI_PATH, args, input);
  }

  // Returns the path, so a call can stand directly inside an argument list. The file is closed by
  // then.
  std::string File(const std::string& name, const std::string& text) const {
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Datagrams the cameras received other than searches and "listed" echoes.
  int CommandsReceived() const {
    int n = 0;
    std::ifstream in(logPath);
    for (std::string line; std::getline(in, line);) {
      const nlohmann::json entry = nlohmann::json::parse(line);
      // The test for "opcode" has to come first: entry is const, and reading a missing key of a
      // const JSON object is undefined. The whole condition is a bool and adds 0 or 1.
      n += entry.contains("opcode") && entry["opcode"] != OPC_SEARCH && entry["opcode"] != OPC_LISTED;
    }
    return n;
  }

  // The cameras a dry run names, in its order.
  static std::vector<std::string> PlannedCameras(const std::string& out) {
    std::vector<std::string> macs;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      // rfind from position 0 asks whether the line starts with the fleet's prefix. Rows for a
      // camera's further settings do not, so each camera is taken once. A MAC address is 17
      // characters: six pairs of digits and five colons.
      if (line.rfind("02:4E:56:", 0) == 0) macs.push_back(line.substr(0, 17));
    }
    return macs;
  }

  std::string folder, logPath;
  std::unique_ptr<CamsimProcess> sim;
};

TEST_F(ChoosingCliTest, EveryWayOfChoosingPicksTheCamerasAMacListWould) {
  StartCameras();
  const ProgramResult scanJson = RunProgram(NORVANE_CLI_PATH, {"scan", "--seconds", "1", "--format", "json"});
  ASSERT_EQ(scanJson.exitCode, 0) << scanJson.err;
  const ProgramResult scanCsv = RunProgram(NORVANE_CLI_PATH, {"scan", "--seconds", "1", "--format", "csv"});
  ASSERT_EQ(scanCsv.exitCode, 0) << scanCsv.err;
  // What jq would make of scan's JSON: cameras 5 and 2, one object a line.
  nlohmann::json cameras = nlohmann::json::parse(scanJson.out);
  std::string jqStream;
  // The outer loop runs over the cameras, so 5 comes before 2 whatever order the scan had. That
  // lets the case below show that the tool keeps the order of its input.
  for (int camera : {5, 2}) {
    for (const auto& listed : cameras) {
      if (listed["mac"] == Mac(camera)) jqStream += listed.dump() + "\n";
    }
  }
  std::vector<std::string> csvOrder;
  std::istringstream csvLines(scanCsv.out);
  for (std::string line; std::getline(csvLines, line);) {
    // The MAC address is the first CSV column; the title line does not start with the prefix and
    // drops out.
    if (line.rfind("02:4E:56:", 0) == 0) csvOrder.push_back(line.substr(0, 17));
  }
  ASSERT_EQ(csvOrder.size(), 5u) << scanCsv.out;

  const std::vector<std::string> allFive = {Mac(1), Mac(2), Mac(3), Mac(4), Mac(5)};
  const struct {
    const char* way;
    std::vector<std::string> args;
    std::string input;
    std::vector<std::string> chosen;
  } cases[] = {
      {"MAC addresses, in the order named", {"02-4e-56-00-00-03", Mac(1)}, "", {Mac(3), Mac(1)}},
      {"--all", {"--all"}, "", allFive},
      {"--ip, one address", {"--ip", "127.10.0.2"}, "", {Mac(2)}},
      {"--ip, a short range", {"--ip", "127.10.0.2-4"}, "", {Mac(2), Mac(3), Mac(4)}},
      {"--ip, a long range", {"--ip", "127.10.0.4-127.10.0.200"}, "", {Mac(4), Mac(5)}},
      {"--ip, a block", {"--ip", "127.10.0.0/29"}, "", allFive},
      {"--from, a MAC list",
       {"--from", File("boxes.txt", "# east wing\n" + Mac(3) + "\n" + Mac(1) + "\n")},
       "",
       {Mac(3), Mac(1)}},
      {"--from, scan's JSON", {"--from", File("scan.json", scanJson.out)}, "", allFive},
      {"--from, scan's CSV", {"--from", File("scan.csv", scanCsv.out)}, "", csvOrder},
      {"--from -, jq's output", {"--from", "-"}, jqStream, {Mac(5), Mac(2)}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"reboot", "--dry-run"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult run = Cli(args, c.input);
    EXPECT_EQ(run.exitCode, 0) << c.way << ": " << run.err;
    std::vector<std::string> expected = c.chosen;
    // Here the order of the scan's own JSON is expected, in place of the table's allFive. The name
    // is made a std::string because comparing two char pointers would compare addresses, not text.
    if (std::string(c.way) == "--from, scan's JSON") {
      expected.clear();
      for (const auto& listed : cameras) expected.push_back(listed["mac"]);
    }
    // Comparing vectors checks the order as well as the choice.
    EXPECT_EQ(PlannedCameras(run.out), expected) << c.way << ":\n" << run.out;
    EXPECT_NE(run.out.find("Dry run: nothing was sent"), std::string::npos) << c.way;
  }
  // Searches are not counted, so this holds although the dry runs had to find the cameras.
  EXPECT_EQ(CommandsReceived(), 0);

  // And for real: DHCP on for the cameras of a range, and only for them.
  const ProgramResult dhcp = Cli({"dhcp", "on", "--ip", "127.10.0.2-3"});
  EXPECT_EQ(dhcp.exitCode, 0) << dhcp.err;
  const ProgramResult after = RunProgram(NORVANE_CLI_PATH, {"scan", "--seconds", "1", "--format", "json"});
  std::vector<std::string> dhcpOn;
  for (const auto& listed : nlohmann::json::parse(after.out)) {
    if (listed["dhcp"] == true) dhcpOn.push_back(listed["mac"]);
  }
  // Sorted because the comparison depends on order and the scan's order is not what is tested.
  std::sort(dhcpOn.begin(), dhcpOn.end());
  EXPECT_EQ(dhcpOn, (std::vector<std::string>{Mac(2), Mac(3)})) << after.out;
}

TEST_F(ChoosingCliTest, ACloneChosenAnyWayIsRefusedAsWhenNamed) {
  StartCameras({"--cameras", "3", "--duplicate-mac", "2"});  // cameras 1 and 2 answer with Mac(1)
  const std::string list = File("boxes.txt", Mac(1) + "\n");
  // The first entry spells out its type because the list's element type is deduced from it; the
  // bare braces after it cannot supply one. The --ip case names only one of the two addresses,
  // which does not settle the matter: the MAC address is still answered twice.
  for (const std::vector<std::string>& choice :
       {std::vector<std::string>{Mac(1)}, {"--all"}, {"--ip", "127.10.0.2"}, {"--from", list}}) {
    std::vector<std::string> args = {"dhcp", "on"};
    args.insert(args.end(), choice.begin(), choice.end());
    const ProgramResult refused = Cli(args);
    EXPECT_EQ(refused.exitCode, 1) << choice.front();
    EXPECT_NE(refused.err.find(Mac(1) + " is answered by 127.10.0.1 and 127.10.0.2"), std::string::npos)
        << choice.front() << ": " << refused.err;
  }
  // Zero also for --all, so camera 3, which is no clone, got nothing either: one clone stops the
  // whole command.
  EXPECT_EQ(CommandsReceived(), 0);
}

TEST_F(ChoosingCliTest, ADryRunShowsEachCamerasCurrentAndNewValuesAndSendsNothing) {
  StartCameras({"--cameras", "3"});
  // Compares a row word by word, so column widths do not matter, but an extra or missing word
  // does. "IP Address" therefore counts as two words.
  auto lineWith = [](const std::string& out, const std::vector<std::string>& words) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      if (Words(line) == words) return true;
    }
    return false;
  };
  // In set-ip, --ip is the new address, so the cameras are chosen by --current-ip. With
  // --consecutive the first one chosen gets .50 and the next .51.
  const ProgramResult setIp = Cli({"set-ip", "--current-ip", "127.10.0.2-3", "--ip", "127.10.0.50", "--consecutive",
                                   "--gateway", "127.10.0.254", "--dry-run"});
  EXPECT_EQ(setIp.exitCode, 0) << setIp.err;
  EXPECT_TRUE(lineWith(setIp.out, {Mac(2), "127.10.0.2", "IP", "Address", "127.10.0.2", "127.10.0.50"})) << setIp.out;
  // Only a camera's first row carries its MAC and address. A later row like this one matches
  // whichever camera it belongs to.
  EXPECT_TRUE(lineWith(setIp.out, {"Gateway", "127.10.255.254", "127.10.0.254"})) << setIp.out;
  EXPECT_TRUE(lineWith(setIp.out, {Mac(3), "127.10.0.3", "IP", "Address", "127.10.0.3", "127.10.0.51"})) << setIp.out;
  // A setting that keeps its value is still listed, with the same value twice.
  EXPECT_TRUE(lineWith(setIp.out, {"Net", "Mask", "255.0.0.0", "255.0.0.0"})) << setIp.out;

  const ProgramResult dhcp = Cli({"dhcp", "on", Mac(1), "--dry-run"});
  EXPECT_TRUE(lineWith(dhcp.out, {Mac(1), "127.10.0.1", "DHCP", "off", "on"})) << dhcp.out;
  const ProgramResult setMac = Cli({"set-mac", Mac(1), "--new", "02:4E:56:00:00:99", "--admin", "--dry-run"});
  EXPECT_TRUE(lineWith(setMac.out, {Mac(1), "127.10.0.1", "MAC", "Address", Mac(1), "02:4E:56:00:00:99"}))
      << setMac.out;
  const ProgramResult factory = Cli({"factory", "--all", "--dry-run"});  // no --yes needed to look
  EXPECT_EQ(PlannedCameras(factory.out).size(), 3u) << factory.out << factory.err;

  const std::string image = File("image.bin", std::string(4096, '\x01'));
  const ProgramResult update = Cli({"update", "--all", "--file", image, "--parallel", "2", "--dry-run"});
  EXPECT_EQ(update.exitCode, 0) << update.err;
  // The row names the image by its file name, without the folder.
  EXPECT_TRUE(lineWith(update.out, {Mac(1), "127.10.0.1", "firmware", "4352.0", "upload", "image.bin"})) << update.out;
  EXPECT_NE(update.out.find("2 at a time"), std::string::npos) << update.out;

  // A dry run refuses what the command would refuse, in the same words.
  const ProgramResult taken = Cli({"set-ip", Mac(1), "--ip", "127.10.0.2", "--dry-run"});
  EXPECT_EQ(taken.exitCode, 1);
  EXPECT_NE(taken.err.find("is already the address of " + Mac(2)), std::string::npos) << taken.err;
  EXPECT_EQ(CommandsReceived(), 0);
}

TEST_F(ChoosingCliTest, AChoiceThatCannotBeMadeIsAUsageErrorAndNothingIsSearched) {
  StartCameras({"--cameras", "1"});
  // Each case pairs a command line with a piece of the message it must give. A backward range such
  // as 9-2 is no range, and a list with one bad line is refused as a whole, naming that line. The
  // last case demands --consecutive although the fleet has a single camera: the refusal comes
  // before any search, so the tool cannot know how many would answer.
  const struct {
    std::vector<std::string> args;
    std::string input;
    const char* said;
  } cases[] = {
      {{"reboot", "--yes"}, "", "choose the cameras: MAC addresses, --all, --ip or --from"},
      {{"set-ip", "--ip", "127.10.0.9"}, "", "--current-ip or --from"},
      {{"reboot", "--yes", "--all", Mac(1)}, "", "choose the cameras one way"},
      {{"dhcp", "on", "--ip", "127.10.0.9-2"}, "", "--ip: not an address, a range (127.10.0.5-20) or a block"},
      {{"dhcp", "on", "--from", "-"}, Mac(1) + "\nnot a camera\n", "--from standard input: line 2: not a MAC address"},
      {{"dhcp", "on", "--from", "-"}, "# nothing yet\n", "no MAC address in it"},
      {{"dhcp", "on", "--from", "/no/such/list"}, "", "--from /no/such/list: cannot be read"},
      {{"dhcp", "on", "--from", "/tmp"}, "", "is a folder"},
      // Refused before it is parsed: a parser or a copy that recursed on it would take the stack.
      {{"dhcp", "on", "--from", "-"},
       std::string(134'000, '[') + std::string(134'000, ']'),
       "--from standard input: nested deeper than 32 levels"},
      {{"dhcp", "on", "--from", "-"},
       "{\"mac\": " + std::string(134'000, '[') + std::string(134'000, ']') + "}",
       "--from standard input: nested deeper than 32 levels"},
      {{"set-ip", "--all", "--ip", "127.10.0.9", "--consecutive", "--mask", "255.0.0.0"}, "", "--mask"},
      {{"set-ip", "--all", "--ip", "127.10.0.9"}, "", "add --consecutive"},
  };
  for (const auto& c : cases) {
    const ProgramResult run = Cli(c.args, c.input);
    EXPECT_EQ(run.exitCode, 2) << c.said << ": " << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
  }
  // Reads the raw log because CommandsReceived leaves searches out, and here even a search would
  // be wrong.
  std::ifstream log(logPath);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}), "") << "a usage error searches for nothing";
}

}  // namespace
}  // namespace norvane::testing
