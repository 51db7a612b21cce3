// The camera table for other programs: the clipboard and files.
#include <chrono>
#include <memory>
#include <sstream>
#include <vector>

#include "app/NorvaneDlg.h"
#include "discovery/CameraColumns.h"
#include "discovery/CameraListing.h"
#include "discovery/CameraText.h"

namespace norvane {

namespace {

std::vector<int> SelectedRows(const CameraTable& table) {
  std::vector<int> rows;
  for (int cursor = table.FirstSelectedCursor(); cursor != 0;) rows.push_back(table.NextSelected(cursor));
  return rows;
}

std::vector<int> ShownRows(const CameraTable& table) {
  std::vector<int> rows;
  for (int row = 0; row < table.RowCount(); ++row) {
    if (table.Row(row).shown) rows.push_back(row);
  }
  return rows;
}

}  // namespace

std::string CNorvaneDlg::SelectedRowsText() const {
  std::vector<std::string> titles;
  titles.reserve(kColumnCount);
  for (int column = 0; column < kColumnCount; ++column) titles.emplace_back(WindowColumn(column).title);
  const std::vector<int> rows = SelectedRows(m_table);
  return rows.empty() ? std::string() : CopyText(m_table, rows, titles);
}

std::string CNorvaneDlg::SelectedAddressesText() const {
  std::string text;
  for (int row : SelectedRows(m_table)) text += FormatIpAddr(m_table.Row(row).packet.Get(fields::ipAddr)) + "\n";
  return text;
}

void CNorvaneDlg::CopySelectedRows() {
  if (std::string text = SelectedRowsText(); !text.empty()) m_desktop.CopyToClipboard(text);
}

void CNorvaneDlg::CopySelectedAddresses() {
  if (std::string text = SelectedAddressesText(); !text.empty()) m_desktop.CopyToClipboard(text);
}

void CNorvaneDlg::ExportRows() {
  if (m_table.RowCount() == 0) return;
  if (IsSaving()) return ShowError(SaveUnderWay());
  const bool report = !IsUpdating() && !m_session.Rollouts().Report().Empty();
  const std::optional<ExportChoice> choice = m_desktop.ChooseExportFile(NeedsSelection(), report);
  if (!choice) return;
  ExportRows(*choice, [this](const Status& saved) {
    if (!saved) ShowError(saved.GetError());
  });
}

void CNorvaneDlg::ExportRows(const ExportChoice& choice, std::function<void(const Status&)> done) {
  if (IsSaving()) return done(SaveUnderWay());
  if (choice.format == ExportFormat::RolloutReport) {
    // A copy, written out on the saver's thread: the rollout goes on meanwhile.
    auto report = std::make_shared<const RolloutReport>(m_session.Rollouts().Report());
    auto contents = [report] {
      std::ostringstream text;
      report->WriteJson(text);
      return std::move(text).str();
    };
    if (Status started = m_saver.Save(choice.path, contents, done); !started) done(started);
    return;
  }
  const ListingFormat format = choice.format == ExportFormat::Json ? ListingFormat::Json : ListingFormat::Csv;
  m_tableSave = std::make_unique<TableSave>(TableSave{choice, {}, 0, CameraListWriter(format), {}, std::move(done)});
  for (int row : choice.selectedOnly ? SelectedRows(m_table) : ShownRows(m_table)) {
    const CameraRow& camera = m_table.Row(row);
    m_tableSave->cameras.emplace_back(camera.packet.Get(fields::macAddr), camera.origin.source);
  }
  m_tableSave->writer.Begin(m_tableSave->text);
  SaveTableTurn();
}

void CNorvaneDlg::SaveTableTurn() {
  // Some 3 ms of rows (a few hundred), then the loop's other work.
  constexpr auto kTurnTime = std::chrono::microseconds(3000);
  constexpr std::size_t kRowsBetweenClockReads = 32;
  if (!m_tableSave) return;
  TableSave& save = *m_tableSave;
  const auto start = std::chrono::steady_clock::now();
  while (save.next < save.cameras.size()) {
    const auto& [mac, source] = save.cameras[save.next++];
    if (const int row = m_table.IndexOf(mac, source); row >= 0) save.writer.Add(m_table.Row(row), save.text);
    if (save.next % kRowsBetweenClockReads == 0 && !m_destroyed &&
        std::chrono::steady_clock::now() - start >= kTurnTime) {
      // Room for the whole text at once, as the rows so far foretell it: a
      // text grown by doubling would hold up to twice its size, and the old
      // copy beside the new while it grows (some 25 MiB at 20,000 rows).
      if (!save.reserved) {
        const double perRow = static_cast<double>(save.text.size()) / static_cast<double>(save.next);
        save.text.reserve(static_cast<std::size_t>(perRow * static_cast<double>(save.cameras.size()) * 1.05));
        save.reserved = true;
      }
      // On a timer's ticks, not as posted work: a chain of posted turns
      // would hold back the scan's own timers.
      m_loop.SetTimer(TIMER_SAVE_TURN, std::chrono::milliseconds(1), [this] { SaveTableTurn(); });
      return;
    }
  }
  m_loop.KillTimer(TIMER_SAVE_TURN);
  SaveTableText();
}

void CNorvaneDlg::SaveTableText() {
  const std::unique_ptr<TableSave> save = std::move(m_tableSave);
  save->writer.End(save->text);
  auto text = std::make_shared<std::string>(std::move(save->text));
  if (Status started = m_saver.Save(
          save->choice.path, [text] { return std::move(*text); }, save->done);
      !started) {
    save->done(started);
  }
}

}  // namespace norvane
