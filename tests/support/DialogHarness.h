// The main window's logic wired to fakes and virtual time: the fixture of
// every test of the scan, the sorting and the commands.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "CameraRecords.h"
#include "FakeDesktop.h"
#include "FakeDialogs.h"
#include "FakeMainView.h"
#include "FakeTransport.h"
#include "FakeUpdates.h"
#include "RecordingMessages.h"
#include "VirtualEventLoop.h"
#include "app/NorvaneDlg.h"
#include "res/ControlIds.h"

namespace norvane::testing {

class DialogHarness : public ::testing::Test {
 protected:
  using ms = std::chrono::milliseconds;

  // This computer is 10.0.0.200 (the interface SeenOn-style origins name), never the host running the test.
  DialogHarness() : transport(loop) {
    dlg.Operations().ownAddresses = [] { return std::vector<Ipv4Octets>{{10, 0, 0, 200}}; };
  }

  void SetUp() override { ASSERT_TRUE(dlg.OnInitDialog()); }

  // A reply reaching the window the way the receive thread hands it over.
  void Reply(const CameraPacket& record, ReplyOrigin origin = {}) {
    transport.Deliver(record, std::move(origin));
    loop.RunPending();
  }

  // Runs a whole scan in which `replies` arrive after the first tick.
  void ScanWith(std::initializer_list<CameraPacket> replies) {
    dlg.OnCommandButton(IDC_START_SCAN);
    loop.AdvanceBy(ms(300));
    for (const CameraPacket& r : replies) Reply(r);
    loop.AdvanceBy(ms(16'000));
  }

  // Lists cameras 1..n (10.0.0.n) by a complete scan; the buttons come back.
  void ListCameras(int n) {
    dlg.OnCommandButton(IDC_START_SCAN);
    loop.AdvanceBy(ms(300));
    for (int i = 1; i <= n; ++i) Reply(MakeReply(static_cast<std::uint8_t>(i)));
    loop.AdvanceBy(ms(16'000));
    transport.sent.clear();
  }

  // A save is written on a thread of its own: waits, in real time, until the
  // window's save has ended (its outcome told).
  void WaitForSave() {
    for (int waited = 0; waited < 10'000 && dlg.IsSaving(); ++waited) {
      loop.AdvanceBy(ms(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(dlg.IsSaving());
  }

  void Select(std::initializer_list<int> rows) {
    for (int row : rows) dlg.Table().SetSelected(row, true);
  }

  // Datagrams sent with `opcode`, in order.
  std::vector<CameraPacket> Sent(std::uint8_t opcode) const {
    std::vector<CameraPacket> out;
    for (const CameraPacket& p : transport.sent) {
      if (p.opcode() == opcode) out.push_back(p);
    }
    return out;
  }

  int SearchesSent() const {
    int n = 0;
    for (const CameraPacket& p : transport.sent) n += p.opcode() == OPC_SEARCH;
    return n;
  }

  std::uint32_t virtualTick() const { return static_cast<std::uint32_t>(loop.Now().count()); }

  VirtualEventLoop loop;
  FakeTransport transport;
  FakeMainView view;
  RecordingMessages messages;
  FakeDialogs dialogs;
  FakeDesktop desktop;
  FakeUpdates updates;
  CNorvaneDlg dlg{{loop, transport, view, messages, dialogs, desktop, updates, [this] { return virtualTick(); }}};
};

}  // namespace norvane::testing
