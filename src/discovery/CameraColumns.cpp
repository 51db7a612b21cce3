#include "discovery/CameraColumns.h"

#include <array>
#include <nlohmann/json.hpp>

#include "base/Addresses.h"
#include "base/DisplayText.h"
#include "discovery/CameraText.h"
#include "discovery/RowTexts.h"

namespace norvane {

namespace {

// The window's text as it is, for the columns a script reads as the window shows them.
template <int kColumn>
nlohmann::json ShownText(const CameraRow& row) {
  return row.texts[kColumn];
}

template <int kColumn>
SortKey ShownTextKey(const CameraRow& row) {
  return {row.texts[kColumn], 0};
}

SortKey NoKey(const CameraRow&) { return {}; }

template <const Ipv4Field& kField>
std::string AddressCell(const CameraPacket& record, int) {
  return FormatIpAddr(record.Get(kField));
}

template <const Ipv4Field& kField>
SortKey AddressKey(const CameraRow& row) {
  return {{}, Ipv4ToNumber(row.packet.Get(kField))};
}

// Ports print as the signed 32-bit numbers they are read as.
template <const U32BeField& kField>
std::string PortCell(const CameraPacket& record, int) {
  return std::to_string(static_cast<std::int32_t>(record.Get(kField)));
}

template <const U32BeField& kField>
nlohmann::json PortValue(const CameraRow& row) {
  return static_cast<std::int32_t>(row.packet.Get(kField));
}

template <const U32BeField& kField>
SortKey PortKey(const CameraRow& row) {
  return {{}, row.packet.Get(kField)};
}

template <std::uint32_t kFlag>
std::string OnOffCell(const CameraPacket& record, int) {
  return record.HasFlag(kFlag) ? "ON" : "OFF";
}

template <std::uint32_t kFlag>
nlohmann::json OnOffValue(const CameraRow& row) {
  return row.packet.HasFlag(kFlag);
}

// A text the table fills in itself once the row is listed.
std::string EmptyCell(const CameraPacket&, int) { return {}; }

std::string NumberCell(const CameraPacket&, int index) { return std::to_string(index + 1); }

std::string FwVersionCell(const CameraPacket& record, int) {
  return FwVersionText(ToDisplayText(record.Get(fields::fwVersion)));
}

SortKey FwVersionKey(const CameraRow& row) { return {row.packet.Get(fields::fwVersion), 0}; }

// The firmware text is the camera's, shown escaped as the user id is.
std::string FirmwareCell(const CameraPacket& record, int) { return FirmwareText(record); }

nlohmann::json FirmwareValue(const CameraRow& row) { return ToDisplayText(row.packet.Get(fields::fwVersion)); }

std::string MacCell(const CameraPacket& record, int) { return FormatMacUpper(record.Get(fields::macAddr)); }

SortKey MacKey(const CameraRow& row) {
  std::uint64_t number = 0;
  for (std::uint8_t byte : row.packet.Get(fields::macAddr)) number = (number << 8) | byte;
  return {{}, number};
}

std::string RunTimeCell(const CameraPacket& record, int) {
  const std::uint32_t runTime = record.Get(fields::runTime);
  return runTime != 0 ? FormatRunTimeText(runTime) : std::string();
}

nlohmann::json RunTimeValue(const CameraRow& row) { return row.packet.Get(fields::runTime); }

SortKey RunTimeKey(const CameraRow& row) { return {FormatRunTime(row.packet.Get(fields::runTime)), 0}; }

std::string UpdateCell(const CameraPacket&, int) { return "Ready"; }

// Any host can answer with any user id: a control character in it must not
// break the row or reach a terminal that prints it.
std::string UserIdCell(const CameraPacket& record, int) {
  return EscapeForDisplay(ToDisplayText(record.Get(fields::userId)));
}

// A script gets the user id as the camera sent it (as valid UTF-8), not in
// the escaped form the table shows.
nlohmann::json UserIdValue(const CameraRow& row) { return ToDisplayText(row.packet.Get(fields::userId)); }

SortKey UserIdKey(const CameraRow& row) { return {row.packet.Get(fields::userId), 0}; }

nlohmann::json FlagsValue(const CameraRow& row) {
  nlohmann::json names = nlohmann::json::array();
  for (HealthFlag flag : kHealthFlags) {
    if (row.health.Has(flag)) names.push_back(std::string(ToString(flag)));
  }
  return names;
}

SortKey FlagsKey(const CameraRow& row) { return {{}, row.health.Bits()}; }

constexpr auto kNoValue = nullptr;

// clang-format off
constexpr std::array<CameraColumn, kColumnCount + 1> kColumns = {{
    {COL_NUMBER, "No.", "", "", 4, NumberCell, kNoValue, NoKey, SortOrder::kEqual, true,
     "The row's number, in the order the cameras were listed", 0},
    {COL_MAC, "MAC Address", "mac", "MAC Address", 17, MacCell, ShownText<COL_MAC>, MacKey, SortOrder::kNumber, false,
     "The camera's MAC address: the name every command is addressed by", 0},
    {COL_IP, "IP Address", "ip", "IP Address", 15, AddressCell<fields::ipAddr>, ShownText<COL_IP>,
     AddressKey<fields::ipAddr>, SortOrder::kNumber, false, "The address the camera says it has", 0},
    {COL_GATEWAY, "Gateway", "gateway", "Gateway", 15, AddressCell<fields::gateway>, ShownText<COL_GATEWAY>,
     AddressKey<fields::gateway>, SortOrder::kNumber, false, "The camera's default gateway", 7},
    {COL_NET_MASK, "Net Mask", "netmask", "Net Mask", 15, AddressCell<fields::netMask>, ShownText<COL_NET_MASK>,
     AddressKey<fields::netMask>, SortOrder::kNumber, false, "The camera's subnet mask", 8},
    {COL_DNS1, "DNS1", "dns1", "DNS1", 15, AddressCell<fields::dns1>, ShownText<COL_DNS1>, AddressKey<fields::dns1>,
     SortOrder::kNumber, false, "The camera's first name server", 2},
    {COL_DNS2, "DNS2", "dns2", "DNS2", 15, AddressCell<fields::dns2>, ShownText<COL_DNS2>, AddressKey<fields::dns2>,
     SortOrder::kNumber, false, "The camera's second name server", 1},
    {COL_HTTP_PORT, "HTTP(P)", "http_port", "HTTP", 5, PortCell<fields::httpPort>, PortValue<fields::httpPort>,
     PortKey<fields::httpPort>, SortOrder::kPort, true, "The port of the camera's web page", 4},
    {COL_RTSP_PORT, "RTSP(P)", "rtsp_port", "RTSP", 5, PortCell<fields::rtspPort>, PortValue<fields::rtspPort>,
     PortKey<fields::rtspPort>, SortOrder::kPort, true, "The port of the camera's video stream", 3},
    {COL_FW_VERSION, "FW Ver.", "fw_ver", "FW Ver.", 8, FwVersionCell, ShownText<COL_FW_VERSION>, FwVersionKey,
     SortOrder::kText, false, "The number the camera's firmware version starts with, in hexadecimal", 6},
    {kNotAWindowColumn, "", "firmware", "Firmware", 10, FirmwareCell, FirmwareValue, FwVersionKey, SortOrder::kText,
     false, "The firmware version the camera reports, as an update speaks of it", 0},
    {COL_RUN_TIME, "Run Time", "run_time_s", "Run Time", 18, RunTimeCell, RunTimeValue, RunTimeKey, SortOrder::kText,
     false, "How long the camera has been running", 5},
    {COL_UPDATE, "UPDATE", "", "", 10, UpdateCell, kNoValue, NoKey, SortOrder::kNone, false,
     "How the camera's firmware update goes", 0},
    {COL_AUTO, "AUTO", "auto_ip", "AUTO", 3, OnOffCell<FLAG_AUTO_IP>, OnOffValue<FLAG_AUTO_IP>, NoKey,
     SortOrder::kEqual, false, "Whether the camera picks an address of its own when no server gives it one", 9},
    {COL_DHCP, "DHCP", "dhcp", "DHCP", 3, OnOffCell<FLAG_DHCP>, OnOffValue<FLAG_DHCP>, NoKey, SortOrder::kEqual,
     false, "Whether the camera asks a DHCP server for its address", 10},
    {COL_USER_ID, "User ID", "user_id", "User ID", 16, UserIdCell, UserIdValue, UserIdKey, SortOrder::kText, false,
     "The name the camera's owner gave it", 12},
    {COL_SEEN_VIA, "Seen via", "seen_via", "Seen via", 24, EmptyCell, ShownText<COL_SEEN_VIA>,
     ShownTextKey<COL_SEEN_VIA>, SortOrder::kText, false, "The interface and address the camera's answer came from",
     11},
    {COL_FLAGS, "Flags", "flags", "Flags", 16, EmptyCell, FlagsValue, FlagsKey, SortOrder::kNumber, false,
     "What is wrong with the camera as seen from here", 0},
    {COL_LAST_COMMAND, "Last command", "", "", 16, EmptyCell, kNoValue, ShownTextKey<COL_LAST_COMMAND>,
     SortOrder::kText, false, "What became of the last command given to the camera here", 0},
}};
// clang-format on

// The window's columns by their place, each once.
constexpr std::array<const CameraColumn*, kColumnCount> kWindowColumns = [] {
  std::array<const CameraColumn*, kColumnCount> byId{};
  for (const CameraColumn& column : kColumns) {
    if (column.id != kNotAWindowColumn) byId[static_cast<std::size_t>(column.id)] = &column;
  }
  return byId;
}();

constexpr bool EveryWindowColumnOnce() {
  int count = 0;
  for (const CameraColumn& column : kColumns) count += column.id != kNotAWindowColumn;
  for (const CameraColumn* column : kWindowColumns) {
    if (column == nullptr) return false;
  }
  return count == kColumnCount;
}
static_assert(EveryWindowColumnOnce(), "each COL_* index is the id of exactly one row");

int SignOf(int d) { return (d > 0) - (d < 0); }

}  // namespace

std::span<const CameraColumn> CameraColumns() { return kColumns; }

const CameraColumn& WindowColumn(int id) { return *kWindowColumns.at(static_cast<std::size_t>(id)); }

int CompareSortKeys(const SortKey& a, const SortKey& b, SortOrder order, bool ascending) {
  int d = 0;
  switch (order) {
    // std::string::compare orders bytes as unsigned, so bytes above 0x7f sort after ASCII.
    case SortOrder::kText: d = SignOf(a.text.compare(b.text)); break;
    case SortOrder::kNumber: d = (a.number > b.number) - (a.number < b.number); break;
    // By the wrapped difference read as int32: ports more than 2^31 apart sort the other way round.
    case SortOrder::kPort:
      d = SignOf(
          static_cast<std::int32_t>(static_cast<std::uint32_t>(a.number) - static_cast<std::uint32_t>(b.number)));
      break;
    case SortOrder::kEqual:
    case SortOrder::kNone: return 0;
  }
  return ascending ? d : -d;
}

}  // namespace norvane
