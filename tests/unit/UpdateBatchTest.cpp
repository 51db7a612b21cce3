#include <stdio.h>
#include <unistd.h>

#include <fstream>

#include "DialogHarness.h"

namespace norvane::testing {
namespace {

class UpdateBatch : public DialogHarness {
 protected:
  void SetUp() override {
    DialogHarness::SetUp();
    ListCameras(7);
    char path[] = "/tmp/norvane-image-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    imagePath = path;
    std::ofstream(imagePath, std::ios::binary) << std::string(5000, 'F');
    view.SetControlText(IDC_UPDATE_PATH, imagePath);
  }
  void TearDown() override { ::unlink(imagePath.c_str()); }

  std::string Column11(int row) const { return dlg.Table().Row(row).texts[COL_UPDATE]; }

  void Progress(int slot, int state, int percent) {
    const auto& s = updates.started.at(static_cast<std::size_t>(slot));
    s.post({state, slot, s.target.row, percent});
    loop.RunPending();
  }

  std::string imagePath;
};

TEST_F(UpdateBatch, EachSelectedRowGetsASlotInOrderAndShowsZeroAtOnce) {
  Select({1, 4, 6});
  dlg.Table().Row(4).packet.Set(fields::httpPort, 8080);
  dlg.Table().SetText(4, COL_HTTP_PORT, "8080");
  dlg.OnCommandButton(IDC_UPDATE);
  loop.RunPending();
  EXPECT_EQ(dialogs.lastNotify.m_nMode, NOTIFY_UPDATE);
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
  EXPECT_EQ(updates.started[0].image, updates.started[2].image) << "one image for the whole batch";
  EXPECT_EQ(updates.started[0].image->bytes.size(), 5000u);
  EXPECT_TRUE(dlg.m_bUpdating);
  EXPECT_FALSE(view.Enabled(IDC_IP_CHANGE));
  EXPECT_EQ(Column11(0), "Ready");
}

TEST_F(UpdateBatch, NoInTheConfirmationCreatesNothing) {
  Select({0, 1});
  dialogs.notify = [](auto&, auto&) { return IDCANCEL; };
  dlg.OnCommandButton(IDC_UPDATE);
  EXPECT_TRUE(updates.started.empty());
  EXPECT_EQ(dlg.m_nSelectedCount, 0);
  EXPECT_FALSE(dlg.m_bUpdating);
  EXPECT_TRUE(view.Enabled(IDC_IP_CHANGE));
}

TEST_F(UpdateBatch, AnImageThatCannotBeReadFailsEveryRowAndEndsTheBatch) {
  Select({2, 3});
  view.SetControlText(IDC_UPDATE_PATH, "/nonexistent/fw.bin");
  dlg.OnCommandButton(IDC_UPDATE);
  EXPECT_TRUE(dlg.m_bUpdating);
  loop.RunPending();
  EXPECT_EQ(Column11(2), "Fail");
  EXPECT_EQ(Column11(3), "Fail");
  EXPECT_FALSE(dlg.m_bUpdating);
  EXPECT_TRUE(updates.started.empty());
  EXPECT_TRUE(view.Enabled(IDC_IP_CHANGE)) << "a reply was seen in the last scan";
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(UpdateBatch, PathAndDuplicateChecksComeFirst) {
  Select({0});
  view.SetControlText(IDC_UPDATE_PATH, "");
  dlg.OnCommandButton(IDC_UPDATE);
  EXPECT_EQ(messages.shown, std::vector<std::string>{" Not Found Update File Path "});

  view.SetControlText(IDC_UPDATE_PATH, imagePath);
  dlg.Table().SetText(5, COL_IP, dlg.Table().Row(6).texts[COL_IP]);  // two rows share an address
  dlg.OnCommandButton(IDC_UPDATE);
  EXPECT_EQ(updates.started.size(), 1u) << "a shared address alone does not block";
  loop.RunPending();
  Progress(0, UPDATE_STATE_FAIL, 0);

  dlg.Table().SetText(1, COL_MAC, dlg.Table().Row(2).texts[COL_MAC]);  // and two other rows a MAC
  dlg.OnCommandButton(IDC_UPDATE);
  EXPECT_EQ(messages.shown.back(), "Please Check Same IP or MAC");
  EXPECT_EQ(updates.started.size(), 1u);
}

TEST_F(UpdateBatch, ProgressTextsOfTheUpdateColumn) {
  Select({0});
  dlg.OnCommandButton(IDC_UPDATE);
  transport.receiveSocketWorks = false;  // so the scan after "Finish" leaves the row in place
  const struct {
    int state;
    int percent;
    const char* text;
  } cases[] = {{UPDATE_STATE_UPLOAD, 37, "37 %"},        {UPDATE_STATE_WAIT, 99, "Wait.."},
               {UPDATE_STATE_WRITING, 42, "Writing..42 %"}, {UPDATE_STATE_WRITING, -56, "Writing..-56 %"},
               {UPDATE_STATE_FINISH, 100, "Finish"}};
  for (const auto& c : cases) {
    Progress(0, c.state, c.percent);
    EXPECT_EQ(Column11(0), c.text);
  }
}

TEST_F(UpdateBatch, UpdateCompleteGoesOnceToTheCameraThatReachedAHundred) {
  Select({0, 3});
  dlg.OnCommandButton(IDC_UPDATE);
  const CameraPacket camera3 = dlg.Table().Row(3).packet;
  dlg.Table().SetSelected(0, false);  // the selection changes during the batch
  dlg.Table().SetSelected(5, true);
  Progress(1, UPDATE_STATE_UPLOAD, 87);
  Progress(1, UPDATE_STATE_UPLOAD, 101);  // passes 100 without hitting it
  Progress(1, UPDATE_STATE_UPLOAD, 106);
  const auto sent = Sent(OPC_UPDATE_COMPLETE);
  ASSERT_EQ(sent.size(), 1u);
  CameraPacket expected = camera3;
  expected.Set(fields::opcode, OPC_UPDATE_COMPLETE);
  EXPECT_EQ(sent[0], expected);
}

TEST_F(UpdateBatch, FinishStartsAScanAndTheLastEndOfASlotEndsTheBatch) {
  Select({0, 1});
  dlg.OnCommandButton(IDC_UPDATE);
  EXPECT_EQ(updates.jobsAlive, 2);
  Progress(0, UPDATE_STATE_FINISH, 100);
  EXPECT_EQ(updates.jobsAlive, 1) << "the finished upload is destroyed";
  EXPECT_TRUE(dlg.IsScanning()) << "a new scan shows the updated camera";
  EXPECT_TRUE(dlg.m_bUpdating);
  EXPECT_FALSE(dlg.SlotHoldsUploader(0));

  Progress(0, UPDATE_STATE_WRITING, 50);  // a message for an emptied slot only writes its text
  EXPECT_TRUE(dlg.m_bUpdating);
  Progress(1, UPDATE_STATE_FAIL, 20);
  EXPECT_FALSE(dlg.m_bUpdating);
  EXPECT_EQ(updates.jobsAlive, 0);
  EXPECT_EQ(updates.listenerClosed, 1);
}

TEST_F(UpdateBatch, AProgressPortProblemIsToldOnceForTheBatch) {
  Select({0, 1, 2});
  updates.listenerProblem = "Update Socket Binding Failed!";
  dlg.OnCommandButton(IDC_UPDATE);
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Update Socket Binding Failed!"});
  EXPECT_EQ(updates.started.size(), 3u);
}

TEST_F(UpdateBatch, ABatchLeftWithoutCamerasEndsAtOnce) {
  Select({0, 1});
  dialogs.notify = [this](auto&, auto&) {
    dlg.Table().DeleteAll();  // the table changed while the question was open
    return IDOK;
  };
  dlg.OnCommandButton(IDC_UPDATE);
  EXPECT_TRUE(updates.started.empty());
  EXPECT_FALSE(dlg.m_bUpdating);
}

TEST_F(UpdateBatch, BrowseWritesTheChosenPath) {
  desktop.chosenFile = "/images/cam fw.bin";
  dlg.OnCommandButton(IDC_BROWSE);
  EXPECT_EQ(desktop.filters, std::vector<std::string>{"System Files(*.bin)|*.bin"});
  EXPECT_EQ(view.Text(IDC_UPDATE_PATH), "/images/cam fw.bin");
  desktop.chosenFile.reset();
  dlg.OnCommandButton(IDC_BROWSE);
  EXPECT_EQ(view.Text(IDC_UPDATE_PATH), "/images/cam fw.bin") << "cancel changes nothing";
}

TEST_F(UpdateBatch, ClosingTheWindowStopsEveryUpload) {
  Select({0, 1});
  dlg.OnCommandButton(IDC_UPDATE);
  dlg.OnDestroy();
  EXPECT_EQ(updates.jobsAlive, 0);
  EXPECT_FALSE(dlg.m_bUpdating);
}

}  // namespace
}  // namespace norvane::testing
