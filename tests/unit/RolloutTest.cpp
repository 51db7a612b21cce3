// How a firmware batch rolls out in the window's logic, with fake uploads and
// virtual time: waves, the failure limit, the first camera alone, the proof
// that a camera came back on its new firmware, the retry and the report.
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "DialogHarness.h"

namespace norvane::testing {
namespace {

constexpr int kCameras = 10;

class Rollout : public DialogHarness {
 protected:
  void SetUp() override {
    DialogHarness::SetUp();
    dlg.Rollouts().SetClock([this] { return FirmwareProof::Clock::time_point(loop.Now()); });
    ListCameras(kCameras);
    char dir[] = "/tmp/norvane-rollout-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    folder = dir;
    imagePath = folder + "/fw.bin";
    std::ofstream(imagePath, std::ios::binary) << std::string(4096, '\x01');
    view.SetControlText(IDC_UPDATE_PATH, imagePath);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // The operator's choices in the update confirmation.
  void Choose(int parallel, bool canary, int maxFailures) {
    dialogs.notify = [=](CNotifyDlg&, FakeDialogControls& controls) {
      controls.SetText(CNotifyDlg::IDC_PARALLEL, parallel > 0 ? std::to_string(parallel) : "All");
      controls.SetChecked(CNotifyDlg::IDC_CANARY, canary);
      controls.SetText(CNotifyDlg::IDC_MAX_FAILURES, maxFailures > 0 ? std::to_string(maxFailures) : "None");
      return DialogAnswer::kOk;
    };
  }
  void UpdateAll() {
    for (int row = 0; row < kCameras; ++row) dlg.Table().SetSelected(row, true);
    dlg.OnCommandButton(IDC_UPDATE);
    loop.RunPending();
  }

  // The batch slots whose uploads started, in the order they started.
  std::vector<int> StartedSlots() const {
    std::vector<int> slots;
    for (const auto& started : updates.started) slots.push_back(started.target.slot);
    return slots;
  }
  // Slot n is camera n + 1 (rows 0..9 list cameras 1..10).
  void End(int slot, UpdateState state) {
    for (const auto& started : updates.started) {
      if (started.target.slot != slot) continue;
      started.post({state, slot, started.target.row, state == UpdateState::kFinish ? 100 : 30, "test failure"});
      loop.RunPending();
      return;
    }
    ADD_FAILURE() << "slot " << slot << " never started";
  }
  // The camera of `slot` answers the scan after its "Finish": restarted (a
  // run time of a few seconds) or not, with `firmware`.
  void Answers(int slot, const std::string& firmware, bool restarted = true) {
    loop.AdvanceBy(ms(400));  // a search of the scan that follows has gone out
    CameraPacket reply = MakeReply(static_cast<std::uint8_t>(slot + 1), firmware);
    if (restarted) reply.Set(fields::runTime, 1);
    Reply(reply);
  }
  // Every camera still at work fails: the batch ends.
  void EndEveryone() {
    for (std::size_t i = 0; i < updates.started.size(); ++i) {
      const auto& started = updates.started[i];
      started.post({UpdateState::kFail, started.target.slot, started.target.row, 0, "test failure"});
    }
    loop.RunPending();
  }
  std::string Text(int slot) const {
    const int row = dlg.Table().IndexOfMac(MakeReply(static_cast<std::uint8_t>(slot + 1)).Get(fields::macAddr));
    return row < 0 ? "(no row)" : dlg.Table().Row(row).texts[COL_UPDATE];
  }
  int Count(const std::string& text) const {
    int n = 0;
    for (int slot = 0; slot < kCameras; ++slot) n += Text(slot) == text;
    return n;
  }

  std::string folder, imagePath;
};

TEST_F(Rollout, AWaveStartsAtMostNCamerasAndEachEndLetsTheNextOneStart) {
  Choose(3, false, 0);
  UpdateAll();
  EXPECT_EQ(dialogs.lastNotify.m_parallel, 3);
  EXPECT_EQ(StartedSlots(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Text(3), "Ready") << "a waiting camera shows nothing new";

  End(1, UpdateState::kFail);
  EXPECT_EQ(StartedSlots(), (std::vector<int>{0, 1, 2, 3})) << "a failure frees its place too";
  // Camera 1 stalls and holds its place; the others go through the two places left.
  for (int slot = 2; slot < kCameras; ++slot) {
    End(slot, UpdateState::kFinish);
    EXPECT_LE(dlg.Batch().CamerasAtWork(), 3);
  }
  EXPECT_EQ(updates.started.size(), static_cast<std::size_t>(kCameras)) << "the stalled camera held nobody up";
  EXPECT_TRUE(dlg.IsUpdating());
  End(0, UpdateState::kFail);
  EXPECT_FALSE(dlg.IsUpdating());
  EXPECT_EQ(Count("Finish"), 8);
}

TEST_F(Rollout, AfterTheFailureLimitNoCameraStartsAndTheRestAreSkipped) {
  // Cameras start in the order named; when the K-th failure is known, every
  // camera not yet started ends "Skipped", and those at work go on to their end.
  const struct {
    const char* name;
    int parallel;
    std::vector<std::pair<int, UpdateState>> ends;  // in the order they happen
    int fails, finishes, skipped;
  } cases[] = {
      {"one at a time",
       1,
       {{0, UpdateState::kFinish}, {1, UpdateState::kFail}, {2, UpdateState::kFinish}, {3, UpdateState::kFail}},
       2,
       2,
       6},
      {"two at a time: the one at work finishes",
       2,
       {{0, UpdateState::kFail}, {1, UpdateState::kFinish}, {2, UpdateState::kFail}, {3, UpdateState::kFinish}},
       2,
       2,
       6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ListCameras(kCameras);
    updates.started.clear();
    Choose(c.parallel, false, 2);
    UpdateAll();
    for (const auto& [slot, state] : c.ends) End(slot, state);
    loop.RunPending();
    EXPECT_FALSE(dlg.IsUpdating());
    EXPECT_EQ(Count("Fail"), c.fails);
    EXPECT_EQ(Count("Finish"), c.finishes);
    EXPECT_EQ(Count("Skipped"), c.skipped);
    EXPECT_EQ(updates.started.size(), static_cast<std::size_t>(c.fails + c.finishes));
    const CameraRollout* skipped = dlg.Rollouts().Report().Find(MakeReply(10).Get(fields::macAddr));
    ASSERT_NE(skipped, nullptr);
    EXPECT_EQ(skipped->outcome, RolloutOutcome::kSkipped);
    EXPECT_EQ(skipped->reason, "the failure limit was reached");
  }
}

TEST_F(Rollout, TheFirstCameraGoesAloneAndTheOthersStartOnlyWhenItIsBackOnTheNewFirmware) {
  const struct {
    const char* name;
    std::function<void()> firstCamera;
    const char* firstText;
    bool othersStart;
  } cases[] = {
      {"back on a new firmware",
       [this] {
         End(0, UpdateState::kFinish);
         Answers(0, "4353");
       },
       "Updated to 4353", true},
      {"back on the old firmware",
       [this] {
         End(0, UpdateState::kFinish);
         Answers(0, "4352");
       },
       "Finish (version unchanged)", false},
      {"not back in time",
       [this] {
         End(0, UpdateState::kFinish);
         loop.AdvanceBy(ms(200'000));
       },
       "Not back", false},
      {"its upload fails", [this] { End(0, UpdateState::kFail); }, "Fail", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ListCameras(kCameras);
    updates.started.clear();
    Choose(0, true, 0);
    UpdateAll();
    EXPECT_EQ(StartedSlots(), std::vector<int>{0});
    c.firstCamera();
    loop.RunPending();
    EXPECT_EQ(Text(0), c.firstText);
    if (c.othersStart) {
      EXPECT_EQ(updates.started.size(), static_cast<std::size_t>(kCameras)) << "the rest start all at once";
    } else {
      EXPECT_EQ(updates.started.size(), 1u) << "nothing else was started";
      EXPECT_EQ(Count("Skipped"), kCameras - 1);
      EXPECT_FALSE(dlg.IsUpdating());
    }
    EndEveryone();
  }
}

TEST_F(Rollout, TheProofWaitsForTheRestartAndReadsTheFirmwareAfterIt) {
  Choose(0, false, 0);
  UpdateAll();
  End(0, UpdateState::kFinish);
  Answers(0, "4352", false);  // still up since before the update: not yet restarted
  EXPECT_EQ(Text(0), "Finish");
  EXPECT_TRUE(dlg.Rollouts().FirmwarePending());
  Answers(0, "5.1.0");
  EXPECT_EQ(Text(0), "Updated to 5.1.0");
  EXPECT_FALSE(dlg.Rollouts().FirmwarePending());

  End(1, UpdateState::kFinish);
  // Camera 2 never answers again: the window searches on until its time is over.
  loop.AdvanceBy(ms(100'000));
  EXPECT_TRUE(dlg.IsScanning()) << "a camera not yet back is searched for";
  EXPECT_EQ(Text(1), "Finish");
  loop.AdvanceBy(ms(100'000));
  EXPECT_EQ(Text(1), "Not back");
  EXPECT_FALSE(dlg.Rollouts().FirmwarePending());

  // STOP ends the search for a camera not yet back; the operator's next scan goes on with it.
  End(2, UpdateState::kFinish);
  ASSERT_TRUE(dlg.IsScanning());
  dlg.OnCommandButton(IDC_START_SCAN);
  loop.AdvanceBy(ms(5'000));
  EXPECT_FALSE(dlg.IsScanning());
  EXPECT_TRUE(dlg.Rollouts().FirmwarePending());
  dlg.OnCommandButton(IDC_START_SCAN);
  Answers(2, "5.1.0");
  EXPECT_EQ(Text(2), "Updated to 5.1.0");
}

TEST_F(Rollout, ACameraJustBootedIsJudgedByItsRunTimeCountedOnSinceTheBatchStarted) {
  // Camera 1 had been up for 1 s when it was listed: too short to tell a
  // restart by, had the batch not run for 10 s since.
  CameraPacket justBooted = MakeReply(1);
  justBooted.Set(fields::runTime, 1);
  ScanWith({justBooted});
  Choose(0, false, 0);
  dlg.Table().SetSelected(dlg.Table().IndexOfMac(justBooted.Get(fields::macAddr)), true);
  dlg.OnCommandButton(IDC_UPDATE);
  loop.RunPending();
  loop.AdvanceBy(ms(10'000));
  End(0, UpdateState::kFinish);
  loop.AdvanceBy(ms(400));
  CameraPacket stillUp = MakeReply(1, "4352");
  stillUp.Set(fields::runTime, 12);
  Reply(stillUp);  // not yet restarted: 1 s, the batch's 10 s and a little more
  EXPECT_EQ(Text(0), "Finish");
  Answers(0, "6.0");  // restarted: 1 s
  EXPECT_EQ(Text(0), "Updated to 6.0");
}

// A re-run of a rollout that stopped half-way must not flash again the
// cameras it already brought to the expected firmware: they get nothing and
// count as done, unless the image is to be sent all the same.
TEST_F(Rollout, ACameraAlreadyOnTheExpectedFirmwareGetsNothingAndCountsAsDone) {
  const struct {
    const char* name;
    std::string expected;
    bool reinstall;
    bool canary;
    std::vector<std::string> uploadedTo;  // in the order the uploads started
  } cases[] = {
      {"already on the expected firmware", "2.0.1", false, false, {"10.0.0.2", "10.0.0.4"}},
      {"the first camera alone is the first one that needs it", "2.0.1", false, true, {"10.0.0.2"}},
      {"reinstalled", "2.0.1", true, false, {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}},
      {"no version expected", "", false, false, {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}},
      {"another version expected", "2.0.2", false, false, {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}},
  };
  const std::vector<std::string> firmware = {"2.0.1", "4352", "2.0.1", "4352"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScanWith(
        {MakeReply(1, firmware[0]), MakeReply(2, firmware[1]), MakeReply(3, firmware[2]), MakeReply(4, firmware[3])});
    updates.started.clear();
    dlg.Rollouts().SetExpectedVersion(c.expected);
    dlg.Rollouts().SetReinstall(c.reinstall);
    Choose(0, c.canary, 0);
    for (int row = 0; row < 4; ++row) dlg.Table().SetSelected(row, true);
    dlg.OnCommandButton(IDC_UPDATE);
    loop.RunPending();
    std::vector<std::string> uploadedTo;
    for (const auto& started : updates.started) uploadedTo.push_back(started.target.address);
    EXPECT_EQ(uploadedTo, c.uploadedTo);
    const bool leftAlone = c.uploadedTo.size() < 4;
    const RolloutReport& report = dlg.Rollouts().Report();
    for (int n : {1, 3}) {
      const CameraRollout* camera = report.Find(ReplyMac(n));
      ASSERT_NE(camera, nullptr);
      EXPECT_EQ(Text(n - 1), leftAlone ? "Already on 2.0.1" : "0 %") << n;
      EXPECT_EQ(camera->outcome, leftAlone ? RolloutOutcome::kAlreadyOn : RolloutOutcome::kPending) << n;
      EXPECT_EQ(dlg.Rollouts().Done(*camera), leftAlone) << n;
      if (leftAlone) {
        EXPECT_EQ(camera->firmwareAfter, "2.0.1");
      }
    }
    const std::vector<MacBytes> again = dlg.Rollouts().ToRetry();
    EXPECT_EQ(std::count(again.begin(), again.end(), ReplyMac(1)), 0) << "a camera left alone is no failure";
    EndEveryone();
    if (c.canary) continue;
    EXPECT_EQ(report.Summary(), leftAlone ? "Update: 2 already on version, 2 failed" : "Update: 4 failed");
  }
  dlg.Rollouts().SetExpectedVersion("");
  dlg.Rollouts().SetReinstall(false);
}

// Every camera already on it: nothing is sent, and the batch ends at once.
TEST_F(Rollout, ABatchOfCamerasAllAlreadyOnTheExpectedFirmwareSendsNothingAndEnds) {
  ScanWith({MakeReply(1, "2.0.1"), MakeReply(2, "2.0.1")});
  dlg.Rollouts().SetExpectedVersion("2.0.1");
  Choose(0, false, 0);
  for (int row = 0; row < 2; ++row) dlg.Table().SetSelected(row, true);
  dlg.OnCommandButton(IDC_UPDATE);
  loop.RunPending();
  EXPECT_TRUE(updates.started.empty());
  EXPECT_FALSE(dlg.IsUpdating());
  EXPECT_FALSE(dlg.Rollouts().FirmwarePending());
  EXPECT_EQ(dlg.Rollouts().Report().Summary(), "Update: 2 already on version");
  EXPECT_EQ(Text(0), "Already on 2.0.1");
  EXPECT_EQ(Text(1), "Already on 2.0.1");
}

// Ended at once (a second Ctrl+C or stop signal): the report tells of each
// camera not yet settled whether it holds the image and may restart on it.
TEST_F(Rollout, StoppingAtOnceTellsOfEachCameraWhetherItHoldsTheImage) {
  Choose(4, false, 0);
  UpdateAll();
  ASSERT_EQ(StartedSlots(), (std::vector<int>{0, 1, 2, 3}));
  const auto post = [&](int slot, UpdateState state, int percent) {
    const auto& started = updates.started[static_cast<std::size_t>(slot)];
    started.post({state, slot, started.target.row, percent, ""});
    loop.RunPending();
  };
  post(0, UpdateState::kWait, 100);    // the camera has the whole image
  post(1, UpdateState::kWriting, 40);  // it writes it
  post(2, UpdateState::kFinish, 100);  // written; not yet back
  post(3, UpdateState::kUpload, 60);   // still uploading
  ASSERT_TRUE(dlg.Rollouts().FirmwarePending());
  dlg.Rollouts().StopNow();
  EXPECT_FALSE(dlg.Rollouts().FirmwarePending());
  EXPECT_FALSE(dlg.IsUpdating());
  const struct {
    int slot;
    RolloutOutcome outcome;
    std::optional<bool> holdsImage;
    const char* reason;
  } expected[] = {
      {0, RolloutOutcome::kPending, true,
       "the run was stopped while it wrote the image: it holds the image and may restart on it"},
      {1, RolloutOutcome::kPending, true,
       "the run was stopped while it wrote the image: it holds the image and may restart on it"},
      {2, RolloutOutcome::kPending, true,
       "the run was stopped after it wrote the image, before it came back: it may restart on the image"},
      {3, RolloutOutcome::kFailed, false,
       "the run was stopped during its upload, before the camera confirmed the whole image"},
      // Started when camera 3 finished, and uploading.
      {4, RolloutOutcome::kFailed, false,
       "the run was stopped during its upload, before the camera confirmed the whole image"},
      {5, RolloutOutcome::kSkipped, std::nullopt, "the run was stopped before it started"},
      {9, RolloutOutcome::kSkipped, std::nullopt, "the run was stopped before it started"},
  };
  const RolloutReport& report = dlg.Rollouts().Report();
  for (const auto& e : expected) {
    SCOPED_TRACE(e.slot);
    const CameraRollout* camera = report.Find(ReplyMac(e.slot + 1));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->outcome, e.outcome);
    EXPECT_EQ(camera->holdsImage, e.holdsImage);
    EXPECT_EQ(camera->reason, e.reason);
  }
  EXPECT_EQ(report.HoldingImage(), (std::vector<MacBytes>{ReplyMac(1), ReplyMac(2), ReplyMac(3)}));
  std::ostringstream json;
  report.WriteJson(json);
  const nlohmann::json written = nlohmann::json::parse(json.str());
  EXPECT_EQ(written["cameras"][0]["holds_image"], true);
  EXPECT_EQ(written["cameras"][3]["holds_image"], false);
  EXPECT_FALSE(written["cameras"][9].contains("holds_image"));
}

// A second update of a camera that restarted within the last second: its run
// time is too near 0 to be seen going back, and a quick restart leaves no
// silence long enough; the firmware it comes back with shows the restart.
TEST_F(Rollout, ACameraThatHadJustRestartedIsSeenBackByTheFirmwareItComesBackWith) {
  const struct {
    const char* name;
    std::string firmwareAfter;
    std::string text;
  } cases[] = {
      {"back on the new firmware", "4360.0", "Updated to 4360.0"},
      // The case that cannot be told: nothing the camera says shows the restart.
      {"back on the same firmware", "4352", "Not restarted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CameraPacket justRestarted = MakeReply(1, "4352");
    justRestarted.Set(fields::runTime, 0);
    ScanWith({justRestarted});
    updates.started.clear();
    Choose(0, false, 0);
    dlg.Table().SetSelected(0, true);
    dlg.OnCommandButton(IDC_UPDATE);
    loop.RunPending();
    End(0, UpdateState::kFinish);
    // It answers the searches that follow, restarts within one of them, and answers again.
    for (int search = 0; search < 3; ++search) {
      loop.AdvanceBy(ms(300));
      Reply(justRestarted);
    }
    loop.AdvanceBy(ms(600));
    CameraPacket back = MakeReply(1, c.firmwareAfter);
    back.Set(fields::runTime, 0);
    for (int search = 0; search < 3; ++search) {
      Reply(back);
      loop.AdvanceBy(ms(300));
    }
    EXPECT_EQ(Text(0), c.firmwareAfter == "4352" ? "Finish" : c.text);
    loop.AdvanceBy(ms(200'000));
    EXPECT_EQ(Text(0), c.text);
    EXPECT_FALSE(dlg.Rollouts().FirmwarePending());
  }
}

TEST_F(Rollout, RetryFailedStartsANewBatchOfTheCamerasThatFailedOrWereSkipped) {
  Choose(1, false, 1);
  UpdateAll();
  End(0, UpdateState::kFinish);
  Answers(0, "4353");          // back on its new firmware
  End(1, UpdateState::kFail);  // the limit: 3..10 are skipped
  loop.RunPending();
  ASSERT_FALSE(dlg.IsUpdating());
  loop.AdvanceBy(ms(200'000));  // the scans end

  Choose(0, false, 0);  // all at once this time
  desktop.choice = ID_MENU_RETRY_FAILED;
  dlg.OnTableRightClick();
  ASSERT_FALSE(desktop.menus.empty());
  const auto& items = desktop.menus.back();
  EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const MenuItem& item) {
    return item.id == ID_MENU_RETRY_FAILED && item.text == "Retry failed";
  }));
  loop.RunPending();
  ASSERT_TRUE(dlg.IsUpdating());
  EXPECT_EQ(dialogs.lastNotify.m_nSelectedCount, kCameras - 1) << "camera 2 and the skipped ones";
  std::set<std::string> retried;
  for (std::size_t i = 2; i < updates.started.size(); ++i) retried.insert(updates.started[i].target.address);
  EXPECT_EQ(retried.size(), static_cast<std::size_t>(kCameras - 1));
  EXPECT_EQ(retried.count("10.0.0.1"), 0u) << "camera 1 was updated and is not retried";
  const CameraRollout* camera2 = dlg.Rollouts().Report().Find(MakeReply(2).Get(fields::macAddr));
  ASSERT_NE(camera2, nullptr);
  EXPECT_EQ(camera2->attempts, 2);
  EXPECT_EQ(dlg.Rollouts().Report().Find(MakeReply(1).Get(fields::macAddr))->outcome, RolloutOutcome::kUpdated)
      << "the first attempt's cameras keep their outcome";
}

// A camera back on its old firmware, one never back and one that never
// restarted are failures of the update as much as a failed upload: the status
// line counts each outcome once the batch has settled, each such camera's
// UPDATE cell can say why, and Retry failed offers them all.
TEST_F(Rollout, EveryCameraNotBroughtToItsNewFirmwareIsCountedAndOfferedAgain) {
  Choose(0, false, 0);
  UpdateAll();
  for (int slot : {0, 1, 2, 3}) End(slot, UpdateState::kFinish);
  for (int slot = 4; slot < kCameras; ++slot) End(slot, UpdateState::kFail);
  for (int second = 0; second < 200; ++second) {
    Answers(0, "4353");
    Answers(1, "4352");         // restarted on its old firmware
    Answers(2, "4352", false);  // never restarted
    loop.AdvanceBy(ms(600));    // camera 4 stays silent
  }
  loop.AdvanceBy(ms(200'000));
  EXPECT_EQ(view.Text(IDC_STATUS_LINE).substr(0, view.Text(IDC_STATUS_LINE).find("  |  ", 20)),
            "10 cameras listed  |  Update: 1 updated, 1 version unchanged, 1 not back, 1 not restarted, 6 failed");

  const std::vector<MacBytes> again = dlg.Rollouts().ToRetry();
  EXPECT_EQ(again.size(), static_cast<std::size_t>(kCameras - 1));
  EXPECT_EQ(std::count(again.begin(), again.end(), MakeReply(1).Get(fields::macAddr)), 0);
  for (int n : {2, 3, 4})
    EXPECT_EQ(std::count(again.begin(), again.end(), MakeReply(static_cast<std::uint8_t>(n)).Get(fields::macAddr)), 1)
        << n;
  EXPECT_TRUE(dlg.Rollouts().CanRetry());
}

TEST_F(Rollout, TheImageIsCheckedBeforeTheConfirmationAndShownInIt) {
  const std::string html = folder + "/page.bin", printable = folder + "/notes.bin", empty = folder + "/empty.bin";
  std::ofstream(html) << "<!DOCTYPE html><html><body>Not Found</body></html>";
  std::ofstream(printable) << "firmware 2.0\nplease flash\n";
  std::ofstream(empty) << "";
  const struct {
    const char* name;
    std::string path;
    bool refused;  // a message, no question, nothing started
    bool asks;     // the operator must agree to send it
  } cases[] = {
      {"missing", folder + "/missing.bin", true, false},
      {"a folder", folder, true, false},
      {"empty", empty, true, false},
      {"a web page", html, false, true},
      {"all printable", printable, false, true},
      {"a binary image", imagePath, false, false},
  };
  for (const auto& c : cases) {
    for (const DialogAnswer answer : {DialogAnswer::kCancel, DialogAnswer::kOk}) {
      SCOPED_TRACE(std::string(c.name) + (answer == DialogAnswer::kOk ? ", agreed" : ", declined"));
      ListCameras(3);
      messages.shown.clear();
      dialogs.confirmations.clear();
      dialogs.notifyRuns = 0;
      updates.started.clear();
      dialogs.confirm = [answer](const FakeDialogs::Confirmation&) { return answer; };
      view.SetControlText(IDC_UPDATE_PATH, c.path);
      dlg.Table().SetSelected(0, true);
      dlg.OnCommandButton(IDC_UPDATE);
      loop.RunPending();
      EXPECT_EQ(messages.shown.size(), c.refused ? 1u : 0u);
      if (c.refused) {
        EXPECT_NE(messages.shown[0].find(c.path), std::string::npos) << messages.shown[0];
      }
      EXPECT_EQ(dialogs.confirmations.size(), c.asks ? 1u : 0u);
      const bool confirmed = !c.refused && (!c.asks || answer == DialogAnswer::kOk);
      EXPECT_EQ(dialogs.notifyRuns, confirmed ? 1 : 0);
      EXPECT_EQ(updates.started.size(), confirmed ? 1u : 0u);
      while (dlg.IsUpdating()) End(0, UpdateState::kFail);
    }
  }
  EXPECT_EQ(dialogs.lastNotify.m_imageText, "fw.bin, 4096 bytes (0.0 MiB)");
  EXPECT_EQ(dialogs.lastNotify.m_imageSha256.size(), 64u);
}

TEST_F(Rollout, ExportOffersTheReportAfterABatchAndWritesEveryCamera) {
  Choose(0, false, 0);
  UpdateAll();
  EXPECT_TRUE(std::none_of(desktop.reportOffers.begin(), desktop.reportOffers.end(), [](bool b) { return b; }));
  End(0, UpdateState::kFinish);
  Answers(0, "4353");
  for (int slot = 1; slot < kCameras; ++slot) End(slot, UpdateState::kFail);
  ASSERT_FALSE(dlg.IsUpdating());
  loop.AdvanceBy(ms(17'000));  // the scan after the "Finish" ends: the menu is there again

  const std::string path = folder + "/report.json";
  desktop.exportChoice = ExportChoice{path, ExportFormat::RolloutReport, false};
  desktop.choice = ID_MENU_EXPORT;
  dlg.OnTableRightClick();
  WaitForSave();
  ASSERT_FALSE(desktop.reportOffers.empty());
  EXPECT_TRUE(desktop.reportOffers.back());
  std::ifstream in(path);
  const nlohmann::json report = nlohmann::json::parse(in);
  EXPECT_EQ(report["image"]["file"], "fw.bin");
  EXPECT_EQ(report["image"]["size"], 4096);
  ASSERT_EQ(report["cameras"].size(), static_cast<std::size_t>(kCameras));
  const nlohmann::json& first = report["cameras"][0];
  EXPECT_EQ(first["mac"], "00:1A:2B:00:00:01");
  EXPECT_EQ(first["address"], "10.0.0.1");
  EXPECT_EQ(first["firmware_before"], "4352");
  EXPECT_EQ(first["firmware_after"], "4353");
  EXPECT_EQ(first["outcome"], "updated");
  EXPECT_TRUE(first["upload_started"].is_string());
  EXPECT_TRUE(first["write_ended"].is_string());
  EXPECT_TRUE(first["reason"].is_null());
  const nlohmann::json& second = report["cameras"][1];
  EXPECT_EQ(second["outcome"], "failed");
  EXPECT_EQ(second["reason"], "test failure");
  EXPECT_TRUE(second["write_ended"].is_null());
}

}  // namespace
}  // namespace norvane::testing

namespace norvane::testing {
namespace {

// A camera that wrote its image and went on answering without restarting is
// told apart from one that went silent and never came back.
TEST_F(Rollout, ACameraThatAnswersButNeverRestartsIsNotRestartedNotNotBack) {
  Choose(0, false, 0);
  UpdateAll();
  End(0, UpdateState::kFinish);
  End(1, UpdateState::kFinish);
  // Camera 1 answers search after search with its run time growing; camera 2 is silent.
  for (int second = 0; second < 200; ++second) {
    Answers(0, "4352", false);
    loop.AdvanceBy(ms(600));
  }
  EXPECT_EQ(Text(0), "Not restarted");
  EXPECT_EQ(Text(1), "Not back");
  const RolloutReport& report = dlg.Rollouts().Report();
  const CameraRollout* running = report.Find(MakeReply(1).Get(fields::macAddr));
  const CameraRollout* silent = report.Find(MakeReply(2).Get(fields::macAddr));
  ASSERT_TRUE(running && silent);
  EXPECT_EQ(running->outcome, RolloutOutcome::kNoRestart);
  EXPECT_EQ(running->reason, "it answered after writing the image but did not restart within the time");
  EXPECT_EQ(silent->outcome, RolloutOutcome::kNotBack);
  EXPECT_EQ(silent->reason, "it did not answer after writing the image");
  EndEveryone();
}

// Once the batch has ended, the operator has the window back while a proof
// still waits: START SCAN empties the table first, the proof settles on the
// camera's answer all the same, and the buttons come back when that scan ends.
TEST_F(Rollout, AfterTheBatchTheOperatorsScanEmptiesTheTableAndTheProofStillSettles) {
  Choose(0, false, 0);
  UpdateAll();
  End(0, UpdateState::kFinish);
  for (int slot = 1; slot < kCameras; ++slot) End(slot, UpdateState::kFail);
  ASSERT_FALSE(dlg.IsUpdating());
  loop.AdvanceBy(ms(400));
  Reply(MakeReply(5));         // the others answer the scan after the "Finish"; camera 1 does not
  loop.AdvanceBy(ms(20'000));  // that scan has ended
  ASSERT_TRUE(dlg.Rollouts().FirmwarePending());
  EXPECT_FALSE(dlg.IsScanning()) << "the proof searches on its own, not as the operator's scan";
  EXPECT_TRUE(view.Enabled(IDC_IP_CHANGE)) << "the command buttons are the operator's again";

  dlg.OnCommandButton(IDC_START_SCAN);
  ASSERT_TRUE(dlg.IsScanning());
  EXPECT_EQ(dlg.Table().RowCount(), 0) << "START SCAN empties the table first";
  EXPECT_FALSE(view.Enabled(IDC_IP_CHANGE));
  Answers(0, "5.1.0");
  EXPECT_EQ(Text(0), "Updated to 5.1.0") << "the proof follows the camera by its identity";
  EXPECT_FALSE(dlg.Rollouts().FirmwarePending());
  loop.AdvanceBy(ms(16'000));
  EXPECT_FALSE(dlg.IsScanning());
  EXPECT_TRUE(view.Enabled(IDC_IP_CHANGE)) << "back when the scan that saw a reply ends";
  loop.AdvanceBy(ms(5'000));
  EXPECT_TRUE(view.Enabled(IDC_IP_CHANGE)) << "and no scan of the proof's takes them again";
}

}  // namespace
}  // namespace norvane::testing
