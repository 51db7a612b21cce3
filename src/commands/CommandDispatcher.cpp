// The command buttons, the double click and the context menu of the camera
// table: preconditions, operator messages, dialogs, then a list operation or a
// timed burst.
#include "app/NorvaneDlg.h"
#include "commands/ListOperationCodes.h"
#include "dialogs/IpChangeDlg.h"
#include "dialogs/MacChangeDlg.h"
#include "dialogs/NotifyDlg.h"
#include "dialogs/SelectDlg.h"
#include "res/Strings.h"

namespace norvane {

namespace {

// Buttons that send one datagram per selected row, with their operation.
int ListOpOfButton(int id) {
  // The codes come from ListOperationCodes.h; the result goes to OnCommandButton, which hands it
  // to RunListOp.
  switch (id) {
    case IDC_ZOOM_IN: return LST_OP_CAM_FULL_ZOOM_IN;
    case IDC_ZOOM_IN_STEP: return LST_OP_CAM_ZOOMIN;
    case IDC_ZOOM_OUT_STEP: return LST_OP_CAM_ZOOMOUT;
    case IDC_ZOOM_OUT: return LST_OP_CAM_FULL_ZOOM_OUT;
    case IDC_ZOOM_STOP: return LST_OP_CAM_FULL_ZOOM_STOP;
    case IDC_KEY_UP: return LST_OP_KEY_UP;
    case IDC_KEY_DOWN: return LST_OP_KEY_DOWN;
    case IDC_KEY_LEFT: return LST_OP_KEY_LEFT;
    case IDC_KEY_RIGHT: return LST_OP_KEY_RIGHT;
    case IDC_KEY_CENTER: return LST_OP_KEY_CENTER;
    // Not 0, because 0 is itself an operation (LST_OP_UPDATE_COMPLETE); the caller tests for a
    // negative value.
    default: return -1;
  }
}

}  // namespace

// Buttons with a handler of their own leave from inside the switch; what is left is looked up in
// ListOpOfButton, and an id unknown to both does nothing. The context menu, the scan timer and
// ConfirmAndRun come through here too, so a change to one case also changes what they do.
void CNorvaneDlg::OnCommandButton(int id) {
  switch (id) {
    // One id both starts and stops: what it does depends on m_bScanning at the moment of the call.
    // OnTimer relies on this to end a scan.
    case IDC_START_SCAN:
      if (!m_transport.m_bScanning) {
        StartScan();
      } else {
        StopScan();
      }
      return;
    case IDC_IP_CHANGE: ChangeIp(); return;
    case IDC_ALL_CLEAR: RunListOp(LST_OP_ALL_CLEAR); return;
    case IDC_DELETE: RunListOp(LST_OP_DELETE); return;
    case IDC_WEB_VIEWER: RunListOp(LST_OP_WEB_VIEWER); return;
    case IDC_DHCP: ChangeMode(MODE_DHCP); return;
    case IDC_AUTO_IP: ChangeMode(MODE_AUTO_IP); return;
    case IDC_REBOOT: ConfirmAndRun(NOTIFY_REBOOT, LST_OP_REBOOT); return;
    case IDC_FACTORY: ConfirmAndRun(NOTIFY_FACTORY, LST_OP_FACTORY); return;
    case IDC_MAC: ChangeMac(); return;
    case IDC_UPDATE: UpdateCommand(); return;
    case IDC_BROWSE: OnBrowseUpdateFile(); return;
    default: break;
  }
  const int listOp = ListOpOfButton(id);
  // The code is tested first, so that NeedsSelection is asked only for an id that is one of the
  // zoom or key buttons.
  if (listOp < 0 || !NeedsSelection()) return;
  if (id == IDC_KEY_CENTER) EnableCommandButtons(1, 0);
  RunListOp(listOp);
}

// The dialog starts from the first selected camera's record, and the record it hands back becomes
// the command for the whole selection. The burst is started last, once the command and the range
// choice are stored.
void CNorvaneDlg::ChangeIp() {
  if (!NeedsSelection()) return;
  // NextSelected returns the row at the cursor and moves the cursor on; 0 means that no selected
  // row is left. One camera in DHCP mode refuses the change for the whole selection, before any
  // state is touched.
  for (int cursor = m_cameraList.FirstSelectedCursor(); cursor != 0;) {
    const int row = m_cameraList.NextSelected(cursor);
    if (m_cameraList.Row(row).packet.HasFlag(FLAG_DHCP)) {
      m_messages.ShowMessage("Please Change DHCP Mode OFF");
      return;
    }
  }
  m_nSelectedCount = m_cameraList.SelectedCount();
  // Dropped before the dialog opens, so that a cancelled dialog leaves no command of an earlier
  // change behind.
  m_ipCommandPacket.reset();

  CIpChangeDlg dlg;
  dlg.m_nSelectedCount = m_nSelectedCount;
  int cursor = m_cameraList.FirstSelectedCursor();
  dlg.m_packet = m_cameraList.Row(m_cameraList.NextSelected(cursor)).packet;
  if (m_dialogs.RunIpChange(dlg) == IDCANCEL) {
    EnableCommandButtons(1, 0);
    return;
  }
  EnableCommandButtons(0, 0);
  m_ipCommandPacket = dlg.m_packet;
  m_bContinuousIp = dlg.m_bContinuous;
  StartBurst(m_ipChangeBurst);
}

// Any mode other than MODE_DHCP is handled as Auto-IP, both for the remembered choice and for the
// burst.
void CNorvaneDlg::ChangeMode(int mode) {
  if (!NeedsSelection()) return;
  // A reference to the member, not a copy: the dialog opens with the choice made last time, and
  // the assignment after it stores the new one. Cancel returns before that and keeps the old
  // choice.
  int& choice = mode == MODE_DHCP ? m_nDhcpChoice : m_nAutoIpChoice;
  CSelectDlg dlg;
  dlg.SetParams(m_cameraList.SelectedCount(), mode, choice);
  if (m_dialogs.RunSelect(dlg) == IDCANCEL) {
    EnableCommandButtons(1, 0);
    return;
  }
  EnableCommandButtons(0, 0);
  choice = dlg.m_nChoice;
  StartBurst(mode == MODE_DHCP ? m_dhcpBurst : m_autoIpBurst);
}

// Shared by reboot and factory reset. Cancel leaves the table and the scan as they are.
void CNorvaneDlg::ConfirmAndRun(int notifyMode, int listOp) {
  if (!NeedsSelection()) return;
  CNotifyDlg dlg;
  dlg.m_nSelectedCount = m_cameraList.SelectedCount();
  dlg.m_nMode = notifyMode;
  if (m_dialogs.RunNotify(dlg) == IDCANCEL) return;
  // The order matters: the command works on the selected rows, so they can be deleted only after
  // it has gone out. The scan button comes last, so that a scan it starts lists cameras afresh
  // from their replies.
  RunListOp(listOp);
  RunListOp(LST_OP_DELETE);
  OnCommandButton(IDC_START_SCAN);
}

void CNorvaneDlg::ChangeMac() {
  if (!NeedsSelection()) return;
  m_nSelectedCount = m_cameraList.SelectedCount();
  // A MAC address has to name a single device, so one typed value cannot serve several cameras. An
  // empty selection has already returned above.
  if (m_nSelectedCount != 1) {
    m_messages.ShowMessage("MAC Change is possible just One Selected.");
    return;
  }
  CMacChangeDlg dlg;
  dlg.m_nSelectedCount = m_nSelectedCount;
  int cursor = m_cameraList.FirstSelectedCursor();
  dlg.m_packet = m_cameraList.Row(m_cameraList.NextSelected(cursor)).packet;
  if (m_dialogs.RunMacChange(dlg) == IDCANCEL) {
    EnableCommandButtons(1, 0);
    return;
  }
  // Nothing flushes the host's address-resolution cache here: that needs
  // privileges on Linux, and nothing would use its result.
  EnableCommandButtons(0, 0);
  m_macCommandPacket = dlg.m_packet;
  StartBurst(m_macBurst);
}

void CNorvaneDlg::OnTableDoubleClick() { RunListOp(LST_OP_WEB_VIEWER); }

void CNorvaneDlg::OnTableRightClick() {
  // No menu during a scan or an update, so none of its commands can be chosen then.
  if (m_transport.m_bScanning || m_bUpdating) return;
  std::vector<MenuItem> items;
  auto item = [](int id, int stringId) { return MenuItem{id, std::string(LoadString(stringId))}; };
  // With a selection the menu offers the commands for it; without one, only clearing a table that
  // has rows. An empty table gets no menu.
  if (NeedsSelection()) {
    items = {item(ID_MENU_IP_CHANGE, IDS_MENU_IP_CHANGE), item(ID_MENU_UPDATE, IDS_MENU_UPDATE),
             item(ID_MENU_DELETE, IDS_MENU_DELETE),       item(ID_MENU_DHCP, IDS_MENU_DHCP),
             item(ID_MENU_REBOOT, IDS_MENU_REBOOT),       item(ID_MENU_AUTO_IP, IDS_MENU_AUTO_IP)};
  } else if (m_cameraList.RowCount() > 0) {
    items = {item(ID_MENU_CLEAR, IDS_MENU_CLEAR)};
  } else {
    return;
  }
  RunContextMenuItem(m_desktop.TrackPopupMenu(items));
}

void CNorvaneDlg::RunContextMenuItem(int item) {
  // The chosen item is acted on directly: its id is never taken for a button's.
  switch (item) {
    case ID_MENU_IP_CHANGE: OnCommandButton(IDC_IP_CHANGE); break;
    case ID_MENU_UPDATE: OnCommandButton(IDC_UPDATE); break;
    case ID_MENU_DELETE: RunListOp(LST_OP_DELETE); break;
    case ID_MENU_DHCP: OnCommandButton(IDC_DHCP); break;
    case ID_MENU_REBOOT: OnCommandButton(IDC_REBOOT); break;
    case ID_MENU_AUTO_IP: OnCommandButton(IDC_AUTO_IP); break;
    case ID_MENU_CLEAR: m_cameraList.DeleteAll(); break;
    default: break;  // dismissed
  }
}

void CNorvaneDlg::OnTimer(int id) {
  if (id == TIMER_SCAN) {
    // Each tick sends one more search request and then moves the progress on by one. The tick that
    // brings it to SCAN_TICKS also presses the scan button, which stops the scan because
    // m_bScanning is still set.
    if (m_transport.m_bScanning) m_transport.SendPacket(BuildSearchRequest(m_tickCount()));
    if (m_scanProgress < SCAN_TICKS) SetScanProgress(m_scanProgress + 1);
    if (m_scanProgress == SCAN_TICKS) OnCommandButton(IDC_START_SCAN);
  } else if (id == TIMER_SCAN_STOP) {
    FinishScan();
  } else if (Burst* burst = FindBurst(id)) {
    OnBurstTick(*burst);
  }
}

}  // namespace norvane
