// What the window does to its selection in one go: drop rows (or the whole
// table), open web pages, or send each camera a command built from its own
// stored reply.
#pragma once

#include <functional>

#include <string>
#include "base/Result.h"
#include "base/Signal.h"
#include "discovery/CameraTable.h"
#include "discovery/CameraTransport.h"

namespace norvane {

// The list operations, numbered as the window's commands number them.
enum class ListOp {
  kUpdateComplete = 0,
  kAllClear = 1,
  kDelete = 2,
  kWebViewer = 3,
  kDhcp = 4,
  kReboot = 5,
  kAutoIp = 6,
  kMacChange = 7,
  kFactory = 9,
  kCamZoomIn = 11,
  kCamZoomOut = 12,
  kCamFullZoomIn = 15,
  kCamFullZoomOut = 16,
  kCamFullZoomStop = 17,
  kKeyUp = 20,
  kKeyDown = 21,
  kKeyLeft = 22,
  kKeyRight = 23,
  kKeyCenter = 24,
};

// What the DHCP and Auto-IP commands switch to: the mode dialogs' choice.
struct ModeChoices {
  bool dhcpOn = false;
  bool autoIpOn = false;
};

class ListOperations {
 public:
  // Opens a web page in the desktop's browser; nothing without a desktop.
  using UrlOpener = std::function<void(const std::string& url)>;

  ListOperations(CameraTable& table, CameraTransport& transport, UrlOpener openUrl)
      : m_table(table), m_transport(transport), m_openUrl(std::move(openUrl)) {}

  // Applies `op` to each selected row, top row first. The mode commands send
  // what `choices` say; the MAC change sends `macCommand` once for every
  // selected row (nothing when it is null). Returns how many rows were
  // selected; all-clear ignores the selection, empties the table and returns -1.
  int Run(ListOp op, const ModeChoices& choices, const CameraPacket* macCommand);

  // Opens http://address:port at the address the row's camera answers from
  // (its record's own address only when that is not known: what a record
  // says of itself is any host's word, and an upload goes there too), with
  // the record's port. Made of numbers only, so a camera's texts can never
  // reach the browser.
  void OpenWebPage(const CameraRow& row);

  struct Events {
    Signal<const Error&> failed;  // a datagram could not be sent
  };
  Events events;

 private:
  void Send(const CameraPacket& record);

  CameraTable& m_table;
  CameraTransport& m_transport;
  UrlOpener m_openUrl;
};

}  // namespace norvane
