// What the window says of its last command, camera by camera: the marks in the
// Last command column and the summary on the status line, over a fake fleet
// and virtual time.
#include <string>
#include <vector>

#include "CameraRecords.h"
#include "DialogHarness.h"
#include "FakeFleet.h"
#include "discovery/CameraText.h"

namespace norvane::testing {
namespace {

// Commands go over the fake transport to the fleet, and the fleet's answers to a scan fill the
// table and decide the marks. Tests look a mark up by MAC and not by row, since rows move and are
// refilled. The usual order is to set which cameras ignore commands, list the fleet, select, send,
// and then let the burst and the scan after it run out.
class CommandMarksTest : public DialogHarness {
 protected:
  // Lists the fleet's cameras 1..n by a whole scan, in that order.
  void ListFleet() {
    // The same button stops a scan that is running, so no scan may be under way when this is
    // called.
    dlg.OnCommandButton(IDC_START_SCAN);
    loop.AdvanceBy(ms(17'000));
    // A failed ASSERT ends only this helper; the calling test goes on.
    ASSERT_FALSE(dlg.IsScanning());
  }

  // The marks of the rows answering with `mac`, in row order.
  std::vector<std::string> MarksOf(const MacBytes& mac) const {
    std::vector<std::string> marks;
    for (int row : dlg.Table().RowsWithMac(mac)) marks.push_back(dlg.Table().Row(row).texts[COL_LAST_COMMAND]);
    return marks;
  }
  // Gives the mark only if exactly one row has the camera's MAC. Otherwise the result is text such
  // as "<0 rows>", which equals no real mark, so a missing or doubled row cannot pass for an
  // unmarked one.
  std::string MarkOf(int camera) const {
    const std::vector<std::string> marks = MarksOf(ReplyMac(camera));
    return marks.size() == 1 ? marks[0] : "<" + std::to_string(marks.size()) + " rows>";
  }

  void SelectCameras(std::initializer_list<int> cameras) {
    // Adds to the selection and clears nothing, so a test that moves on to other cameras has to
    // deselect the old rows first. The cameras must already be listed.
    for (int camera : cameras) dlg.Table().SetSelected(dlg.Table().IndexOfMac(ReplyMac(camera)), true);
  }

  // IP change of the selected cameras to consecutive addresses from 10.0.0.`first`.
  void ChangeIp(std::uint8_t first) {
    // The address is captured by value because the callback stays installed after this function
    // has returned.
    dialogs.ipChange = [first](CIpChangeDlg&, FakeDialogControls& c) {
      c.SetText(CIpChangeDlg::IDC_IP_ADDR, FormatIpAddr({10, 0, 0, first}));
      return DialogAnswer::kOk;
    };
    dlg.OnCommandButton(IDC_IP_CHANGE);
  }

  void SwitchMode(int button, bool on) {
    dialogs.select = [on](CSelectDlg& d, FakeDialogControls& c) {
      // Both radios are set before the click is reported, because the handler reads their state to
      // find the choice.
      c.SetChecked(CSelectDlg::IDC_ON, on);
      c.SetChecked(CSelectDlg::IDC_OFF, !on);
      d.OnRadioClicked(c);
      return DialogAnswer::kOk;
    };
    dlg.OnCommandButton(button);
  }

  std::string StatusLine() { return view.Text(IDC_STATUS_LINE); }

  // Built after the base class, whose transport it uses, and anew for each test, so settings and
  // changed cameras do not carry over.
  FakeFleet fleet{transport, 3};
};

// The camera lost the command; another host answers for it with the new
// address. Neither row passes for the camera's word.
TEST_F(CommandMarksTest, ACameraAnotherAddressAnswersForIsDisputedNamingTheAddresses) {
  fleet.answersFromOwnAddress = true;
  fleet.ignoringSettings = {1};
  ListFleet();
  SelectCameras({1, 2});
  // The copy keeps camera 1's MAC and shows the address the command asked for, so by its content
  // alone it would count as applied. It is brought in after the listing, so the first scan meets
  // only the real camera.
  CameraPacket lie = fleet.Camera(1);
  lie.Set(fields::ipAddr, {10, 0, 0, 150});
  fleet.impostor = FakeFleet::Impostor{lie, {10, 0, 0, 99}};
  ChangeIp(150);
  loop.AdvanceBy(ms(20'000));
  ASSERT_TRUE(dlg.Marks().IsFinal());
  const std::vector<std::string> marks = MarksOf(ReplyMac(1));
  // An empty list would let the loop below pass without checking a single mark.
  ASSERT_FALSE(marks.empty());
  for (const std::string& mark : marks) EXPECT_EQ(mark, "disputed: 10.0.0.1, 10.0.0.99");
  EXPECT_EQ(MarkOf(2), "applied");
  EXPECT_EQ(dlg.Marks().Summary(), "IP change: 1 applied, 1 disputed");
}

TEST_F(CommandMarksTest, AnIpChangeMarksEachCameraAppliedOrNotAppliedWhenTheScanAfterItEnds) {
  fleet.ignoringSettings = {2};
  ListFleet();
  SelectCameras({1, 2});
  ChangeIp(150);
  ASSERT_TRUE(dlg.IsBurstRunning(TIMER_IP_CHANGE));
  EXPECT_EQ(dlg.Marks().Summary(), "") << "nothing is known yet";

  loop.AdvanceBy(ms(1200));  // the burst has ended and the scan after it has started
  ASSERT_TRUE(dlg.IsScanning());
  // The two verdicts come at different times. A camera seen with its new address is applied at
  // once, while one that still shows the old address may yet change and is judged only when the
  // scan ends.
  loop.AdvanceBy(ms(400));  // its first search is answered
  EXPECT_EQ(MarkOf(1), "applied") << "as soon as the camera shows its new address";
  EXPECT_EQ(MarkOf(2), "") << "not judged before the scan has ended";
  EXPECT_EQ(MarkOf(3), "");
  EXPECT_FALSE(dlg.Marks().IsFinal());

  loop.AdvanceBy(ms(17'000));
  ASSERT_FALSE(dlg.IsScanning());
  EXPECT_EQ(MarkOf(1), "applied");
  EXPECT_EQ(MarkOf(2), "not applied");
  EXPECT_EQ(MarkOf(3), "") << "the command was not for it";
  EXPECT_TRUE(dlg.Marks().IsFinal());
  EXPECT_EQ(dlg.Marks().Summary(), "IP change: 1 applied, 1 not applied");
  // Searches for the text within the status line, so whatever else the line holds does not matter.
  EXPECT_NE(StatusLine().find("3 cameras listed  |  IP change: 1 applied, 1 not applied"), std::string::npos)
      << StatusLine();
}

TEST_F(CommandMarksTest, ModeCommandsAreMarkedByTheFlagTheCameraShows) {
  const struct {
    const char* name;
    int button;
    std::uint32_t flag;
    const char* summary;
  } cases[] = {
      {"DHCP on", IDC_DHCP, FLAG_DHCP, "DHCP: 1 applied, 1 not applied"},
      {"Auto-IP on", IDC_AUTO_IP, FLAG_AUTO_IP, "Auto-IP: 1 applied, 1 not applied"},
  };
  fleet.ignoringSettings = {3};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ListFleet();
    SelectCameras({1, 3});
    SwitchMode(c.button, true);
    // The first 1200 ms cover the burst and the start of the scan, the other 17,000 ms the scan
    // itself.
    loop.AdvanceBy(ms(1200 + 17'000));
    ASSERT_FALSE(dlg.IsScanning());
    // Looks at the fake camera itself, so that "applied" is known to agree with the state the
    // camera really has.
    EXPECT_TRUE(fleet.Camera(1).HasFlag(c.flag));
    EXPECT_EQ(MarkOf(1), "applied");
    // Camera 2 was not selected, so it has no mark at all, which is different from "not applied".
    EXPECT_EQ(MarkOf(2), "");
    EXPECT_EQ(MarkOf(3), "not applied");
    EXPECT_EQ(dlg.Marks().Summary(), c.summary);
  }
}

TEST_F(CommandMarksTest, AMacChangeIsMarkedOnTheRowOfTheAddressTheCameraAnswersWith) {
  const MacBytes newMac{0x02, 0x4E, 0x56, 0xAA, 0xBB, 0xCC};
  const struct {
    const char* name;
    bool ignored;
    MacBytes markedRow;
    const char* mark;
  } cases[] = {
      {"taken: the new address answers", false, newMac, "applied"},
      {"lost: the old address still answers", true, ReplyMac(2), "not applied"},
  };
  dlg.SetAdminMode(true);
  dialogs.macChange = [](CMacChangeDlg&, FakeDialogControls& c) {
    c.SetText(CMacChangeDlg::IDC_MAC_EDIT, "02:4E:56:AA:BB:CC");
    return DialogAnswer::kOk;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fleet.ignoringSettings = c.ignored ? std::set<int>{2} : std::set<int>{};
    // The first case leaves camera 2 with the new MAC. Its old one is put back before the listing,
    // or the second case would find no row to select.
    fleet.Camera(2).Set(fields::macAddr, ReplyMac(2));
    ListFleet();
    SelectCameras({2});
    dlg.OnCommandButton(IDC_MAC);
    loop.AdvanceBy(ms(1200 + 17'000));
    ASSERT_FALSE(dlg.IsScanning());
    // Comparing the whole list also requires that only one row has this MAC.
    EXPECT_EQ(MarksOf(c.markedRow), std::vector<std::string>{c.mark});
    EXPECT_EQ(dlg.Marks().Summary(), std::string("MAC change: 1 ") + c.mark);
  }
}

TEST_F(CommandMarksTest, RestartedCamerasAreMarkedAndTheOthersAreNotBackOnceTheyHadTheirTime) {
  const struct {
    const char* name;
    int button;
    const char* summary;
  } cases[] = {
      {"reboot", IDC_REBOOT, "Reboot: 1 restarted, 1 not back"},
      {"factory reset", IDC_FACTORY, "Factory reset: 1 restarted, 1 not back"},
  };
  fleet.ignoringRestarts = {2};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A restart gives the camera a new run time, so the value is set again at each pass to have
    // something to differ from.
    fleet.Camera(1).Set(fields::runTime, 90061);
    ListFleet();
    SelectCameras({1, 2});
    dlg.OnCommandButton(c.button);
    ASSERT_TRUE(dlg.IsScanning()) << "the rows went and a scan started";
    loop.AdvanceBy(ms(3000));  // camera 1 is silent for four searches, then answers with a new run time
    EXPECT_EQ(MarkOf(1), "restarted");
    EXPECT_EQ(MarkOf(2), "") << "still has time to restart";
    // Together with the 3000 ms above this makes 17,000 ms since the command, the time in which a
    // scan ends.
    loop.AdvanceBy(ms(14'000));
    ASSERT_FALSE(dlg.IsScanning());
    EXPECT_EQ(MarkOf(1), "restarted");
    EXPECT_EQ(MarkOf(2), "not back");
    EXPECT_EQ(MarkOf(3), "");
    EXPECT_EQ(dlg.Marks().Summary(), c.summary);
  }
}

TEST_F(CommandMarksTest, ACameraBackLateIsMarkedRestartedByALaterScan) {
  fleet.restartSearches = 60;  // longer than the scan after the command
  ListFleet();
  SelectCameras({1});
  dlg.OnCommandButton(IDC_REBOOT);
  loop.AdvanceBy(ms(17'000));
  ASSERT_FALSE(dlg.IsScanning());
  EXPECT_EQ(MarkOf(1), "<0 rows>") << "not listed: it is still restarting";
  EXPECT_EQ(dlg.Marks().Summary(), "Reboot: 1 not back");

  // "Not back" is not the last word: a later scan that finds the camera turns the mark into
  // "restarted", and the summary no longer counts it as missing.
  ListFleet();
  EXPECT_EQ(MarkOf(1), "restarted");
  EXPECT_EQ(dlg.Marks().Summary(), "Reboot: 1 restarted");
  EXPECT_NE(StatusLine().find("Reboot: 1 restarted"), std::string::npos) << StatusLine();
}

TEST_F(CommandMarksTest, ARestartThatStopsARunningScanSearchesAgainForTheCamerasNotBack) {
  fleet.Camera(1).Set(fields::runTime, 0);  // a short reply: judged by its silence
  ListFleet();
  dlg.OnCommandButton(IDC_START_SCAN);
  loop.AdvanceBy(ms(1000));
  SelectCameras({1});
  dlg.OnCommandButton(IDC_REBOOT);  // stops the running scan, which ends a second later
  // Goes just past the second the stopped scan takes to end, so a scan found running now is a new
  // one.
  loop.AdvanceBy(ms(1100));
  EXPECT_TRUE(dlg.IsScanning()) << "searched again: the camera has not been seen restarting yet";
  // How many further searches are needed is not fixed here, so the loop runs until the marks are
  // final. The limit keeps a test that fails from running on forever.
  loop.RunUntil([&] { return dlg.Marks().IsFinal(); }, ms(30'000));
  EXPECT_EQ(MarkOf(1), "restarted");
  EXPECT_EQ(dlg.Marks().Summary(), "Reboot: 1 restarted");
}

TEST_F(CommandMarksTest, ARestartWhoseScanCannotStartMarksTheCamerasNotBackAtOnce) {
  ListFleet();
  SelectCameras({1, 2});
  // The socket fails only after the listing, so the scan that follows the reboot is the one that
  // cannot start.
  transport.receiveSocketWorks = false;
  dlg.OnCommandButton(IDC_REBOOT);
  ASSERT_FALSE(dlg.IsScanning());
  // Handles only what is already due, without advancing the clock by a set time, which is what
  // makes the marks final at once.
  loop.RunPending();
  EXPECT_TRUE(dlg.Marks().IsFinal());
  EXPECT_EQ(dlg.Marks().Summary(), "Reboot: 2 not back");
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Recv Socket Binding Failed!"}) << "said once, not again";
  loop.AdvanceBy(ms(20'000));
  EXPECT_EQ(messages.shown.size(), 1u) << "no search is tried again";
}

TEST_F(CommandMarksTest, StoppingTheScanAfterARestartEndsTheWaitForCamerasNotBack) {
  fleet.ignoringRestarts = {1};
  ListFleet();
  SelectCameras({1});
  dlg.OnCommandButton(IDC_REBOOT);
  loop.AdvanceBy(ms(2000));
  dlg.OnCommandButton(IDC_START_SCAN);  // STOP
  loop.AdvanceBy(ms(1000));
  ASSERT_FALSE(dlg.IsScanning());
  EXPECT_EQ(MarkOf(1), "not back");
  // Taken once the scan has ended, so a higher number after the next 20 seconds could only come
  // from a new search.
  const int searches = SearchesSent();
  loop.AdvanceBy(ms(20'000));
  EXPECT_EQ(SearchesSent(), searches) << "no new search after the operator stopped";
}

TEST_F(CommandMarksTest, TheNextCommandClearsTheMarks) {
  fleet.ignoringSettings = {2};
  ListFleet();
  SelectCameras({1, 2});
  ChangeIp(150);
  loop.AdvanceBy(ms(1200 + 17'000));
  ASSERT_EQ(MarkOf(2), "not applied");

  // Cameras 1 and 2 would otherwise still be selected and the next command would go to them as
  // well.
  for (int row = 0; row < dlg.Table().RowCount(); ++row) dlg.Table().SetSelected(row, false);
  SelectCameras({3});
  SwitchMode(IDC_DHCP, true);
  for (int camera : {1, 2, 3}) EXPECT_EQ(MarkOf(camera), "") << "camera " << camera << ", as the command starts";
  EXPECT_EQ(dlg.Marks().Summary(), "");
  // The record holds only the cameras the command was sent to, even before any of them has a
  // verdict.
  ASSERT_EQ(dlg.Marks().Marks().size(), 1u);
  EXPECT_EQ(dlg.Marks().Marks()[0].first, ReplyMac(3));

  loop.AdvanceBy(ms(1200 + 17'000));
  EXPECT_EQ(MarkOf(1), "");
  EXPECT_EQ(MarkOf(2), "");
  EXPECT_EQ(MarkOf(3), "applied");
  EXPECT_EQ(dlg.Marks().Summary(), "DHCP: 1 applied");
}

TEST_F(CommandMarksTest, AMarkFollowsItsCameraThroughSortsAndNewScans) {
  fleet.ignoringSettings = {1};
  ListFleet();
  SelectCameras({1, 2});
  ChangeIp(150);
  loop.AdvanceBy(ms(1200 + 17'000));
  const std::vector<std::string> expected = {"not applied", "applied", ""};  // cameras 1, 2, 3
  auto expectMarks = [&](const char* after) {
    for (int camera : {1, 2, 3})
      EXPECT_EQ(MarkOf(camera), expected[static_cast<std::size_t>(camera - 1)]) << "camera " << camera << after;
  };
  expectMarks("");

  for (int column : {COL_IP, COL_IP, COL_MAC, COL_LAST_COMMAND}) {
    dlg.OnColumnClick(column);
    // The marks are looked up by MAC after each sort, so a sort that moved a row but left its mark
    // behind would show.
    expectMarks(", sorted");
  }
  // Sorted by the marks, ascending: unmarked first.
  EXPECT_EQ(dlg.Table().Row(0).texts[COL_LAST_COMMAND], "");
  // The marks sort as text: the empty one comes first, and "applied" comes before "not applied".
  EXPECT_EQ(dlg.Table().Row(1).texts[COL_LAST_COMMAND], "applied");
  EXPECT_EQ(dlg.Table().Row(2).texts[COL_LAST_COMMAND], "not applied");

  // The scan empties the table, so the marks cannot survive in the rows. They have to be put back
  // from the record kept by MAC.
  ListFleet();  // the table is filled anew
  expectMarks(", after a new scan");
  EXPECT_EQ(dlg.Marks().Summary(), "IP change: 1 applied, 1 not applied");
}

}  // namespace
}  // namespace norvane::testing
