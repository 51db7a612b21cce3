#include "discovery/CameraListing.h"

#include <algorithm>
#include <array>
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
#include "discovery/ListingFields.h"

namespace norvane {

namespace {

using FieldValues = std::array<nlohmann::json, kListingFields.size()>;

// The value a script gets: numbers as numbers, and the user id as the camera
// sent it (as valid UTF-8), not in the escaped form the table shows.
nlohmann::json JsonValue(const CameraRow& row, const ListingField& field) {
  if (field.column == kFirmwareTextField) return ToDisplayText(row.packet.Get(fields::fwVersion));
  const std::string& text = row.texts[static_cast<std::size_t>(field.column)];
  switch (field.column) {
    case COL_USER_ID: return ToDisplayText(row.packet.Get(fields::userId));
    case COL_HTTP_PORT: return static_cast<std::int32_t>(row.packet.Get(fields::httpPort));
    case COL_RTSP_PORT: return static_cast<std::int32_t>(row.packet.Get(fields::rtspPort));
    case COL_RUN_TIME: return row.packet.Get(fields::runTime);
    case COL_AUTO: return row.packet.HasFlag(FLAG_AUTO_IP);
    case COL_DHCP: return row.packet.HasFlag(FLAG_DHCP);
    case COL_FLAGS: {
      nlohmann::json names = nlohmann::json::array();
      for (HealthFlag flag : kHealthFlags) {
        if (row.health.Has(flag)) names.push_back(std::string(ToString(flag)));
      }
      return names;
    }
    default: return text;
  }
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

std::vector<std::pair<std::string, std::string>> ListingTexts(const CameraRow& row) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (const ListingField& field : kListingFields) {
    const nlohmann::json value = JsonValue(row, field);
    std::string text;
    if (value.is_string()) {
      text = value.get<std::string>();
    } else if (value.is_array()) {
      for (const auto& name : value) text += (text.empty() ? "" : ", ") + name.get<std::string>();
    } else {
      text = value.dump();
    }
    texts.emplace_back(field.key, std::move(text));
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
// (an interface's name) too.
// The fields a narrow terminal does without, the least useful first; the MAC
// address, the address, the firmware and the flags always stay.
constexpr std::string_view kDroppedFirst[] = {"dns2",    "dns1",    "rtsp_port", "http_port", "run_time_s", "fw_ver",
                                              "gateway", "netmask", "auto_ip",   "dhcp",      "seen_via",   "user_id"};

void WriteTable(const CameraTable& table, std::span<const int> rows, std::ostream& out, ListingReader reader,
                std::size_t tableWidth) {
  auto textOf = [&](int row, std::size_t f) {
    const CameraRow& camera = table.Row(row);
    const int column = kListingFields[f].column;
    // The firmware text is the camera's, shown escaped as the user id is.
    if (column == kFirmwareTextField) return FirmwareText(camera.packet);
    const std::string& text = camera.texts[static_cast<std::size_t>(column)];
    return IsTerminal(reader) ? EscapeForDisplay(text) : text;
  };
  // Columns are as wide as what the eye sees of their texts, two apart.
  std::array<std::size_t, kListingFields.size()> widths{};
  for (std::size_t f = 0; f < kListingFields.size(); ++f) {
    widths[f] = DisplayWidth(kListingFields[f].heading);
    for (int row : rows) widths[f] = std::max(widths[f], DisplayWidth(textOf(row, f)));
  }
  std::array<bool, kListingFields.size()> shown{};
  shown.fill(true);
  std::size_t total = 0;
  for (std::size_t width : widths) total += width + 2;
  std::vector<std::string_view> leftOut;
  for (std::string_view key : kDroppedFirst) {
    if (tableWidth == 0 || total <= tableWidth) break;
    for (std::size_t f = 0; f < kListingFields.size(); ++f) {
      if (kListingFields[f].key != key) continue;
      shown[f] = false;
      total -= widths[f] + 2;
      leftOut.emplace_back(kListingFields[f].heading);
    }
  }
  // A flagged camera's row stands out in yellow on a terminal that shows colour.
  const bool colour = reader == ListingReader::kColourTerminal;
  auto line = [&](auto text, bool flagged) {
    if (colour && flagged) out << "\x1b[33m";
    for (std::size_t f = 0; f < kListingFields.size(); ++f) {
      if (!shown[f]) continue;
      const std::string cell = text(f);
      out << cell << std::string(widths[f] - std::min(widths[f], DisplayWidth(cell)) + 2, ' ');
    }
    if (colour && flagged) out << "\x1b[0m";
    out << "\n";
  };
  line([&](std::size_t f) { return std::string(kListingFields[f].heading); }, false);
  for (int row : rows) line([&](std::size_t f) { return textOf(row, f); }, table.Row(row).health.Any());
  out << rows.size() << " camera(s)";
  if (!leftOut.empty()) {
    out << "; left out to fit " << tableWidth << " columns (--wide shows them):";
    for (std::size_t i = 0; i < leftOut.size(); ++i) out << (i ? ", " : " ") << leftOut[i];
  }
  out << "\n";
}

// Columns whose text is a number; the rest are texts a formula could hide in.
bool IsNumberColumn(int column) { return column == COL_NUMBER || column == COL_HTTP_PORT || column == COL_RTSP_PORT; }

// A cell of the copied grid: guarded as CSV guards it, and without anything
// that would end the cell or the line early.
std::string CopyCell(const std::string& text, bool isNumber) {
  std::string cell = isNumber ? text : GuardSpreadsheetCell(text);
  std::replace_if(
      cell.begin(), cell.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
  return cell;
}

}  // namespace

CameraListWriter::CameraListWriter(ListingFormat format, ListingReader reader) : m_format(format), m_reader(reader) {}

void CameraListWriter::Begin(std::string& out) {
  if (m_format == ListingFormat::Json) {
    out += '[';
    return;
  }
  for (std::size_t f = 0; f < kListingFields.size(); ++f) {
    if (f) out += ',';
    out += kListingFields[f].key;
  }
  out += '\n';
}

void CameraListWriter::Add(const CameraRow& row, std::string& out) {
  FieldValues values;
  for (std::size_t f = 0; f < kListingFields.size(); ++f) values[f] = JsonValue(row, kListingFields[f]);
  if (m_format == ListingFormat::Csv) {
    for (std::size_t f = 0; f < kListingFields.size(); ++f) {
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
  for (std::size_t f = 0; f < kListingFields.size(); ++f) camera[kListingFields[f].key] = std::move(values[f]);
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
                     ListingReader reader, std::size_t tableWidth) {
  if (format == ListingFormat::Table) return WriteTable(table, rows, out, reader, tableWidth);
  out << CameraListText(table, rows, format, reader);
}

void WriteCameraList(const CameraTable& table, ListingFormat format, std::ostream& out, ListingReader reader) {
  std::vector<int> rows(static_cast<std::size_t>(table.RowCount()));
  std::iota(rows.begin(), rows.end(), 0);
  WriteCameraList(table, rows, format, out, reader);
}

std::string CameraListText(const CameraTable& table, std::span<const int> rows, ListingFormat format,
                           ListingReader reader) {
  if (format == ListingFormat::Table) {
    std::ostringstream out;
    WriteTable(table, rows, out, reader, 0);
    return std::move(out).str();
  }
  CameraListWriter writer(format, reader);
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
      text += (c ? "\t" : "") + CopyCell(table.Row(row).texts[static_cast<std::size_t>(c)], IsNumberColumn(c));
    }
    text += "\n";
  }
  return text;
}

}  // namespace norvane
