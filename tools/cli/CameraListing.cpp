#include "CameraListing.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <vector>

#include "base/SpreadsheetCell.h"
#include "discovery/CameraText.h"

namespace norvane::cli {

namespace {

struct Field {
  const char* key;      // JSON key and CSV column
  const char* heading;  // table heading
  int column;           // the desktop column it shows
};

constexpr std::array<Field, 15> kFields = {{
    {"mac", "MAC Address", COL_MAC},
    {"ip", "IP Address", COL_IP},
    {"gateway", "Gateway", COL_GATEWAY},
    {"netmask", "Net Mask", COL_NET_MASK},
    {"dns1", "DNS1", COL_DNS1},
    {"dns2", "DNS2", COL_DNS2},
    {"http_port", "HTTP", COL_HTTP_PORT},
    {"rtsp_port", "RTSP", COL_RTSP_PORT},
    {"firmware", "FW Ver.", COL_FW_VERSION},
    {"run_time_s", "Run Time", COL_RUN_TIME},
    {"auto_ip", "AUTO", COL_AUTO},
    {"dhcp", "DHCP", COL_DHCP},
    {"user_id", "User ID", COL_USER_ID},
    {"seen_via", "Seen via", COL_SEEN_VIA},
    {"flags", "Flags", COL_FLAGS},
}};

// The value a script gets: numbers as numbers, and the user id as the camera
// sent it (as valid UTF-8), not in the escaped form the table shows.
nlohmann::json JsonValue(const CameraRow& row, const Field& field) {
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

// A value as a CSV cell: a text guarded against being run as a formula by the
// spreadsheet that opens the file, a number or truth value as it is.
std::string CellText(const nlohmann::json& value) {
  if (value.is_array()) {  // the flags, by name
    std::string joined;
    for (const auto& item : value) joined += (joined.empty() ? "" : ", ") + item.get<std::string>();
    return joined;
  }
  return value.is_string() ? GuardSpreadsheetCell(value.get<std::string>()) : value.dump();
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

void PrintCameras(const CameraTable& table, Format format, std::ostream& out) {
  std::vector<std::array<nlohmann::json, kFields.size()>> rows;
  for (int i = 0; i < table.RowCount(); ++i) {
    auto& values = rows.emplace_back();
    for (std::size_t f = 0; f < kFields.size(); ++f) values[f] = JsonValue(table.Row(i), kFields[f]);
  }

  if (format == Format::Json) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& values : rows) {
      nlohmann::json camera;
      for (std::size_t f = 0; f < kFields.size(); ++f) camera[kFields[f].key] = values[f];
      list.push_back(std::move(camera));
    }
    out << list.dump(2) << "\n";
    return;
  }
  if (format == Format::Csv) {
    for (std::size_t f = 0; f < kFields.size(); ++f) out << (f ? "," : "") << kFields[f].key;
    out << "\n";
    for (const auto& values : rows) {
      for (std::size_t f = 0; f < kFields.size(); ++f) out << (f ? "," : "") << CsvField(CellText(values[f]));
      out << "\n";
    }
    return;
  }
  // For a person: the texts exactly as the desktop's columns show them, so with
  // the control characters of a user id escaped.
  auto textOf = [&](int row, std::size_t f) -> const std::string& {
    return table.Row(row).texts[static_cast<std::size_t>(kFields[f].column)];
  };
  std::array<std::size_t, kFields.size()> widths{};
  for (std::size_t f = 0; f < kFields.size(); ++f) {
    widths[f] = std::string(kFields[f].heading).size();
    for (int i = 0; i < table.RowCount(); ++i) widths[f] = std::max(widths[f], textOf(i, f).size());
  }
  auto line = [&](auto text) {
    for (std::size_t f = 0; f < kFields.size(); ++f) {
      const std::string cell = text(f);
      out << cell << std::string(widths[f] - cell.size() + 2, ' ');
    }
    out << "\n";
  };
  line([&](std::size_t f) { return std::string(kFields[f].heading); });
  for (int i = 0; i < table.RowCount(); ++i) line([&](std::size_t f) { return textOf(i, f); });
  out << table.RowCount() << " camera(s)\n";
}

}  // namespace norvane::cli
