// The window's audit trail, over a fake fleet in virtual time: an IP change
// given in the window appends one record per camera (via "window", each
// setting before and after, the outcome its marks show), written before the
// window is told the command has settled; a log that cannot be written is
// told in the status line, and the marks still show the outcome.
#include <fstream>
#include <string>
#include <vector>

#include "CameraRecords.h"
#include "DialogHarness.h"
#include "FakeFleet.h"
#include "TemporaryFolder.h"
#include "discovery/CameraText.h"
#include "inventory/AuditLog.h"

namespace norvane::testing {
namespace {

class AuditWindowTest : public DialogHarness {
 protected:
  void ListFleetAndSelect(std::initializer_list<int> cameras) {
    dlg.OnCommandButton(IDC_START_SCAN);
    loop.AdvanceBy(ms(17'000));
    ASSERT_FALSE(dlg.IsScanning());
    for (int camera : cameras) dlg.Table().SetSelected(dlg.Table().IndexOfMac(ReplyMac(camera)), true);
  }

  void ChangeIpTo(std::uint8_t first) {
    dialogs.ipChange = [first](CIpChangeDlg&, FakeDialogControls& c) {
      c.SetText(CIpChangeDlg::IDC_IP_ADDR, FormatIpAddr({10, 0, 0, first}));
      return DialogAnswer::kOk;
    };
    dlg.OnCommandButton(IDC_IP_CHANGE);
    loop.AdvanceBy(ms(1200 + 17'000));
    ASSERT_TRUE(dlg.Marks().IsFinal());
  }

  std::size_t LinesIn(const std::string& path) const {
    std::ifstream in(path);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
  }

  FakeFleet fleet{transport, 3};
  TemporaryFolder folder{"audit-window"};
  std::string log = folder.Path() + "/audit.jsonl";
};

TEST_F(AuditWindowTest, AnIpChangeInTheWindowIsAuditedPerCameraBeforeItIsShown) {
  dlg.UseAudit(log, {"operator", 1000, "desk", "window", ""});
  fleet.ignoringSettings = {2};
  ListFleetAndSelect({1, 2});
  std::size_t linesWhenSettled = 0;
  const Connection settled = dlg.Session().events.commandSettled.Connect([&] { linesWhenSettled = LinesIn(log); });
  ChangeIpTo(150);
  EXPECT_EQ(linesWhenSettled, 2u) << "the records are written before the outcome is told";

  const Result<std::vector<AuditRecord>> records = ReadAuditLog(log);
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 2u);
  const struct {
    int camera;
    const char *before, *after, *outcome;
  } cases[] = {{1, "10.0.0.1", "10.0.0.150", "verified"}, {2, "10.0.0.2", "10.0.0.2", "not verified"}};
  for (std::size_t i = 0; i < 2; ++i) {
    const AuditRecord& record = (*records)[i];
    SCOPED_TRACE(record.mac);
    EXPECT_EQ(record.actor.via, "window");
    EXPECT_EQ(record.action, "set-ip");
    EXPECT_EQ(record.mac, FormatMacUpper(ReplyMac(cases[i].camera)));
    EXPECT_EQ(record.address, cases[i].before);
    EXPECT_EQ(record.settings.at("ip"), i == 0 ? "10.0.0.150" : "10.0.0.151");
    EXPECT_EQ(record.before.at("ip"), cases[i].before);
    EXPECT_EQ(record.after.at("ip"), cases[i].after);
    EXPECT_EQ(record.outcome, cases[i].outcome);
    EXPECT_EQ(record.reason.empty(), i == 0);
  }
  EXPECT_TRUE(VerifyAuditLog(log));
  EXPECT_EQ(dlg.AuditProblem(), "");
}

TEST_F(AuditWindowTest, AnAppendThatFailsIsToldInTheStatusLineAndTheOutcomeStillShows) {
  dlg.UseAudit("/dev/full", {"operator", 1000, "desk", "window", ""});
  ListFleetAndSelect({1});
  ChangeIpTo(150);
  EXPECT_NE(dlg.AuditProblem().find("The audit log /dev/full cannot be written"), std::string::npos)
      << dlg.AuditProblem();
  loop.RunPending();
  const std::string status = view.Text(IDC_STATUS_LINE);
  EXPECT_NE(status.find("IP change: 1 applied"), std::string::npos) << status;
  EXPECT_NE(status.find("The audit log /dev/full cannot be written"), std::string::npos) << status;
}

}  // namespace
}  // namespace norvane::testing
