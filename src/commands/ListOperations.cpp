// One action over the selected rows: delete them, open their web pages, or
// send each camera its own last reply turned into a command.
#include "app/NorvaneDlg.h"
#include "commands/ListOperationCodes.h"
#include "discovery/CameraText.h"

namespace norvane {

namespace {

// The opcode each sending operation writes into the row's record, or 0.
std::uint8_t OpcodeOf(int code) {
  switch (code) {
    case LST_OP_UPDATE_COMPLETE: return OPC_UPDATE_COMPLETE;
    case LST_OP_REBOOT: return OPC_REBOOT;
    case LST_OP_FACTORY: return OPC_FACTORY;
    case LST_OP_CAM_ZOOMIN: return OPC_ZOOM_IN_STEP;
    case LST_OP_CAM_ZOOMOUT: return OPC_ZOOM_OUT_STEP;
    case LST_OP_CAM_FULL_ZOOM_IN: return OPC_ZOOM_IN;
    case LST_OP_CAM_FULL_ZOOM_OUT: return OPC_ZOOM_OUT;
    case LST_OP_CAM_FULL_ZOOM_STOP: return OPC_ZOOM_STOP;
    case LST_OP_KEY_UP: return OPC_KEY_UP;
    case LST_OP_KEY_DOWN: return OPC_KEY_DOWN;
    case LST_OP_KEY_LEFT: return OPC_KEY_LEFT;
    case LST_OP_KEY_RIGHT: return OPC_KEY_RIGHT;
    case LST_OP_KEY_CENTER: return OPC_KEY_CENTER;
    default: return 0;
  }
}

}  // namespace

void CNorvaneDlg::OpenWebPage(const CameraPacket& record) {
  // Made of the numeric fields only, so a camera's texts can never reach the browser.
  const auto port = static_cast<std::int32_t>(record.Get(fields::httpPort));
  m_desktop.OpenUrl("http://" + FormatIpAddr(record.Get(fields::ipAddr)) + ":" + std::to_string(port));
}

bool CNorvaneDlg::RunListOp(int code) {
  if (code == LST_OP_ALL_CLEAR) {
    m_cameraList.DeleteAll();
    return true;
  }
  m_nSelectedCount = m_cameraList.SelectedCount();
  if (m_nSelectedCount == 0) return false;

  for (int cursor = m_cameraList.FirstSelectedCursor(); cursor != 0;) {
    const int row = m_cameraList.NextSelected(cursor);  // the next one is taken before acting
    CameraPacket& record = m_cameraList.Row(row).packet;
    switch (code) {
      case LST_OP_DELETE:
        m_cameraList.DeleteRow(row);
        cursor = m_cameraList.FirstSelectedCursor();  // the rows behind moved down
        break;
      case LST_OP_WEB_VIEWER: OpenWebPage(record); break;
      case LST_OP_DHCP:
        MakeCommand(record, OPC_SET_DHCP);
        record.SetFlag(FLAG_DHCP, m_nDhcpChoice != 0);
        m_transport.SendPacket(record);
        break;
      case LST_OP_AUTO_IP:
        MakeCommand(record, OPC_SET_AUTO_IP);
        record.SetFlag(FLAG_AUTO_IP, m_nAutoIpChoice != 0);
        m_transport.SendPacket(record);
        break;
      case LST_OP_MAC_CHANGE:
        // The MAC burst's own datagram, once per selected row; nothing without one.
        if (m_macCommandPacket) {
          MakeCommand(*m_macCommandPacket, OPC_SET_MAC);
          m_transport.SendPacket(*m_macCommandPacket);
        }
        break;
      default:
        if (const std::uint8_t opcode = OpcodeOf(code)) {
          MakeCommand(record, opcode);
          m_transport.SendPacket(record);
        }
        break;
    }
  }
  return true;
}

}  // namespace norvane
