// "Apply plan..." in the camera table's context menu: the plan file the
// operator picks, the one question showing its changes and findings, the
// datagrams that go out, and the marks of the scan after them, over a fake
// fleet and virtual time.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CameraRecords.h"
#include "DialogHarness.h"
#include "FakeFleet.h"
#include "commands/CommandConfirmations.h"
#include "discovery/CameraText.h"

namespace norvane::testing {
namespace {

// The search is case-sensitive and takes any position, so a test passes just the fragment of a
// message it cares about, and the rest of the wording can change freely.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class PlanCommand : public DialogHarness {
 protected:
  void SetUp() override {
    DialogHarness::SetUp();
    // The process id keeps test processes running side by side out of one another's folder. A
    // folder left by an earlier process with the same id is removed next, which is no error when
    // there is none.
    folder = std::filesystem::path(::testing::TempDir()) / ("norvane-plan-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    fleet.answersFromOwnAddress = true;
    dlg.OnCommandButton(IDC_START_SCAN);
    loop.AdvanceBy(ms(17'000));
    ASSERT_FALSE(dlg.IsScanning());
    ASSERT_EQ(dlg.Table().RowCount(), 3);
    // Drops what the scan sent, so that later counts cover the test's own datagrams.
    transport.sent.clear();
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // The operator picks "Apply plan..." and, in the chooser, the file `name`
  // holding `text` (no file of that name without it).
  void ApplyPlan(const std::string& name, const std::optional<std::string>& text) {
    const std::filesystem::path path = folder / name;
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the dialog reads it. Binary mode keeps the line ends exactly as the test wrote
    // them.
    if (text) std::ofstream(path, std::ios::binary) << *text;
    desktop.chosenFile = path.string();
    // The fake menu's answer has to be in place before the right click that opens the menu.
    desktop.choice = ID_MENU_APPLY_PLAN;
    dlg.OnTableRightClick();
    // Without this reset a later right click, made just to look at the menu, would pick the plan
    // again.
    desktop.choice = 0;
  }

  // The settings commands sent to camera `n`, with `opcode`.
  std::vector<CameraPacket> SentTo(int n, std::uint8_t opcode) const {
    std::vector<CameraPacket> out;
    for (const CameraPacket& p : Sent(opcode)) {
      // Matched by the MAC address inside the datagram, so it holds whatever address the camera
      // has or is being given.
      if (p.Get(fields::macAddr) == ReplyMac(n)) out.push_back(p);
    }
    return out;
  }
  // Counts settings commands of any opcode to any camera. Compared with the sizes SentTo gives, it
  // shows that nothing went out beyond what was expected.
  std::size_t SettingsCommandsSent() const {
    std::size_t n = 0;
    for (const CameraPacket& p : transport.sent) n += IsSettingsCommand(p.opcode()) ? 1 : 0;
    return n;
  }

  std::string MarkOf(int camera) const {
    const std::vector<int> rows = dlg.Table().RowsWithMac(ReplyMac(camera));
    // A camera listed twice, or not at all, gives "<2 rows>" or "<0 rows>" instead of a mark, so
    // the failed comparison tells why.
    return rows.size() == 1 ? dlg.Table().Row(rows[0]).texts[COL_LAST_COMMAND]
                            : "<" + std::to_string(rows.size()) + " rows>";
  }

  bool MenuOffersThePlan() const {
    if (desktop.menus.empty()) return false;
    // Looks at the last menu shown, which may be from an earlier click if the latest one opened
    // none.
    for (const MenuItem& item : desktop.menus.back()) {
      if (item.id == ID_MENU_APPLY_PLAN) return true;
    }
    return false;
  }

  FakeFleet fleet{transport, 3};
  std::filesystem::path folder;
};

TEST_F(PlanCommand, AConfirmedPlanSendsEachCameraItsSettingsAndTheScanAfterItMarksTheRows) {
  fleet.ignoringSettings = {2};  // loses its command
  ApplyPlan("site.csv",
            "mac,ip,dhcp\n"
            "00:1A:2B:00:00:01,10.0.0.101,\n"
            "00:1A:2B:00:00:02,,on\n"
            "00:1A:2B:00:00:03,10.0.0.3,off\n");

  ASSERT_EQ(desktop.filters.size(), 1u);
  EXPECT_EQ(desktop.filters[0], "Addressing plans(*.csv)|*.csv|All files(*)|*");
  ASSERT_EQ(desktop.menus.size(), 1u);
  const auto item = std::find_if(desktop.menus[0].begin(), desktop.menus[0].end(),
                                 [](const MenuItem& i) { return i.id == ID_MENU_APPLY_PLAN; });
  ASSERT_NE(item, desktop.menus[0].end());
  EXPECT_EQ(item->text, "Apply plan...");

  ASSERT_EQ(dialogs.confirmations.size(), 1u) << "one question, changes and findings together";
  EXPECT_EQ(dialogs.confirmations[0].title, kPlanConfirmTitle);
  const std::string& question = dialogs.confirmations[0].text;
  for (const char* part : {"site.csv changes 2 of 3 listed cameras", "00:1A:2B:00:00:01 (line 2)\n",
                           "IP Address 10.0.0.1 -> 10.0.0.101\n", "00:1A:2B:00:00:02 (line 3)\n", "DHCP off -> on\n",
                           "00:1A:2B:00:00:03 (line 4): nothing to change\n", "Send the plan to these cameras?"}) {
    EXPECT_TRUE(Contains(question, part)) << part << "\n" << question;
  }
  EXPECT_FALSE(Contains(question, "anyway")) << question;
  EXPECT_TRUE(messages.shown.empty());

  ASSERT_TRUE(dlg.IsBurstRunning(TIMER_PLAN));
  EXPECT_FALSE(view.Enabled(IDC_IP_CHANGE)) << "the command buttons are off while it runs";
  // The menu opened by ApplyPlan did offer the plan, so the check below passes only if this click
  // opened a new menu without it.
  dlg.OnTableRightClick();
  EXPECT_FALSE(MenuOffersThePlan()) << "not offered again while its burst sends";

  loop.AdvanceBy(ms(1200));  // the burst has sent its last; the scan after it starts
  const std::vector<CameraPacket> ip = SentTo(1, OPC_SET_IP), dhcp = SentTo(2, OPC_SET_DHCP);
  ASSERT_EQ(ip.size(), static_cast<std::size_t>(COMMAND_SEND_COUNT));
  ASSERT_EQ(dhcp.size(), static_cast<std::size_t>(COMMAND_SEND_COUNT));
  for (const CameraPacket& p : ip) {
    EXPECT_EQ(p.Get(fields::newIpAddr), (Ipv4Octets{10, 0, 0, 101}));
    EXPECT_EQ(p.Get(fields::netMask), (Ipv4Octets{255, 255, 255, 0})) << "the settings it keeps go with it";
    EXPECT_EQ(p.Get(fields::gateway), (Ipv4Octets{10, 0, 0, 254}));
  }
  for (const CameraPacket& p : dhcp) EXPECT_TRUE(p.HasFlag(FLAG_DHCP));
  // The equal totals also rule out a second kind of command to camera 1 or 2.
  EXPECT_EQ(SettingsCommandsSent(), ip.size() + dhcp.size()) << "camera 3 has its settings: nothing for it";
  ASSERT_TRUE(dlg.IsScanning());

  loop.AdvanceBy(ms(17'000));
  ASSERT_FALSE(dlg.IsScanning());
  // Marks compare the plan with what the scan found. Camera 3 counts as applied though nothing was
  // sent to it, which makes the summary 2 applied and 1 not.
  EXPECT_EQ(MarkOf(1), "applied");
  EXPECT_EQ(MarkOf(2), "not applied");
  EXPECT_EQ(MarkOf(3), "applied");
  EXPECT_EQ(dlg.Marks().Summary(), "Addressing plan: 2 applied, 1 not applied");
  EXPECT_TRUE(Contains(view.Text(IDC_STATUS_LINE), "Addressing plan: 2 applied, 1 not applied"))
      << view.Text(IDC_STATUS_LINE);
}

TEST_F(PlanCommand, FindingsAreShownInTheSameQuestionAndThePlanCanBeSentAnyway) {
  ApplyPlan("clash.csv",
            "mac,ip\n"
            "00:1A:2B:00:00:01,10.0.0.3\n"      // camera 3's address, which the plan leaves alone
            "00:1A:2B:00:00:09,10.0.0.9\n"      // no such camera listed
            "00:1A:2B:00:00:01,10.0.0.120\n");  // camera 1 again
  ASSERT_EQ(dialogs.confirmations.size(), 1u);
  const std::string& question = dialogs.confirmations[0].text;
  for (const char* part :
       {"IP Address 10.0.0.1 -> 10.0.0.3\n", "00:1A:2B:00:00:01 (line 4): not sent, its MAC address is on line 2\n",
        "the plan can still be sent anyway", "line 2: 10.0.0.3 (for 00:1A:2B:00:00:01)",
        "is already the address of 00:1A:2B:00:00:03", "line 3: 00:1A:2B:00:00:09 did not answer",
        "line 4: 00:1A:2B:00:00:01 is named again", "Send the plan anyway?"}) {
    EXPECT_TRUE(Contains(question, part)) << part << "\n" << question;
  }
  // The list of changes writes "MAC (line n)" while a finding writes "line n: MAC", so this looks
  // for the first form alone.
  EXPECT_FALSE(Contains(question, "00:1A:2B:00:00:09 (line")) << "a camera not listed has no changes to show";

  loop.AdvanceBy(ms(1200));
  const std::vector<CameraPacket> ip = SentTo(1, OPC_SET_IP);
  ASSERT_EQ(ip.size(), static_cast<std::size_t>(COMMAND_SEND_COUNT)) << "sent once, by its first line";
  for (const CameraPacket& p : ip) EXPECT_EQ(p.Get(fields::newIpAddr), (Ipv4Octets{10, 0, 0, 3}));
  EXPECT_EQ(SettingsCommandsSent(), ip.size());
  loop.AdvanceBy(ms(17'000));
}

TEST_F(PlanCommand, ADeclinedPlanSendsNothingAndMarksNothing) {
  // Replaces the fake's answer to the question, and must be set before the plan is applied.
  dialogs.confirm = [](const FakeDialogs::Confirmation&) { return DialogAnswer::kCancel; };
  ApplyPlan("site.csv", "mac,ip\n00:1A:2B:00:00:01,10.0.0.101\n");
  ASSERT_EQ(dialogs.confirmations.size(), 1u);
  EXPECT_FALSE(dlg.IsBurstRunning(TIMER_PLAN));
  // Longer than the 1200 ms and 17 s the confirmed plan is given above for its burst and scan, so
  // a late command or mark would show up.
  loop.AdvanceBy(ms(20'000));
  EXPECT_EQ(SettingsCommandsSent(), 0u);
  EXPECT_FALSE(dlg.IsScanning()) << "no scan follows";
  EXPECT_TRUE(dlg.Marks().Marks().empty());
  EXPECT_EQ(MarkOf(1), "");
  EXPECT_EQ(dlg.Table().Row(dlg.Table().IndexOfMac(ReplyMac(1))).packet.Get(fields::ipAddr), (Ipv4Octets{10, 0, 0, 1}));
}

// Each is told in one message naming the file, with no question asked.
TEST_F(PlanCommand, APlanThatCannotBeReadUsedOrSentIsToldAndNothingIsSent) {
  const struct {
    const char* name;
    const char* file;
    std::optional<std::string> text;
    std::vector<std::string> told;
  } cases[] = {
      {"an address that is none",
       "typo.csv",
       "mac,ip\n00:1A:2B:00:00:01,10.0.0.101\n00:1A:2B:00:00:02,10.0.0.300\n",
       {"typo.csv cannot be used: line 3: not an IPv4 address in column ip"}},
      {"a column of no known name",
       "title.csv",
       "mac,address\n00:1A:2B:00:00:01,10.0.0.101\n",
       {"title.csv cannot be used: line 1: unknown column"}},
      {"a line of another width",
       "width.csv",
       "mac,ip\n\n00:1A:2B:00:00:01,10.0.0.101,x\n",
       {"width.csv cannot be used: line 3: "}},
      {"no such file", "gone.csv", std::nullopt, {"cannot be read", "gone.csv: No such file or directory"}},
      {"no camera of it listed",
       "elsewhere.csv",
       "mac,ip\n00:1A:2B:00:00:09,10.0.0.109\n",
       {"No camera of the addressing plan elsewhere.csv is listed"}},
      {"nothing to change",
       "same.csv",
       "mac,ip,dhcp\n00:1A:2B:00:00:01,10.0.0.1,off\n",
       {"same.csv have their planned settings already"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so the count of one below belongs to this file. The confirmations and
    // datagrams are left to add up, and must stay at none through all the cases.
    messages.shown.clear();
    ApplyPlan(c.file, c.text);
    ASSERT_EQ(messages.shown.size(), 1u);
    for (const std::string& part : c.told) EXPECT_TRUE(Contains(messages.shown[0], part)) << messages.shown[0];
    EXPECT_TRUE(Contains(messages.shown[0], "Nothing was sent.")) << messages.shown[0];
    EXPECT_TRUE(dialogs.confirmations.empty());
    EXPECT_FALSE(dlg.IsBurstRunning(TIMER_PLAN));
    loop.AdvanceBy(ms(2000));
    EXPECT_EQ(SettingsCommandsSent(), 0u);
  }
}

// Refused before a file is asked for, as the buttons are off then.
TEST_F(PlanCommand, NoPlanStartsWhileAScanOrAnotherCommandRuns) {
  const struct {
    const char* name;
    std::function<void()> start;
  } cases[] = {
      {"a scan", [&] { dlg.OnCommandButton(IDC_START_SCAN); }},
      {"an IP change's burst",
       [&] {
         dlg.Table().SetSelected(0, true);
         dlg.OnCommandButton(IDC_IP_CHANGE);
         dlg.Table().SetSelected(0, false);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.start();
    desktop.chosenFile = (folder / "unused.csv").string();
    // Called directly, since the menu may not offer the plan now: the refusal must hold in the
    // command itself.
    EXPECT_FALSE(dlg.ApplyPlan());
    EXPECT_TRUE(desktop.filters.empty()) << "no file chooser";
    // Taken before the click, because a busy window may open no menu, and MenuOffersThePlan would
    // then read an older one.
    const std::size_t menus = desktop.menus.size();
    dlg.OnTableRightClick();
    EXPECT_TRUE(desktop.menus.size() == menus || !MenuOffersThePlan()) << "no menu, or one without the plan";
    // Lets the scan or burst run out, so that the next case starts from an idle window.
    loop.AdvanceBy(ms(20'000));
    ASSERT_FALSE(dlg.IsScanning());
  }
  dlg.OnTableRightClick();
  // No menu opened during the loop offered the plan, so a true here can come only from the click
  // just made.
  EXPECT_TRUE(MenuOffersThePlan()) << "offered again once everything has ended";
}

}  // namespace
}  // namespace norvane::testing
