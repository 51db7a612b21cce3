// Fuzzes everything a datagram on the reply port reaches: the length check, the
// reply test, the camera table and its row texts, and sorting by every column.
// Input: datagrams, each a 2-byte big-endian length and that many bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzWindow.h"
#include "base/DisplayText.h"
#include "discovery/CameraText.h"

using namespace norvane;
using namespace norvane::testing;

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzWindow window;
  auto& [loop, transport, view, messages, dialogs, desktop, updates, dlg] = window;
  dlg.OnCommandButton(IDC_START_SCAN);

  std::size_t datagrams = 0;
  while (size >= 2) {
    const std::size_t length = std::min<std::size_t>((std::size_t{data[0]} << 8) | data[1], size - 2);
    transport.Deliver(std::span<const std::uint8_t>(data + 2, length));
    loop.RunPending();
    data += 2 + length;
    size -= 2 + length;
    ++datagrams;
  }

  // Every listed camera is a valid reply, listed once, with texts that display.
  const CameraTable& table = dlg.Table();
  Require(static_cast<std::size_t>(table.RowCount()) <= datagrams);
  for (int i = 0; i < table.RowCount(); ++i) {
    const CameraRow& row = table.Row(i);
    Require(row.packet.Get(fields::magic) == CAMERA_MAGIC);
    for (const std::string& text : row.texts) {
      Require(ToDisplayText(text) == text);
      Require(EscapeForDisplay(text) == text);  // nothing left that could act on a terminal
    }
    for (int j = i + 1; j < table.RowCount(); ++j) {
      Require(row.packet.Get(fields::macAddr) != table.Row(j).packet.Get(fields::macAddr));
    }
  }
  // Sorting by each column, both ways, keeps every row.
  const int rows = table.RowCount();
  for (int column = 0; column < kColumnCount; ++column) {
    dlg.OnColumnClick(column);
    dlg.OnColumnClick(column);
    Require(table.RowCount() == rows);
  }
  return 0;
}
