// The main window's logic on fakes and virtual time, fresh for each fuzz input.
#pragma once

#include "FakeDesktop.h"
#include "FakeDialogs.h"
#include "FakeMainView.h"
#include "FakeTransport.h"
#include "FakeUpdates.h"
#include "RecordingMessages.h"
#include "VirtualEventLoop.h"
#include "app/NorvaneDlg.h"

namespace norvane::testing {

struct FuzzWindow {
  FuzzWindow() { dlg.OnInitDialog(); }

  VirtualEventLoop loop;
  FakeTransport transport{loop};
  FakeMainView view;
  RecordingMessages messages;
  FakeDialogs dialogs;
  FakeDesktop desktop;
  FakeUpdates updates;
  // The tick count follows the loop's virtual time, as the searches' ticks do.
  CNorvaneDlg dlg{{loop, transport, view, messages, dialogs, desktop, updates,
                   [this] { return static_cast<std::uint32_t>(loop.Now().count()); }}};
};

}  // namespace norvane::testing
