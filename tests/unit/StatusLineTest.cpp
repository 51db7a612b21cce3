// The status line: cameras listed, flags counted, interfaces searched, cameras
// the full table dropped, and why a scan found nobody or could not start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CameraRecords.h"
#include "DialogHarness.h"
#include "discovery/RowTexts.h"
#include "discovery/ScanDiagnosis.h"
#include "discovery/StatusLine.h"

namespace norvane::testing {
namespace {

ReplyOrigin SeenOn(std::uint8_t hostOctet) {
  return ReplyOrigin{{10, 0, 0, hostOctet}, "eth0", {10, 0, 0, 200}, Ipv4Octets{255, 255, 255, 0}};
}

// A camera (MAC ...:macEnd) configured with `address`, seen from 10.0.0.`seenFrom`.
struct Listed {
  // Entries with the same value here share a MAC and are flagged as duplicates.
  std::uint8_t macEnd;
  Ipv4Octets address;
  // Where this differs from the last octet of `address`, or `address` lies in another network, the
  // row counts as an address mismatch.
  std::uint8_t seenFrom;
};

// Appends straight to the table instead of going through the window's reply handling, so two
// entries with one MAC make two rows at once.
void Fill(CameraTable& table, const std::vector<Listed>& cameras) {
  for (const Listed& c : cameras) {
    CameraPacket record = MakeReply(c.macEnd);
    record.Set(fields::ipAddr, c.address);
    // The row count before the append is the index the new row will get, which is what its texts
    // are made from.
    table.AppendRow(record, MakeRowTexts(record, table.RowCount()), SeenOn(c.seenFrom));
  }
}

TEST(StatusLine, SaysWhatTheTableAndTheScanShow) {
  // The advice is given twice, in full and then in brief. The line shows the brief form, as the
  // "nobody answered" case expects.
  const ScanDiagnosis silent{std::string(kNoCameraAnswered),
                             {"No interface is up with multicast on: check them with `ip -4 addr`."},
                             {"No interface can multicast."}};
  const struct {
    const char* name;
    std::vector<Listed> cameras;
    ScanReport scan;
    std::string text;
  } cases[] = {
      {"nothing yet", {}, {}, "No camera listed"},
      {"one camera", {{1, {10, 0, 0, 1}, 1}}, {}, "1 camera listed"},
      {"flags counted per flag",
       {{1, {10, 0, 0, 1}, 1}, {1, {10, 0, 0, 2}, 2}, {3, {192, 168, 5, 3}, 3}, {4, {10, 0, 0, 4}, 4}},
       {},
       "4 cameras listed  |  2 duplicate MAC, 1 subnet mismatch, 1 address mismatch"},
      {"interfaces searched",
       {{4, {10, 0, 0, 4}, 4}},
       {{{"eth0", {10, 0, 0, 200}}, {"eth1", {192, 168, 1, 5}}}, 0, {}},
       "1 camera listed  |  searched on eth0 10.0.0.200, eth1 192.168.1.5"},
      {"cameras dropped by the full table",
       {{4, {10, 0, 0, 4}, 4}},
       {{}, 3, {}},
       "1 camera listed  |  3 cameras not listed: the table holds 20000 rows"},
      {"records that answered no search, not listed",
       {{4, {10, 0, 0, 4}, 4}},
       {{}, 0, {}, 40},
       "1 camera listed  |  40 records not listed: they answered no search"},
      {"nobody answered",
       {},
       {{{"eth0", {10, 0, 0, 200}}}, 0, silent},
       "No camera listed  |  searched on eth0 10.0.0.200  |  No camera answered the search. No interface can "
       "multicast."},
      {"the scan could not start",
       {},
       {{}, 0, {"Recv Socket Binding Failed!", {}, {}}},
       "No camera listed  |  Recv Socket Binding Failed!"},
  };
  for (const auto& c : cases) {
    CameraTable table;
    Fill(table, c.cameras);
    const StatusLine line = MakeStatusLine(table, c.scan);
    EXPECT_EQ(line.text, c.text) << c.name;
    EXPECT_EQ(line.toolTip.empty(), c.scan.diagnosis.reasons.empty())
        << c.name << ": a short line needs no tip, unless it gives advice in brief";
  }
}

TEST(StatusLine, TheAdviceAfterASilentScanIsBriefOnTheLineAndWholeInTheTip) {
  CameraTable table;
  ScanReport scan;
  scan.interfaces = {{"eth0", {10, 0, 0, 200}}};
  // With one address that can multicast and the other facts at their defaults, the advice that
  // results is the one about the firewall.
  ScanFacts facts;
  facts.multicastAddresses = std::vector<Ipv4Octets>{{10, 0, 0, 200}};
  scan.diagnosis = ExplainScan(facts);
  StatusLine line = MakeStatusLine(table, scan);
  EXPECT_EQ(line.text,
            "No camera listed  |  searched on eth0 10.0.0.200  |  No camera answered the search. A firewall may drop "
            "the answers.");
  EXPECT_NE(line.toolTip.find("check with `sudo nft list ruleset` and let UDP port 59164 in."), std::string::npos)
      << line.toolTip;
  // Too long with every interface: they give way to the advice (the tip keeps them).
  scan.interfaces.push_back({"wlan0", {192, 168, 178, 23}});
  // With three interfaces the line would run to 158 characters; with eth0 alone it had 116 and
  // fitted.
  scan.interfaces.push_back({"docker0", {172, 17, 0, 1}});
  line = MakeStatusLine(table, scan);
  EXPECT_EQ(line.text, "No camera listed  |  No camera answered the search. A firewall may drop the answers.");
  EXPECT_NE(line.toolTip.find("searched on eth0 10.0.0.200, wlan0 192.168.178.23, docker0 172.17.0.1"),
            std::string::npos)
      << line.toolTip;
}

TEST(StatusLine, ALongLineIsCutAndTheWholeOfItIsTheTip) {
  CameraTable table;
  Fill(table, {{1, {10, 0, 0, 1}, 1}, {1, {10, 0, 0, 2}, 2}});
  ScanReport scan;
  scan.interfaces = {{"eth0", {10, 0, 0, 200}},
                     {"eth1", {192, 168, 1, 5}},
                     {"wlan0", {192, 168, 178, 23}},
                     {"docker0", {172, 17, 0, 1}}};
  // There is no diagnosis here for the interfaces to give way to, so the line of 164 characters is
  // cut at its end instead of losing a part.
  const StatusLine line = MakeStatusLine(table, scan, "Reboot: 1 restarted, 1 not back");
  // The three dots count towards the limit, so the text before them is three characters shorter
  // than the limit.
  EXPECT_EQ(line.text.size(), kStatusLineMaxChars);
  EXPECT_EQ(line.text.substr(line.text.size() - 3), "...");
  // These 40 characters end inside the second separator, after its bar and the first of its two
  // spaces.
  EXPECT_EQ(line.text.substr(0, 40), "2 cameras listed  |  2 duplicate MAC  | ");
  // The tip has the same parts in the same order, one to a line instead of between bars.
  EXPECT_EQ(line.toolTip,
            "2 cameras listed\n2 duplicate MAC\nReboot: 1 restarted, 1 not back\nsearched on eth0 10.0.0.200, eth1 "
            "192.168.1.5, wlan0 192.168.178.23, docker0 172.17.0.1");
}

TEST(StatusLine, TwoReasonsInBriefStillFitTheLine) {
  CameraTable table;
  ScanReport scan;
  scan.interfaces = {{"eth0", {10, 0, 0, 200}}};
  // Written out by hand rather than taken from ExplainScan, so that the lengths are fixed. With
  // eth0 the line would have 147 characters and without it 115, so the interface is left to the
  // tip and both brief reasons stay.
  scan.diagnosis = {std::string(kNoCameraAnswered),
                    {"The reply port 59164 is taken by other-tool (pid 42): stop it and search again.",
                     "A firewall may drop the cameras' answers: check with `sudo nft list ruleset` and let UDP port "
                     "59164 in."},
                    {"The reply port 59164 is taken.", "A firewall may drop the answers."}};
  const StatusLine line = MakeStatusLine(table, scan);
  EXPECT_EQ(
      line.text,
      "No camera listed  |  No camera answered the search. The reply port 59164 is taken. A firewall may drop the "
      "answers.");
  // The tip takes the diagnosis through Text(), not the brief wording that the line uses.
  EXPECT_EQ(line.toolTip, "No camera listed\nsearched on eth0 10.0.0.200\n" + scan.diagnosis.Text());
}

TEST(StatusLine, TheLastCommandsSummaryFollowsTheFlags) {
  CameraTable table;
  Fill(table, {{1, {10, 0, 0, 1}, 1}, {1, {10, 0, 0, 2}, 2}});
  ScanReport scan;
  scan.interfaces = {{"eth0", {10, 0, 0, 200}}};
  EXPECT_EQ(MakeStatusLine(table, scan, "Reboot: 1 restarted, 1 not back").text,
            "2 cameras listed  |  2 duplicate MAC  |  Reboot: 1 restarted, 1 not back  |  searched on eth0 10.0.0.200");
  // An empty summary must leave out its separator as well, or two bars would stand side by side.
  EXPECT_EQ(MakeStatusLine(table, scan, "").text,
            "2 cameras listed  |  2 duplicate MAC  |  searched on eth0 10.0.0.200")
      << "nothing while there is no summary";
}

TEST(StatusLine, SearchedInterfacesAreTheMulticastOnesOrTheChosenOne) {
  // The two flags at the end of each entry are up and multicast. lo is up but cannot multicast and
  // eth1 can multicast but is down, so each fails exactly one of the two conditions.
  const std::vector<LocalInterface> host = {
      {1, "lo", {127, 0, 0, 1}, {255, 0, 0, 0}, true, false},
      {2, "eth0", {10, 0, 0, 200}, {255, 255, 255, 0}, true, true},
      {3, "eth1", {192, 168, 1, 5}, {255, 255, 255, 0}, false, true},  // down
      {4, "eth2", {172, 16, 0, 9}, {255, 255, 0, 0}, true, true},
  };
  auto names = [](const std::vector<SearchedInterface>& searched) {
    std::vector<std::string> out;
    for (const SearchedInterface& i : searched) out.push_back(i.name);
    return out;
  };
  EXPECT_EQ(names(SearchedInterfacesOf(host, {})), (std::vector<std::string>{"eth0", "eth2"}));
  NetworkSettings chosen;
  // The choice is made by the interface's address, not by its name, and it narrows the result to
  // that one although eth0 would qualify too.
  chosen.onlyInterface = Ipv4Octets{172, 16, 0, 9};
  EXPECT_EQ(names(SearchedInterfacesOf(host, chosen)), (std::vector<std::string>{"eth2"}));
}

// Puts fixed answers in place of the host's interfaces and of the scan diagnosis, so the window's
// line does not depend on the machine running the test.
class WindowStatusLine : public DialogHarness {
 protected:
  // The hooks are set before the harness does its own set-up, so whatever happens there already
  // meets them.
  void SetUp() override {
    dlg.searchedInterfaces = [] { return std::vector<SearchedInterface>{{"eth0", {10, 0, 0, 200}}}; };
    // A scan that could not start gives its error without advice, one with a reply gives an empty
    // diagnosis, and a silent one gives advice in both lengths.
    dlg.diagnoseScan = [this](bool replySeen, const Status& started) {
      ++diagnosed;
      if (!started) return ScanDiagnosis{started.GetError().Message(), {}, {}};
      return replySeen ? ScanDiagnosis{}
                       : ScanDiagnosis{std::string(kNoCameraAnswered),
                                       {"Check the cable between this computer and the switch."},
                                       {"Check the cable."}};
    };
    DialogHarness::SetUp();
  }
  // Reads the control each time it is called, so it shows what the window last wrote there.
  const std::string& Line() { return view.Text(IDC_STATUS_LINE); }
  int diagnosed = 0;
};

TEST_F(WindowStatusLine, FollowsTheScanAndTheTable) {
  EXPECT_EQ(Line(), "No camera listed");
  dlg.OnCommandButton(IDC_START_SCAN);
  loop.AdvanceBy(ms(300));
  CameraPacket clone = MakeReply(1);
  clone.Set(fields::ipAddr, {10, 0, 0, 2});
  // Clones answer search after search: the second search tells them from a camera that moved.
  for (int search = 0; search < 2; ++search) {
    // The pause lets the next search go out, so the second pair of replies belongs to a different
    // search than the first.
    if (search > 0) loop.AdvanceBy(ms(300));
    Reply(MakeReply(1), SeenOn(1));
    Reply(clone, SeenOn(2));
  }
  EXPECT_EQ(Line(), "2 cameras listed  |  2 duplicate MAC  |  searched on eth0 10.0.0.200") << "during the scan";
  // Long enough for the scan to end, which is when the diagnosis is asked for: once for the scan,
  // not once per reply. A reply was seen, so it adds nothing to the line.
  loop.AdvanceBy(ms(16'000));
  EXPECT_EQ(diagnosed, 1);
  EXPECT_EQ(Line(), "2 cameras listed  |  2 duplicate MAC  |  searched on eth0 10.0.0.200");

  // Removing one of the two clones leaves the MAC unique, so the flag goes too, while the
  // interfaces of the last scan stay.
  Select({1});
  dlg.OnCommandButton(IDC_DELETE);
  loop.RunPending();
  EXPECT_EQ(Line(), "1 camera listed  |  searched on eth0 10.0.0.200");
}

TEST_F(WindowStatusLine, ASilentScanExplainsItselfAndAFailedStartShowsItsError) {
  dlg.OnCommandButton(IDC_START_SCAN);
  loop.AdvanceBy(ms(16'500));
  EXPECT_EQ(Line(),
            "No camera listed  |  searched on eth0 10.0.0.200  |  No camera answered the search. Check the cable.");

  // The second scan fails at its start. Its error has to replace the advice left by the silent
  // scan before it, which the last check makes sure of.
  transport.receiveSocketWorks = false;
  dlg.OnCommandButton(IDC_START_SCAN);
  loop.RunPending();
  EXPECT_NE(Line().find("Recv Socket Binding Failed!"), std::string::npos) << Line();
  EXPECT_EQ(Line().find(kNoCameraAnswered), std::string::npos) << Line();
}

}  // namespace
}  // namespace norvane::testing
