// The audit trail of norvane-cli, against the simulator in a private
// namespace: an IP change shows in `audit` and in `history` with who gave it
// (via "cli"), each setting before and after, and its outcome; `audit verify`
// passes on the log, and once one byte of an older line is changed it fails
// naming the line that no longer chains.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CamsimProcess.h"
#include "PrivateNetwork.h"
#include "RunProgram.h"

namespace norvane::testing {
namespace {

class AuditCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NORVANE_REQUIRE_PRIVATE_NETWORK();
    char dir[] = "/tmp/norvane-audit-cli-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    folder = dir;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  ProgramResult Cli(std::vector<std::string> args) const {
    args.insert(args.end(), {"--inventory", folder + "/inventory.sqlite", "--timeout", "3"});
    return RunProgram(NORVANE_CLI_PATH, args);
  }

  std::string folder;
};

TEST_F(AuditCliTest, AnIpChangeIsAuditedAndTheChainBreaksWhereALineWasChanged) {
  CamsimProcess fleet({"--cameras", "2"});
  ASSERT_EQ(fleet.Error(), "");
  const ProgramResult changed = Cli(
      {"set-ip", "02:4E:56:00:00:01", "02:4E:56:00:00:02", "--ip", "127.10.0.51", "--consecutive"});
  ASSERT_EQ(changed.exitCode, 0) << changed.err;

  // The log beside the inventory: one record per camera, one JSON line each.
  const ProgramResult audit = Cli({"audit", "--format", "json"});
  ASSERT_EQ(audit.exitCode, 0) << audit.err;
  std::istringstream lines(audit.out);
  std::vector<nlohmann::json> records;
  for (std::string line; std::getline(lines, line);) records.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(records.size(), 2u) << audit.out;
  const struct {
    const char *mac, *before, *after;
  } cameras[] = {{"02:4E:56:00:00:01", "127.10.0.1", "127.10.0.51"},
                 {"02:4E:56:00:00:02", "127.10.0.2", "127.10.0.52"}};
  for (std::size_t i = 0; i < 2; ++i) {
    const nlohmann::json& record = records[i];
    EXPECT_EQ(record["action"], "set-ip");
    EXPECT_EQ(record["actor"]["via"], "cli");
    EXPECT_EQ(record["actor"]["uid"], static_cast<std::int64_t>(::getuid()));
    EXPECT_EQ(record["target"]["mac"], cameras[i].mac);
    EXPECT_EQ(record["target"]["address"], cameras[i].before);
    EXPECT_EQ(record["request"]["settings"]["ip"], cameras[i].after);
    EXPECT_EQ(record["before"]["ip"], cameras[i].before);
    EXPECT_EQ(record["after"]["ip"], cameras[i].after);
    EXPECT_EQ(record["outcome"], "verified");
    EXPECT_EQ(record["seq"], static_cast<int>(i + 1));
  }
  EXPECT_EQ(records[1]["run_id"], records[0]["run_id"]);

  // The camera's history shows its audit entry beside its field changes.
  const ProgramResult history = Cli({"history", "02:4E:56:00:00:02"});
  ASSERT_EQ(history.exitCode, 0) << history.err;
  EXPECT_NE(history.out.find("set-ip by "), std::string::npos) << history.out;
  EXPECT_NE(history.out.find("(cli): verified; "), std::string::npos) << history.out;
  EXPECT_NE(history.out.find("ip: 127.10.0.2 -> 127.10.0.52"), std::string::npos) << history.out;
  EXPECT_EQ(history.out.find("netmask: "), std::string::npos) << "a setting that kept its value\n" << history.out;
  const ProgramResult onlyOne = Cli({"audit", "--mac", "02:4E:56:00:00:01", "--format", "csv"});
  EXPECT_EQ(std::count(onlyOne.out.begin(), onlyOne.out.end(), '\n'), 1 + 1) << onlyOne.out;

  // A second run chains on, from Ansible under systemd: the record names the
  // task, and goes to standard error (the journal) too.
  ::setenv("NORVANE_ANSIBLE_TASK", "Leave DHCP off", 1);
  ::setenv("JOURNAL_STREAM", "8:4242", 1);
  const ProgramResult fromAnsible = Cli({"dhcp", "off", "02:4E:56:00:00:01"});
  ::unsetenv("NORVANE_ANSIBLE_TASK");
  ::unsetenv("JOURNAL_STREAM");
  ASSERT_EQ(fromAnsible.exitCode, 0) << fromAnsible.err;
  EXPECT_NE(fromAnsible.err.find(R"("action":"dhcp")"), std::string::npos) << fromAnsible.err;
  const ProgramResult ofCamera = Cli({"audit", "--format", "json", "--mac", "02:4E:56:00:00:01"});
  std::istringstream ofCameraLines(ofCamera.out);
  std::string last;
  for (std::string line; std::getline(ofCameraLines, line);) last = line;
  const nlohmann::json latest = nlohmann::json::parse(last);
  EXPECT_EQ(latest["action"], "dhcp");
  EXPECT_EQ(latest["actor"]["via"], "ansible");
  EXPECT_EQ(latest["actor"]["ansible_task"], "Leave DHCP off");
  EXPECT_EQ(latest["after"]["dhcp"], "false");
  const ProgramResult verified = Cli({"audit", "verify"});
  EXPECT_EQ(verified.exitCode, 0) << verified.err;
  EXPECT_NE(verified.out.find("All 3 line(s)"), std::string::npos) << verified.out;
  const std::string log = folder + "/audit.jsonl";
  std::stringstream text;
  text << std::ifstream(log).rdbuf();
  std::string bytes = text.str();
  const std::size_t at = bytes.find("127.10.0.51");
  ASSERT_LT(at, bytes.find('\n'));
  bytes[at + 10] = '9';
  std::ofstream(log, std::ios::trunc) << bytes;
  const ProgramResult broken = Cli({"audit", "verify"});
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_NE(broken.err.find("line 2 does not chain"), std::string::npos) << broken.err;
}

// A record that cannot be written is told, and the command's outcome still is.
TEST_F(AuditCliTest, AnAppendThatFailsIsToldAndTheOutcomeStillIs) {
  CamsimProcess fleet({"--cameras", "1"});
  ASSERT_EQ(fleet.Error(), "");
  const ProgramResult changed = Cli({"--audit", "/dev/full", "set-ip", "02:4E:56:00:00:01", "--ip", "127.10.0.61"});
  EXPECT_EQ(changed.exitCode, 0) << changed.err;
  EXPECT_NE(changed.out.find("verified"), std::string::npos) << changed.out;
  EXPECT_NE(changed.err.find("The audit log /dev/full cannot be written"), std::string::npos) << changed.err;
}

}  // namespace
}  // namespace norvane::testing
