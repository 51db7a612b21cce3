// norvane-cli against the simulated fleet, in a private network namespace:
// what it prints, how it exits, and what the cameras received (their log).
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "CameraFleet.h"
#include "CameraRecords.h"
#include "CamsimProcess.h"
#include "ForgedReplies.h"
#include "PrivateNetwork.h"
#include "RunOnTerminal.h"
#include "RunProgram.h"
#include "UploadRequestBytes.h"
#include "discovery/CameraText.h"
#include "net/SocketAddress.h"
#include "net/UniqueFd.h"

namespace norvane::testing {
namespace {

// The tests here run the built tool as a child process and judge it from outside. A test usually
// starts a camsim process, runs the tool through Cli, then compares the captured exit code,
// standard output and standard error with fixed text. Two more sources back that up: the
// simulator's JSON log, which shows whether a refused command stayed unsent, and a second scan,
// which shows the settings the cameras ended up with. The fleet must therefore be started before
// the tool, and the log read after it. The three MAC addresses are spelled in different ways on
// purpose, while the tool's output is expected in upper case with colons.
const std::string kMac1 = "02:4e:56:00:00:01", kMac2 = "02:4E:56:00:00:02", kMac3 = "02-4e-56-00-00-03";

// GoogleTest builds a new fixture object for each test, so a folder, a log and a simulator are
// never shared between two tests, parameterized cases included.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NORVANE_REQUIRE_PRIVATE_NETWORK();
    // mkdtemp writes the generated name over the six X characters, so this has to be a writable
    // array and not a pointer to a literal.
    char dir[] = "/tmp/norvane-cli-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    folder = dir;
    logPath = folder + "/cameras.jsonl";
  }
  // The simulator goes first, because its log lies in the folder being removed. GoogleTest also
  // calls this after a fatal failure in SetUp, when both may still be unset.
  void TearDown() override {
    sim.reset();
    std::filesystem::remove_all(folder);
  }

  // Three cameras unless `extra` says how many.
  void StartCameras(std::vector<std::string> extra = {}) {
    // The log option is always passed, since Log and CommandsReceived depend on the file it names.
    std::vector<std::string> args = {"--log", logPath};
    // The default count is added only when the caller gave none, so the simulator never gets
    // --cameras twice from here.
    if (std::find(extra.begin(), extra.end(), "--cameras") == extra.end()) args.insert(args.end(), {"--cameras", "3"});
    args.insert(args.end(), extra.begin(), extra.end());
    // The new process is constructed before the assignment destroys the old one. A test that
    // starts the fleet again therefore resets sim first, or two simulators would overlap.
    sim = std::make_unique<CamsimProcess>(args);
    // A failing ASSERT leaves only this function; the calling test goes on, without a usable
    // fleet.
    ASSERT_EQ(sim->Error(), "");
  }

  static ProgramResult Cli(const std::vector<std::string>& args) { return RunProgram(NORVANE_CLI_PATH, args); }

  // Reads the whole file again on each call and gives an empty vector when there is no file yet. A
  // half-written last line would make parse throw, so call it once the tool has returned and the
  // simulator is no longer writing.
  std::vector<nlohmann::json> Log() const {
    std::vector<nlohmann::json> lines;
    std::ifstream in(logPath);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
  // Commands the cameras received: datagrams other than the searches and the
  // "listed" echoes a scan sends.
  int CommandsReceived() const {
    int n = 0;
    for (const auto& line : Log()) {
      // The contains test must come first: not every log line has an opcode, and reading a missing
      // key from a const json object is undefined. The comparison adds 1 or 0.
      n += line.contains("opcode") && line["opcode"] != OPC_SEARCH && line["opcode"] != OPC_LISTED;
    }
    return n;
  }

  // Runs a one-second scan of its own, so it reports what the cameras answer now and not what an
  // earlier command claimed. EXPECT is used because ASSERT cannot appear in a function that
  // returns a value; if the output is not JSON, parse throws and the test fails that way.
  nlohmann::json ScanJson() {
    const ProgramResult scan = Cli({"scan", "--seconds", "1", "--format", "json"});
    EXPECT_EQ(scan.exitCode, 0) << scan.err;
    return nlohmann::json::parse(scan.out);
  }

  // Compares the MAC address as plain text, so callers must pass the tool's own spelling, such as
  // 02:4E:56:00:00:01. Values that are not strings come back as their JSON text: 80 gives "80",
  // false gives "false", an empty list gives "[]". With duplicate MAC addresses the first match
  // wins.
  static std::string Field(const nlohmann::json& cameras, const std::string& mac, const char* key) {
    for (const auto& camera : cameras) {
      if (camera["mac"] == mac) return camera[key].is_string() ? camera[key].get<std::string>() : camera[key].dump();
    }
    // A text no real field would hold, so a missing camera shows up by name in the failed
    // comparison.
    return "(not listed)";
  }

  std::string folder, logPath;
  // Null until StartCameras runs; some tests leave it that way to have no simulator at all.
  std::unique_ptr<CamsimProcess> sim;
};

TEST_F(CliTest, ScanListsTheFleetWithTheCamerasOwnValues) {
  StartCameras();
  const nlohmann::json cameras = ScanJson();
  ASSERT_EQ(cameras.size(), 3u);
  // The expected values come from the simulator's own FactorySettings and are not written out
  // here. The count has to match the default of three that StartCameras passes.
  camsim::FleetOptions options;
  options.cameras = 3;
  for (int i = 0; i < 3; ++i) {
    const camsim::CameraSettings s = camsim::CameraFleet::FactorySettings(options, i);
    const std::string mac = FormatMacUpper(s.mac);
    EXPECT_EQ(Field(cameras, mac, "ip"), FormatIpAddr(s.ip));
    EXPECT_EQ(Field(cameras, mac, "gateway"), FormatIpAddr(s.gateway));
    EXPECT_EQ(Field(cameras, mac, "netmask"), FormatIpAddr(s.netMask));
    EXPECT_EQ(Field(cameras, mac, "dns1"), FormatIpAddr(s.dns1));
    EXPECT_EQ(Field(cameras, mac, "dns2"), FormatIpAddr(s.dns2));
    EXPECT_EQ(Field(cameras, mac, "http_port"), "80");
    EXPECT_EQ(Field(cameras, mac, "rtsp_port"), "554");
    EXPECT_EQ(Field(cameras, mac, "fw_ver"), "1100");  // the FW Ver. column: the leading number, in hexadecimal
    EXPECT_EQ(Field(cameras, mac, "firmware"), s.firmware);
    EXPECT_EQ(Field(cameras, mac, "user_id"), s.userId);
    EXPECT_EQ(Field(cameras, mac, "dhcp"), "false");
    EXPECT_EQ(Field(cameras, mac, "auto_ip"), "false");
    EXPECT_EQ(Field(cameras, mac, "seen_via"), "lo 127.0.0.1");
    EXPECT_EQ(Field(cameras, mac, "flags"), "[]");
  }
  const ProgramResult csv = Cli({"scan", "--seconds", "1", "--format", "csv"});
  // Only the heading line is compared, up to the first newline. Scripts may rely on the column
  // names and their order, so a change to either has to be deliberate.
  EXPECT_EQ(
      csv.out.substr(0, csv.out.find('\n')),
      "mac,ip,gateway,netmask,dns1,dns2,http_port,rtsp_port,fw_ver,firmware,run_time_s,auto_ip,dhcp,user_id,seen_via,"
      "flags");
  // One heading and three cameras make four lines, each ended by a newline.
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 4);
}

TEST_F(CliTest, ForgedUserIdsAreEscapedInTheTableExactInJsonAndNeverAFormulaInCsv) {
  const struct {
    std::string userId;
    std::string tableText;  // as the table shows it
    std::string csvCell;    // the user id's cell of the camera's CSV line
  } cases[] = {
      {"cam\n\tB", "cam\\n\\tB", "\"cam\n\tB\""},
      {"\x1b[2Jcam", "\\x1b[2Jcam", "\x1b[2Jcam"},
      {"=HYPERLINK(\"http://x\",\"y\")", "=HYPERLINK(\"http://x\",\"y\")",
       "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"cam\xE2\x80\xAEgpj.exe", "cam\\u202egpj.exe", "cam\xE2\x80\xAEgpj.exe"},
  };
  std::vector<CameraPacket> records;
  for (const auto& c : cases) {
    const auto n = static_cast<std::uint8_t>(records.size() + 1);
    // The reference is good only until the next emplace_back, which may move the whole vector.
    CameraPacket& p = records.emplace_back(MakeReply(n));
    p.Set(fields::ipAddr, {127, 40, 0, n});
    p.Set(fields::userId, c.userId);
  }
  // Takes the simulator's place in this test. It is a named local so that it lives until the end
  // of the test, past all three scans below.
  const ForgedReplies forger(records);

  const nlohmann::json cameras = ScanJson();
  ASSERT_EQ(cameras.size(), std::size(cases));
  const ProgramResult csv = Cli({"scan", "--seconds", "1", "--format", "csv"});
  const ProgramResult table = Cli({"scan", "--seconds", "1"});
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string mac = FormatMacUpper(records[i].Get(fields::macAddr));
    EXPECT_EQ(Field(cameras, mac, "user_id"), cases[i].userId) << mac;
    // The commas and the following seen_via column are part of the search, so the cell has to
    // match from end to end; an extra quote or apostrophe would fail.
    EXPECT_NE(csv.out.find("," + cases[i].csvCell + ",lo 127.0.0.1,"), std::string::npos) << mac << ":\n" << csv.out;
    EXPECT_NE(table.out.find(cases[i].tableText), std::string::npos) << mac << ":\n" << table.out;
  }
  // The first user id contains a newline. If it reached the table unescaped, the count would be 7
  // and not 6.
  EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), 6) << "heading, four rows, count:\n" << table.out;
  EXPECT_EQ(table.out.find('\x1b'), std::string::npos) << "no escape reaches the terminal";
  EXPECT_EQ(table.out.find("\xE2\x80\xAE"), std::string::npos) << "no right-to-left override either";
}

TEST_F(CliTest, ConsecutiveAddressesFollowTheOrderNamedAndAreVerified) {
  StartCameras();
  // The addresses are handed out in the order of the arguments, not by MAC address: camera 3 gets
  // .250, camera 1 gets .251 and camera 2 gets .252.
  const ProgramResult set = Cli({"set-ip", kMac3, kMac1, kMac2, "--ip", "127.20.0.250", "--consecutive"});
  EXPECT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(std::count(set.out.begin(), set.out.end(), '\n'), 3) << set.out;
  const nlohmann::json cameras = ScanJson();
  EXPECT_EQ(Field(cameras, "02:4E:56:00:00:03", "ip"), "127.20.0.250");
  EXPECT_EQ(Field(cameras, "02:4E:56:00:00:01", "ip"), "127.20.0.251");
  EXPECT_EQ(Field(cameras, "02:4E:56:00:00:02", "ip"), "127.20.0.252");
}

TEST_F(CliTest, SeveralCamerasKeepTheirOwnGatewaysUnlessOneIsGiven) {
  StartCameras({"--own-gateways"});
  // The tool's own spelling, needed because Field and the output check below compare text exactly.
  const std::string mac1 = "02:4E:56:00:00:01", mac2 = "02:4E:56:00:00:02";
  const nlohmann::json before = ScanJson();
  // Without different gateways at the start, the first case could not tell a kept gateway from one
  // copied from the other camera.
  ASSERT_NE(Field(before, mac1, "gateway"), Field(before, mac2, "gateway")) << "cameras behind different routers";
  const struct {
    const char* name;
    std::vector<std::string> gatewayOption;
    std::string gateway1, gateway2;  // what the cameras have afterwards
  } cases[] = {
      {"without --gateway each keeps its own", {}, Field(before, mac1, "gateway"), Field(before, mac2, "gateway")},
      {"--gateway goes to every camera", {"--gateway", "127.20.0.1"}, "127.20.0.1", "127.20.0.1"},
  };
  // The order of the cases matters. The first expects the gateways read before the loop, and the
  // second overwrites both with 127.20.0.1. The second also starts with the addresses the first
  // one set, so there only the gateway changes.
  for (const auto& c : cases) {
    std::vector<std::string> args = {"set-ip", kMac1, kMac2, "--ip", "127.20.0.10", "--consecutive"};
    args.insert(args.end(), c.gatewayOption.begin(), c.gatewayOption.end());
    const ProgramResult set = Cli(args);
    EXPECT_EQ(set.exitCode, 0) << c.name << ": " << set.err;
    // The whole output is compared, so an extra line or a different camera order fails as well.
    EXPECT_EQ(set.out, mac1 + "  verified\n" + mac2 + "  verified\n") << c.name;
    const nlohmann::json after = ScanJson();
    EXPECT_EQ(Field(after, mac1, "ip"), "127.20.0.10") << c.name;
    EXPECT_EQ(Field(after, mac2, "ip"), "127.20.0.11") << c.name;
    EXPECT_EQ(Field(after, mac1, "gateway"), c.gateway1) << c.name;
    EXPECT_EQ(Field(after, mac2, "gateway"), c.gateway2) << c.name;
  }
}

// Camera 2 answers with camera 1's MAC address, camera 4 with camera 3's IP
// address, and camera 5 sits in another subnet.
TEST_F(CliTest, EveryHealthFlagShowsInEachOutput) {
  StartCameras({"--cameras", "5", "--duplicate-mac", "2", "--duplicate-ip", "4", "--other-subnet", "5"});
  const nlohmann::json cameras = ScanJson();
  ASSERT_EQ(cameras.size(), 5u) << cameras.dump();
  std::map<std::string, std::vector<std::string>> flagsByIp;
  // Keyed by address because cameras 1 and 2 share a MAC address. Cameras 3 and 4 share an address
  // in turn, so one of them overwrites the other here.
  for (const auto& camera : cameras) flagsByIp[camera["ip"]] = camera["flags"].get<std::vector<std::string>>();
  using Flags = std::vector<std::string>;
  EXPECT_EQ(flagsByIp["127.10.0.1"], Flags{"duplicate MAC"});
  EXPECT_EQ(flagsByIp["127.10.0.2"], Flags{"duplicate MAC"});
  // Five rows listed minus four different addresses leaves 1.
  EXPECT_EQ(cameras.size() - flagsByIp.size(), 1u) << "cameras 3 and 4 share one address";
  // Camera 3 has it; camera 4 is configured with it but answers from its own.
  std::multiset<Flags> sharing;
  // Goes back to the full list, because the map kept only one of the two cameras. The multiset
  // makes the check independent of which one is listed first.
  for (const auto& camera : cameras) {
    if (camera["ip"] == "127.10.0.3") sharing.insert(camera["flags"].get<Flags>());
  }
  EXPECT_EQ(sharing, (std::multiset<Flags>{{"duplicate IP"}, {"duplicate IP", "address mismatch"}}));
  int mismatched = 0;
  // Camera 5 is recognized by its pair of flags, so the test need not know its address in the
  // other subnet. The order of the flags counts in this comparison.
  for (const auto& [ip, flags] : flagsByIp) mismatched += flags == Flags{"subnet mismatch", "address mismatch"};
  EXPECT_EQ(mismatched, 1);

  const ProgramResult csv = Cli({"scan", "--seconds", "1", "--format", "csv"});
  // The flags are the last column, so the newline right after the text shows that this camera has
  // no second flag.
  EXPECT_NE(csv.out.find(",lo 127.0.0.1,duplicate MAC\n"), std::string::npos) << csv.out;
  const ProgramResult table = Cli({"scan", "--seconds", "1"});
  EXPECT_NE(table.out.find("subnet mismatch"), std::string::npos) << table.out;
}

TEST_F(CliTest, ACommandToAClonedMacIsRefusedUnlessEveryCloneIsMeant) {
  StartCameras({"--duplicate-mac", "2"});  // cameras 1 and 2 share kMac1
  // The command names one MAC address that two cameras answer to. The tool has to notice this from
  // the search replies and name both addresses.
  const ProgramResult refused = Cli({"dhcp", "on", kMac1});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("02:4E:56:00:00:01 is answered by 127.10.0.1 and 127.10.0.2"), std::string::npos)
      << refused.err;
  // Searches are left out of this count, so it stays 0 although the tool had to search to find the
  // clones.
  EXPECT_EQ(CommandsReceived(), 0);

  const ProgramResult both = Cli({"dhcp", "on", kMac1, "--all-clones"});
  EXPECT_EQ(both.exitCode, 0) << both.err;
  EXPECT_NE(both.out.find("02:4E:56:00:00:01 (all 2 cameras with this MAC address)  verified"), std::string::npos)
      << both.out;
  const nlohmann::json cameras = ScanJson();
  int dhcpOn = 0;
  // Both rows with the shared MAC address are counted, since Field would look only at the first.
  for (const auto& camera : cameras) dhcpOn += camera["mac"] == "02:4E:56:00:00:01" && camera["dhcp"] == true;
  EXPECT_EQ(dhcpOn, 2) << cameras.dump();

  // A firmware update ends with a command by MAC address: never to a clone.
  const std::string image = folder + "/image.bin";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the tool opens it.
  std::ofstream(image) << std::string(4096, '\x01');
  // The log already holds the DHCP commands from above, so the update is judged by the difference
  // and not by zero.
  const int before = CommandsReceived();
  const ProgramResult update = Cli({"update", kMac1, "--file", image});
  EXPECT_EQ(update.exitCode, 1);
  EXPECT_NE(update.err.find("MAC address another camera shares"), std::string::npos) << update.err;
  EXPECT_EQ(CommandsReceived(), before);
}

TEST_F(CliTest, AnIpChangeWithFindingsIsSentOnlyWithForce) {
  StartCameras();
  const ProgramResult refused = Cli({"set-ip", kMac1, "--ip", "127.10.0.2"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("127.10.0.2 (for 02:4E:56:00:00:01) is already the address of 02:4E:56:00:00:02"),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
  EXPECT_EQ(CommandsReceived(), 0);

  const ProgramResult forced = Cli({"set-ip", kMac1, "--ip", "127.10.0.2", "--force"});
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  // The same change as above goes out this time, which shows that the finding alone had held it
  // back.
  EXPECT_GT(CommandsReceived(), 0);
}

// Settings no camera can work with: every finding printed at once, nothing
// sent; with --force the command goes out. The cameras are 127.10.0.n/8 with
// the gateway 127.10.255.254, seen on lo 127.0.0.1.
struct CarelessCase {
  // Shown in failure messages and also turned into the test's name, with all but letters and
  // digits dropped. Two names must therefore still differ after that.
  const char* name;
  std::vector<std::string> args;
  // The command the case would send; the log is searched for this opcode alone.
  int opcode;
  std::vector<std::string> findings;  // the beginnings of the lines printed
};
// GoogleTest finds this function by argument-dependent lookup. Without it, a failed case would be
// printed as the raw bytes of the struct.
void PrintTo(const CarelessCase& c, std::ostream* out) { *out << c.name; }

// CliTest already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class CarelessSettings : public CliTest, public ::testing::WithParamInterface<CarelessCase> {};

// Runs the same arguments twice against one fleet: first as they stand, which must send nothing,
// then with --force, which must send the command. The log is not cleared in between, which works
// because the first count has to be 0.
TEST_P(CarelessSettings, AreRefusedWithEveryFindingAndSentOnlyWithForce) {
  const CarelessCase& c = GetParam();
  // Lines without an opcode count as -1 and so match none of the commands tested here.
  auto received = [this](int opcode) {
    int n = 0;
    for (const auto& line : Log()) n += line.value("opcode", -1) == opcode;
    return n;
  };
  StartCameras();
  const ProgramResult refused = Cli(c.args);
  EXPECT_EQ(refused.exitCode, 1) << refused.err;
  for (const std::string& finding : c.findings) {
    const std::size_t at = refused.err.find("norvane-cli: " + finding);
    // The finding has to open a line: it stands at the very start of the text or right after a
    // newline. A match in the middle of another message is not enough.
    EXPECT_TRUE(at != std::string::npos && (at == 0 || refused.err[at - 1] == '\n'))
        << "a line of its own: " << finding << "\n"
        << refused.err;
  }
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), std::ssize(c.findings) + 1) << refused.err;
  EXPECT_TRUE(refused.err.ends_with("norvane-cli: nothing was sent; add --force to send it anyway\n")) << refused.err;
  EXPECT_EQ(received(c.opcode), 0);

  std::vector<std::string> forced = c.args;
  // The exit code of the forced run is left unchecked, because a camera given such settings may
  // not be found again. The timeout keeps the wait for it short.
  forced.insert(forced.end(), {"--force", "--timeout", "2"});
  const ProgramResult sent = Cli(forced);
  EXPECT_GT(received(c.opcode), 0) << "sent with --force\n" << sent.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CarelessSettings,
    ::testing::ValuesIn(std::vector<CarelessCase>{
        {"this computer's address",
         {"set-ip", kMac1, "--ip", "127.0.0.1"},
         OPC_SET_IP,
         {"127.0.0.1 (for 02:4E:56:00:00:01) is an address of this computer"}},
        {"a range across this computer's address",
         {"set-ip", kMac1, kMac2, "--consecutive", "--ip", "127.0.0.1"},
         OPC_SET_IP,
         {"127.0.0.1 (for 02:4E:56:00:00:01) is an address of this computer"}},
        {"the network address of 127/8",
         {"set-ip", kMac1, "--ip", "127.0.0.0"},
         OPC_SET_IP,
         {"127.0.0.0 (for 02:4E:56:00:00:01) is the network address of its subnet 127.0.0.0/255.0.0.0"}},
        {"the broadcast address of 127/8",
         {"set-ip", kMac1, "--ip", "127.255.255.255"},
         OPC_SET_IP,
         {"127.255.255.255 (for 02:4E:56:00:00:01) is the broadcast address of its subnet 127.0.0.0/255.0.0.0"}},
        {"mask 0.0.0.0",
         {"set-ip", kMac1, "--ip", "127.10.0.50", "--mask", "0.0.0.0"},
         OPC_SET_IP,
         {"the mask 0.0.0.0 (for 02:4E:56:00:00:01) leaves no subnet"}},
        {"a mask that is not contiguous, which also leaves the gateway outside",
         {"set-ip", kMac1, "--ip", "127.10.0.50", "--mask", "255.0.255.0"},
         OPC_SET_IP,
         {"the mask 255.0.255.0 (for 02:4E:56:00:00:01) is not contiguous",
          "the gateway 127.10.255.254 is outside the subnet of 127.10.0.50/255.0.255.0"}},
        {"the gateway is the new address",
         {"set-ip", kMac1, "--ip", "127.10.0.50", "--gateway", "127.10.0.50"},
         OPC_SET_IP,
         {"the gateway 127.10.0.50 (for 02:4E:56:00:00:01) is the camera's own new address"}},
        {"the gateway at the broadcast address of 127/8",
         {"set-ip", kMac1, "--ip", "127.10.0.50", "--gateway", "127.255.255.255"},
         OPC_SET_IP,
         {"the gateway 127.255.255.255 (for 02:4E:56:00:00:01) is the broadcast address of the subnet "
          "127.0.0.0/255.0.0.0"}},
        {"the gateway at the network address of 127/8",
         {"set-ip", kMac1, "--ip", "127.10.0.50", "--gateway", "127.0.0.0"},
         OPC_SET_IP,
         {"the gateway 127.0.0.0 (for 02:4E:56:00:00:01) is the network address of the subnet 127.0.0.0/255.0.0.0"}},
        {"a DNS server at the broadcast address",
         {"set-ip", kMac1, "--ip", "127.10.0.50", "--dns1", "255.255.255.255"},
         OPC_SET_IP,
         {"the first DNS server 255.255.255.255 (for 02:4E:56:00:00:01) is the broadcast address"}},
        {"the broadcast MAC address",
         {"set-mac", kMac1, "--admin", "--new", "ff:ff:ff:ff:ff:ff"},
         OPC_SET_MAC,
         {"FF:FF:FF:FF:FF:FF (for 02:4E:56:00:00:01) is the broadcast address"}},
        {"an all-zero MAC address",
         {"set-mac", kMac1, "--admin", "--new", "00:00:00:00:00:00"},
         OPC_SET_MAC,
         {"00:00:00:00:00:00 (for 02:4E:56:00:00:01) is all zeros"}},
        {"a multicast MAC address",
         {"set-mac", kMac1, "--admin", "--new", "01:00:5E:00:00:01"},
         OPC_SET_MAC,
         {"01:00:5E:00:00:01 (for 02:4E:56:00:00:01) is a multicast (group) address"}},
        {"another listed camera's MAC address",
         {"set-mac", kMac1, "--admin", "--new", kMac2},
         OPC_SET_MAC,
         {"02:4E:56:00:00:02 (for 02:4E:56:00:00:01) is already the MAC address of the camera at 127.10.0.2"}},
    }),
    [](const ::testing::TestParamInfo<CarelessCase>& info) {
      // "a mask 0.0.0.0" -> "AMask0000"
      std::string name;
      // GoogleTest accepts only letters, digits and underscores in these names, and no duplicates.
      // Each dropped character makes the next one kept a word start, so "the network address of
      // 127/8" becomes "TheNetworkAddressOf1278".
      bool wordStart = true;
      for (const char* at = info.param.name; *at != '\0'; ++at) {
        // isalnum and toupper are undefined for negative values, which a plain char may hold.
        const auto ch = static_cast<unsigned char>(*at);
        if (!std::isalnum(ch)) {
          wordStart = true;
          continue;
        }
        name += static_cast<char>(wordStart ? std::toupper(ch) : ch);
        wordStart = false;
      }
      return name;
    });

TEST_F(CliTest, DhcpOnThenAnIpChangeIsRefusedWithoutSending) {
  StartCameras();
  // Fatal on failure, because the refusal below means something only if camera 2 really is in DHCP
  // mode.
  ASSERT_EQ(Cli({"dhcp", "on", kMac2}).exitCode, 0);
  EXPECT_EQ(Field(ScanJson(), "02:4E:56:00:00:02", "dhcp"), "true");
  const int before = CommandsReceived();
  const ProgramResult refused = Cli({"set-ip", kMac2, "--ip", "127.30.0.1"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("Please Change DHCP Mode OFF"), std::string::npos) << refused.err;
  // The difference leaves out the DHCP command sent above. The searches the tool needs to learn
  // the mode are not counted either.
  EXPECT_EQ(CommandsReceived() - before, 0);
}

TEST_F(CliTest, RebootIsVerifiedByARestartedRunTime) {
  StartCameras();
  // --yes is required: without it the tool stops with a usage error, as
  // BadArgumentsExitWithTwoAndSendNothing shows.
  const ProgramResult reboot = Cli({"reboot", kMac1, "--yes"});
  EXPECT_EQ(reboot.exitCode, 0) << reboot.err;
  EXPECT_NE(reboot.out.find("02:4E:56:00:00:01  verified"), std::string::npos);
  int reboots = 0;
  // Log lines without an action yield the default and are not counted. One reboot in the log also
  // shows that cameras 2 and 3 were left alone.
  for (const auto& line : Log()) reboots += line.value("action", "") == "reboot";
  EXPECT_EQ(reboots, 1);
}

TEST_F(CliTest, ARestartIsVerifiedByTheRunTimeOrByTheCameraGoingSilentAndAnsweringAgain) {
  // The cases pair two kinds of replies with cameras that obey or ignore the command. A camera
  // that ignores it still answers searches, so the tool must not take an answer alone as proof of
  // a restart.
  const struct {
    const char* name;
    std::vector<std::string> cameras;  // the simulator's options
    const char* command;
    int exitCode;
    const char* action;  // what the camera did with the command, by its log
  } cases[] = {
      {"short replies, restarting: silent, then answering",
       {"--short-replies", "1", "--restart-ms", "1500"},
       "reboot",
       0,
       "reboot"},
      {"short replies, factory reset", {"--short-replies", "1", "--restart-ms", "1500"}, "factory", 0, "factory"},
      {"short replies, ignoring the command: never silent",
       {"--short-replies", "1", "--fault-no-restart", "1"},
       "reboot",
       1,
       "ignored-reboot"},
      {"full replies, restarting without a pause: by the run time", {"--restart-ms", "0"}, "reboot", 0, "reboot"},
      {"full replies, ignoring the command: the run time goes on",
       {"--restart-ms", "0", "--fault-no-restart", "1"},
       "reboot",
       1,
       "ignored-reboot"},
  };
  for (const auto& c : cases) {
    // The old simulator has to be gone before its log is removed and the next one starts. Each
    // case then begins with an empty log, which the exact comparison of actions below needs.
    sim.reset();
    std::filesystem::remove(logPath);
    StartCameras(c.cameras);
    // Three seconds leave room for the longest restart in the table, 1500 ms, and still end the
    // cases in which the camera never restarts.
    const ProgramResult result = Cli({c.command, kMac1, "--yes", "--timeout", "3"});
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name << ": " << result.err;
    const bool verified = result.out.find("02:4E:56:00:00:01  verified") != std::string::npos;
    // Checked in both directions: "verified" must appear on success and must be absent on failure.
    EXPECT_EQ(verified, c.exitCode == 0) << c.name << ": " << result.out;
    if (c.exitCode != 0) {
      EXPECT_NE(result.err.find("02:4E:56:00:00:01 not verified"), std::string::npos) << c.name << ": " << result.err;
    }
    const int opcode = std::string(c.command) == "reboot" ? OPC_REBOOT : OPC_FACTORY;
    std::vector<std::string> actions;
    for (const auto& line : Log()) {
      if (line.value("opcode", 0) == opcode) actions.push_back(line.value("action", ""));
    }
    // Comparing the whole list catches a repeated command as well as a wrong action. A second
    // reboot sent while the tool waits would restart the camera again.
    EXPECT_EQ(actions, std::vector<std::string>{c.action}) << c.name << ": the command went out once";
  }
}

TEST_F(CliTest, UpdateReachesEveryCameraWithTheSameImage) {
  // Writing and restarting take 300 ms and 500 ms here, so the tool has to wait for the cameras to
  // come back before it can report the new version.
  StartCameras({"--write-ms", "300", "--restart-ms", "500"});
  std::string image = camsim::testing::SampleImage(300'000, 7);
  // The length of 21 is 20 visible characters plus the terminating zero byte, which the
  // constructor without a length would drop. The text is inserted and not written over, so the
  // image grows to 300,021 bytes.
  image.insert(5000, std::string("FIRMWARE-VERSION=3.1\0", 21));  // the cameras come back on 3.1
  // The space in the name checks that the upload passes the file name on unchanged.
  const std::string path = folder + "/fw 2.bin";
  std::ofstream(path, std::ios::binary) << image;

  const ProgramResult update = Cli({"update", kMac1, kMac3, "--file", path});
  EXPECT_EQ(update.exitCode, 0) << update.err;
  EXPECT_NE(update.out.find("Finish"), std::string::npos) << update.out;
  EXPECT_NE(update.out.find("Updated to 3.1"), std::string::npos) << update.out;
  std::set<std::string> updated;
  for (const auto& line : Log()) {
    // Other log lines are skipped. What is left must carry the hash of the image with the version
    // text in it, so a truncated or altered upload fails.
    if (line.value("event", "") != "upload") continue;
    EXPECT_EQ(line.value("sha256", ""), camsim::testing::Sha256Of(image));
    EXPECT_EQ(line.value("file", ""), "fw 2.bin");
    updated.insert(line.value("mac", ""));
  }
  // The log spells MAC addresses in lower case, unlike the tool. Camera 2 was not named and must
  // be missing; the set hides repeated uploads to one camera.
  EXPECT_EQ(updated, (std::set<std::string>{"02:4e:56:00:00:01", "02:4e:56:00:00:03"}));
}

TEST_F(CliTest, ACameraThatDoesNotAnswerFailsTheCommandBeforeAnythingIsSent) {
  StartCameras();
  // The fleet ends at camera 3, so nobody answers for the second address. Camera 1 does answer,
  // yet it must not be rebooted on its own.
  const ProgramResult result = Cli({"reboot", kMac1, "02:4e:56:00:00:09", "--yes", "--timeout", "1"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("02:4E:56:00:00:09"), std::string::npos) << result.err;
  EXPECT_EQ(CommandsReceived(), 0);
}

TEST_F(CliTest, AScanSaysWhenNobodyAnsweredAndFailsWhenFewerCamerasThanExpectedAnswer) {
  const std::string nobody = "norvane-cli: No camera answered the search.\n";
  const struct {
    const char* name;
    int cameras;
    std::vector<std::string> args;
    int exitCode;
    bool nobodyAnswered;
    std::string expectation;  // on standard error; empty: none
  } cases[] = {
      {"no camera", 0, {"scan", "--seconds", "1"}, 0, true, ""},
      {"no camera, one expected",
       0,
       {"scan", "--seconds", "1", "--expect", "1"},
       1,
       true,
       "norvane-cli: expected at least 1 cameras, found 0\n"},
      {"no camera, a command's search", 0, {"reboot", kMac1, "--yes", "--timeout", "1"}, 1, true, ""},
      {"three cameras, three expected", 3, {"scan", "--seconds", "1", "--expect", "3"}, 0, false, ""},
      {"three cameras, four expected",
       3,
       {"scan", "--seconds", "1", "--expect", "4"},
       1,
       false,
       "norvane-cli: expected at least 4 cameras, found 3\n"},
  };
  for (const auto& c : cases) {
    sim.reset();
    // The count is used only as a yes or no: StartCameras without arguments always starts three. A
    // case with another number above 0 would need it passed on.
    if (c.cameras > 0) StartCameras();
    const ProgramResult result = Cli(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name << ": " << result.err;
    // Comparing two booleans checks both that the message appears when it should and that it stays
    // away when cameras did answer.
    EXPECT_EQ(result.err.find(nobody) != std::string::npos, c.nobodyAnswered) << c.name << ": " << result.err;
    if (c.nobodyAnswered) {
      // Loopback can multicast and nobody holds the reply port: only a firewall is left.
      EXPECT_NE(result.err.find(nobody + "  - A firewall may drop the cameras' answers: check with `sudo nft list "
                                         "ruleset` and let UDP port 59164 in.\n"),
                std::string::npos)
          << c.name << ": " << result.err;
    }
    // A search for an empty string always succeeds at position 0. A case without an expectation
    // therefore looks for the common beginning of the message and requires that it is absent.
    const std::string expectation = c.expectation.empty() ? "expected at least" : c.expectation;
    EXPECT_EQ(result.err.find(expectation) != std::string::npos, !c.expectation.empty())
        << c.name << ": " << result.err;
  }
}

TEST_F(CliTest, ATakenReplyPortIsNamedWithTheSystemsReasonAndTheProcessHoldingIt) {
  // The test process takes the port itself, so the tool has to name this very process.
  // Close-on-exec keeps the socket out of the tool it starts; otherwise the tool would hold the
  // port too.
  UniqueFd holder(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  const sockaddr_in any = MakeSocketAddress({0, 0, 0, 0}, 59164);
  ASSERT_EQ(::bind(holder.Get(), reinterpret_cast<const sockaddr*>(&any), sizeof any), 0) << std::strerror(errno);
  std::string ownName;
  // The kernel's own name for the process, which Linux cuts to 15 characters. A name taken from
  // the program's path could be longer and would not match.
  std::getline(std::ifstream("/proc/self/comm"), ownName);
  const std::string taken = "norvane-cli: Recv Socket Binding Failed! (port 59164: Address already in use)\n";
  const std::string holderLine = "  - The reply port 59164 is taken by process " + std::to_string(::getpid()) + " (" +
                                 ownName + "): stop it and search again.\n";
  const std::vector<std::vector<std::string>> commands = {
      {"scan", "--seconds", "1"},
      {"reboot", kMac1, "--yes", "--timeout", "1"},
  };
  for (const auto& args : commands) {
    const ProgramResult result = Cli(args);
    EXPECT_EQ(result.exitCode, 1) << args[0];
    // The two texts are searched as one, so the line naming the process has to follow the error
    // directly.
    EXPECT_NE(result.err.find(taken + holderLine), std::string::npos) << args[0] << ": " << result.err;
  }
}

TEST_F(CliTest, BadArgumentsExitWithTwoAndSendNothing) {
  // The cameras are there only to witness: without them an empty log would prove nothing.
  StartCameras();
  const std::vector<std::vector<std::string>> cases = {
      {"set-ip", kMac1},                                  // no --ip
      {"set-ip", "02:4e:56:00:00", "--ip", "127.0.0.9"},  // not a MAC
      {"set-ip", kMac1, "--ip", "127.0.0.256"},
      {"set-ip", kMac1, kMac2, "--ip", "127.20.0.1"},  // several without --consecutive
      {"dhcp", "maybe", kMac1},
      {"reboot", kMac1},  // no --yes
      {"factory", kMac1},
      {"set-mac", kMac1, "--new", "02:00:00:00:00:01"},  // no --admin
      {"update", kMac1},                                 // no --file
      {"scan", "--seconds", "-1"},
      {"scan", "--expect", "-1"},
      {"--interface", "10.9.9.9", "scan"},
      {"frobnicate"},
      {},
  };
  for (const auto& args : cases) {
    const ProgramResult result = Cli(args);
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    EXPECT_EQ(result.exitCode, 2) << joined;
    // rfind with position 0 looks at the start of the text alone, so this is a test for the
    // prefix.
    EXPECT_EQ(result.err.rfind("norvane-cli: ", 0), 0u) << joined << ": says who speaks, then why: " << result.err;
  }
  EXPECT_NE(Cli({"--timeout", "3", "frobnicate"}).err.find("unknown command \"frobnicate\""), std::string::npos);
  // Stricter than CommandsReceived, which leaves searches out: the arguments have to be checked
  // before the first datagram is sent.
  EXPECT_TRUE(Log().empty()) << "not even a search went out";
}

// On a terminal a command says what it waits for while it waits; through a
// pipe it says nothing of it.
TEST_F(CliTest, ACommandSaysWhatItWaitsForOnATerminalOnly) {
  StartCameras();
  const std::vector<std::string> args = {"dhcp", "on", kMac1, "--timeout", "3"};
  // Everything is looked for in out here, progress and result alike, while the piped run below
  // keeps standard error apart.
  const ProgramResult onTerminal = RunProgramOnTerminal(NORVANE_CLI_PATH, args);
  EXPECT_EQ(onTerminal.exitCode, 0) << onTerminal.out;
  for (const char* said : {"Searching for 1 camera(s), up to 3 s...",
                           "Waiting for 1 camera(s) to answer with DHCP on, up to 3 s...", "verified"}) {
    EXPECT_NE(onTerminal.out.find(said), std::string::npos) << said << " in:\n" << onTerminal.out;
  }
  // Switches DHCP off again, so this run also has a change to wait for and is silent for no other
  // reason than the pipe.
  const ProgramResult piped = Cli({"dhcp", "off", kMac1, "--timeout", "3"});
  EXPECT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(piped.err, "");
}

// A scan shorter than a search period still searches (its first search
// goes out as it starts); --all and --ip say on a terminal how many cameras
// answered so far while they wait.
TEST_F(CliTest, AShortScanSearchesAndChoosingByAnswerCountsWhatAnsweredOnATerminal) {
  StartCameras();
  // The count in the output shows that the search went out and that all three answers arrived
  // within the quarter second.
  const ProgramResult brief = Cli({"scan", "--seconds", "0.25"});
  EXPECT_EQ(brief.exitCode, 0) << brief.err;
  EXPECT_NE(brief.out.find("3 camera(s)"), std::string::npos) << brief.out << brief.err;
  const struct {
    std::vector<std::string> choice;
    const char* said;
  } cases[] = {
      {{"--all"}, "Searching for the cameras that answer, for 2 s: 3 camera(s) found so far"},
      {{"--ip", "127.10.0.1-2"},
       "Searching for the cameras that answer from 127.10.0.1-2, for 2 s: 2 camera(s) found so far"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"reboot"};
    args.insert(args.end(), c.choice.begin(), c.choice.end());
    // With --dry-run the reboot is accepted without --yes, which it otherwise requires.
    args.insert(args.end(), {"--dry-run", "--timeout", "2"});
    const ProgramResult onTerminal = RunProgramOnTerminal(NORVANE_CLI_PATH, args);
    EXPECT_EQ(onTerminal.exitCode, 0) << onTerminal.out;
    EXPECT_NE(onTerminal.out.find(c.said), std::string::npos) << c.said << " in:\n" << onTerminal.out;
  }
}

// -q: errors only, the exit status tells the outcome; -v: each step on
// standard error even through a pipe.
TEST_F(CliTest, QuietSaysOnlyErrorsAndVerboseSaysEachStep) {
  StartCameras();
  // The option stands before the command here and after it, in its long form, further down; both
  // places have to work.
  const ProgramResult quiet = Cli({"-q", "scan", "--seconds", "1"});
  EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
  const ProgramResult tooFew = Cli({"scan", "--seconds", "1", "--expect", "5", "--quiet"});
  EXPECT_EQ(tooFew.exitCode, 1);
  EXPECT_EQ(tooFew.out, "");
  // An exact comparison: --quiet drops the list of cameras but not the reason for the failure.
  EXPECT_EQ(tooFew.err, "norvane-cli: expected at least 5 cameras, found 3\n");

  const ProgramResult verbose = Cli({"-v", "dhcp", "on", kMac1, "--timeout", "3"});
  EXPECT_EQ(verbose.exitCode, 0) << verbose.err;
  EXPECT_NE(verbose.err.find("norvane-cli: Searching for 1 camera(s), up to 3 s...\n"), std::string::npos)
      << verbose.err;
  EXPECT_NE(verbose.err.find("norvane-cli: Waiting for 1 camera(s) to answer with DHCP on, up to 3 s...\n"),
            std::string::npos)
      << verbose.err;
  // The progress lines go to standard error, so the result on standard output is the same as
  // without -v and can still be read by a script.
  EXPECT_EQ(verbose.out, "02:4E:56:00:00:01  verified\n");

  // The two options contradict each other, which is treated as a usage error and not settled in
  // favour of the last one.
  EXPECT_EQ(Cli({"-q", "-v", "scan"}).exitCode, 2);
}

// Ctrl+C during a scan ends the search: what was found is printed, and the
// exit status says the scan was interrupted.
TEST_F(CliTest, CtrlCEndsAScanWithWhatWasFoundAndExitStatus130) {
  StartCameras();
  // The log is read while the simulator writes it: lines are counted, not parsed.
  const auto searches = [this] {
    std::ifstream in(logPath);
    int count = 0;
    for (std::string line; std::getline(in, line);) count += line.find("\"action\":\"search\"") != std::string::npos;
    return count;
  };
  // The interrupt depends on the log and not on a fixed delay: two search lines must be there
  // first, so that the scan has had time to collect answers. The 60 seconds only make sure that it
  // does not end by itself before that.
  const ProgramResult result = RunProgramInterrupted(NORVANE_CLI_PATH, {"scan", "--seconds", "60"},
                                                     {[&] { return searches() >= 2; }});
  // 130 is the shell convention for a program ended by Ctrl+C: 128 plus the signal number 2.
  EXPECT_EQ(result.exitCode, 130) << result.err;
  EXPECT_NE(result.out.find("3 camera(s)"), std::string::npos) << result.out;
}

// In a network namespace of its own, whose only interface (loopback) is down,
// no search can go out: the scan says so and fails rather than list nobody.
TEST_F(CliTest, AScanThatCouldSendNoSearchFailsAndSaysWhy) {
  // No fleet is started: it would run in the test's namespace, out of reach from the new one that
  // unshare makes for this single run.
  const ProgramResult result = RunProgram("/usr/bin/unshare", {"--net", NORVANE_CLI_PATH, "scan", "--seconds", "0.3"});
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find("No network interface is up with multicast on, so no search went out"), std::string::npos)
      << result.err;
}

// Values the tool could not work with: a port of 0 (the system would pick
// one no camera knows), a time shorter than the millisecond the tool waits
// in, counts below their least. Each is refused in the option's own words.
TEST_F(CliTest, OptionValuesThatCannotWorkAreUsageErrorsInTheOptionsOwnWords) {
  StartCameras();
  const std::string image = folder + "/image.bin";
  std::ofstream(image) << std::string(4096, '\x01');
  const std::vector<std::string> update = {"update", kMac1, "--file", image};
  // Takes the base arguments by value, so each case extends its own copy and `update` stays as it
  // is.
  auto with = [](std::vector<std::string> args, std::initializer_list<std::string> more) {
    args.insert(args.end(), more);
    return args;
  };
  // Several values lie just outside the limit: 65536 is one above the highest port, 86401 is one
  // second more than a day, and 0.0004 seconds is less than half a millisecond. The update cases
  // name an image that exists, so a missing file cannot be the reason for the refusal.
  const struct {
    std::vector<std::string> args;
    std::string said;  // the whole line on standard error
  } cases[] = {
      {{"--search-port", "0", "scan", "--seconds", "1"}, "--search-port must be a UDP port from 1 to 65535, not 0"},
      {{"--reply-port", "0", "scan", "--seconds", "1"}, "--reply-port must be a UDP port from 1 to 65535, not 0"},
      {with(update, {"--progress-port", "0"}), "--progress-port must be a UDP port from 1 to 65535, not 0"},
      {{"--reply-port", "65536", "scan"}, "--reply-port must be a UDP port from 1 to 65535, not 65536"},
      {{"scan", "--seconds", "1e-9"}, "--seconds must be at least 0.001 seconds (one millisecond)"},
      {{"scan", "--seconds", "0"}, "--seconds must be at least 0.001 seconds (one millisecond)"},
      {{"scan", "--seconds", "86401"}, "--seconds must be at most 86400 seconds (one day)"},
      {{"reboot", kMac1, "--yes", "--timeout", "0.0004"}, "--timeout must be at least 0.001 seconds (one millisecond)"},
      {{"reboot", kMac1, "--yes", "--timeout", "nan"}, "--timeout must be a number of seconds"},
      {with(update, {"--return-timeout", "1e-9"}), "--return-timeout must be at least 0.001 seconds (one millisecond)"},
      {with(update, {"--parallel", "0"}), "--parallel must be at least 1 (cameras at a time), not 0"},
      {with(update, {"--max-failures", "0"}),
       "--max-failures must be at least 1 (failures before no further camera starts), not 0"},
      {with(update, {"--retry", "-1"}), "--retry must be 0 or more (further tries), not -1"},
      {{"scan", "--expect", "-1"}, "--expect must be 0 or more (cameras), not -1"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    const ProgramResult result = Cli(c.args);
    EXPECT_EQ(result.exitCode, 2) << joined << result.err;
    // The whole of standard error is compared, so a usage text or a second message would fail.
    EXPECT_EQ(result.err, "norvane-cli: " + c.said + "\n") << joined;
  }
  EXPECT_TRUE(Log().empty()) << "not even a search went out";
}

// The report is written once every camera has its image: a path it cannot go
// to stops the update before the first search, not after the last camera.
TEST_F(CliTest, AReportThatCannotBeWrittenStopsTheUpdateBeforeAnythingIsSent) {
  StartCameras({"--write-ms", "300", "--restart-ms", "500"});
  std::string bytes = camsim::testing::SampleImage(100'000, 5);
  // As in the update test above, the length of 21 keeps the zero byte that ends the version text.
  bytes.insert(1000, std::string("FIRMWARE-VERSION=3.2\0", 21));
  const std::string image = folder + "/image.bin";
  std::ofstream(image, std::ios::binary) << bytes;
  // Not a device of the system's: a tool that took it would replace it.
  ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0600), 0) << std::strerror(errno);
  const struct {
    const char* name;
    std::string report;
    std::string said;  // in the message on standard error; empty: the update runs
  } cases[] = {
      {"a folder", folder, folder + ": it is a folder"},
      {"a missing folder", folder + "/missing/report.json",
       folder + "/missing/report.json: no file can be made in " + folder + "/missing: No such file or directory"},
      {"a file of the kernel's", "/proc/version", "/proc/version: no file can be made in /proc"},
      {"a named pipe", folder + "/pipe", folder + "/pipe: it is not a regular file"},
      {"no name at all", "", "no file was named"},
      {"a new file: the update runs", folder + "/report.json", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case and compared with the full log size below, so a single search would
    // already count as something sent.
    const std::size_t logged = Log().size();
    const ProgramResult result = Cli({"update", kMac1, "--file", image, "--return-timeout", "5", "--report", c.report});
    if (!c.said.empty()) {
      EXPECT_EQ(result.exitCode, 2) << result.err;
      // The parenthesis stays open because the message goes on after the part each case names.
      EXPECT_NE(result.err.find("norvane-cli: --report: Cannot write the file (" + c.said), std::string::npos)
          << result.err;
      EXPECT_NE(result.err.find("nothing was sent"), std::string::npos) << result.err;
      EXPECT_EQ(result.out, "") << "not even the image was read";
      EXPECT_EQ(Log().size(), logged) << "no search, no upload";
    } else {
      EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
      int uploads = 0;
      // Counts over the whole log, earlier cases included. The result of 1 thus confirms again
      // that none of the refused runs uploaded anything.
      for (const auto& line : Log()) uploads += line.value("event", "") == "upload";
      EXPECT_EQ(uploads, 1);
      std::ifstream written(c.report);
      EXPECT_EQ(nlohmann::json::parse(written)["cameras"][0]["outcome"], "updated");
    }
  }
}

// A disk of its own (a small tmpfs in a mount namespace of the test's own,
// which its user namespace may make), full before the command starts: a file
// can still be made there, but the report has no room. Found before any
// camera is sent its image or its settings, not after all of them were.
TEST_F(CliTest, AReportWithoutRoomOnTheDiskStopsTheCommandBeforeAnythingIsSent) {
  StartCameras({"--write-ms", "300", "--restart-ms", "500"});
  std::string bytes = camsim::testing::SampleImage(100'000, 5);
  bytes.insert(1000, std::string("FIRMWARE-VERSION=3.2\0", 21));
  const std::string image = folder + "/image.bin", plan = folder + "/plan.csv";
  std::ofstream(image, std::ios::binary) << bytes;
  std::ofstream(plan) << "mac,ip\n" << kMac2 << ",127.10.1.2\n";
  // The first argument is the test's folder; after the shift, "$@" is the tool with its arguments,
  // and --report is added at the end. head tries to write 1 MB to a disk of 64 KB and stops when
  // it is full. The tool's standard error goes to the folder above the disk, where there is room
  // and the test can read it. The filler is removed before the listing, so only what the tool left
  // behind is shown.
  const std::string script = R"sh(
    set -u
    disk=$1/disk
    shift
    mkdir -p "$disk" && mount -t tmpfs -o size=64k tmpfs "$disk" || { echo "NO-TMPFS"; exit 0; }
    head -c 1M /dev/zero >"$disk/fill" 2>/dev/null
    "$@" --report "$disk/report.json" >/dev/null 2>"$disk/../err"
    echo "rc=$?"
    rm "$disk/fill"
    echo "left=$(ls -A "$disk")"
  )sh";
  const struct {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"update", {"update", kMac1, "--file", image, "--return-timeout", "5"}},
      {"apply", {"apply", plan, "--timeout", "3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto uploads = [this] {
      int n = 0;
      for (const auto& line : Log()) n += line.value("event", "") == "upload";
      return n;
    };
    // Both cases write to the same log, so each is compared with the counts from just before its
    // own run.
    const int commands = CommandsReceived(), uploaded = uploads();
    // bash takes the argument after the script as $0, so "disk" is only a name and the folder
    // becomes $1. With --mount the tmpfs exists only for this run and disappears when it ends.
    std::vector<std::string> args = {"--mount", "bash", "-c", script, "disk", folder, NORVANE_CLI_PATH};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult run = RunProgram("/usr/bin/unshare", args);
    // Where the mount is not permitted, the script says so and the whole test is skipped, the
    // second case included, since it would fail in the same way.
    if (run.out.find("NO-TMPFS") != std::string::npos) GTEST_SKIP() << "no tmpfs can be mounted here: " << run.err;
    std::ifstream err(folder + "/err");
    const std::string told(std::istreambuf_iterator<char>(err), {});
    // The script ends with an echo, so its own exit status says nothing about the tool; the tool's
    // status is printed as rc.
    EXPECT_NE(run.out.find("rc=2"), std::string::npos) << run.out << told;
    EXPECT_NE(told.find("norvane-cli: --report: Cannot write the file (" + folder + "/disk/report.json: no room for"),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("No space left on device); nothing was sent"), std::string::npos) << told;
    EXPECT_EQ(CommandsReceived(), commands) << "no settings, no update-complete command";
    EXPECT_EQ(uploads(), uploaded) << "no upload";
    // A newline right after the = means that the listing was empty.
    EXPECT_NE(run.out.find("left=\n"), std::string::npos) << "neither a report nor its placeholder\n" << run.out;
  }
}

}  // namespace
}  // namespace norvane::testing
