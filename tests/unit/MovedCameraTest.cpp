// A camera the window gave a new address by its own IP change, seen answering
// from there by the scan after it, is one camera that moved: one row, no
// camera gone at its old address and none new at the new one, and the
// inventory keeps the camera, its history saying where it answered before.
// Over a fake fleet and virtual time; the inventory is written on its
// keeper's thread.
#include <chrono>
#include <string>

#include "CameraRecords.h"
#include "DialogHarness.h"
#include "FakeFleet.h"
#include "TemporaryFolder.h"
#include "discovery/CameraText.h"
#include "inventory/Inventory.h"

namespace norvane::testing {
namespace {

class MovedCameraTest : public DialogHarness {
 protected:
  void SetUp() override {
    DialogHarness::SetUp();
    fleet.answersFromOwnAddress = true;
    // The marks a written scan brings, not the clearing at a scan's start.
    marksCounted = dlg.events.inventoryMarks.Connect([this] { marksTold += dlg.IsScanning() ? 0 : 1; });
    dlg.UseInventory(path);
  }

  // A whole scan that the window writes to the inventory, ended once the
  // marks of what it shows have come back (waited for in real time, as the
  // keeper writes on its own thread).
  void WholeScanRecorded(const std::function<void()>& start) {
    const long before = marksTold;
    start();
    loop.AdvanceBy(ms(20'000));
    ASSERT_FALSE(dlg.IsScanning());
    while (marksTold == before && loop.RunPosted(std::chrono::seconds(10))) {
    }
    ASSERT_GT(marksTold, before) << "the scan was written";
  }

  void ChangeIpOfCamera1(const Ipv4Octets& address) {
    dlg.Table().SetSelected(dlg.Table().IndexOfMac(ReplyMac(1)), true);
    dialogs.ipChange = [address](CIpChangeDlg&, FakeDialogControls& c) {
      c.SetText(CIpChangeDlg::IDC_IP_ADDR, FormatIpAddr(address));
      return DialogAnswer::kOk;
    };
    dlg.OnCommandButton(IDC_IP_CHANGE);
  }

  FakeFleet fleet{transport, 3};
  TemporaryFolder temporary{"moved"};
  const std::string path = temporary.Path() + "/inventory.sqlite";
  long marksTold = 0;  // the inventory's marks told to the window after a scan
  Connection marksCounted;
};

TEST_F(MovedCameraTest, ACameraOurIpChangeMovedIsOneCameraThatMovedNotOneGoneAndOneNew) {
  const std::string mac = FormatMacUpper(ReplyMac(1));
  WholeScanRecorded([&] { dlg.OnCommandButton(IDC_START_SCAN); });
  ASSERT_EQ(dlg.InventoryMarks().added.size(), 3u);

  // The burst, then the scan after it, which the window writes as a whole scan.
  WholeScanRecorded([&] { ChangeIpOfCamera1({10, 0, 0, 150}); });
  ASSERT_EQ(dlg.Marks().Summary(), "IP change: 1 applied");
  const ScanMarks& marks = dlg.InventoryMarks();
  EXPECT_TRUE(marks.gone.empty()) << "no grey row at the old address: " << marks.Summary();
  EXPECT_TRUE(marks.added.empty()) << "not new at the new address: " << marks.Summary();
  EXPECT_EQ(marks.ChangedCameras(), 1u);
  const std::vector<int> rows = dlg.Table().RowsWithMac(ReplyMac(1));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(CurrentOrigin(dlg.Table().Row(rows[0])).source, (Ipv4Octets{10, 0, 0, 150}));

  // A scan after that one: the camera is known at its new address, nothing more.
  WholeScanRecorded([&] { dlg.OnCommandButton(IDC_START_SCAN); });
  EXPECT_TRUE(dlg.InventoryMarks().Empty()) << dlg.InventoryMarks().Summary();

  dlg.UseInventory("");  // joins the keeper's thread: every write has ended
  Result<Inventory> inventory = Inventory::Open(path);
  ASSERT_TRUE(inventory) << inventory.GetError().Message();
  const Result<std::vector<InventoryCamera>> cameras = inventory->Cameras();
  ASSERT_TRUE(cameras);
  std::vector<std::string> sources;
  for (const InventoryCamera& camera : *cameras) {
    if (camera.mac == mac) sources.push_back(camera.source);
  }
  EXPECT_EQ(sources, std::vector<std::string>{"10.0.0.150"}) << "one camera, at its new address";
  const Result<std::vector<CameraChange>> changes = inventory->Changes(mac);
  ASSERT_TRUE(changes);
  bool moved = false;
  for (const CameraChange& change : *changes) {
    moved = moved || (change.field == "source" && change.before == "10.0.0.1" && change.after == "10.0.0.150");
  }
  EXPECT_TRUE(moved) << "its history tells where it answered from before";
}

// A camera that answers from another address without a command of ours is
// another matter: the inventory knows nothing of why, and marks it as before.
TEST_F(MovedCameraTest, ACameraThatMovedByItselfIsStillGoneAtItsOldAddressAndNewAtTheOther) {
  WholeScanRecorded([&] { dlg.OnCommandButton(IDC_START_SCAN); });
  fleet.Camera(1).Set(fields::ipAddr, {10, 0, 0, 151});
  WholeScanRecorded([&] { dlg.OnCommandButton(IDC_START_SCAN); });
  EXPECT_EQ(dlg.InventoryMarks().Summary(), "1 new, 1 gone");
}

}  // namespace
}  // namespace norvane::testing
