// An outcome belongs to the camera it was measured on: its MAC address and the
// address it answered from. A clone that turns up later at another address
// with the same MAC address takes none of it, and the camera keeps it through
// the scans that follow, whichever of the two answers first. Over a fake
// fleet, fake uploads and virtual time.
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CameraRecords.h"
#include "DialogHarness.h"
#include "FakeFleet.h"
#include "discovery/CameraText.h"

namespace norvane::testing {
namespace {

constexpr int kFleetSize = 8;
constexpr Ipv4Octets kCloneAddress{10, 0, 0, 99};

class OutcomeOwnerTest : public DialogHarness {
 protected:
  void SetUp() override {
    DialogHarness::SetUp();
    dlg.Rollouts().SetClock([this] { return FirmwareProof::Clock::time_point(loop.Now()); });
    fleet.answersFromOwnAddress = true;
    char dir[] = "/tmp/norvane-outcome-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    folder = dir;
    const std::string imagePath = folder + "/fw.bin";
    std::ofstream(imagePath, std::ios::binary) << std::string(4096, '\x01');
    view.SetControlText(IDC_UPDATE_PATH, imagePath);
    dialogs.notify = [](CNotifyDlg&, FakeDialogControls& controls) {
      controls.SetText(CNotifyDlg::IDC_PARALLEL, "All");
      return DialogAnswer::kOk;
    };
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // A whole scan of the START SCAN button.
  void ScanFleet() {
    dlg.OnCommandButton(IDC_START_SCAN);
    loop.AdvanceBy(ms(17'000));
    ASSERT_FALSE(dlg.IsScanning());
  }

  // Updates every camera of the fleet to `firmware`: each writes its image,
  // restarts and answers the scan that follows on the new firmware.
  void UpdateFleet(const std::string& firmware) {
    for (int row = 0; row < dlg.Table().RowCount(); ++row) dlg.Table().SetSelected(row, true);
    dlg.OnCommandButton(IDC_UPDATE);
    loop.RunPending();
    ASSERT_EQ(updates.started.size(), static_cast<std::size_t>(kFleetSize));
    for (int n = 1; n <= kFleetSize; ++n) {
      fleet.Camera(n).Set(fields::fwVersion, firmware);
      fleet.Camera(n).Set(fields::runTime, 1);
    }
    for (const auto& started : updates.started) {
      started.post({UpdateState::kFinish, started.target.slot, started.target.row, 100, ""});
    }
    loop.RunPending();
    loop.RunUntil([&] { return !dlg.IsUpdating() && !dlg.Rollouts().FirmwarePending() && !dlg.IsScanning(); },
                  ms(60'000));
    ASSERT_FALSE(dlg.Rollouts().FirmwarePending());
  }

  // Another host that answers with camera `n`'s MAC address from an address of
  // its own, on the old firmware, before or after the camera itself.
  void CloneAppears(int n, bool answersFirst) {
    CameraPacket clone = MakeReply(static_cast<std::uint8_t>(n));
    clone.Set(fields::ipAddr, kCloneAddress);
    fleet.impostor = FakeFleet::Impostor{clone, kCloneAddress};
    fleet.impostorAnswersFirst = answersFirst;
  }

  // The text of `column` in the row of camera `n` answering from `source`.
  std::string Cell(int n, const Ipv4Octets& source, int column) const {
    for (int row : dlg.Table().RowsWithMac(ReplyMac(n))) {
      const CameraRow& camera = dlg.Table().Row(row);
      if (CurrentOrigin(camera).source == source) return camera.texts[static_cast<std::size_t>(column)];
    }
    return "(no row)";
  }
  static Ipv4Octets Own(int n) { return {10, 0, 0, static_cast<std::uint8_t>(n)}; }

  FakeFleet fleet{transport, kFleetSize};
  std::string folder;
};

TEST_F(OutcomeOwnerTest, AnUpdatesOutcomeStaysOnTheUpdatedCameraAndNeverReachesItsClone) {
  for (const bool cloneFirst : {true, false}) {
    SCOPED_TRACE(cloneFirst ? "the clone answers first" : "the camera answers first");
    for (int n = 1; n <= kFleetSize; ++n) fleet.Camera(n) = MakeReply(static_cast<std::uint8_t>(n));
    updates.started.clear();
    ScanFleet();
    UpdateFleet("4360.0");
    ASSERT_EQ(Cell(1, Own(1), COL_UPDATE), "Updated to 4360.0");

    CloneAppears(1, cloneFirst);
    for (int scan = 1; scan <= 3; ++scan) {
      SCOPED_TRACE("scan " + std::to_string(scan) + " after the clone appeared");
      ScanFleet();
      ASSERT_EQ(dlg.Table().RowsWithMac(ReplyMac(1)).size(), 2u) << "the clone is listed as a row of its own";
      EXPECT_EQ(Cell(1, Own(1), COL_UPDATE), "Updated to 4360.0");
      EXPECT_EQ(Cell(1, kCloneAddress, COL_UPDATE), "Ready");
      EXPECT_EQ(Cell(2, Own(2), COL_UPDATE), "Updated to 4360.0");
    }
    fleet.impostor.reset();
  }
}

TEST_F(OutcomeOwnerTest, ALastCommandsMarkStaysOnTheCameraItWasMeasuredOn) {
  // A reboot, bound to the camera's own address; an Auto-IP change, which lets
  // the camera answer from any address, measured where it answered.
  const struct {
    const char* name;
    int button;
    const char* mark;
  } cases[] = {
      {"reboot", IDC_REBOOT, "restarted"},
      {"Auto-IP on", IDC_AUTO_IP, "applied"},
  };
  dialogs.select = [](CSelectDlg& d, FakeDialogControls& c) {
    c.SetChecked(CSelectDlg::IDC_ON, true);
    c.SetChecked(CSelectDlg::IDC_OFF, false);
    d.OnRadioClicked(c);
    return DialogAnswer::kOk;
  };
  for (const auto& c : cases) {
    for (const bool cloneFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (cloneFirst ? ", the clone answers first" : ", the camera answers first"));
      fleet.impostor.reset();
      fleet.Camera(1).Set(fields::runTime, 90061);
      ScanFleet();
      dlg.Table().SetSelected(dlg.Table().IndexOfMac(ReplyMac(1)), true);
      dlg.OnCommandButton(c.button);
      loop.RunUntil([&] { return dlg.Marks().IsFinal() && !dlg.IsScanning(); }, ms(60'000));
      ASSERT_EQ(Cell(1, Own(1), COL_LAST_COMMAND), c.mark);

      CloneAppears(1, cloneFirst);
      for (int scan = 1; scan <= 2; ++scan) {
        SCOPED_TRACE("scan " + std::to_string(scan) + " after the clone appeared");
        ScanFleet();
        ASSERT_EQ(dlg.Table().RowsWithMac(ReplyMac(1)).size(), 2u);
        EXPECT_EQ(Cell(1, Own(1), COL_LAST_COMMAND), c.mark) << "measured on the camera: it keeps its mark";
        EXPECT_EQ(Cell(1, kCloneAddress, COL_LAST_COMMAND), "") << "the clone took no command of ours";
        EXPECT_EQ(dlg.Marks().Summary(),
                  std::string(ToString(c.button == IDC_REBOOT ? MarkedCommand::kReboot : MarkedCommand::kAutoIp)) +
                      ": 1 " + c.mark);
      }
    }
  }
}

}  // namespace
}  // namespace norvane::testing
