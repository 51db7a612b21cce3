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
  CNorvaneDlg dlg{{loop, transport, view, messages, dialogs, desktop, updates, [] { return 0u; }}};
};

}  // namespace norvane::testing
