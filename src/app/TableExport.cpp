// The camera table for other programs: the clipboard and files.
#include <sstream>
#include <vector>

#include "app/NorvaneDlg.h"
#include "discovery/CameraListing.h"
#include "discovery/CameraText.h"
#include "net/AtomicFile.h"
#include "res/Strings.h"

namespace norvane {

namespace {

// Cursor 0 means no further row, so an empty selection skips the loop. The loop has no step of its
// own: NextSelected returns the row and moves the cursor on.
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

// No selection gives an empty text rather than a lone title line, which is how CopySelectedRows
// knows to leave the clipboard alone. The titles follow the order of kCameraColumns.
std::string CNorvaneDlg::SelectedRowsText() const {
  std::vector<std::string> titles;
  titles.reserve(std::size(kCameraColumns));
  for (const ColumnSpec& column : kCameraColumns) titles.emplace_back(LoadString(column.titleStringId));
  const std::vector<int> rows = SelectedRows(m_table);
  return rows.empty() ? std::string() : CopyText(m_table, rows, titles);
}

// Each address ends with a newline, the last one too: two rows give two complete lines.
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
  // The rollout report is offered only between batches and only when it has content.
  const bool report = !IsUpdating() && !m_session.Rollouts().Report().Empty();
  const std::optional<ExportChoice> choice = m_desktop.ChooseExportFile(NeedsSelection(), report);
  // A cancelled choice ends quietly; only a failed write is told.
  if (!choice) return;
  if (const Status saved = ExportRows(*choice); !saved) ShowError(saved.GetError());
}

Status CNorvaneDlg::ExportRows(const ExportChoice& choice) {
  // The report comes from the last rollout, so this branch ignores the table's rows and
  // selectedOnly.
  if (choice.format == ExportFormat::RolloutReport) {
    std::ostringstream report;
    m_session.Rollouts().Report().WriteJson(report);
    return WriteFileAtomically(choice.path, report.str());
  }
  // Without selectedOnly, hidden rows are left out: of five rows with two hidden, three are
  // written.
  const std::vector<int> rows = choice.selectedOnly ? SelectedRows(m_table) : ShownRows(m_table);
  // Any format other than Json is written as CSV here.
  const ListingFormat format = choice.format == ExportFormat::Json ? ListingFormat::Json : ListingFormat::Csv;
  return WriteFileAtomically(choice.path, CameraListText(m_table, rows, format));
}

}  // namespace norvane
