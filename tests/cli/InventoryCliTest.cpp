// norvane-cli's memory, against simulated fleets in a private namespace: two
// scans with a camera gone, one moved, one changed and one new between them,
// as diff tells them; a camera's history after an IP change and a firmware
// update; an inventory file that cannot be used leaves the tool working and
// the file as it was; on a read-only disk the reading commands still read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CamsimProcess.h"
#include "PrivateNetwork.h"
#include "RunProgram.h"
#include "inventory/Inventory.h"
#include "inventory/ScanWriter.h"

namespace norvane::testing {
namespace {

// Runs the built command-line program as a separate process against simulated cameras and judges
// it by its exit code, its output and the files it leaves. The tests share the state set up here:
// a fresh temporary folder and, within it, the path of an inventory file that does not exist until
// a test or the tool writes it. What one run records there is all that the next run knows, so the
// order of scans and commands within a test decides what each later check sees. The full-disk test
// keeps its database on a mount of its own instead and drives the tool from a shell script.
class InventoryCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NORVANE_REQUIRE_PRIVATE_NETWORK();
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/norvane-inventory-cli-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    folder = dir;
    inventory = folder + "/inventory.sqlite";
  }
  // Runs after a failed ASSERT in a test body too, so databases, plans and images do not pile up
  // in /tmp.
  void TearDown() override { std::filesystem::remove_all(folder); }

  // The shared options go after the caller's, so the subcommand stays first. A run that must not
  // get --inventory has to call RunProgram itself.
  ProgramResult Cli(std::vector<std::string> args) const {
    args.insert(args.end(), {"--inventory", inventory, "--timeout", "3"});
    return RunProgram(NORVANE_CLI_PATH, args);
  }
  ProgramResult Scan() const { return Cli({"scan", "--seconds", "3"}); }

  std::string folder, inventory;
};

TEST_F(InventoryCliTest, DiffTellsNewGoneMovedAndChangedCamerasAndFailsWhenAnythingDiffers) {
  CamsimProcess fleet({"--cameras", "3", "--write-ms", "100", "--restart-ms", "300"});
  ASSERT_EQ(fleet.Error(), "");
  // Held by pointer so that it can be stopped halfway through the test, while the main fleet keeps
  // running. Its own address and MAC ranges keep it apart from that fleet's 127.10.0.x cameras.
  auto other = std::make_unique<CamsimProcess>(
      std::vector<std::string>{"--first-address", "127.11.0.1", "--first-mac", "02:4E:56:01:00:01", "--cameras", "1"});
  ASSERT_EQ(other->Error(), "");
  ASSERT_EQ(Scan().exitCode, 0);
  EXPECT_EQ(Cli({"diff"}).exitCode, 1);  // one scan: nothing to compare with yet

  other.reset();  // its one camera is gone
  const std::string plan = folder + "/plan.csv";
  std::ofstream(plan) << "mac,ip\n02:4E:56:00:00:03,127.10.0.33\n";
  ASSERT_EQ(Cli({"apply", plan}).exitCode, 0);
  const std::string image = folder + "/fw.bin";
  // The zero byte is streamed as a char of its own, because streaming a literal stops at its first
  // zero. The version text thus sits inside the image, after 1000 bytes of filler and before 8000
  // more.
  std::ofstream(image, std::ios::binary) << std::string(1000, '\x01') << "FIRMWARE-VERSION=5.0.0" << '\0'
                                         << std::string(8000, '\x02');
  ASSERT_EQ(Cli({"update", "02:4E:56:00:00:02", "--file", image, "--return-timeout", "20"}).exitCode, 0);
  // Started only after the first scan, which makes it new to the second, and left running to the
  // end of the test so that later scans find it as well.
  CamsimProcess newcomer({"--first-address", "127.12.0.1", "--first-mac", "02:4E:56:02:00:01", "--cameras", "1"});
  ASSERT_EQ(newcomer.Error(), "");
  ASSERT_EQ(Scan().exitCode, 0);

  const ProgramResult diff = Cli({"diff", "--format", "json"});
  EXPECT_EQ(diff.exitCode, 1) << diff.err;
  const nlohmann::json found = nlohmann::json::parse(diff.out);
  // Sizes are asserted before element 0 is read: found is const, and the const operator[] of
  // nlohmann::json does no range check, so a missing entry would be undefined behaviour and not a
  // failed test.
  ASSERT_EQ(found["new"].size(), 1u) << diff.out;
  EXPECT_EQ(found["new"][0]["mac"], "02:4E:56:02:00:01");
  ASSERT_EQ(found["gone"].size(), 1u) << diff.out;
  EXPECT_EQ(found["gone"][0]["mac"], "02:4E:56:01:00:01");
  ASSERT_EQ(found["moved"].size(), 1u) << diff.out;
  // A move holds its addresses as an array, hence the extra index, while the "after" of a changed
  // field below is a plain string.
  EXPECT_EQ(found["moved"][0]["after"][0], "127.10.0.33");
  ASSERT_EQ(found["changed"].size(), 1u) << diff.out;
  EXPECT_EQ(found["changed"][0]["mac"], "02:4E:56:00:00:02");
  EXPECT_EQ(found["changed"][0]["field"], "firmware");
  EXPECT_EQ(found["changed"][0]["after"], "5.0.0");

  // A scan like the last: nothing differs, exit 0.
  ASSERT_EQ(Scan().exitCode, 0);
  // Compares the two latest scans, so the differences found between the first and the second no
  // longer count.
  const ProgramResult same = Cli({"diff"});
  EXPECT_EQ(same.exitCode, 0) << same.out << same.err;
  EXPECT_NE(same.out.find("0 difference(s)"), std::string::npos) << same.out;

  // A saved scan list as the baseline: the camera gone since is told.
  const std::string saved = folder + "/saved.json";
  // Written by hand with the one camera stopped earlier. No scan can still see it, so the address
  // in the expected line has to come from this baseline.
  std::ofstream(saved) << R"([{"mac": "02:4E:56:01:00:01", "ip": "127.11.0.1", "firmware": "4352.0"}])";
  const ProgramResult baseline = Cli({"diff", "--baseline", saved});
  EXPECT_EQ(baseline.exitCode, 1);
  EXPECT_NE(baseline.out.find("gone  02:4E:56:01:00:01  127.11.0.1"), std::string::npos) << baseline.out;

  // The list a scan writes, as the baseline of the next scan: nothing differs
  // (its version is no setting of a camera); a list of another version is refused.
  const ProgramResult listed = Cli({"scan", "--seconds", "3", "--format", "json"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  std::ofstream(saved, std::ios::trunc) << listed.out;
  // Another scan, so that the saved list is held against a later one and not against the very scan
  // that wrote it.
  ASSERT_EQ(Scan().exitCode, 0);
  const ProgramResult itself = Cli({"diff", "--baseline", saved});
  EXPECT_EQ(itself.exitCode, 0) << itself.out << itself.err;
  EXPECT_NE(itself.out.find("0 difference(s)"), std::string::npos) << itself.out;
  nlohmann::json later = nlohmann::json::parse(listed.out);
  // Raising the version in the first record alone is enough to have the whole list refused.
  later[0]["schema"] = 2;
  std::ofstream(saved, std::ios::trunc) << later.dump();
  const ProgramResult newer = Cli({"diff", "--baseline", saved});
  EXPECT_NE(newer.exitCode, 0);
  // A non-zero exit could also mean plain differences, as 1 does above; the message on stderr is
  // what shows a refusal.
  EXPECT_NE(newer.err.find("version 2"), std::string::npos) << newer.err;

  // The history: the plan, the update and the change each brought.
  const ProgramResult history = Cli({"history", "02:4E:56:00:00:02", "--format", "json"});
  ASSERT_EQ(history.exitCode, 0) << history.err;
  const nlohmann::json camera = nlohmann::json::parse(history.out);
  // The plan named another camera, so the update stands alone here. Five scans have run by now,
  // yet the firmware change is recorded once: scans that find the same value again add nothing.
  ASSERT_EQ(camera["commands"].size(), 1u) << history.out;
  EXPECT_EQ(camera["commands"][0]["command"], "update");
  EXPECT_EQ(camera["commands"][0]["outcome"], "updated");
  ASSERT_EQ(camera["changes"].size(), 1u) << history.out;
  EXPECT_EQ(camera["changes"][0]["before"], "4352.1");
  const nlohmann::json moved = nlohmann::json::parse(Cli({"history", "02:4E:56:00:00:03", "--format", "json"}).out);
  ASSERT_EQ(moved["commands"].size(), 1u);
  EXPECT_EQ(moved["commands"][0]["command"], "apply");
  EXPECT_NE(moved["commands"][0]["detail"].get<std::string>().find("127.10.0.3 -> 127.10.0.33"), std::string::npos);

  const ProgramResult everyone = Cli({"inventory", "--format", "csv"});
  EXPECT_EQ(everyone.exitCode, 0);
  EXPECT_EQ(std::count(everyone.out.begin(), everyone.out.end(), '\n'), 1 + 6) << everyone.out;
  // The leading comma and the closing newline pin whole fields, with address and firmware as the
  // last two columns of the row.
  EXPECT_NE(everyone.out.find(",127.10.0.1,4352.0\n"), std::string::npos) << "each camera's address and firmware\n"
                                                                          << everyone.out;
}

// A baseline is refused before it is parsed when it nests deeper than any
// list a scan writes: a parser or a copy that recursed on it would take the stack.
TEST_F(InventoryCliTest, ABaselineNestedTooDeepIsRefusedBeforeItIsRead) {
  CamsimProcess fleet({"--cameras", "1"});
  ASSERT_EQ(fleet.Error(), "");
  ASSERT_EQ(Scan().exitCode, 0);
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"lists 500,000 deep", std::string(500'000, '[') + std::string(500'000, ']')},
      {"a camera's mac nested 500,000 deep",
       "[{\"mac\": " + std::string(500'000, '[') + std::string(500'000, ']') + "}]"},
  };
  for (const auto& c : cases) {
    const std::string saved = folder + "/deep.json";
    std::ofstream(saved) << c.text;
    const ProgramResult diff = Cli({"diff", "--baseline", saved});
    EXPECT_EQ(diff.exitCode, 1) << c.name << ": " << diff.err;
    EXPECT_EQ(diff.err, "norvane-cli: " + saved +
                            ": not a list of cameras as scan --format json writes it: nested deeper than 32 levels\n")
        << c.name;
  }
}

// The window writes a camera its own IP change moved as one camera that moved
// (ScanWriter's moves): the history says "moved from", diff tells a move, not
// a camera gone and a new one.
TEST_F(InventoryCliTest, ACameraOurCommandMovedIsMovedInItsHistoryAndInTheDiff) {
  const std::string mac = "02:4E:56:00:00:01";
  auto seen = [&](const std::string& source) {
    return SeenCamera{mac, source, "lo", {{"ip", source}, {"firmware", "4352.0"}}};
  };
  {
    Result<Inventory> made = Inventory::Open(inventory);
    ASSERT_TRUE(made) << made.GetError().Message();
    ASSERT_TRUE(made->RecordScan({seen("127.10.0.1")}, 1000, 15000));
    Result<std::unique_ptr<ScanWriter>> writer = ScanWriter::Begin(*made, 2000, 15000, {"lo"},
                                                                   {{mac, "127.10.0.1", "127.10.0.150"}});
    ASSERT_TRUE(writer);
    ASSERT_TRUE((*writer)->Add({seen("127.10.0.150")}));
    const Result<ScanWriter::Written> written = (*writer)->End();
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->marks.gone.empty());
    EXPECT_TRUE(written->marks.added.empty());
  }

  const ProgramResult history = Cli({"history", mac});
  ASSERT_EQ(history.exitCode, 0) << history.err;
  EXPECT_NE(history.out.find("moved"), std::string::npos) << history.out;
  EXPECT_NE(history.out.find("moved from 127.10.0.1"), std::string::npos) << history.out;

  const ProgramResult diff = Cli({"diff", "--format", "json"});
  EXPECT_EQ(diff.exitCode, 1) << diff.err;
  const nlohmann::json found = nlohmann::json::parse(diff.out);
  EXPECT_TRUE(found["new"].empty()) << diff.out;
  EXPECT_TRUE(found["gone"].empty()) << diff.out;
  ASSERT_EQ(found["moved"].size(), 1u) << diff.out;
  EXPECT_EQ(found["moved"][0]["before"][0], "127.10.0.1");
  EXPECT_EQ(found["moved"][0]["after"][0], "127.10.0.150");

  const ProgramResult everyone = Cli({"inventory", "--format", "csv"});
  EXPECT_EQ(std::count(everyone.out.begin(), everyone.out.end(), '\n'), 1 + 1) << "one camera\n" << everyone.out;
}

// DHCP and Auto-IP switched on read as the commands, the dry runs and the
// plans say it ("DHCP off -> on"), in the diff's and the history's tables and
// CSV; JSON keeps the truth values a script compares.
TEST_F(InventoryCliTest, DhcpAndAutoIpChangesAreToldOnAndOffAsEverywhereElse) {
  CamsimProcess fleet({"--cameras", "2"});
  ASSERT_EQ(fleet.Error(), "");
  ASSERT_EQ(Cli({"scan", "--seconds", "1"}).exitCode, 0);
  ASSERT_EQ(Cli({"dhcp", "on", "02:4E:56:00:00:01"}).exitCode, 0);
  ASSERT_EQ(Cli({"auto-ip", "on", "02:4E:56:00:00:02"}).exitCode, 0);
  ASSERT_EQ(Cli({"scan", "--seconds", "1"}).exitCode, 0);

  const struct {
    std::vector<std::string> args;
    std::vector<std::string> told;  // parts of what is printed
  } cases[] = {
      {{"diff"}, {"DHCP off -> on", "Auto-IP off -> on"}},
      {{"diff", "--format", "csv"}, {"DHCP off -> on\n", "Auto-IP off -> on\n"}},
      {{"history", "02:4E:56:00:00:01"}, {"DHCP off -> on\n"}},
      {{"history", "02:4E:56:00:00:02", "--format", "csv"}, {"Auto-IP off -> on\n"}},
  };
  for (const auto& c : cases) {
    const ProgramResult result = Cli(c.args);
    const std::string name = c.args.front() + (c.args.size() > 2 ? " csv" : "");
    EXPECT_EQ(result.exitCode, c.args.front() == "diff" ? 1 : 0) << name << ": " << result.err;
    for (const std::string& told : c.told)
      EXPECT_NE(result.out.find(told), std::string::npos) << name << ":\n" << result.out;
    for (const char* raw : {"dhcp:", "auto_ip:", "false", "true"}) {
      EXPECT_EQ(result.out.find(raw), std::string::npos) << name << ": " << raw << "\n" << result.out;
    }
  }
  const nlohmann::json diff = nlohmann::json::parse(Cli({"diff", "--format", "json"}).out);
  ASSERT_EQ(diff["changed"].size(), 2u) << diff.dump();
  EXPECT_EQ(diff["changed"][0]["field"], "dhcp");
  EXPECT_EQ(diff["changed"][0]["before"], "false");
  EXPECT_EQ(diff["changed"][0]["after"], "true");
}

TEST_F(InventoryCliTest, AnInventoryThatCannotBeUsedIsToldOnceAndTheToolGoesOn) {
  CamsimProcess fleet({"--cameras", "2"});
  ASSERT_EQ(fleet.Error(), "");
  // An SQLite database starts with a fixed header text, so 5000 x's cannot be opened as one.
  std::ofstream(inventory) << std::string(5000, 'x');
  const ProgramResult scan = Scan();
  EXPECT_EQ(scan.exitCode, 0) << scan.err;
  EXPECT_NE(scan.out.find("2 camera(s)"), std::string::npos) << scan.out;
  EXPECT_NE(scan.err.find("The inventory " + inventory + " cannot be used"), std::string::npos) << scan.err;
  EXPECT_NE(scan.err.find("going on without it"), std::string::npos) << scan.err;
  std::ifstream in(inventory);
  // Comparing the full contents catches a file that was replaced, cut short or appended to.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(5000, 'x'));

  // Bypasses Cli, which would add --inventory. Empty stderr shows that going without an inventory
  // by choice brings no warning, unlike the unusable file above.
  const ProgramResult none = RunProgram(NORVANE_CLI_PATH, {"scan", "--seconds", "1", "--no-inventory"});
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_EQ(none.err, "");
  // Exit code 2 keeps a diff that has no inventory to work from apart from 1, which diff gives
  // when something differs.
  EXPECT_EQ(RunProgram(NORVANE_CLI_PATH, {"diff", "--no-inventory"}).exitCode, 2);
}

// A disk of its own (a small tmpfs in a mount namespace of the test's own,
// which its user namespace may make) filled to the last byte after a first scan.
TEST_F(InventoryCliTest, AFullDiskIsToldOnceTheScanStillListsAndTheFileKeepsTheScanBefore) {
  CamsimProcess fleet({"--cameras", "2"});
  ASSERT_EQ(fleet.Error(), "");
  // Only set -u is on, so the script carries on when head fails, as it must: 8 MiB cannot fit on a
  // 1 MiB disk, and that failure is what fills it. The second scan's output goes to the folder
  // outside the small disk, where there is still room. The filler is removed before the inventory
  // is read back, and tail drops the CSV header so that only cameras are counted.
  const std::string script = R"sh(
    set -u
    disk=$1/disk cli=$2
    mkdir -p "$disk" && mount -t tmpfs -o size=1m tmpfs "$disk" || { echo "NO-TMPFS"; exit 0; }
    db=$disk/inventory.sqlite
    "$cli" --inventory "$db" scan --seconds 2 >/dev/null 2>&1 || echo "FIRST-SCAN-FAILED"
    before=$(sha256sum <"$db")
    head -c 8M /dev/zero >"$disk/fill" 2>/dev/null
    "$cli" --inventory "$db" scan --seconds 2 >"$1/out" 2>"$1/err"
    echo "rc=$?"
    [ "$before" = "$(sha256sum <"$db")" ] && echo "UNTOUCHED"
    rm "$disk/fill"
    echo "remembered=$("$cli" --inventory "$db" inventory --format csv | tail -n +2 | wc -l)"
  )sh";
  // bash takes the first word after the script as $0, so "disk" is just a name, the folder is $1
  // and the tool $2. The mount ends with this process, which is why the database is hashed and
  // read inside the script.
  const ProgramResult run = RunProgram("/usr/bin/unshare",
                                       {"--mount", "bash", "-c", script, "disk", folder, NORVANE_CLI_PATH});
  // The script exits with 0 in this case too, so the printed marker and not the exit code tells
  // that the mount failed.
  if (run.out.find("NO-TMPFS") != std::string::npos) GTEST_SKIP() << "no tmpfs can be mounted here: " << run.err;
  EXPECT_EQ(run.out.find("FIRST-SCAN-FAILED"), std::string::npos) << run.out << run.err;
  EXPECT_NE(run.out.find("rc=0"), std::string::npos) << "the scan itself succeeds\n" << run.out;
  std::ifstream out(folder + "/out"), err(folder + "/err");
  const std::string listed(std::istreambuf_iterator<char>(out), {}), told(std::istreambuf_iterator<char>(err), {});
  EXPECT_NE(listed.find("2 camera(s)"), std::string::npos) << listed;
  const std::string name = folder + "/disk/inventory.sqlite";
  ASSERT_NE(told.find(name), std::string::npos) << told;
  // First and last occurrence coincide only if the path appears once. The ASSERT before it is
  // needed, since with no occurrence both searches would return npos and compare equal.
  EXPECT_EQ(told.find(name), told.rfind(name)) << "said once\n" << told;
  EXPECT_NE(told.find("No space left on device"), std::string::npos) << "the system's reason\n" << told;
  EXPECT_NE(told.find("going on without it"), std::string::npos) << told;
  EXPECT_NE(run.out.find("UNTOUCHED"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("remembered=2"), std::string::npos) << "the first scan's cameras\n" << run.out;
}

// The same disk made read-only after two scans (and a command): the reading
// commands read the file as it stands; a scan still lists, and says why the
// file cannot be written; the file is left as it was.
TEST_F(InventoryCliTest, OnAReadOnlyDiskTheReadingCommandsReadAndAWriteIsRefusedWithItsReason) {
  CamsimProcess fleet({"--cameras", "2"});
  ASSERT_EQ(fleet.Error(), "");
  const std::string script = R"sh(
    set -u
    top=$1 disk=$1/disk cli=$2
    mkdir -p "$disk" && mount -t tmpfs -o size=4m tmpfs "$disk" || { echo "NO-TMPFS"; exit 0; }
    db=$disk/inventory.sqlite
    for i in 1 2; do "$cli" --inventory "$db" scan --seconds 1 >/dev/null 2>&1 || echo "SCAN-FAILED"; done
    "$cli" --inventory "$db" reboot 02:4E:56:00:00:01 --yes >/dev/null 2>&1
    before=$(sha256sum <"$db")
    mount -o remount,ro "$disk" || { echo "NO-REMOUNT"; exit 0; }
    run() { name=$1 file=$2; shift 2; "$cli" --inventory "$file" "$@" >"$top/$name.out" 2>"$top/$name.err"; echo "$?" >"$top/$name.rc"; }
    run inventory "$db" inventory --format csv
    run history "$db" history 02:4E:56:00:00:01 --format json
    run diff "$db" diff
    run scan "$db" scan --seconds 1
    run prune "$db" inventory --prune-before -1d
    run new "$disk/new.sqlite" inventory
    [ "$before" = "$(sha256sum <"$db")" ] && echo "UNTOUCHED"
  )sh";
  const ProgramResult run = RunProgram("/usr/bin/unshare",
                                       {"--mount", "bash", "-c", script, "disk", folder, NORVANE_CLI_PATH});
  if (run.out.find("NO-TMPFS") != std::string::npos) GTEST_SKIP() << "no tmpfs can be mounted here: " << run.err;
  if (run.out.find("NO-REMOUNT") != std::string::npos) GTEST_SKIP() << "no read-only remount here: " << run.err;
  EXPECT_EQ(run.out.find("SCAN-FAILED"), std::string::npos) << run.out << run.err;
  auto read = [this](const std::string& name) {
    std::ifstream in(folder + "/" + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string refused = "cannot be used (it cannot be written: Read-only file system)";
  const struct {
    const char* name;
    const char* rc;
    const char* out;  // in standard output
    std::string err;  // in standard error; empty: nothing at all
  } cases[] = {
      {"inventory", "0\n", ",127.10.0.2,4352.1\n", ""},
      {"history", "0\n", "\"reboot\"", ""},
      {"diff", "0\n", "0 difference(s)", ""},
      {"scan", "0\n", "2 camera(s)", refused},
      {"prune", "1\n", "", refused},
      {"new", "1\n", "", refused},
  };
  for (const auto& c : cases) {
    const std::string out = read(std::string(c.name) + ".out"), err = read(std::string(c.name) + ".err");
    EXPECT_EQ(read(std::string(c.name) + ".rc"), c.rc) << c.name << "\n" << out << err;
    EXPECT_NE(out.find(c.out), std::string::npos) << c.name << "\n" << out;
    if (c.err.empty()) {
      EXPECT_EQ(err, "") << c.name;
    } else {
      EXPECT_NE(err.find(c.err), std::string::npos) << c.name << "\n" << err;
    }
  }
  EXPECT_NE(run.out.find("UNTOUCHED"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace norvane::testing
