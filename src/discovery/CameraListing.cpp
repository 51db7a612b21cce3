#include "discovery/CameraListing.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <numeric>
#include <sstream>
#include <vector>

#include "base/CsvText.h"
#include "base/DisplayText.h"
#include "base/JsonText.h"
#include "base/MachineJson.h"
#include "base/SpreadsheetCell.h"
#include "discovery/CameraText.h"

namespace norvane {

namespace {

// The columns the lists write, in the order they write them.
std::vector<const CameraColumn*> ListedOf(std::span<const CameraColumn> columns) {
  std::vector<const CameraColumn*> listed;
  for (const CameraColumn& column : columns) {
    if (IsListed(column)) listed.push_back(&column);
  }
  return listed;
}

}  // namespace

std::vector<std::string> ListingFlagNames(const std::string& flagsText) {
  std::vector<std::string> names;
  for (std::size_t start = 0; start < flagsText.size();) {
    const std::size_t end = std::min(flagsText.find(", ", start), flagsText.size());
    if (end > start) names.push_back(flagsText.substr(start, end - start));
    start = end + 2;
  }
  return names;
}

std::vector<std::pair<std::string, std::string>> ListingTexts(const CameraRow& row,
                                                              std::span<const CameraColumn> columns) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (const CameraColumn* column : ListedOf(columns)) {
    const nlohmann::json value = column->value(row);
    std::string text;
    if (value.is_string()) {
      text = value.get<std::string>();
    } else if (value.is_array()) {
      for (const auto& name : value) text += (text.empty() ? "" : ", ") + name.get<std::string>();
    } else {
      text = value.dump();
    }
    texts.emplace_back(column->key, std::move(text));
  }
  return texts;
}

namespace {

// A value as a CSV field: a text (the flags by name, joined, too) on the one
// path every CSV text takes (CsvTextField), a number or truth value as it is.
std::string CsvCell(const nlohmann::json& value, ListingReader reader) {
  const CsvReader csvReader = IsTerminal(reader) ? CsvReader::kTerminal : CsvReader::kFileOrPipe;
  if (value.is_array()) {
    std::string joined;
    for (const auto& item : value) joined += (joined.empty() ? "" : ", ") + item.get<std::string>();
    return CsvTextField(joined, csvReader);
  }
  if (!value.is_string()) return CsvField(value.dump());
  return CsvTextField(value.get<std::string>(), csvReader);
}

// For a person: the texts exactly as the desktop's columns show them, so with
// the control characters of a user id escaped; for a terminal every other text
// (an interface's name) too. A narrow terminal does without the columns of a
// drop rank, the lowest first; the others always stay.
void WriteTable(const CameraTable& table, std::span<const int> rows, std::ostream& out, ListingReader reader,
                std::size_t tableWidth, std::span<const CameraColumn> columns) {
  const std::vector<const CameraColumn*> listed = ListedOf(columns);
  auto textOf = [&](int row, std::size_t f) {
    const CameraRow& camera = table.Row(row);
    const CameraColumn& column = *listed[f];
    // A text no window column shows is made as the column makes it (already
    // escaped where it is the camera's).
    if (column.id == kNotAWindowColumn) return column.cellText(camera.packet, row);
    const std::string& text = camera.texts[static_cast<std::size_t>(column.id)];
    return IsTerminal(reader) ? EscapeForDisplay(text) : text;
  };
  // Columns are as wide as what the eye sees of their texts, two apart.
  std::vector<std::size_t> widths(listed.size());
  for (std::size_t f = 0; f < listed.size(); ++f) {
    widths[f] = DisplayWidth(listed[f]->heading);
    for (int row : rows) widths[f] = std::max(widths[f], DisplayWidth(textOf(row, f)));
  }
  std::vector<bool> shown(listed.size(), true);
  std::size_t total = 0;
  for (std::size_t width : widths) total += width + 2;
  std::vector<std::size_t> droppable;
  for (std::size_t f = 0; f < listed.size(); ++f) {
    if (listed[f]->dropRank > 0) droppable.push_back(f);
  }
  std::stable_sort(droppable.begin(), droppable.end(),
                   [&](std::size_t a, std::size_t b) { return listed[a]->dropRank < listed[b]->dropRank; });
  std::vector<std::string_view> leftOut;
  for (std::size_t f : droppable) {
    if (tableWidth == 0 || total <= tableWidth) break;
    shown[f] = false;
    total -= widths[f] + 2;
    leftOut.emplace_back(listed[f]->heading);
  }
  // A flagged camera's row stands out in yellow on a terminal that shows colour.
  const bool colour = reader == ListingReader::kColourTerminal;
  auto line = [&](auto text, bool flagged) {
    if (colour && flagged) out << "\x1b[33m";
    for (std::size_t f = 0; f < listed.size(); ++f) {
      if (!shown[f]) continue;
      const std::string cell = text(f);
      out << cell << std::string(widths[f] - std::min(widths[f], DisplayWidth(cell)) + 2, ' ');
    }
    if (colour && flagged) out << "\x1b[0m";
    out << "\n";
  };
  line([&](std::size_t f) { return std::string(listed[f]->heading); }, false);
  for (int row : rows) line([&](std::size_t f) { return textOf(row, f); }, table.Row(row).health.Any());
  out << rows.size() << " camera(s)";
  if (!leftOut.empty()) {
    out << "; left out to fit " << tableWidth << " columns (--wide shows them):";
    for (std::size_t i = 0; i < leftOut.size(); ++i) out << (i ? ", " : " ") << leftOut[i];
  }
  out << "\n";
}

// A cell of the copied grid: guarded as CSV guards it, and without anything
// that would end the cell or the line early.
std::string CopyCell(const std::string& text, bool isNumber) {
  std::string cell = isNumber ? text : GuardSpreadsheetCell(text);
  std::replace_if(
      cell.begin(), cell.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
  return cell;
}

}  // namespace

CameraListWriter::CameraListWriter(ListingFormat format, ListingReader reader, std::span<const CameraColumn> columns)
    : m_format(format), m_reader(reader), m_columns(ListedOf(columns)) {}

void CameraListWriter::Begin(std::string& out) {
  if (m_format == ListingFormat::Json) {
    out += '[';
    return;
  }
  for (std::size_t f = 0; f < m_columns.size(); ++f) {
    if (f) out += ',';
    out += m_columns[f]->key;
  }
  out += '\n';
}

void CameraListWriter::Add(const CameraRow& row, std::string& out) {
  std::vector<nlohmann::json> values;
  values.reserve(m_columns.size());
  for (const CameraColumn* column : m_columns) values.push_back(column->value(row));
  if (m_format == ListingFormat::Csv) {
    for (std::size_t f = 0; f < m_columns.size(); ++f) {
      if (f) out += ',';
      out += CsvCell(values[f], m_reader);
    }
    out += '\n';
    return;
  }
  // Each camera as the list's element it is: indented one step under the
  // list, which its lines follow (no text of it holds a raw line break).
  nlohmann::json camera;
  camera[kJsonSchemaKey] = kJsonSchemaVersion;
  for (std::size_t f = 0; f < m_columns.size(); ++f) camera[std::string(m_columns[f]->key)] = std::move(values[f]);
  out += m_rows == 0 ? "\n  " : ",\n  ";
  const std::string text = DumpJson(camera, 2);
  for (const char c : text) {
    out += c;
    if (c == '\n') out += "  ";
  }
  ++m_rows;
}

void CameraListWriter::End(std::string& out) {
  if (m_format == ListingFormat::Json) out += m_rows == 0 ? "]\n" : "\n]\n";
}

void WriteCameraList(const CameraTable& table, std::span<const int> rows, ListingFormat format, std::ostream& out,
                     ListingReader reader, std::size_t tableWidth, std::span<const CameraColumn> columns) {
  if (format == ListingFormat::Table) return WriteTable(table, rows, out, reader, tableWidth, columns);
  out << CameraListText(table, rows, format, reader, columns);
}

void WriteCameraList(const CameraTable& table, ListingFormat format, std::ostream& out, ListingReader reader) {
  std::vector<int> rows(static_cast<std::size_t>(table.RowCount()));
  std::iota(rows.begin(), rows.end(), 0);
  WriteCameraList(table, rows, format, out, reader);
}

std::string CameraListText(const CameraTable& table, std::span<const int> rows, ListingFormat format,
                           ListingReader reader, std::span<const CameraColumn> columns) {
  if (format == ListingFormat::Table) {
    std::ostringstream out;
    WriteTable(table, rows, out, reader, 0, columns);
    return std::move(out).str();
  }
  CameraListWriter writer(format, reader, columns);
  std::string text;
  writer.Begin(text);
  for (int row : rows) writer.Add(table.Row(row), text);
  writer.End(text);
  return text;
}

std::string CopyText(const CameraTable& table, std::span<const int> rows, std::span<const std::string> titles) {
  std::string text;
  for (int c = 0; c < kColumnCount; ++c) {
    const auto index = static_cast<std::size_t>(c);
    text += (c ? "\t" : "") + (index < titles.size() ? CopyCell(titles[index], false) : std::string());
  }
  text += "\n";
  for (int row : rows) {
    for (int c = 0; c < kColumnCount; ++c) {
      text += (c ? "\t" : "") +
              CopyCell(table.Row(row).texts[static_cast<std::size_t>(c)], WindowColumn(c).textIsNumber);
    }
    text += "\n";
  }
  return text;
}

}  // namespace norvane
