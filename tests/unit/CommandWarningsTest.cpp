// The warnings the window asks the operator to agree to: a command for a
// camera whose MAC address other listed cameras answer with too, and an IP or
// a MAC change that the checks before sending have something to say about.
// No (the warning's default) sends nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CameraRecords.h"
#include "DialogHarness.h"
#include "commands/CommandConfirmations.h"
#include "discovery/CameraText.h"

namespace norvane::testing {
namespace {

ReplyOrigin SeenOn(std::uint8_t hostOctet) {
  return ReplyOrigin{{10, 0, 0, hostOctet}, "eth0", {10, 0, 0, 200}, Ipv4Octets{255, 255, 255, 0}};
}

// Camera `macEnd` (MAC ...:macEnd) configured with 10.0.0.`hostOctet`.
CameraPacket Camera(std::uint8_t macEnd, std::uint8_t hostOctet) {
  // Only the IP address is replaced in the record MakeReply builds from `macEnd`, so two calls
  // with the same `macEnd` and different `hostOctet` values give two cameras that share a MAC
  // address.
  CameraPacket record = MakeReply(macEnd);
  record.Set(fields::ipAddr, {10, 0, 0, hostOctet});
  return record;
}

// Fixture that lists a small fleet through a real scan, then counts what a command sends. Each
// round calls ListFleetWithClones first, because it also empties the records of sent datagrams and
// of questions asked.
class CommandWarnings : public DialogHarness {
 protected:
  // Rows: 0 and 1 share MAC ...:01 (10.0.0.1 and 10.0.0.2), row 2 is camera 3 alone.
  void ListFleetWithClones() {
    // The rows come from a scan and its replies, not from direct writes to the table, so the
    // clones are recognised by the same code that serves the window.
    dlg.OnCommandButton(IDC_START_SCAN);
    // Clones answer search after search: two searches tell them from a camera that moved.
    for (int search = 0; search < 2; ++search) {
      // Time is moved on before the replies, so that each pass of the loop answers a later search
      // than the pass before.
      loop.AdvanceBy(ms(300));
      Reply(Camera(1, 1), SeenOn(1));
      Reply(Camera(1, 2), SeenOn(2));
    }
    // Camera 3 answers once, from one address, so nothing marks it as a clone; the tests use row 2
    // when no clone question may appear.
    Reply(Camera(3, 3), SeenOn(3));
    loop.AdvanceBy(ms(16'000));
    // ASSERT_EQ needs a function returning void, and a failure here leaves this helper only, not
    // the test that called it.
    ASSERT_EQ(dlg.Table().RowCount(), 3);
    // What the scan itself sent and asked is dropped, so the counts that follow belong to the
    // command alone and confirmations[0] is that command's first question.
    transport.sent.clear();
    dialogs.confirmations.clear();
  }
  // Datagrams other than searches and listed echoes sent since the last clear.
  int CommandsSent() const {
    // Each comparison adds 0 or 1. With two searches, one listed echo and five OPC_SET_IP
    // datagrams in `sent`, the result is 5.
    int n = 0;
    for (const CameraPacket& p : transport.sent) n += p.opcode() != OPC_SEARCH && p.opcode() != OPC_LISTED;
    return n;
  }
  // SetSelected changes one row at a time, so a round that picks its rows with it must first clear
  // whatever an earlier round left selected.
  void Unselect() {
    for (int row = 0; row < dlg.Table().RowCount(); ++row) dlg.Table().SetSelected(row, false);
  }
};

// One command that is addressed by MAC address: the button that starts it, the opcode its datagram
// carries, and the words the clone question uses for it.
struct CloneCase {
  int button;
  std::uint8_t opcode;
  const char* commandName;
};
// Two tests run through this table, one with a clone selected and one with camera 3. The same six
// commands therefore have to ask in the first and stay silent in the second.
const CloneCase kCloneCases[] = {
    {IDC_IP_CHANGE, OPC_SET_IP, "The IP change"},         {IDC_DHCP, OPC_SET_DHCP, "The DHCP switch"},
    {IDC_AUTO_IP, OPC_SET_AUTO_IP, "The Auto-IP switch"}, {IDC_REBOOT, OPC_REBOOT, "The reboot"},
    {IDC_FACTORY, OPC_FACTORY, "The factory reset"},      {IDC_MAC, OPC_SET_MAC, "The MAC change"},
};

// Runs each command twice against a clone, first answered No and then Yes, with a fresh list for
// each half so that nothing from the refused try counts towards the accepted one.
TEST_F(CommandWarnings, ACloneAsksAfterTheDialogNamingTheOtherAddressAndNoSendsNothing) {
  // The tests here that press IDC_MAC turn admin mode on first; those that press only
  // IDC_IP_CHANGE run without it.
  dlg.SetAdminMode(true);
  for (const CloneCase& c : kCloneCases) {
    ListFleetWithClones();
    Select({0});
    dialogs.confirm = [](const auto&) { return DialogAnswer::kCancel; };
    // The commands open different dialogs, so the four run counters are added up. A rise of
    // exactly one shows that the command's own dialog ran, whichever of the four it was.
    const int dialogsBefore = dialogs.ipChangeRuns + dialogs.selectRuns + dialogs.notifyRuns + dialogs.macChangeRuns;
    dlg.OnCommandButton(c.button);
    EXPECT_EQ(dialogs.ipChangeRuns + dialogs.selectRuns + dialogs.notifyRuns + dialogs.macChangeRuns, dialogsBefore + 1)
        << c.commandName << ": the command's own dialog comes first";
    ASSERT_EQ(dialogs.confirmations.size(), 1u) << c.commandName;
    // This reference points into the vector that ListFleetWithClones clears, so it may be used
    // only until the Yes half below lists the fleet again.
    const FakeDialogs::Confirmation& asked = dialogs.confirmations[0];
    EXPECT_EQ(asked.title, kCloneConfirmTitle);
    EXPECT_NE(asked.text.find(c.commandName), std::string::npos) << asked.text;
    EXPECT_NE(asked.text.find("00:1A:2B:00:00:01 is answered by 10.0.0.1 and 10.0.0.2"), std::string::npos)
        << asked.text;
    // The clock runs on for two seconds before the count, so that a datagram sent late from a
    // timer would be caught too, not only one sent at once.
    loop.AdvanceBy(ms(2000));
    EXPECT_EQ(CommandsSent(), 0) << c.commandName;
    EXPECT_EQ(dlg.Table().RowCount(), 3) << c.commandName << ": no row removed";
    EXPECT_TRUE(view.Enabled(IDC_IP_CHANGE)) << c.commandName << ": the buttons are as after Cancel";
    EXPECT_FALSE(dlg.IsScanning()) << c.commandName;

    // Yes: the command goes out, to the MAC address both clones answer with.
    ListFleetWithClones();
    // The selection is made again because the scan before it listed the cameras anew.
    Select({0});
    dialogs.confirm = [](const auto&) { return DialogAnswer::kOk; };
    dlg.OnCommandButton(c.button);
    loop.AdvanceBy(ms(2000));
    EXPECT_FALSE(Sent(c.opcode).empty()) << c.commandName;
    // The command that was sent gets another 20 seconds on the loop before the next round starts a
    // scan.
    loop.AdvanceBy(ms(20'000));
  }
}

// Selects row 1, the second of the two clones, so the warning has to appear whichever of them is
// picked. Fragments are looked for rather than the full text, which leaves the wording around them
// free.
TEST_F(CommandWarnings, TheMacChangeSaysItReachesEveryCloneAndHowToAvoidIt) {
  dlg.SetAdminMode(true);
  ListFleetWithClones();
  Select({1});
  dialogs.confirm = [](const auto&) { return DialogAnswer::kCancel; };
  dlg.OnCommandButton(IDC_MAC);
  ASSERT_EQ(dialogs.confirmations.size(), 1u);
  const std::string& text = dialogs.confirmations[0].text;
  EXPECT_NE(text.find("reaches every clone too"), std::string::npos) << text;
  EXPECT_NE(text.find("disconnect the other cameras first"), std::string::npos) << text;
  EXPECT_NE(text.find("set them apart"), std::string::npos) << text;
}

// The clones are still listed here but not selected. The question must depend on the selected
// cameras and not on the mere presence of clones in the table.
TEST_F(CommandWarnings, CamerasWithoutClonesAreNotAsked) {
  dlg.SetAdminMode(true);
  for (const CloneCase& c : kCloneCases) {
    ListFleetWithClones();
    Select({2});
    dlg.OnCommandButton(c.button);
    loop.AdvanceBy(ms(2000));
    EXPECT_TRUE(dialogs.confirmations.empty()) << c.commandName;
    EXPECT_FALSE(Sent(c.opcode).empty()) << c.commandName;
    loop.AdvanceBy(ms(20'000));
  }
}

// Row 0 has a clone, so the question would follow if the dialog were accepted. Cancel has to end
// the command before that check is reached.
TEST_F(CommandWarnings, CancellingTheCommandsOwnDialogAsksNothingMore) {
  ListFleetWithClones();
  Select({0});
  dialogs.ipChange = [](auto&, auto&) { return DialogAnswer::kCancel; };
  dlg.OnCommandButton(IDC_IP_CHANGE);
  EXPECT_TRUE(dialogs.confirmations.empty());
  EXPECT_EQ(CommandsSent(), 0);
}

// One IP-change finding each; the operator types the fields.
struct IpFindingCase {
  const char* name;
  std::vector<int> rows;  // selected
  // The address typed, which goes to the first selected camera; further cameras count up from it.
  const char* address;
  const char* gateway;
  const char* mask;
  const char* finding;  // a part of the line CheckIpChange gives
  // The first DNS server typed. Rows that leave it out get this harmless value, so just the DNS
  // case brings a finding about it.
  const char* dns1 = "10.0.0.53";
};

// Tries each case with No and with Yes. No must send nothing and leave the button enabled, while
// Yes must send in spite of the finding.
TEST_F(CommandWarnings, EachIpChangeFindingIsConfirmedFirstAndNoSendsNothing) {
  const IpFindingCase cases[] = {
      {"address taken", {2}, "10.0.0.2", "10.0.0.254", "255.255.255.0", "is already the address of"},
      {"range past .255", {0, 2}, "10.0.0.254", "10.0.0.1", "255.255.255.0", "the range runs past .255"},
      {"gateway outside", {2}, "10.0.0.40", "10.0.9.1", "255.255.255.0", "is outside the subnet"},
      {"leaves the interface's subnet", {2}, "10.0.7.40", "10.0.7.1", "255.255.255.0", "would leave the subnet"},
      // This computer is 10.0.0.200 (DialogHarness).
      {"this computer's address",
       {2},
       "10.0.0.200",
       "10.0.0.254",
       "255.255.255.0",
       "10.0.0.200 (for 00:1A:2B:00:00:03) is an address of this computer"},
      {"a range across this computer's address",
       {0, 2},
       "10.0.0.199",
       "10.0.0.254",
       "255.255.255.0",
       "10.0.0.200 (for 00:1A:2B:00:00:03) is an address of this computer"},
      {"the subnet's network address",
       {2},
       "10.0.0.0",
       "10.0.0.254",
       "255.255.255.0",
       "10.0.0.0 (for 00:1A:2B:00:00:03) is the network address of its subnet 10.0.0.0/255.255.255.0"},
      {"the subnet's broadcast address",
       {2},
       "10.0.0.255",
       "10.0.0.254",
       "255.255.255.0",
       "10.0.0.255 (for 00:1A:2B:00:00:03) is the broadcast address of its subnet 10.0.0.0/255.255.255.0"},
      {"mask 0.0.0.0", {2}, "10.0.0.40", "10.0.0.254", "0.0.0.0", "the mask 0.0.0.0 (for 00:1A:2B:00:00:03)"},
      {"a mask that is not contiguous",
       {2},
       "10.0.0.40",
       "10.0.0.254",
       "255.0.255.0",
       "the mask 255.0.255.0 (for 00:1A:2B:00:00:03) is not contiguous"},
      {"the gateway is the new address",
       {2},
       "10.0.0.40",
       "10.0.0.40",
       "255.255.255.0",
       "the gateway 10.0.0.40 (for 00:1A:2B:00:00:03) is the camera's own new address"},
      {"a DNS server at the broadcast address",
       {2},
       "10.0.0.40",
       "10.0.0.254",
       "255.255.255.0",
       "the first DNS server 255.255.255.255 (for 00:1A:2B:00:00:03) is the broadcast address",
       "255.255.255.255"},
  };
  for (const IpFindingCase& c : cases) {
    for (const DialogAnswer answer : {DialogAnswer::kCancel, DialogAnswer::kOk}) {
      ListFleetWithClones();
      Unselect();
      for (int row : c.rows) dlg.Table().SetSelected(row, true);
      // The callback stands in for the operator and is set anew in every round, which keeps the
      // captured `c` alive whenever the dialog opens.
      dialogs.ipChange = [&c](CIpChangeDlg&, FakeDialogControls& fields) {
        fields.texts[CIpChangeDlg::IDC_IP_ADDR] = c.address;
        fields.texts[CIpChangeDlg::IDC_GATEWAY] = c.gateway;
        fields.texts[CIpChangeDlg::IDC_NET_MASK] = c.mask;
        fields.texts[CIpChangeDlg::IDC_DNS1] = c.dns1;
        return DialogAnswer::kOk;
      };
      // Yes to the clones (rows 0 and 2 take in a clone): only the findings are under test.
      dialogs.confirm = [answer](const FakeDialogs::Confirmation& asked) {
        // Both questions come through this one callback, and the title tells them apart: the clone
        // question gets Yes, so that the command reaches the IP-change question whose answer is
        // being tried.
        return asked.title == kIpChangeConfirmTitle ? answer : DialogAnswer::kOk;
      };
      dlg.OnCommandButton(IDC_IP_CHANGE);
      ASSERT_FALSE(dialogs.confirmations.empty()) << c.name;
      // The last question is taken because a selection with row 0 is asked about its clone first;
      // with row 2 alone the finding is the only question.
      const FakeDialogs::Confirmation& asked = dialogs.confirmations.back();
      EXPECT_EQ(asked.title, kIpChangeConfirmTitle) << c.name;
      EXPECT_NE(asked.text.find(c.finding), std::string::npos) << c.name << ": " << asked.text;
      loop.AdvanceBy(ms(2000));
      if (answer == DialogAnswer::kCancel) {
        EXPECT_EQ(CommandsSent(), 0) << c.name;
        EXPECT_TRUE(view.Enabled(IDC_IP_CHANGE)) << c.name;
      } else {
        // The count follows the number of selected cameras: 5 for row 2 alone, 10 for rows 0 and
        // 2.
        EXPECT_EQ(Sent(OPC_SET_IP).size(), 5u * c.rows.size()) << c.name << ": five of each camera's datagram";
      }
      loop.AdvanceBy(ms(20'000));
    }
  }
}

TEST_F(CommandWarnings, AnIpChangeWithNothingToTellIsNotAsked) {
  ListFleetWithClones();
  Select({2});
  dialogs.ipChange = [](CIpChangeDlg&, FakeDialogControls& fields) {
    fields.texts[CIpChangeDlg::IDC_IP_ADDR] = "10.0.0.40";
    return DialogAnswer::kOk;
  };
  dlg.OnCommandButton(IDC_IP_CHANGE);
  loop.AdvanceBy(ms(2000));
  EXPECT_TRUE(dialogs.confirmations.empty());
  EXPECT_EQ(Sent(OPC_SET_IP).size(), 5u);
}

// A MAC change the checks find something in; the operator types the new MAC address.
struct MacFindingCase {
  const char* name;
  const char* typed;
  const char* finding;  // a part of the line CheckMacChange gives
};

// The MAC counterpart of the IP-change test, again with both answers. Camera 3 is the one
// selected, which is why each finding is for 00:1A:2B:00:00:03.
TEST_F(CommandWarnings, EachMacChangeFindingIsConfirmedFirstAndNoSendsNothing) {
  dlg.SetAdminMode(true);
  // The multicast row is typed in lower case and expected in upper case, so the text must come
  // from the parsed bytes. Its first octet 01 has the lowest bit set, which marks a group address.
  // The last row types the MAC address that rows 0 and 1 share.
  const MacFindingCase cases[] = {
      {"broadcast", "FF:FF:FF:FF:FF:FF", "FF:FF:FF:FF:FF:FF (for 00:1A:2B:00:00:03) is the broadcast address"},
      {"all zeros", "00:00:00:00:00:00", "00:00:00:00:00:00 (for 00:1A:2B:00:00:03) is all zeros"},
      {"multicast", "01:00:5e:00:00:01", "01:00:5E:00:00:01 (for 00:1A:2B:00:00:03) is a multicast (group) address"},
      {"another listed camera's", "00:1A:2B:00:00:01",
       "00:1A:2B:00:00:01 (for 00:1A:2B:00:00:03) is already the MAC address of the camera at 10.0.0.1"},
  };
  for (const MacFindingCase& c : cases) {
    for (const DialogAnswer answer : {DialogAnswer::kCancel, DialogAnswer::kOk}) {
      ListFleetWithClones();
      Unselect();
      Select({2});  // camera 3, which has no clone: only the finding is asked about
      dialogs.macChange = [&c](CMacChangeDlg&, FakeDialogControls& fields) {
        fields.texts[CMacChangeDlg::IDC_MAC_EDIT] = c.typed;
        return DialogAnswer::kOk;
      };
      // No look at the title is needed here, since camera 3 raises no clone question; the count of
      // one below holds this to be so.
      dialogs.confirm = [answer](const FakeDialogs::Confirmation&) { return answer; };
      dlg.OnCommandButton(IDC_MAC);
      ASSERT_EQ(dialogs.confirmations.size(), 1u) << c.name;
      const FakeDialogs::Confirmation& asked = dialogs.confirmations[0];
      EXPECT_EQ(asked.title, kMacChangeConfirmTitle) << c.name;
      EXPECT_NE(asked.text.find(c.finding), std::string::npos) << c.name << ": " << asked.text;
      loop.AdvanceBy(ms(2000));
      if (answer == DialogAnswer::kCancel) {
        EXPECT_EQ(CommandsSent(), 0) << c.name;
        EXPECT_TRUE(view.Enabled(IDC_IP_CHANGE)) << c.name;
      } else {
        // This has to stop the test when nothing was sent, because front() on an empty list is
        // undefined.
        ASSERT_FALSE(Sent(OPC_SET_MAC).empty()) << c.name;
        // The typed text goes through the dialog's own parser and both sides are formatted alike,
        // so letter case does not matter and a failure prints readable addresses.
        EXPECT_EQ(FormatMacUpper(Sent(OPC_SET_MAC).front().Get(fields::newMacAddr)),
                  FormatMacUpper(CMacChangeDlg::MacTextToBytes(c.typed)))
            << c.name;
      }
      loop.AdvanceBy(ms(20'000));
    }
  }
}

// Calls the text functions directly, with no dialog or scan, and compares whole strings, so a
// change of wording or line breaks shows up here.
TEST(CommandConfirmationTexts, ListEveryGroupAndFinding) {
  // One group of two and one of three addresses, to cover both joins: "and" alone between two, and
  // a comma before the final "and" pair for three.
  const std::vector<CloneGroup> clones = {{{0x00, 0x1A, 0x2B, 0, 0, 1}, {{10, 0, 0, 1}, {10, 0, 0, 2}}},
                                          {{0x00, 0x1A, 0x2B, 0, 0, 5}, {{10, 0, 0, 5}, {10, 0, 0, 6}, {10, 0, 0, 7}}}};
  EXPECT_EQ(CloneConfirmText(ClonedCommand::kReboot, clones),
            "The reboot is addressed by MAC address, so every camera that answers with the same MAC address takes "
            "it too:\n"
            "  00:1A:2B:00:00:01 is answered by 10.0.0.1 and 10.0.0.2\n"
            "  00:1A:2B:00:00:05 is answered by 10.0.0.5, 10.0.0.6 and 10.0.0.7\n"
            "\nSend it to all of these cameras?");
  EXPECT_EQ(IpChangeConfirmText({"first", "second"}),
            "Before this IP change is sent:\n  first\n  second\n\nSend it anyway?");
  EXPECT_EQ(MacChangeConfirmText({"first", "second"}),
            "Before this MAC change is sent:\n  first\n  second\n\nSend it anyway?");
}

}  // namespace
}  // namespace norvane::testing
