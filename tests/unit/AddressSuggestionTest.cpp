// The IP-change dialog's suggested address for a camera outside the subnet of
// the interface it was seen on: offered only for such a camera, put in the
// fields only by the operator's click.
#include <gtest/gtest.h>

#include "CameraRecords.h"
#include "DialogHarness.h"
#include "commands/AddressSuggestion.h"
#include "discovery/RowTexts.h"

namespace norvane::testing {
namespace {

ReplyOrigin SeenOn(Ipv4Octets source) {
  return ReplyOrigin{source, "eth0", {10, 0, 0, 1}, Ipv4Octets{255, 255, 255, 0}};
}

// Camera `macEnd` configured with `address` and answering from it.
CameraPacket Camera(std::uint8_t macEnd, Ipv4Octets address) {
  CameraPacket record = MakeReply(macEnd);
  record.Set(fields::ipAddr, address);
  return record;
}

TEST(AddressSuggestion, OnlyForACameraOutsideTheReceivingSubnet) {
  CameraTable table;
  auto add = [&](std::uint8_t macEnd, Ipv4Octets address, ReplyOrigin origin) {
    const CameraPacket record = Camera(macEnd, address);
    table.AppendRow(record, MakeRowTexts(record, table.RowCount()), std::move(origin));
  };
  add(1, {10, 0, 0, 2}, SeenOn({10, 0, 0, 2}));
  add(2, {192, 168, 7, 3}, SeenOn({192, 168, 7, 3}));  // another subnet
  add(3, {10, 0, 0, 4}, SeenOn({10, 0, 0, 4}));
  // Without a mask there is no subnet to compare with, so an address that looks foreign is still
  // no reason for a suggestion.
  add(4, {172, 16, 0, 5}, ReplyOrigin{{172, 16, 0, 5}, "", {}, std::nullopt});  // interface not known

  EXPECT_FALSE(SuggestFreeAddress(table, 0)) << "in its subnet";
  EXPECT_FALSE(SuggestFreeAddress(table, 3)) << "the receiving subnet is not known";
  const std::optional<AddressSuggestion> free = SuggestFreeAddress(table, 1);
  ASSERT_TRUE(free);
  // .1 is this computer, .2 and .4 are listed cameras.
  EXPECT_EQ(free->address, (Ipv4Octets{10, 0, 0, 3}));
  EXPECT_EQ(free->mask, (Ipv4Octets{255, 255, 255, 0}));
  EXPECT_EQ(SuggestionText(*free), "Free in eth0's subnet: 10.0.0.3");
}

// Scans two cameras into the table: row 0 fits the subnet of eth0, row 1 does not. Each test then
// selects rows and opens the dialog over them.
class IpChangeSuggestion : public DialogHarness {
 protected:
  void SetUp() override {
    DialogHarness::SetUp();
    dlg.OnCommandButton(IDC_START_SCAN);
    loop.AdvanceBy(ms(300));
    Reply(Camera(1, {10, 0, 0, 2}), SeenOn({10, 0, 0, 2}));
    Reply(Camera(2, {192, 168, 7, 3}), SeenOn({192, 168, 7, 3}));
    // With the 300 ms before the replies, this takes virtual time past a 15-second scan.
    loop.AdvanceBy(ms(16'000));
    ASSERT_EQ(dlg.Table().RowCount(), 2);
  }
  // Opens the IP-change dialog over the selected rows and looks at it; the operator cancels.
  void OpenDialog(const std::function<void(CIpChangeDlg&, FakeDialogControls&)>& look) {
    // `look` is held by reference and lives only as long as this call, so each opening of the
    // dialog needs its own OpenDialog.
    dialogs.ipChange = [&look](CIpChangeDlg& d, FakeDialogControls& fields) {
      look(d, fields);
      return DialogAnswer::kCancel;
    };
    dlg.OnCommandButton(IDC_IP_CHANGE);
    // Shows that the dialog really opened. Without it, a button that did nothing would skip the
    // checks in `look` and the test would pass.
    ASSERT_EQ(dialogs.ipChangeRuns, 1);
  }
};

TEST_F(IpChangeSuggestion, AMismatchedCameraIsOfferedAFreeAddressThatOnlyAClickApplies) {
  Select({1});
  OpenDialog([](CIpChangeDlg& d, FakeDialogControls& fields) {
    EXPECT_TRUE(fields.visible[CIpChangeDlg::IDC_SUGGESTION]);
    EXPECT_TRUE(fields.visible[CIpChangeDlg::IDC_USE_SUGGESTION]);
    EXPECT_EQ(fields.texts[CIpChangeDlg::IDC_SUGGESTION], "Free in eth0's subnet: 10.0.0.3");
    // The field holds the camera's present address until OnUseSuggestion is called.
    EXPECT_EQ(fields.texts[CIpChangeDlg::IDC_IP_ADDR], "192.168.7.3") << "not applied on its own";
    d.OnUseSuggestion(fields);
    EXPECT_EQ(fields.texts[CIpChangeDlg::IDC_IP_ADDR], "10.0.0.3");
    EXPECT_EQ(fields.texts[CIpChangeDlg::IDC_NET_MASK], "255.255.255.0");
  });
}

TEST_F(IpChangeSuggestion, OtherCamerasAndSeveralCamerasSeeTheDialogUnchanged) {
  // First the fitting camera alone, then both together. The second selection includes the
  // mismatched camera, and still nothing is offered.
  for (const std::vector<int>& rows : {std::vector<int>{0}, std::vector<int>{0, 1}}) {
    for (int row = 0; row < 2; ++row) dlg.Table().SetSelected(row, false);
    for (int row : rows) dlg.Table().SetSelected(row, true);
    // OpenDialog expects exactly one run, so the count of the previous pass has to go.
    dialogs.ipChangeRuns = 0;
    OpenDialog([&rows](CIpChangeDlg& d, FakeDialogControls& fields) {
      EXPECT_FALSE(d.m_suggestion) << rows.size();
      EXPECT_FALSE(fields.visible[CIpChangeDlg::IDC_SUGGESTION]) << rows.size();
      EXPECT_FALSE(fields.visible[CIpChangeDlg::IDC_USE_SUGGESTION]) << rows.size();
      const std::string address = fields.texts[CIpChangeDlg::IDC_IP_ADDR];
      // Calls the handler although its button is hidden: with no suggestion it must leave the
      // address field as it was.
      d.OnUseSuggestion(fields);
      EXPECT_EQ(fields.texts[CIpChangeDlg::IDC_IP_ADDR], address) << "nothing to use";
    });
  }
}

}  // namespace
}  // namespace norvane::testing
