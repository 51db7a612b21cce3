// The audit log: each line chains to the one before it, a changed byte breaks
// the chain at the line after it, a line torn by a crash is kept aside and
// the chain goes on, and two processes writing at once never interleave a line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

#include "TemporaryFolder.h"
#include "inventory/AuditLog.h"

namespace norvane::testing {
namespace {

// Each log test writes through AuditLog::Open and Append in a temporary folder of its own, then
// looks at the same file twice: as raw bytes and lines, and through ReadAuditLog, ParseAuditLine
// and VerifyAuditLog. The raw view lets a test work out the expected hashes itself, cut or change
// bytes, and count lines without leaning on the reader. The last test needs no file and sends one
// record through AuditLine and back through ParseAuditLine.
AuditActor Actor() { return {"operator", 1000, "desk", "cli", ""}; }

AuditRecord IpChange(int n) {
  AuditRecord record;
  record.action = "set-ip";
  record.mac = "02:4E:56:00:00:0" + std::to_string(n % 10);
  record.address = "192.168.0." + std::to_string(10 + n);
  record.settings = {{"ip", "10.0.0." + std::to_string(n)}};
  record.before = {{"ip", record.address}};
  record.after = {{"ip", "10.0.0." + std::to_string(n)}};
  record.outcome = "verified";
  return record;
}

// A file that cannot be opened reads as an empty string, so a missing file shows up in the
// comparison that follows.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const std::string& path, const std::string& text) {
  // The stream is a temporary, so it is flushed and closed by the end of this statement and the
  // next reader sees the whole text.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::vector<std::string> Lines(const std::string& path) {
  std::istringstream in(Contents(path));
  std::vector<std::string> lines;
  // getline drops the newline, so the hashes taken of these lines cover the line without it. A
  // last piece with no newline still counts as a line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class AuditLogTest : public ::testing::Test {
 protected:
  // A failed ASSERT here leaves only this helper, not the test that called it. Counting starts at
  // 1 so that record i of a new log has seq i and the new address 10.0.0.i.
  void AppendRecords(int count) {
    Result<AuditLog> log = AuditLog::Open(m_path, Actor(), "9.9.9");
    ASSERT_TRUE(log) << log.GetError().Message();
    for (int i = 1; i <= count; ++i) ASSERT_TRUE(log->Append(IpChange(i)));
  }

  TemporaryFolder m_folder{"audit"};
  // Built from m_folder, so it must stay declared after it. No test makes the "state" folder: Open
  // has to.
  std::string m_path = m_folder.Path() + "/state/audit.jsonl";
};

TEST_F(AuditLogTest, EachLineChainsToTheOneBeforeAndReadsBack) {
  AppendRecords(3);
  const std::vector<std::string> lines = Lines(m_path);
  ASSERT_EQ(lines.size(), 3u);
  const Result<std::vector<AuditRecord>> records = ReadAuditLog(m_path);
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 3u);
  EXPECT_EQ((*records)[0].prevSha256, AuditChainStart());
  EXPECT_EQ((*records)[1].prevSha256, Sha256Hex(lines[0]));
  EXPECT_EQ((*records)[2].prevSha256, Sha256Hex(lines[1]));
  for (std::size_t i = 0; i < records->size(); ++i) {
    const AuditRecord& record = (*records)[i];
    EXPECT_EQ(record.seq, static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(record.runId, (*records)[0].runId);
    EXPECT_EQ(record.actor.user, "operator");
    EXPECT_EQ(record.actor.via, "cli");
    EXPECT_EQ(record.version, "9.9.9");
    EXPECT_EQ(record.action, "set-ip");
    EXPECT_EQ(record.after.at("ip"), "10.0.0." + std::to_string(i + 1));
    EXPECT_EQ(record.ts.back(), 'Z');
  }
  const Result<std::size_t> verified = VerifyAuditLog(m_path);
  ASSERT_TRUE(verified) << verified.GetError().Message();
  EXPECT_EQ(*verified, 3u);
}

TEST_F(AuditLogTest, AChangedByteBreaksTheChainAtTheLineAfterIt) {
  AppendRecords(4);
  std::string text = Contents(m_path);
  // One byte of line 2's address: the line stays a record, but line 3 no longer chains.
  const std::size_t lineTwo = text.find('\n') + 1;
  const std::size_t at = text.find("192.168.0.12", lineTwo);
  ASSERT_NE(at, std::string::npos);
  text[at + 11] = '3';
  Write(m_path, text);
  const Result<std::size_t> verified = VerifyAuditLog(m_path);
  ASSERT_FALSE(verified);
  EXPECT_NE(verified.GetError().text.find("line 3 does not chain"), std::string::npos) << verified.GetError().text;
}

TEST_F(AuditLogTest, ATornLastLineIsKeptAsideAndTheChainGoesOn) {
  AppendRecords(2);
  const std::string whole = Contents(m_path);
  const std::string torn = R"({"schema":1,"ts":"2027-01-04T16:)";
  Write(m_path, whole + torn);
  // The next start repairs it, before anything is written.
  {
    Result<AuditLog> log = AuditLog::Open(m_path, Actor(), "9.9.9");
    ASSERT_TRUE(log) << log.GetError().Message();
    // Checked before Append, which shows that Open alone sets the torn text aside.
    EXPECT_EQ(Contents(m_path + ".torn"), torn + "\n");
    ASSERT_TRUE(log->Append(IpChange(3)));
  }
  const std::vector<std::string> lines = Lines(m_path);
  // Two whole records, the repair record, then the new one.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(Contents(m_path).substr(0, whole.size()), whole);  // no record was rewritten
  const std::optional<AuditRecord> repair = ParseAuditLine(lines[2]);
  ASSERT_TRUE(repair);
  EXPECT_EQ(repair->action, "audit-repair");
  // The count and the hash cover the torn bytes alone, without the newline that ends them in the
  // .torn file.
  EXPECT_EQ(repair->settings.at("torn_bytes"), std::to_string(torn.size()));
  EXPECT_EQ(repair->settings.at("torn_sha256"), Sha256Hex(torn));
  const Result<std::size_t> verified = VerifyAuditLog(m_path);
  ASSERT_TRUE(verified) << verified.GetError().Message();
  EXPECT_EQ(*verified, 4u);
}

TEST_F(AuditLogTest, TwoProcessesWritingAtOnceNeverInterleaveALine) {
  constexpr int kEach = 300;
  ASSERT_TRUE(AuditLog::Open(m_path, Actor(), "9.9.9"));  // the folder made before both start
  std::vector<pid_t> children;
  for (int child = 0; child < 2; ++child) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // A gtest failure recorded in the child would never reach the parent, so the child counts its
    // failures and tells them by its exit status. Leaving by _exit keeps it from running the rest
    // of the test and the fixture's teardown a second time.
    if (pid == 0) {
      Result<AuditLog> log = AuditLog::Open(m_path, Actor(), "9.9.9");
      int failures = log ? 0 : 1;
      for (int i = 0; log && i < kEach; ++i) failures += log->Append(IpChange(i)) ? 0 : 1;
      ::_exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::vector<std::string> lines = Lines(m_path);
  ASSERT_EQ(lines.size(), 2u * kEach);
  std::set<std::string> runs;
  for (const std::string& line : lines) {
    const std::optional<AuditRecord> record = ParseAuditLine(line);
    ASSERT_TRUE(record) << line;
    runs.insert(record->runId);
  }
  // One run id for each child's own Open. The Open before the forks added no line, or there would
  // be more than 600.
  EXPECT_EQ(runs.size(), 2u);
  const Result<std::size_t> verified = VerifyAuditLog(m_path);
  EXPECT_TRUE(verified) << verified.GetError().Message();
}

TEST_F(AuditLogTest, RecordsOfTheSameActionCarryTheirFiles) {
  AuditRecord record = IpChange(1);
  record.action = "update";
  record.image = AuditFile{"fw.bin", 1234, std::string(64, 'a')};
  record.plan = AuditFile{"plan.csv", -1, std::string(64, 'b')};
  record.actor = {"op", 7, "h", "ansible", "Set the cameras' addresses"};
  const std::optional<AuditRecord> back = ParseAuditLine(AuditLine(record));
  ASSERT_TRUE(back);
  ASSERT_TRUE(back->image && back->plan);
  EXPECT_EQ(back->image->name, "fw.bin");
  EXPECT_EQ(back->image->size, 1234);
  EXPECT_EQ(back->plan->name, "plan.csv");
  EXPECT_EQ(back->plan->sha256, std::string(64, 'b'));
  EXPECT_EQ(back->actor.task, "Set the cameras' addresses");
}

}  // namespace
}  // namespace norvane::testing
