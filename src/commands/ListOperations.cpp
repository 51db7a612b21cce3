#include "commands/ListOperations.h"

#include "discovery/CameraText.h"

namespace norvane {

namespace {

// The opcode each sending operation writes into the row's record, or 0.
std::uint8_t OpcodeOf(ListOp op) {
  switch (op) {
    case ListOp::kUpdateComplete: return OPC_UPDATE_COMPLETE;
    case ListOp::kReboot: return OPC_REBOOT;
    case ListOp::kFactory: return OPC_FACTORY;
    case ListOp::kCamZoomIn: return OPC_ZOOM_IN_STEP;
    case ListOp::kCamZoomOut: return OPC_ZOOM_OUT_STEP;
    case ListOp::kCamFullZoomIn: return OPC_ZOOM_IN;
    case ListOp::kCamFullZoomOut: return OPC_ZOOM_OUT;
    case ListOp::kCamFullZoomStop: return OPC_ZOOM_STOP;
    case ListOp::kKeyUp: return OPC_KEY_UP;
    case ListOp::kKeyDown: return OPC_KEY_DOWN;
    case ListOp::kKeyLeft: return OPC_KEY_LEFT;
    case ListOp::kKeyRight: return OPC_KEY_RIGHT;
    case ListOp::kKeyCenter: return OPC_KEY_CENTER;
    // 0 tells Run to send nothing.
    default: return 0;
  }
}

}  // namespace

void ListOperations::OpenWebPage(const CameraRow& row) {
  const CameraPacket& record = CurrentRecord(row);
  const Ipv4Octets& source = CurrentOrigin(row).source;
  const Ipv4Octets address = source != Ipv4Octets{} ? source : record.Get(fields::ipAddr);
  const auto port = static_cast<std::int32_t>(record.Get(fields::httpPort));
  if (m_openUrl) m_openUrl("http://" + FormatIpAddr(address) + ":" + std::to_string(port));
}

void ListOperations::Send(const CameraPacket& record) {
  if (const Status sent = m_transport.SendPacket(record); !sent) events.failed.Emit(sent.GetError());
}

int ListOperations::Run(ListOp op, const ModeChoices& choices, const CameraPacket* macCommand) {
  if (op == ListOp::kAllClear) {
    m_table.DeleteAll();
    return -1;
  }
  const int selected = m_table.SelectedCount();
  for (int cursor = m_table.FirstSelectedCursor(); cursor != 0;) {
    const int row = m_table.NextSelected(cursor);  // the cursor already points past this row
    CameraPacket& record = m_table.Row(row).packet;
    switch (op) {
      case ListOp::kDelete:
        m_table.DeleteRow(row);
        cursor = m_table.FirstSelectedCursor();  // the rows behind moved down
        break;
      case ListOp::kWebViewer: OpenWebPage(m_table.Row(row)); break;
      case ListOp::kDhcp:
        MakeCommand(record, OPC_SET_DHCP);
        record.SetFlag(FLAG_DHCP, choices.dhcpOn);
        Send(record);
        break;
      case ListOp::kAutoIp:
        MakeCommand(record, OPC_SET_AUTO_IP);
        record.SetFlag(FLAG_AUTO_IP, choices.autoIpOn);
        Send(record);
        break;
      case ListOp::kMacChange:
        if (macCommand != nullptr) {
          CameraPacket command = *macCommand;
          MakeCommand(command, OPC_SET_MAC);
          Send(command);
        }
        break;
      default:
        if (const std::uint8_t opcode = OpcodeOf(op)) {
          MakeCommand(record, opcode);
          Send(record);
        }
        break;
    }
  }
  return selected;
}

}  // namespace norvane
