#include <stdio.h>
#include <unistd.h>

#include <fstream>

#include "DialogHarness.h"
#include "discovery/RowTexts.h"

namespace norvane::testing {
namespace {

// Starts each test with seven listed cameras, where row r holds camera r + 1 at 10.0.0.(r + 1),
// and a readable image already entered as the update path.
class UpdateBatch : public DialogHarness {
 protected:
  void SetUp() override {
    DialogHarness::SetUp();
    ListCameras(7);
    // An array and not a pointer to a literal, because mkstemp writes the name it chose over the
    // X's.
    char path[] = "/tmp/norvane-image-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    imagePath = path;
    // The stream is a temporary, so the 5000 bytes are flushed and the file is closed by the end
    // of this statement, before a test can read it.
    std::ofstream(imagePath, std::ios::binary) << std::string(5000, '\xff');
    view.SetControlText(IDC_UPDATE_PATH, imagePath);
  }
  void TearDown() override { ::unlink(imagePath.c_str()); }

  std::string Column11(int row) const { return dlg.Table().Row(row).texts[COL_UPDATE]; }
  // The UPDATE text of camera `n`'s row, wherever that row is now.
  std::string UpdateTextOfCamera(std::uint8_t n) const {
    // Looks the camera up by MAC because sorting changes row numbers; a negative index means it
    // has no row.
    const int row = dlg.Table().IndexOfMac(MakeReply(n).Get(fields::macAddr));
    return row < 0 ? "(no row)" : Column11(row);
  }
  // One enabled button is enough for true, so false means that the whole command group is off.
  bool AnyCommandButtonEnabled() {
    for (int id : kCommandButtonGroup) {
      if (view.Enabled(id)) return true;
    }
    return false;
  }

  // Posts as the uploader of `slot` would, then runs the loop so that the message has been handled
  // on return. `started` keeps growing over several batches, so slot and index agree only for the
  // first batch since it was last cleared. The row sent is the one the camera had when its upload
  // started, even if it has moved since.
  void Progress(int slot, UpdateState state, int percent) {
    const auto& s = updates.started.at(static_cast<std::size_t>(slot));
    s.post({state, slot, s.target.row, percent});
    loop.RunPending();
  }

  std::string imagePath;
};

TEST_F(UpdateBatch, EachSelectedRowGetsASlotInOrderAndShowsZeroAtOnce) {
  Select({1, 4, 6});
  // The packet and the row's text are stored separately, so both are changed to keep the row
  // consistent.
  dlg.Table().Row(4).packet.Set(fields::httpPort, 8080);
  dlg.Table().SetText(4, COL_HTTP_PORT, "8080");
  dlg.OnCommandButton(IDC_UPDATE);
  loop.RunPending();
  EXPECT_EQ(dialogs.lastNotify.m_mode, NotifyMode::kUpdate);
  EXPECT_EQ(dialogs.lastNotify.m_nSelectedCount, 3);
  ASSERT_EQ(updates.started.size(), 3u);
  const int rows[] = {1, 4, 6};
  for (int slot = 0; slot < 3; ++slot) {
    const UploadTarget& t = updates.started[static_cast<std::size_t>(slot)].target;
    EXPECT_EQ(t.slot, slot);
    EXPECT_EQ(t.row, rows[slot]);
    EXPECT_EQ(t.address, "10.0.0." + std::to_string(rows[slot] + 1));
    EXPECT_EQ(Column11(rows[slot]), "0 %");
  }
  EXPECT_EQ(updates.started[1].target.port, 8080);
  // This compares the pointers, not the bytes: the file is loaded once and the uploads share it.
  EXPECT_EQ(updates.started[0].image, updates.started[2].image) << "one image for the whole batch";
  EXPECT_EQ(updates.started[0].image->bytes.size(), 5000u);
  EXPECT_TRUE(dlg.IsUpdating());
  EXPECT_FALSE(view.Enabled(IDC_IP_CHANGE));
  EXPECT_EQ(Column11(0), "Ready");
}

TEST_F(UpdateBatch, NoInTheConfirmationCreatesNothing) {
  Select({0, 1});
  dialogs.notify = [](auto&, auto&) { return DialogAnswer::kCancel; };
  dlg.OnCommandButton(IDC_UPDATE);
  EXPECT_TRUE(updates.started.empty());
  // Declining also clears the selection, so the user has to select the rows again before another
  // try.
  EXPECT_EQ(dlg.SelectedCount(), 0);
  EXPECT_FALSE(dlg.IsUpdating());
  EXPECT_TRUE(view.Enabled(IDC_IP_CHANGE));
}

TEST_F(UpdateBatch, AnImageThatCannotBeReadIsRefusedBeforeAnythingIsAskedOrSent) {
  Select({2, 3});
  view.SetControlText(IDC_UPDATE_PATH, "/nonexistent/fw.bin");
  dlg.OnCommandButton(IDC_UPDATE);
  loop.RunPending();
  EXPECT_FALSE(dlg.IsUpdating());
  // The image is read before the question is asked and before the progress listener opens, so a
  // failure leaves nothing to undo.
  EXPECT_EQ(dialogs.notifyRuns, 0);
  EXPECT_EQ(Column11(2), "Ready");
  EXPECT_TRUE(updates.started.empty());
  EXPECT_EQ(updates.listenerOpened, 0);
  EXPECT_TRUE(view.Enabled(IDC_IP_CHANGE)) << "a reply was seen in the last scan";
  EXPECT_EQ(messages.shown, std::vector<std::string>{"The firmware image cannot be sent: it cannot be opened "
                                                     "(/nonexistent/fw.bin: No such file or directory)"});
}

TEST_F(UpdateBatch, AnEmptyPathIsRefusedFirst) {
  Select({0});
  // An empty path has its own message, different from the one for a file that cannot be opened.
  view.SetControlText(IDC_UPDATE_PATH, "");
  dlg.OnCommandButton(IDC_UPDATE);
  EXPECT_EQ(messages.shown, std::vector<std::string>{" Not Found Update File Path "});
  EXPECT_TRUE(updates.started.empty());
}

TEST_F(UpdateBatch, SelectedRowsSharingAnAddressOrAMacAreRefused) {
  const struct {
    const char* name;
    std::vector<int> selected;
    int copyIpFrom, copyIpTo;    // -1: no shared address
    int copyMacFrom, copyMacTo;  // -1: no shared MAC
    bool refused;
  } cases[] = {
      {"distinct cameras", {1, 2, 3}, -1, -1, -1, -1, false},
      {"two selected rows share an address", {1, 2, 3}, 1, 3, -1, -1, true},
      {"two selected rows share a MAC", {1, 2}, -1, -1, 1, 2, true},
      {"a shared address outside the selection", {1, 2}, 5, 6, -1, -1, false},
      {"a selected row shares an address with an unselected one", {1, 2}, 4, 2, -1, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Lists the cameras afresh, so an address or MAC copied in one case does not reach the next.
    ListCameras(7);
    messages.shown.clear();
    updates.started.clear();
    for (int row : c.selected) dlg.Table().SetSelected(row, true);
    // Only the text of the IP column changes here, while the MAC below changes only in the packet.
    // A refusal therefore shows that addresses are compared as the table displays them and MACs as
    // the packets hold them.
    if (c.copyIpFrom >= 0) dlg.Table().SetText(c.copyIpTo, COL_IP, dlg.Table().Row(c.copyIpFrom).texts[COL_IP]);
    if (c.copyMacFrom >= 0) {
      dlg.Table()
          .Row(c.copyMacTo)
          .packet.Set(fields::macAddr, dlg.Table().Row(c.copyMacFrom).packet.Get(fields::macAddr));
    }
    dlg.OnCommandButton(IDC_UPDATE);
    if (c.refused) {
      EXPECT_EQ(messages.shown, std::vector<std::string>{"Please Check Same IP or MAC"});
      EXPECT_TRUE(updates.started.empty());
      EXPECT_FALSE(dlg.IsUpdating());
    } else {
      EXPECT_TRUE(messages.shown.empty());
      EXPECT_EQ(updates.started.size(), c.selected.size());
      // Fails every slot to end the batch; otherwise the next case's UPDATE would be refused
      // because one is still running.
      for (std::size_t slot = 0; slot < updates.started.size(); ++slot)
        Progress(static_cast<int>(slot), UpdateState::kFail, 0);
      EXPECT_FALSE(dlg.IsUpdating());
    }
  }
}

TEST_F(UpdateBatch, ProgressTextsOfTheUpdateColumn) {
  Select({0});
  dlg.OnCommandButton(IDC_UPDATE);
  transport.receiveSocketWorks = false;  // so the scan after "Finish" leaves the row in place
  // The percentage is shown as it comes, even -56, but "Wait.." leaves it out. Finish has to be
  // the last case because it empties the slot.
  const struct {
    UpdateState state;
    int percent;
    const char* text;
  } cases[] = {{UpdateState::kUpload, 37, "37 %"},
               {UpdateState::kWait, 99, "Wait.."},
               {UpdateState::kWriting, 42, "Writing..42 %"},
               {UpdateState::kWriting, -56, "Writing..-56 %"},
               {UpdateState::kFinish, 100, "Finish"}};
  for (const auto& c : cases) {
    Progress(0, c.state, c.percent);
    EXPECT_EQ(Column11(0), c.text);
  }
}

TEST_F(UpdateBatch, UpdateCompleteGoesOnceToTheCameraThatReachedAHundred) {
  Select({0, 3});
  dlg.OnCommandButton(IDC_UPDATE);
  // Copied before any progress arrives, so the packet sent later can be compared with the row as
  // it was when the batch started.
  const CameraPacket camera3 = dlg.Table().Row(3).packet;
  dlg.Table().SetSelected(0, false);  // the selection changes during the batch
  dlg.Table().SetSelected(5, true);
  // The notice goes out when progress first reaches or passes 100: not at 87, at 101, and not
  // again at 106. Slot 1 is the camera of row 3 whatever is selected by now.
  Progress(1, UpdateState::kUpload, 87);
  Progress(1, UpdateState::kUpload, 101);  // passes 100 without hitting it
  Progress(1, UpdateState::kUpload, 106);
  const auto sent = Sent(OPC_UPDATE_COMPLETE);
  ASSERT_EQ(sent.size(), 1u);
  // The camera gets its own packet back with nothing but the opcode changed.
  CameraPacket expected = camera3;
  expected.Set(fields::opcode, OPC_UPDATE_COMPLETE);
  EXPECT_EQ(sent[0], expected);
}

TEST_F(UpdateBatch, FinishStartsAScanAndTheLastEndOfASlotEndsTheBatch) {
  Select({0, 1});
  dlg.OnCommandButton(IDC_UPDATE);
  // The backend counts the upload jobs that still exist, which shows when the batch lets go of
  // each one.
  EXPECT_EQ(updates.jobsAlive, 2);
  Progress(0, UpdateState::kFinish, 100);
  EXPECT_EQ(updates.jobsAlive, 1) << "the finished upload is destroyed";
  EXPECT_TRUE(dlg.IsScanning()) << "a new scan shows the updated camera";
  EXPECT_TRUE(dlg.IsUpdating());
  EXPECT_FALSE(dlg.Batch().SlotHoldsUploader(0));

  Progress(0, UpdateState::kWriting, 50);  // a message for an emptied slot only writes its text
  EXPECT_TRUE(dlg.IsUpdating());
  // A failure ends a slot just as a finish does. This was the last one in use, so the batch ends
  // and the progress listener closes.
  Progress(1, UpdateState::kFail, 20);
  EXPECT_FALSE(dlg.IsUpdating());
  EXPECT_EQ(updates.jobsAlive, 0);
  EXPECT_EQ(updates.listenerClosed, 1);
}

// The batch's events have any number of listeners: one more, as a front end
// adds, is told everything while the session's own still start the scan after
// a "Finish" and end the update.
TEST_F(UpdateBatch, AnotherListenerIsToldBesideTheSessionsOwn) {
  std::vector<std::string> told;
  Connections listening;
  norvane::UpdateBatch& batch = dlg.Session().Batch();
  listening += batch.events.progress.Connect([&](const CameraPacket& camera, const UpdateProgressMsg& msg) {
    told.push_back(std::to_string(camera.Get(fields::macAddr)[5]) + " " + std::string(ToString(msg.state)));
  });
  listening += batch.events.cameraFinished.Connect([&] { told.emplace_back("finished"); });
  listening += batch.events.ended.Connect([&] { told.emplace_back("ended"); });
  Select({0, 1});
  dlg.OnCommandButton(IDC_UPDATE);
  Progress(0, UpdateState::kFinish, 100);
  EXPECT_TRUE(dlg.IsScanning()) << "the session's own listener still starts the scan";
  Progress(1, UpdateState::kFail, 20);
  EXPECT_FALSE(dlg.IsUpdating());
  // By the last byte of each camera's MAC address: rows 0 and 1 hold cameras 1 and 2.
  EXPECT_EQ(told, (std::vector<std::string>{"1 upload", "2 upload", "1 finish", "finished", "2 fail", "ended"}));
}

TEST_F(UpdateBatch, AnEarlyFinishRescansWithoutLosingOrReleasingTheOtherCameras) {
  Select({1, 3, 5});  // cameras 2, 4 and 6 in slots 0, 1 and 2
  dlg.OnCommandButton(IDC_UPDATE);
  Progress(1, UpdateState::kUpload, 40);
  Progress(2, UpdateState::kWriting, 30);
  Progress(0, UpdateState::kFinish, 100);
  ASSERT_TRUE(dlg.IsScanning()) << "a scan shows the finished camera";
  EXPECT_EQ(dlg.Table().RowCount(), 7) << "the table is kept while the batch runs";

  // Cameras 2 (restarted, with its new firmware), 4 and 6 answer that scan; the others stay silent.
  loop.AdvanceBy(ms(300));
  // The same camera by MAC with another firmware version and a run time of 1, as after a restart.
  CameraPacket restarted = MakeReply(2, "4353");
  restarted.Set(fields::runTime, 1);
  Reply(restarted);
  Reply(MakeReply(4));
  Reply(MakeReply(6));
  // The expected text is built by the same function that fills rows, so the test does not depend
  // on how a version is displayed.
  EXPECT_EQ(dlg.Table().Row(1).texts[COL_FW_VERSION], MakeRowTexts(MakeReply(2, "4353"), 1)[COL_FW_VERSION])
      << "an answering camera's row is refreshed in place";
  EXPECT_EQ(UpdateTextOfCamera(2), "Updated to 4353");
  EXPECT_EQ(UpdateTextOfCamera(4), "40 %");
  EXPECT_EQ(UpdateTextOfCamera(6), "Writing..30 %");
  loop.AdvanceBy(ms(16'000));
  ASSERT_FALSE(dlg.IsScanning()) << "the scan has ended while two cameras are still at work";
  EXPECT_EQ(dlg.Table().RowCount(), 7) << "cameras that did not answer keep their rows";
  EXPECT_FALSE(AnyCommandButtonEnabled()) << "the command group stays off until the last camera ends";

  // UPDATE again is refused: the running uploads stay, nothing new starts.
  dlg.OnCommandButton(IDC_UPDATE);
  // Refused through the button and through a direct call alike, so the guard does not rest on the
  // button being disabled.
  EXPECT_FALSE(dlg.StartUpdate());
  EXPECT_EQ(updates.started.size(), 3u);
  EXPECT_EQ(updates.jobsAlive, 2);
  EXPECT_EQ(updates.listenerOpened, 1);

  // Rows move (a sort by address, descending); the progress follows the cameras.
  dlg.OnColumnClick(COL_IP);
  // The second click on the same column reverses the order. The rows now hold cameras 7 down to 1,
  // so camera 6 is in row 1, camera 2 in row 5 and camera 4 still in row 3.
  dlg.OnColumnClick(COL_IP);
  ASSERT_EQ(dlg.Table().IndexOfMac(MakeReply(6).Get(fields::macAddr)), 1) << "camera 6 was in row 5";
  // This message still names row 5, where camera 6 started and camera 2 now stands. Writing by row
  // number would overwrite "Updated to 4353", so the text has to be placed by camera.
  Progress(2, UpdateState::kWriting, 70);
  EXPECT_EQ(UpdateTextOfCamera(6), "Writing..70 %");
  EXPECT_EQ(UpdateTextOfCamera(2), "Updated to 4353") << "camera 2 now has row 5";
  Progress(1, UpdateState::kWriting, 80);
  EXPECT_EQ(UpdateTextOfCamera(4), "Writing..80 %");

  // The scan begun by the first finish has ended by now, so this finish starts another.
  Progress(1, UpdateState::kFinish, 100);
  EXPECT_TRUE(dlg.IsScanning());
  EXPECT_FALSE(AnyCommandButtonEnabled());
  // The batch ends here while that scan is still running, so two things hold the buttons back in
  // turn and the later one to end releases them.
  Progress(2, UpdateState::kFail, 30);
  EXPECT_FALSE(dlg.IsUpdating());
  EXPECT_EQ(updates.jobsAlive, 0);
  EXPECT_EQ(UpdateTextOfCamera(2), "Updated to 4353");
  EXPECT_EQ(UpdateTextOfCamera(4), "Finish");
  EXPECT_EQ(UpdateTextOfCamera(6), "Fail");
  EXPECT_FALSE(AnyCommandButtonEnabled()) << "the scan under way gives the buttons back when it ends";
  loop.AdvanceBy(ms(300));
  CameraPacket camera4 = MakeReply(4);
  camera4.Set(fields::runTime, 1);  // restarted, on the firmware it had
  Reply(camera4);
  // The answer carries the version the camera had before, so the text says so instead of naming an
  // update.
  EXPECT_EQ(UpdateTextOfCamera(4), "Finish (version unchanged)");
  loop.AdvanceBy(ms(16'000));
  EXPECT_TRUE(view.Enabled(IDC_UPDATE));
  EXPECT_TRUE(view.Enabled(IDC_REBOOT));
}

TEST_F(UpdateBatch, FinishesCloseTogetherStartOneScanAndNeverStopIt) {
  Select({0, 1, 2, 3});
  dlg.OnCommandButton(IDC_UPDATE);
  Progress(0, UpdateState::kFinish, 100);
  Progress(1, UpdateState::kFinish, 100);  // before the scan's first search
  Progress(2, UpdateState::kFinish, 100);
  EXPECT_TRUE(dlg.IsScanning());
  loop.AdvanceBy(ms(3000));
  // Searches go out at 300, 600 and so on up to 3000 ms, which makes 10. A scan started per finish
  // would send more, and one that was stopped would send fewer.
  EXPECT_EQ(SearchesSent(), 10) << "one scan, searching every 300 ms";
  Progress(3, UpdateState::kFinish, 100);
  EXPECT_TRUE(dlg.IsScanning()) << "the last camera's finish leaves the running scan alone";
  EXPECT_EQ(dlg.Table().RowCount(), 7);
  for (int row : {0, 1, 2, 3}) EXPECT_EQ(Column11(row), "Finish") << row;
}

TEST_F(UpdateBatch, AStaleMessageOfAnEndedBatchChangesNothing) {
  Select({0, 1});
  dlg.OnCommandButton(IDC_UPDATE);
  // Keeps the first batch's callback, since an uploader's messages can still be queued when its
  // batch is over.
  const UpdateBackend::Post firstBatch = updates.started[0].post;
  Progress(0, UpdateState::kFail, 10);
  Progress(1, UpdateState::kFail, 10);
  ASSERT_FALSE(dlg.IsUpdating());

  dlg.Table().SetSelected(0, false);
  dlg.Table().SetSelected(1, false);
  // Row 4 gets slot 0 of the new batch, the same slot number that the late messages carry.
  Select({4});
  dlg.OnCommandButton(IDC_UPDATE);
  ASSERT_EQ(updates.started.size(), 3u);
  ASSERT_TRUE(dlg.IsUpdating());
  // Forgets the packets sent so far, so the check below sees only what the late messages cause.
  transport.sent.clear();
  // Messages the first batch's uploaders had queued, naming slot 0 as the new camera has it.
  firstBatch({UpdateState::kUpload, 0, 0, 100});
  // If taken for the new batch, the message before this one would send an update-complete, this
  // one would empty slot 0 and end the batch, and the next would start a scan.
  firstBatch({UpdateState::kFail, 0, 0, 100});
  firstBatch({UpdateState::kFinish, 0, 0, 100});
  loop.RunPending();
  EXPECT_TRUE(dlg.IsUpdating());
  EXPECT_TRUE(dlg.Batch().SlotHoldsUploader(0));
  EXPECT_EQ(updates.jobsAlive, 1);
  EXPECT_TRUE(Sent(OPC_UPDATE_COMPLETE).empty()) << "no update-complete to the new batch's camera";
  EXPECT_FALSE(dlg.IsScanning());
  EXPECT_EQ(Column11(4), "0 %");
  EXPECT_EQ(Column11(0), "Fail");
}

TEST_F(UpdateBatch, WithoutTheProgressPortNothingIsUploadedAndEveryCameraFails) {
  Select({0, 1, 2});
  // Makes opening the progress listener fail with this text.
  updates.listenerProblem = "Update Socket Binding Failed!";
  dlg.OnCommandButton(IDC_UPDATE);
  EXPECT_EQ(updates.listenerOpened, 1);
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Update Socket Binding Failed!"}) << "told once for the batch";
  EXPECT_TRUE(updates.started.empty()) << "no camera is sent an image it could not be followed through";
  // The rows are read only after the loop has run, so the failures may arrive as queued messages.
  loop.RunPending();
  for (int row : {0, 1, 2}) EXPECT_EQ(Column11(row), "Fail") << row;
  EXPECT_EQ(Column11(3), "Ready");
  EXPECT_FALSE(dlg.IsUpdating());
  EXPECT_TRUE(view.Enabled(IDC_UPDATE));
}

TEST_F(UpdateBatch, ABatchLeftWithoutCamerasEndsAtOnce) {
  Select({0, 1});
  // The rows vanish between the selection and the OK, so the selection has to be looked at again
  // after the answer. With no camera left there is no slot whose end could finish the batch.
  dialogs.notify = [this](auto&, auto&) {
    dlg.Table().DeleteAll();  // the table changed while the question was open
    return DialogAnswer::kOk;
  };
  dlg.OnCommandButton(IDC_UPDATE);
  EXPECT_TRUE(updates.started.empty());
  EXPECT_FALSE(dlg.IsUpdating());
}

TEST_F(UpdateBatch, BrowseWritesTheChosenPath) {
  desktop.chosenFile = "/images/cam fw.bin";
  dlg.OnCommandButton(IDC_BROWSE);
  EXPECT_EQ(desktop.filters, std::vector<std::string>{"System Files(*.bin)|*.bin"});
  EXPECT_EQ(view.Text(IDC_UPDATE_PATH), "/images/cam fw.bin");
  // No chosen file stands for a cancelled dialog, and the path entered earlier has to survive it.
  desktop.chosenFile.reset();
  dlg.OnCommandButton(IDC_BROWSE);
  EXPECT_EQ(view.Text(IDC_UPDATE_PATH), "/images/cam fw.bin") << "cancel changes nothing";
}

TEST_F(UpdateBatch, ClosingTheWindowStopsEveryUpload) {
  Select({0, 1});
  dlg.OnCommandButton(IDC_UPDATE);
  // The loop is not run afterwards, so the uploads have to be gone by the time OnDestroy returns.
  dlg.OnDestroy();
  EXPECT_EQ(updates.jobsAlive, 0);
  EXPECT_FALSE(dlg.IsUpdating());
}

}  // namespace
}  // namespace norvane::testing
