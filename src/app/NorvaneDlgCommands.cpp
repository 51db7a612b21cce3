// The command buttons, the double click, the context menu and the timers of
// the main window: preconditions, operator messages, dialogs, then a list
// operation or a timed burst.
#include "app/NorvaneDlg.h"
#include "commands/AddressSuggestion.h"
#include "dialogs/IpChangeDlg.h"
#include "dialogs/MacChangeDlg.h"
#include "discovery/CameraText.h"
#include "res/Strings.h"

namespace norvane {

namespace {

// Buttons that send one datagram per selected row, with their operation.
std::optional<ListOp> ListOpOfButton(int id) {
  switch (id) {
    case IDC_ZOOM_IN: return ListOp::kCamFullZoomIn;
    case IDC_ZOOM_IN_STEP: return ListOp::kCamZoomIn;
    case IDC_ZOOM_OUT_STEP: return ListOp::kCamZoomOut;
    case IDC_ZOOM_OUT: return ListOp::kCamFullZoomOut;
    case IDC_ZOOM_STOP: return ListOp::kCamFullZoomStop;
    case IDC_KEY_UP: return ListOp::kKeyUp;
    case IDC_KEY_DOWN: return ListOp::kKeyDown;
    case IDC_KEY_LEFT: return ListOp::kKeyLeft;
    case IDC_KEY_RIGHT: return ListOp::kKeyRight;
    case IDC_KEY_CENTER: return ListOp::kKeyCenter;
    default: return std::nullopt;
  }
}

// The state of `mode` that every selected row shares, none when they differ.
std::optional<bool> SharedModeOfSelection(const CameraTable& table, SelectMode mode) {
  const std::uint32_t flag = mode == SelectMode::kDhcp ? FLAG_DHCP : FLAG_AUTO_IP;
  std::optional<bool> shared;
  for (int cursor = table.FirstSelectedCursor(); cursor != 0;) {
    const bool on = table.Row(table.NextSelected(cursor)).packet.HasFlag(flag);
    if (shared.has_value() && *shared != on) return std::nullopt;
    shared = on;
  }
  return shared;
}

}  // namespace

void CNorvaneDlg::OnCommandButton(int id) {
  switch (id) {
    case IDC_START_SCAN:
      if (IsScanning()) {
        m_session.StopScanByOperator();
      } else if (m_session.Bursts().AnyRunning()) {
        // A scan now would empty the table the burst sends to; the scan that
        // follows the burst is the one asked for.
        m_scanAfterBurst = true;
        RequestStatusLine();
      } else {
        StartScan();
      }
      return;
    case IDC_IP_CHANGE: ChangeIp(); return;
    case IDC_ALL_CLEAR: RunListOp(ListOp::kAllClear); return;
    case IDC_DELETE: RunListOp(ListOp::kDelete); return;
    case IDC_WEB_VIEWER: RunListOp(ListOp::kWebViewer); return;
    case IDC_DHCP: ChangeMode(SelectMode::kDhcp); return;
    case IDC_AUTO_IP: ChangeMode(SelectMode::kAutoIp); return;
    case IDC_REBOOT: ConfirmAndRun(NotifyMode::kReboot, ListOp::kReboot); return;
    case IDC_FACTORY: ConfirmAndRun(NotifyMode::kFactory, ListOp::kFactory); return;
    case IDC_MAC: ChangeMac(); return;
    case IDC_UPDATE: UpdateCommand(); return;
    case IDC_BROWSE: OnBrowseUpdateFile(); return;
    default: break;
  }
  const std::optional<ListOp> op = ListOpOfButton(id);
  if (!op || !NeedsSelection()) return;
  if (id == IDC_KEY_CENTER) EnableCommandButtons(true);
  RunListOp(*op);
}

bool CNorvaneDlg::RunListOp(ListOp op) {
  const CameraPacket* macCommand = m_session.Bursts().MacCommand() ? &*m_session.Bursts().MacCommand() : nullptr;
  if (op == ListOp::kAllClear) {
    m_session.ListOps().Run(op, m_session.Bursts().Choices(), macCommand);
    if (!m_inventoryMarks.Empty()) SetInventoryMarks({});  // the gone rows go with the others
    RequestStatusLine();
    return true;
  }
  m_selectedCount = m_table.SelectedCount();
  if (m_selectedCount == 0) return false;
  m_session.ListOps().Run(op, m_session.Bursts().Choices(), macCommand);
  RequestStatusLine();
  return true;
}

bool CNorvaneDlg::SendIpChange(int count, bool continuous, const CameraPacket* packet) {
  return m_session.Bursts().SendIpChange(count, continuous, packet);
}

void CNorvaneDlg::ChangeIp() {
  if (!NeedsSelection()) return;
  if (const Status allowed = m_session.Operations().CanChangeIp(); !allowed) {
    ShowError(allowed.GetError());
    return;
  }
  m_selectedCount = m_table.SelectedCount();

  CIpChangeDlg dlg;
  dlg.m_nSelectedCount = m_selectedCount;
  int cursor = m_table.FirstSelectedCursor();
  const int firstRow = m_table.NextSelected(cursor);
  dlg.m_packet = m_table.Row(firstRow).packet;
  // In the order the cameras get their addresses, as the burst goes through them.
  for (int at = m_table.FirstSelectedCursor(); at != 0;) {
    const CameraPacket& camera = m_table.Row(m_table.NextSelected(at)).packet;
    dlg.m_targets.push_back({FormatMacUpper(camera.Get(fields::macAddr)), camera.Get(fields::ipAddr)});
  }
  if (m_selectedCount == 1) {
    if (const std::optional<AddressSuggestion> free = SuggestFreeAddress(m_table, firstRow)) {
      dlg.m_suggestion = CIpChangeDlg::Suggestion{SuggestionText(*free), free->address, free->mask};
    }
  }
  if (m_dialogs.RunIpChange(dlg) == DialogAnswer::kCancel) {
    EnableCommandButtons(true);
    return;
  }
  const IpChange change{dlg.m_packet, m_selectedCount, dlg.m_continuous, false};
  if (!ConfirmClones(ClonedCommand::kIpChange) || !ConfirmIpChange(change)) {
    EnableCommandButtons(true);
    return;
  }
  EnableCommandButtons(false);
  m_session.Marks().Begin(MarkedCommand::kIpChange, m_session.Operations().IpChangeChecks(change));
  if (const Status started = m_session.Operations().StartIpChange(change); !started) {
    ShowError(started.GetError());
  }
}

void CNorvaneDlg::ChangeMode(SelectMode mode) {
  if (!NeedsSelection()) return;
  // Preset from the cameras the command goes to, not from the last camera
  // listed: Apply untouched leaves each of them as it is, or, when they
  // differ, waits for the operator's choice.
  CSelectDlg dlg;
  dlg.SetParams(m_table.SelectedCount(), mode, SharedModeOfSelection(m_table, mode));
  // An answer without a choice (the cameras differ and none was made) sends nothing.
  if (m_dialogs.RunSelect(dlg) == DialogAnswer::kCancel || !dlg.HasChoice() ||
      !ConfirmClones(mode == SelectMode::kDhcp ? ClonedCommand::kDhcp : ClonedCommand::kAutoIp)) {
    EnableCommandButtons(true);
    return;
  }
  EnableCommandButtons(false);
  m_session.Marks().Begin(mode == SelectMode::kDhcp ? MarkedCommand::kDhcp : MarkedCommand::kAutoIp,
                          m_session.Operations().ModeChecks(mode, dlg.m_on));
  if (const Status started = m_session.Operations().StartModeChange(mode, dlg.m_on); !started)
    ShowError(started.GetError());
}

void CNorvaneDlg::ConfirmAndRun(NotifyMode mode, ListOp op) {
  if (!NeedsSelection()) return;
  CNotifyDlg dlg;
  dlg.m_nSelectedCount = m_table.SelectedCount();
  dlg.m_mode = mode;
  if (m_dialogs.RunNotify(dlg) == DialogAnswer::kCancel) return;
  if (!ConfirmClones(mode == NotifyMode::kFactory ? ClonedCommand::kFactory : ClonedCommand::kReboot)) return;
  m_selectedCount = m_table.SelectedCount();
  // Marked before the rows go and the scan starts: a scan that cannot start ends at once.
  m_session.Marks().Begin(op == ListOp::kFactory ? MarkedCommand::kFactory : MarkedCommand::kReboot,
                          m_session.Operations().RestartChecks(op));
  if (const Status restarted = m_session.Operations().RestartSelected(op); !restarted) ShowError(restarted.GetError());
}

void CNorvaneDlg::ChangeMac() {
  if (!NeedsSelection()) return;
  m_selectedCount = m_table.SelectedCount();
  if (m_selectedCount != 1) {
    m_messages.ShowMessage("MAC Change is possible just One Selected.");
    return;
  }
  CMacChangeDlg dlg;
  dlg.m_nSelectedCount = m_selectedCount;
  int cursor = m_table.FirstSelectedCursor();
  dlg.m_packet = m_table.Row(m_table.NextSelected(cursor)).packet;
  if (m_dialogs.RunMacChange(dlg) == DialogAnswer::kCancel || !ConfirmClones(ClonedCommand::kMacChange) ||
      !ConfirmMacChange(dlg.m_packet)) {
    EnableCommandButtons(true);
    return;
  }
  // Nothing flushes the host's address-resolution cache here: that needs
  // privileges on Linux, and nothing would use its result.
  EnableCommandButtons(false);
  m_session.Marks().Begin(MarkedCommand::kMacChange, m_session.Operations().MacChangeChecks(dlg.m_packet));
  if (const Status started = m_session.Operations().StartMacChange(dlg.m_packet); !started)
    ShowError(started.GetError());
}

bool CNorvaneDlg::ConfirmClones(ClonedCommand command) {
  const std::vector<CloneGroup> clones = FindSelectedClones(m_table);
  if (clones.empty()) return true;
  return m_dialogs.RunConfirm(kCloneConfirmTitle, CloneConfirmText(command, clones)) == DialogAnswer::kOk;
}

bool CNorvaneDlg::ConfirmIpChange(const IpChange& change) {
  const std::vector<std::string> findings = m_session.Operations().IpChangeFindings(change);
  if (findings.empty()) return true;
  return m_dialogs.RunConfirm(kIpChangeConfirmTitle, IpChangeConfirmText(findings)) == DialogAnswer::kOk;
}

bool CNorvaneDlg::ConfirmMacChange(const CameraPacket& command) {
  const std::vector<std::string> findings = m_session.Operations().MacChangeFindings(command);
  if (findings.empty()) return true;
  return m_dialogs.RunConfirm(kMacChangeConfirmTitle, MacChangeConfirmText(findings)) == DialogAnswer::kOk;
}

void CNorvaneDlg::OnTableDoubleClick() { RunListOp(ListOp::kWebViewer); }

void CNorvaneDlg::OnTableRightClick() {
  // During a scan or an update the keys still copy (Ctrl+C) and save (Ctrl+S).
  if (IsScanning() || IsUpdating() || m_table.RowCount() == 0) return;
  std::vector<MenuItem> items;
  auto item = [](int id, int stringId) { return MenuItem{id, std::string(LoadString(stringId))}; };
  if (NeedsSelection()) {
    items = {item(ID_MENU_IP_CHANGE, IDS_MENU_IP_CHANGE), item(ID_MENU_UPDATE, IDS_MENU_UPDATE),
             item(ID_MENU_DELETE, IDS_MENU_DELETE),       item(ID_MENU_DHCP, IDS_MENU_DHCP),
             item(ID_MENU_REBOOT, IDS_MENU_REBOOT),       item(ID_MENU_AUTO_IP, IDS_MENU_AUTO_IP)};
  } else {
    items = {item(ID_MENU_CLEAR, IDS_MENU_CLEAR)};
  }
  if (CanRetryFailed()) items.push_back(item(ID_MENU_RETRY_FAILED, IDS_MENU_RETRY_FAILED));
  // Not while another command's burst sends: its cameras are about to change.
  if (!CommandRunning()) items.push_back(item(ID_MENU_APPLY_PLAN, IDS_MENU_APPLY_PLAN));
  items.push_back({0, {}});  // what follows leaves the cameras alone
  if (NeedsSelection()) {
    items.push_back(item(ID_MENU_COPY, IDS_MENU_COPY));
    items.push_back(item(ID_MENU_COPY_IP, IDS_MENU_COPY_IP));
  }
  items.push_back(item(ID_MENU_EXPORT, IDS_MENU_EXPORT));
  RunContextMenuItem(m_desktop.TrackPopupMenu(items));
}

void CNorvaneDlg::RunContextMenuItem(int item) {
  // The chosen item is acted on directly: its id is never taken for a button's.
  switch (item) {
    case ID_MENU_IP_CHANGE: OnCommandButton(IDC_IP_CHANGE); break;
    case ID_MENU_UPDATE: OnCommandButton(IDC_UPDATE); break;
    case ID_MENU_DELETE: RunListOp(ListOp::kDelete); break;
    case ID_MENU_DHCP: OnCommandButton(IDC_DHCP); break;
    case ID_MENU_REBOOT: OnCommandButton(IDC_REBOOT); break;
    case ID_MENU_AUTO_IP: OnCommandButton(IDC_AUTO_IP); break;
    case ID_MENU_CLEAR:
      m_table.DeleteAll();
      RequestStatusLine();
      break;
    case ID_MENU_COPY: CopySelectedRows(); break;
    case ID_MENU_COPY_IP: CopySelectedAddresses(); break;
    case ID_MENU_EXPORT: ExportRows(); break;
    case ID_MENU_RETRY_FAILED: RetryFailed(); break;
    case ID_MENU_APPLY_PLAN: ApplyPlan(); break;
    default: break;  // dismissed
  }
}

void CNorvaneDlg::OnTimer(int id) {
  if (m_session.Scan().OnTimer(id)) return;
  m_session.Bursts().OnTimer(id);
}

}  // namespace norvane
