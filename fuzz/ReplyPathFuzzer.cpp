// Fuzzes everything a datagram on the reply port reaches: the length check, the
// reply test, whether it answers a search of this run, who a camera is when
// its MAC address answers from several addresses (a move or a clone), the
// camera table and its row texts, a command's witness, and sorting by every
// column.
// Input: datagrams, each a control byte, a 2-byte big-endian length and that
// many bytes. The control byte's bits 0-1 pick the address it comes from
// (10.0.0.1, 10.0.0.2, 10.0.0.99, or not known); bit 2 lets 300 ms pass first
// (the next search goes out), bit 3 lets 1.5 s pass (past the answer time).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzWindow.h"
#include "base/DisplayText.h"
#include "discovery/CameraText.h"
#include "session/AnswerWitness.h"

using namespace norvane;
using namespace norvane::testing;

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

constexpr Ipv4Octets kSources[] = {{10, 0, 0, 1}, {10, 0, 0, 2}, {10, 0, 0, 99}, {0, 0, 0, 0}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzWindow window;
  auto& [loop, transport, view, messages, dialogs, desktop, updates, dialog] = window;
  // A plain reference: clang before 16 refuses a lambda that captures a structured binding.
  CNorvaneDlg& dlg = dialog;
  dlg.OnCommandButton(IDC_START_SCAN);
  // A command's witness of the first MAC address it hears, bound to its first source.
  AnswerWitness witness;
  std::optional<MacBytes> followed;
  std::optional<Ipv4Octets> followedFrom;
  const Connection following = dlg.Scan().events.replyReceived.Connect([&](const CameraReply& reply) {
    const MacBytes mac = reply.record.Get(fields::macAddr);
    if (!followed && reply.answered) {
      followed = mac;
      followedFrom = reply.origin.source;
      witness.Follow(mac, {reply.origin.source});
    }
    witness.OnReply(reply, dlg.Scan().SearchesSent());
  });

  std::size_t datagrams = 0;
  while (size >= 3) {
    const std::uint8_t control = data[0];
    const std::size_t length = std::min<std::size_t>((std::size_t{data[1]} << 8) | data[2], size - 3);
    if (control & 0x04) loop.AdvanceBy(std::chrono::milliseconds(300));
    if (control & 0x08) loop.AdvanceBy(std::chrono::milliseconds(1500));
    transport.Deliver(std::span<const std::uint8_t>(data + 3, length), {kSources[control & 0x03], {}, {}, {}});
    loop.RunPending();
    data += 3 + length;
    size -= 3 + length;
    ++datagrams;
  }

  // Every listed camera is a valid reply, listed once for each address it
  // answers from, with texts that display.
  const CameraTable& table = dlg.Table();
  Require(static_cast<std::size_t>(table.RowCount()) <= datagrams);
  int unanswered = 0;
  for (int i = 0; i < table.RowCount(); ++i) {
    const CameraRow& row = table.Row(i);
    const MacBytes mac = row.packet.Get(fields::macAddr);
    Require(row.packet.Get(fields::magic) == CAMERA_MAGIC);
    for (const std::string& text : row.texts) {
      Require(ToDisplayText(text) == text);
      Require(EscapeForDisplay(text) == text);  // nothing left that could act on a terminal
    }
    unanswered += row.answered ? 0 : 1;
    Require(table.IndexOf(mac, row.origin.source) == i);
    // A record that answered no search is no camera: lookups by MAC pass it by.
    const std::vector<int> withMac = table.RowsWithMac(mac);
    const bool inLookups = std::find(withMac.begin(), withMac.end(), i) != withMac.end();
    Require(inLookups == row.answered);
    // A clone is flagged exactly when another camera that answered shares the MAC address.
    Require(row.health.Has(HealthFlag::kDuplicateMac) == (row.answered && withMac.size() >= 2));
    Require(row.health.Has(HealthFlag::kUnanswered) == !row.answered);
    // A second address held back as a possible move is never a row of its own.
    if (row.move) {
      Require(row.move->reply.origin.source != row.origin.source);
      const int other = table.IndexOf(mac, row.move->reply.origin.source);
      Require(other < 0 || !table.Row(other).answered);
    }
  }
  Require(unanswered == table.UnansweredCount());
  Require(table.UnansweredCount() <= kMaxUnansweredRows);
  Require(table.RowCount() - table.UnansweredCount() <= kMaxCameraRows);
  // Answers from the followed camera's own address alone never dispute it.
  if (followed) {
    const std::vector<Ipv4Octets> from = witness.AnsweredFrom(*followed);
    Require(!witness.Disputed(*followed) || from.size() >= 2 || (from.size() == 1 && from[0] != *followedFrom));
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
