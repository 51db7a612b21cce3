// norvane-cli rolling firmware out to the simulated fleet, in a private network
// namespace: waves, the failure limit, the first camera alone, the image
// checks, the proof of the new firmware, the retry and the report, judged by
// the cameras' own log and by what the tool prints and how it exits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>

#include "CamsimProcess.h"
#include "ForgedProgress.h"
#include "PrivateNetwork.h"
#include "RunOnTerminal.h"
#include "RunProgram.h"
#include "SimulatedMacs.h"
#include "UploadRequestBytes.h"

namespace norvane::testing {
namespace {

class RolloutCli : public ::testing::Test {
 protected:
  void SetUp() override {
    NORVANE_REQUIRE_PRIVATE_NETWORK();
    char dir[] = "/tmp/norvane-rollout-cli-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    folder = dir;
    logPath = folder + "/cameras.jsonl";
    imagePath = WriteImage("fw.bin", "2.0.1");
  }
  void TearDown() override {
    sim.reset();
    std::filesystem::remove_all(folder);
  }

  // An image of random bytes that names `version` for the simulated cameras.
  std::string WriteImage(const std::string& name, const std::string& version) const {
    std::string image = camsim::testing::SampleImage(200'000, 3);
    image.insert(1000, "FIRMWARE-VERSION=" + version + std::string(1, '\0'));
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << image;
    return path;
  }

  // A restart of `restartMs` leaves three searches unanswered: a camera up for
  // too short a time to be judged by its run time is judged by that silence.
  void StartCameras(int count, std::vector<std::string> extra = {}, int restartMs = 1500) {
    std::vector<std::string> args = {"--log",      logPath, "--cameras",    std::to_string(count),
                                     "--write-ms", "300",   "--restart-ms", std::to_string(restartMs)};
    args.insert(args.end(), extra.begin(), extra.end());
    sim = std::make_unique<CamsimProcess>(args);
    ASSERT_EQ(sim->Error(), "");
  }

  ProgramResult Update(int cameras, std::vector<std::string> options) const {
    std::vector<std::string> args = {"update"};
    for (int n = 1; n <= cameras; ++n) args.push_back(LogMac(n));
    args.insert(args.end(), options.begin(), options.end());
    return RunProgram(NORVANE_CLI_PATH, args);
  }

  // Uploads begun so far; the log is read while the simulator writes it, so
  // lines are counted, not parsed.
  int UploadsBegun() const {
    std::ifstream in(logPath);
    int count = 0;
    for (std::string line; std::getline(in, line);) count += line.find("\"event\":\"upload\"") != std::string::npos;
    return count;
  }

  // An update of four cameras, two at a time, the first two taking long to
  // write: `first` is sent once both write, then `then`.
  ProgramResult SignalWhileTwoOfFourWrite(const std::string& report, int first, SignalMoment then) {
    StartCameras(4, {"--write-ms-for", "1,2:20000"});
    return RunProgramSignalled(
        NORVANE_CLI_PATH,
        {"update", LogMac(1), LogMac(2), LogMac(3), LogMac(4), "--file", imagePath, "--parallel", "2", "--report",
         report},
        {{[&](const std::string& out) { return BothWritingAsTheRunSaw(out); }, first}, std::move(then)});
  }

  // Both cameras write, as the simulator logs it and as this run has seen it
  // (each one's "Writing.." line): only then has the run had each camera's
  // word that it holds the whole image.
  bool BothWritingAsTheRunSaw(const std::string& out) const {
    std::size_t lines = 0;
    for (std::size_t at = out.find("Writing.."); at != std::string::npos; at = out.find("Writing..", at + 1)) ++lines;
    return lines >= 2 && CamerasWriting().size() == 2;
  }

  // The cameras (1-based) that have begun to write their image, so hold it
  // whole; read while the simulator writes, a line cut short is passed by.
  std::set<int> CamerasWriting() const {
    std::set<int> cameras;
    std::ifstream in(logPath);
    for (std::string line; std::getline(in, line);) {
      const nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
      if (!parsed.is_discarded() && parsed.value("event", "") == "write-progress") {
        cameras.insert(parsed["camera"].get<int>());
      }
    }
    return cameras;
  }

  std::vector<nlohmann::json> Log(const std::string& event = {}) const {
    std::vector<nlohmann::json> lines;
    std::ifstream in(logPath);
    for (std::string line; std::getline(in, line);) {
      nlohmann::json parsed = nlohmann::json::parse(line);
      if (event.empty() || parsed.value("event", "") == event) lines.push_back(std::move(parsed));
    }
    return lines;
  }
  // How many uploads each camera (1-based) received, whatever became of them.
  std::map<int, int> UploadsPerCamera() const {
    std::map<int, int> uploads;
    for (const auto& line : Log()) {
      const std::string event = line.value("event", "");
      if (event == "upload" || event == "upload-rejected" || event == "upload-fault") {
        ++uploads[line["camera"].get<int>()];
      }
    }
    return uploads;
  }
  // The last status line the tool printed for camera n.
  // The length of the time a line starts with, "2026-12-15T21:48:54Z" and
  // two spaces; 0 when it starts with none.
  static std::size_t TimeLength(std::string_view line) {
    constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ  ";
    if (line.size() < kShape.size()) return 0;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
      const bool fits = kShape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0
                                         : line[i] == kShape[i];
      if (!fits) return 0;
    }
    return kShape.size();
  }
  // Camera `n`'s lines of a rollout through a pipe, without the time each
  // starts with: "MAC  address padded to 15  status".
  static std::vector<std::string> CameraLines(const ProgramResult& result, int n) {
    std::vector<std::string> found;
    std::istringstream lines(result.out);
    std::string mac = LogMac(n);
    std::transform(mac.begin(), mac.end(), mac.begin(), ::toupper);
    for (std::string line; std::getline(lines, line);) {
      line.erase(0, TimeLength(line));
      if (line.starts_with(mac)) found.push_back(line);
    }
    return found;
  }
  static std::string LastStatus(const ProgramResult& result, int n) {
    const std::vector<std::string> lines = CameraLines(result, n);
    return lines.empty() || lines.back().size() <= 36 ? std::string() : lines.back().substr(36);
  }

  nlohmann::json Report(const std::string& path) const {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
  }
  static std::string OutcomeOf(const nlohmann::json& report, int n) {
    std::string mac = LogMac(n);
    std::transform(mac.begin(), mac.end(), mac.begin(), ::toupper);
    for (const auto& camera : report["cameras"]) {
      if (camera["mac"] == mac) return camera["outcome"];
    }
    return "(not in the report)";
  }

  std::string folder, logPath, imagePath;
  std::unique_ptr<CamsimProcess> sim;
};

TEST_F(RolloutCli, AtMostNCamerasUploadAndWriteAtATimeAndEveryOneIsUpdated) {
  StartCameras(10);
  const std::string report = folder + "/report.json";
  const ProgramResult result = Update(10, {"--file", imagePath, "--parallel", "3", "--report", report});
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("10 of 10 camera(s) updated"), std::string::npos) << result.out;

  // Each camera is at work from its upload's start to the end of its write.
  std::map<int, std::pair<double, double>> atWork;
  for (const auto& line : Log("upload")) atWork[line["camera"].get<int>()].first = line["started_ms"].get<double>();
  for (const auto& line : Log("write-done")) atWork[line["camera"].get<int>()].second = line["t_ms"].get<double>();
  ASSERT_EQ(atWork.size(), 10u);
  int most = 0;
  for (const auto& [camera, span] : atWork) {
    EXPECT_LT(span.first, span.second) << "camera " << camera;
    int overlapping = 0;
    for (const auto& [other, otherSpan] : atWork) {
      overlapping += otherSpan.first <= span.first && span.first < otherSpan.second;
    }
    most = std::max(most, overlapping);
  }
  EXPECT_LE(most, 3);
  EXPECT_GE(most, 2) << "the cameras did go in waves, not one by one";
  const nlohmann::json json = Report(report);
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(OutcomeOf(json, n), "updated") << n;
  EXPECT_EQ(json["cameras"][0]["firmware_after"], "2.0.1");
}

TEST_F(RolloutCli, AfterTheFailureLimitTheCamerasNotYetStartedAreSkipped) {
  // One at a time in the order named: cameras 1 to 4 are started; 2 and 4
  // refuse the connection; the second failure skips 5 to 10.
  StartCameras(10, {"--fault-refuse", "2,4,7"});
  const std::string report = folder + "/report.json";
  const ProgramResult result = Update(
      10, {"--file", imagePath, "--parallel", "1", "--max-failures", "2", "--report", report});
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  const nlohmann::json json = Report(report);
  std::map<std::string, int> outcomes;
  for (int n = 1; n <= 10; ++n) ++outcomes[OutcomeOf(json, n)];
  EXPECT_EQ(outcomes, (std::map<std::string, int>{{"failed", 2}, {"updated", 2}, {"skipped", 6}}));
  EXPECT_EQ(OutcomeOf(json, 4), "failed");
  EXPECT_EQ(OutcomeOf(json, 5), "skipped");
  EXPECT_EQ(UploadsPerCamera(), (std::map<int, int>{{1, 1}, {3, 1}}));
  EXPECT_EQ(LastStatus(result, 5), "Skipped");
}

TEST_F(RolloutCli, AFirstCameraBackOnItsOldFirmwareStopsTheRollout) {
  StartCameras(4, {"--fault-no-apply", "1"});
  const ProgramResult result = Update(4, {"--file", imagePath, "--canary"});
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  EXPECT_EQ(UploadsPerCamera(), (std::map<int, int>{{1, 1}})) << "nothing else was started";
  EXPECT_EQ(LastStatus(result, 1), "Finish (version unchanged)");
  for (int n = 2; n <= 4; ++n) EXPECT_EQ(LastStatus(result, n), "Skipped") << n;
}

TEST_F(RolloutCli, ABadImageIsRefusedBeforeAnyCameraIsReachedAndTextNeedsForce) {
  StartCameras(1);
  const std::string empty = folder + "/empty.bin", page = folder + "/page.bin", huge = folder + "/huge.bin";
  std::ofstream(empty) << "";
  std::ofstream(page) << "<html><head><title>404</title></head></html>\n";
  const int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{1} << 31), 0);
  ::close(fd);
  const struct {
    const char* name;
    std::string path;
    bool force;
    int exitCode;
    const char* said;  // on standard error
    bool sent;
  } cases[] = {
      {"empty", empty, false, 1, "it is empty", false},
      {"a folder", folder, false, 1, "not a regular file", false},
      {"a 2 GiB sparse file", huge, false, 1, "2 GiB or larger", false},
      {"a web page", page, false, 1, "looks like text", false},
      {"a web page, forced", page, true, 1, "looks like text", true},  // sent; the camera keeps its version
      {"a good image", imagePath, false, 0, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t linesBefore = Log().size();
    const int uploadsBefore = UploadsPerCamera()[1];
    std::vector<std::string> options = {"--file", c.path, "--return-timeout", "5"};
    if (c.force) options.push_back("--force");
    const ProgramResult result = Update(1, options);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    if (!c.sent) {
      EXPECT_EQ(Log().size(), linesBefore) << "no search, no connection";
    } else {
      EXPECT_EQ(UploadsPerCamera()[1], uploadsBefore + 1);
      EXPECT_NE(result.out.find("SHA-256 "), std::string::npos) << result.out;
    }
  }
}

TEST_F(RolloutCli, EachCameraIsJudgedByTheFirmwareItComesBackWith) {
  StartCameras(4, {"--fault-no-apply", "2", "--fault-no-return", "3", "--fault-keep-running", "4"});
  const std::string report = folder + "/report.json";
  const ProgramResult result = Update(4, {"--file", imagePath, "--return-timeout", "4", "--report", report});
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  EXPECT_NE(result.out.find("Updated to 2.0.1"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Finish (version unchanged)"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Not back"), std::string::npos) << result.out;
  const nlohmann::json json = Report(report);
  EXPECT_EQ(OutcomeOf(json, 1), "updated");
  EXPECT_EQ(OutcomeOf(json, 2), "version unchanged");
  EXPECT_EQ(OutcomeOf(json, 3), "not back");
  // Camera 4 went on answering without restarting: not the silent camera 3.
  EXPECT_EQ(OutcomeOf(json, 4), "not restarted");
  EXPECT_NE(result.out.find("Not restarted"), std::string::npos) << result.out;
  EXPECT_NE(result.err.find("not updated (not restarted: it answered after writing the image but did not restart"),
            std::string::npos)
      << result.err;
  for (const auto& camera : json["cameras"]) {
    EXPECT_TRUE(camera["upload_started"].is_string());
    EXPECT_TRUE(camera["upload_ended"].is_string());
    EXPECT_TRUE(camera["write_ended"].is_string());
    EXPECT_TRUE(camera["firmware_before"].is_string());
  }
  EXPECT_EQ(json["cameras"][0]["firmware_after"], "2.0.1");
  EXPECT_EQ(json["cameras"][1]["firmware_after"], json["cameras"][1]["firmware_before"]);
  EXPECT_TRUE(json["cameras"][2]["firmware_after"].is_null());
  EXPECT_NE(result.err.find("not updated (version unchanged"), std::string::npos) << result.err;

  // The expected version decides: another one counts as a failure.
  const ProgramResult expected = Update(1, {"--file", WriteImage("fw3.bin", "2.0.3"), "--expect-version", "2.0.2"});
  EXPECT_EQ(expected.exitCode, 1) << expected.out << expected.err;
  EXPECT_NE(expected.err.find("came back on 2.0.3, not the expected 2.0.2"), std::string::npos) << expected.err;
}

// A rollout run again after it stopped half-way: the cameras already on the
// expected firmware get nothing, in the dry run as in the real one, and count
// as done; --reinstall sends them the image all the same.
TEST_F(RolloutCli, ACameraAlreadyOnTheExpectedFirmwareGetsNothingUnlessReinstalled) {
  StartCameras(3);
  const ProgramResult first = Update(1, {"--file", imagePath, "--expect-version", "2.0.1"});
  ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
  ASSERT_EQ(UploadsPerCamera(), (std::map<int, int>{{1, 1}}));
  std::string mac1 = LogMac(1);
  std::transform(mac1.begin(), mac1.end(), mac1.begin(), ::toupper);

  const ProgramResult plan = Update(3, {"--file", imagePath, "--expect-version", "2.0.1", "--dry-run"});
  EXPECT_EQ(plan.exitCode, 0) << plan.out << plan.err;
  EXPECT_NE(plan.out.find("Already on 2.0.1: " + mac1 + " would get nothing"), std::string::npos) << plan.out;
  const ProgramResult planJson = Update(
      3, {"--file", imagePath, "--expect-version", "2.0.1", "--dry-run", "--format", "json"});
  ASSERT_EQ(planJson.exitCode, 0) << planJson.out << planJson.err;
  const nlohmann::json planned = nlohmann::json::parse(planJson.out);
  ASSERT_EQ(planned["cameras"].size(), 3u);
  for (const auto& camera : planned["cameras"]) {
    const auto& change = camera["changes"][0];
    // Nothing changes on the camera already on it; the others get the image.
    EXPECT_EQ(change["now"] == change["new"], camera["mac"] == mac1) << camera.dump();
  }
  EXPECT_EQ(UploadsPerCamera(), (std::map<int, int>{{1, 1}})) << "a dry run sends nothing";

  const std::string report = folder + "/report.json";
  const ProgramResult again = Update(3, {"--file", imagePath, "--expect-version", "2.0.1", "--report", report});
  EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
  EXPECT_EQ(UploadsPerCamera(), (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}})) << "camera 1 was not flashed again";
  EXPECT_EQ(LastStatus(again, 1), "Already on 2.0.1");
  EXPECT_NE(again.out.find("2 of 3 camera(s) updated, 1 already on 2.0.1, in "), std::string::npos) << again.out;
  const nlohmann::json json = Report(report);
  EXPECT_EQ(OutcomeOf(json, 1), "already on version");
  EXPECT_EQ(json["cameras"][0]["firmware_after"], "2.0.1");
  EXPECT_TRUE(json["cameras"][0]["upload_started"].is_null());
  for (int n = 2; n <= 3; ++n) EXPECT_EQ(OutcomeOf(json, n), "updated") << n;

  const ProgramResult reinstalled = Update(1, {"--file", imagePath, "--expect-version", "2.0.1", "--reinstall"});
  EXPECT_EQ(reinstalled.exitCode, 0) << reinstalled.out << reinstalled.err;
  EXPECT_EQ(UploadsPerCamera(), (std::map<int, int>{{1, 2}, {2, 1}, {3, 1}}));
  EXPECT_NE(reinstalled.out.find("1 of 1 camera(s) updated in "), std::string::npos) << reinstalled.out;
}

// A camera that restarts in a fifth of a second, updated twice in a row: at
// the second update it has been up for under a second, too short for its run
// time to be seen going back, and its restart leaves no long silence; the
// firmware it comes back with shows that it restarted.
TEST_F(RolloutCli, ASecondUpdateRightAfterAQuickRestartIsSeenBackOnItsNewFirmware) {
  StartCameras(1, {}, 200);
  const ProgramResult first = Update(1, {"--file", imagePath, "--return-timeout", "20"});
  ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
  const ProgramResult second = Update(
      1, {"--file", WriteImage("fw2.bin", "2.0.2"), "--return-timeout", "20", "--timeout", "2"});
  EXPECT_EQ(second.exitCode, 0) << second.out << second.err;
  EXPECT_EQ(LastStatus(second, 1), "Updated to 2.0.2");
}

TEST_F(RolloutCli, AWriteKeptGoingByForgedProgressEndsAtTheWriteLimit) {
  // Camera 1 takes its image and never reports; a neighbour sends "50" from
  // the camera's own address, one port, every 50 ms. Each report comes well
  // within the write-progress time-out: only the write limit can end it.
  StartCameras(1, {"--fault-silent", "1"});
  const ForgedProgress forger({127, 10, 0, 1}, 50);
  const std::string report = folder + "/report.json";
  const ProgramResult result = Update(1, {"--file", imagePath, "--write-limit", "1.5", "--report", report});
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  EXPECT_EQ(LastStatus(result, 1), "Fail");
  // The camera itself reports nothing: only the forged reports bring it to writing.
  EXPECT_NE(result.out.find("127.10.0.1       Writing..\n"), std::string::npos)
      << "the forged reports did count: " << result.out;
  const nlohmann::json json = Report(report);
  EXPECT_EQ(OutcomeOf(json, 1), "failed");
  EXPECT_EQ(json["cameras"][0]["reason"], "the write did not end within 1.5 s");
  EXPECT_NE(result.err.find("failed: the write did not end within 1.5 s"), std::string::npos) << result.err;
}

TEST_F(RolloutCli, TheWriteLimitTakesSecondsAboveZeroUpToADay) {
  StartCameras(1);
  const struct {
    const char* limit;
    int exitCode;  // 2: a usage error, and nothing is sent
  } cases[] = {{"0", 2}, {"-1", 2}, {"abc", 2}, {"86401", 2}, {"600", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    const std::size_t linesBefore = Log().size();
    const ProgramResult result = Update(1, {"--file", imagePath, "--write-limit", c.limit});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
    if (c.exitCode == 2) {
      EXPECT_NE(result.err.find("--write-limit"), std::string::npos) << result.err;
      EXPECT_EQ(Log().size(), linesBefore) << "not even a search went out";
    }
  }
  EXPECT_EQ(UploadsPerCamera(), (std::map<int, int>{{1, 1}}));
}

TEST_F(RolloutCli, ACameraThatRefusedOnceIsUpdatedOnRetry) {
  StartCameras(3, {"--fault-reject", "2", "--fault-once"});
  const std::string report = folder + "/report.json";
  const ProgramResult result = Update(3, {"--file", imagePath, "--retry", "1", "--report", report});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("Retrying 1 camera(s)"), std::string::npos) << result.out;
  EXPECT_EQ(UploadsPerCamera(), (std::map<int, int>{{1, 1}, {2, 2}, {3, 1}}));
  const nlohmann::json json = Report(report);
  EXPECT_EQ(OutcomeOf(json, 2), "updated");
  EXPECT_EQ(json["cameras"][1]["attempts"], 2);
}

// Through a pipe (a log, a CI job) each camera gets a line when its state
// changes, never one per percent, and each line starts with its time.
TEST_F(RolloutCli, OffATerminalEachCameraGetsALinePerStateChangeAndNoneForAPercent) {
  StartCameras(3);
  const ProgramResult result = Update(3, {"--file", imagePath});
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find('%'), std::string::npos) << result.out;
  // "2026-12-15T21:48:54Z  02:4E:56:00:00:01  127.10.0.1       Uploading"
  std::istringstream printed(result.out);
  for (std::string line; std::getline(printed, line);) {
    if (line.find("02:4E:56:") == std::string::npos) continue;
    const std::size_t time = TimeLength(line);
    EXPECT_NE(time, 0u) << "each line starts with its time: " << line;
    EXPECT_EQ(line.substr(time, 9), "02:4E:56:") << line;
  }
  for (int n = 1; n <= 3; ++n) {
    std::vector<std::string> states;
    for (const std::string& line : CameraLines(result, n)) {
      if (line.size() > 36) states.push_back(line.substr(36));
    }
    ASSERT_GE(states.size(), 3u) << result.out;
    EXPECT_EQ(states.front(), "Ready");
    EXPECT_EQ(states.back(), "Updated to 2.0.1");
    EXPECT_NE(std::find(states.begin(), states.end(), "Uploading"), states.end()) << result.out;
    EXPECT_NE(std::find(states.begin(), states.end(), "Finish"), states.end()) << result.out;
    EXPECT_EQ(std::adjacent_find(states.begin(), states.end()), states.end()) << "a line only for a change:\n"
                                                                              << result.out;
  }
}

// The live view of 40 cameras on a terminal of 24 rows: between two moves of
// the cursor back up, never more lines than the terminal has, and never a move
// up past its top.
TEST_F(RolloutCli, OnATerminalOf24RowsTheLiveViewOf40CamerasNeverOutgrowsIt) {
  StartCameras(40);
  const ProgramResult result = RunProgramOnTerminal(
      NORVANE_CLI_PATH, {"update", "--all", "--timeout", "2", "--file", imagePath, "--parallel", "8"}, 24, 80);
  ASSERT_EQ(result.exitCode, 0) << result.out;
  EXPECT_NE(result.out.find("40 of 40 camera(s) updated"), std::string::npos) << result.out;
  std::size_t start = 0, moves = 0;
  auto linesFrom = [&](std::size_t end) {
    const std::string_view part = std::string_view(result.out).substr(start, end - start);
    return std::count(part.begin(), part.end(), '\n');
  };
  for (const CursorUp& move : FindCursorUps(result.out)) {
    EXPECT_LE(linesFrom(move.position), 24);
    EXPECT_LE(move.lines, 23);
    start = move.position + move.length;
    ++moves;
  }
  EXPECT_LE(linesFrom(result.out.size()), 24) << "the last view and the closing line";
  EXPECT_GT(moves, 0u) << "a live view, redrawn in place";
}

// Ctrl+C once the first upload has begun, two cameras at a time: the two at
// work finish and come back, no further camera starts, the report says so,
// and the tool exits 130.
TEST_F(RolloutCli, AFirstCtrlCStartsNoFurtherCameraAndTheReportIsWritten) {
  StartCameras(6);
  const std::string report = folder + "/report.json";
  std::vector<std::string> args = {"update"};
  for (int n = 1; n <= 6; ++n) args.push_back(LogMac(n));
  args.insert(args.end(), {"--file", imagePath, "--parallel", "2", "--report", report});
  const ProgramResult result = RunProgramInterrupted(NORVANE_CLI_PATH, args, {[&] { return UploadsBegun() > 0; }});
  EXPECT_EQ(result.exitCode, 130) << result.out << result.err;
  EXPECT_NE(result.err.find("no further camera starts"), std::string::npos) << result.err;
  for (const auto& [camera, uploads] : UploadsPerCamera()) EXPECT_LE(camera, 2) << "started after Ctrl+C";
  const nlohmann::json json = Report(report);
  for (int n = 1; n <= 2; ++n) EXPECT_EQ(OutcomeOf(json, n), "updated") << n;
  for (int n = 3; n <= 6; ++n) EXPECT_EQ(OutcomeOf(json, n), "skipped") << n;
}

// A second Ctrl+C ends the run without waiting for the cameras at work; the
// report is written all the same.
TEST_F(RolloutCli, ASecondCtrlCEndsTheRunAndTheReportIsStillWritten) {
  StartCameras(4, {"--write-ms-for", "1,2:20000"});
  const std::string report = folder + "/report.json";
  std::chrono::steady_clock::time_point firstSent{};
  const ProgramResult result = RunProgramInterrupted(
      NORVANE_CLI_PATH,
      {"update", LogMac(1), LogMac(2), LogMac(3), LogMac(4), "--file", imagePath, "--parallel", "2", "--report",
       report},
      {[&] {
         if (UploadsBegun() < 2) return false;
         firstSent = std::chrono::steady_clock::now();
         return true;
       },
       [&] { return std::chrono::steady_clock::now() - firstSent > std::chrono::milliseconds(300); }});
  EXPECT_EQ(result.exitCode, 130) << result.out << result.err;
  const nlohmann::json json = Report(report);
  for (int n = 1; n <= 2; ++n) EXPECT_EQ(OutcomeOf(json, n), "pending") << "stopped at work: " << n;
  for (int n = 3; n <= 4; ++n) EXPECT_EQ(OutcomeOf(json, n), "skipped") << n;
}

// SIGTERM (a service manager's stop, a controller's time-out) and SIGHUP (a
// dropped ssh session) mid-rollout count as Ctrl+C: no further camera starts,
// the two at work finish and come back, the report is written, and the exit
// status is the signal's, as a shell reports it.
TEST_F(RolloutCli, SigtermOrSighupStartsNoFurtherCameraAndTheReportIsWritten) {
  const struct {
    const char* name;
    int signal;
    int exitCode;
  } cases[] = {{"SIGTERM", SIGTERM, 143}, {"SIGHUP", SIGHUP, 129}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartCameras(6);
    const std::string report = folder + "/report-" + c.name + ".json";
    std::vector<std::string> args = {"update"};
    for (int n = 1; n <= 6; ++n) args.push_back(LogMac(n));
    args.insert(args.end(), {"--file", imagePath, "--parallel", "2", "--report", report});
    const ProgramResult result = RunProgramSignalled(
        NORVANE_CLI_PATH, args, {{[&](const std::string&) { return UploadsBegun() > 0; }, c.signal}});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
    EXPECT_NE(result.err.find(std::string("stopping on ") + c.name + ": no further camera starts"), std::string::npos)
        << result.err;
    for (const auto& [camera, uploads] : UploadsPerCamera()) EXPECT_LE(camera, 2) << "started after the signal";
    const nlohmann::json json = Report(report);
    for (int n = 1; n <= 2; ++n) EXPECT_EQ(OutcomeOf(json, n), "updated") << n;
    for (int n = 3; n <= 6; ++n) EXPECT_EQ(OutcomeOf(json, n), "skipped") << n;
    sim.reset();
    std::filesystem::remove(logPath);
  }
}

// Two signals in quick succession end the run while two cameras write their
// image: the report says that they hold it and may restart on it, and the
// closing line claims no update.
TEST_F(RolloutCli, TwoQuickSignalsEndTheRunAndTheReportNamesTheCamerasHoldingTheImage) {
  const struct {
    const char* name;
    int first, second;
    int exitCode;
  } cases[] = {{"two Ctrl+C", SIGINT, SIGINT, 130}, {"SIGTERM, then Ctrl+C", SIGTERM, SIGINT, 143}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string report = folder + "/report.json";
    const ProgramResult result = SignalWhileTwoOfFourWrite(report, c.first,
                                                           {[](const std::string&) { return true; }, c.second});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
    const nlohmann::json json = Report(report);
    for (int n = 1; n <= 2; ++n) {
      SCOPED_TRACE(n);
      const nlohmann::json& camera = json["cameras"][n - 1];
      EXPECT_EQ(camera["outcome"], "pending");
      EXPECT_EQ(camera["holds_image"], true);
      EXPECT_EQ(camera["reason"],
                "the run was stopped while it wrote the image: it holds the image and may restart on it");
      std::string mac = LogMac(n);
      std::transform(mac.begin(), mac.end(), mac.begin(), ::toupper);
      EXPECT_NE(result.err.find(mac + " holds the image and may restart on it"), std::string::npos) << result.err;
    }
    for (int n = 3; n <= 4; ++n) EXPECT_EQ(OutcomeOf(json, n), "skipped") << n;
    EXPECT_NE(result.out.find("Stopped before the end: 0 of 4 camera(s) seen back on the new firmware, 2 hold the "
                              "image and may restart on it"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("camera(s) updated"), std::string::npos) << result.out;
    sim.reset();
    std::filesystem::remove(logPath);
  }
}

// A service manager follows SIGTERM with SIGKILL once its time is up: the
// report written at the stop already tells how each camera stands.
TEST_F(RolloutCli, TheReportIsWrittenAtTheStopSoAKillAfterSigtermStillLeavesIt) {
  const std::string report = folder + "/report.json";
  const ProgramResult result = SignalWhileTwoOfFourWrite(
      report, SIGTERM, {[&](const std::string&) { return std::filesystem::exists(report); }, SIGKILL});
  EXPECT_EQ(result.exitCode, -1) << "killed: " << result.out << result.err;
  const nlohmann::json json = Report(report);
  for (int n = 1; n <= 2; ++n) {
    EXPECT_EQ(OutcomeOf(json, n), "pending") << n;
    EXPECT_EQ(json["cameras"][n - 1]["holds_image"], true) << n;
  }
  for (int n = 3; n <= 4; ++n) EXPECT_EQ(OutcomeOf(json, n), "skipped") << n;
}

}  // namespace
}  // namespace norvane::testing
