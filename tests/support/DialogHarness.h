// The main window's logic wired to fakes and virtual time: the fixture of
// every test of the scan, the sorting and the commands.
#pragma once

#include <gtest/gtest.h>

#include "CameraRecords.h"
#include "FakeMainView.h"
#include "FakeTransport.h"
#include "RecordingMessages.h"
#include "VirtualEventLoop.h"
#include "app/NorvaneDlg.h"
#include "res/ControlIds.h"

namespace norvane::testing {

class DialogHarness : public ::testing::Test {
 protected:
  using ms = std::chrono::milliseconds;

  DialogHarness() : transport(loop) {}

  void SetUp() override { ASSERT_TRUE(dlg.OnInitDialog()); }

  // A reply reaching the window the way the receive thread hands it over.
  void Reply(const CameraPacket& record) {
    transport.Deliver(record);
    loop.RunPending();
  }

  // Runs a whole scan in which `replies` arrive after the first tick.
  void ScanWith(std::initializer_list<CameraPacket> replies) {
    dlg.OnCommandButton(IDC_START_SCAN);
    loop.AdvanceBy(ms(300));
    for (const CameraPacket& r : replies) Reply(r);
    loop.AdvanceBy(ms(16'000));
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
  CNorvaneDlg dlg{{loop, transport, view, messages, [this] { return virtualTick(); }}};
};

}  // namespace norvane::testing
