// The desktop program's parts, made once: Qt's event loop for the core, the
// camera link over UDP, the firmware uploads over TCP, and the main window
// they are handed to. Tests that run the window over fakes make it themselves.
// The window remembers its whole scans in the inventory at the path given
// (the program gives the default one); none without a path.
// The uploader's trace goes to `uploadTrace`: nowhere unless the operator
// asked (UploadTrace.h).
#pragma once

#include <QObject>
#include <string>

#include "discovery/ScanDiagnosis.h"
#include "discovery/StatusLine.h"
#include "discovery/UdpCameraTransport.h"
#include "net/LocalInterfaces.h"
#include "qt/InterfaceChooser.h"
#include "qt/MainWindow.h"
#include "qt/QtEventLoop.h"
#include "update/SocketUpdateBackend.h"

namespace norvane::qt {

class DesktopProgram {
 public:
  // `auditPath`: the audit log's (empty: none).
  explicit DesktopProgram(const std::string& inventoryPath = {}, CBrellUpdater::Debug uploadTrace = nullptr,
                          const std::string& auditPath = {})
      : m_updates(NetworkSettings{}.progressPort, UpdateTimeouts{}, std::move(uploadTrace)) {
    // The status line tells where the scan searched and why it found nobody.
    CNorvaneDlg& dlg = m_window.Dialog();
    dlg.searchedInterfaces = [this] {
      return SearchedInterfacesOf(ListLocalInterfaces().value_or(std::vector<LocalInterface>{}),
                                  m_transport.Settings());
    };
    dlg.diagnoseScan = [this](bool replySeen, const Status& started) {
      return DiagnoseScan(replySeen, started, m_transport.Settings());
    };
    // The interface chosen next to START SCAN carries the searches and every command.
    InterfaceChooser* chooser = m_window.Interfaces();
    QObject::connect(chooser, &InterfaceChooser::chosen, &m_context, [this, chooser] {
      m_transport.SetOnlyInterface(chooser->Chosen());
      m_window.Dialog().InterfaceChosen();
    });
    dlg.UseInventory(inventoryPath);
    dlg.UseAudit(auditPath);
  }
  DesktopProgram(const DesktopProgram&) = delete;
  DesktopProgram& operator=(const DesktopProgram&) = delete;

  QtEventLoop& Loop() { return m_loop; }
  const UdpCameraTransport& Transport() const { return m_transport; }
  MainWindow& Window() { return m_window; }

 private:
  // Posted work and timers belong to this object, so none outlives the parts.
  QObject m_context;
  QtEventLoop m_loop{&m_context};
  UdpCameraTransport m_transport{m_loop};
  SocketUpdateBackend m_updates;
  MainWindow m_window{m_loop, m_transport, m_updates};
};

}  // namespace norvane::qt
