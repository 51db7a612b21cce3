#include "discovery/RowSorting.h"

#include "base/Addresses.h"
#include "discovery/CameraTable.h"
#include "discovery/CameraText.h"

namespace norvane {

namespace {

int Sign(long long d) { return (d > 0) - (d < 0); }

// By the wrapped difference read as int32: ports more than 2^31 apart sort the other way round.
int ComparePorts(std::uint64_t a, std::uint64_t b) {
  return Sign(static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b)));
}

enum class KeyKind { kNone, kText, kNumber, kPort };

KeyKind KindOf(int column) {
  switch (column) {
    case COL_FW_VERSION:
    case COL_RUN_TIME:
    case COL_USER_ID:
    case COL_SEEN_VIA:
    case COL_LAST_COMMAND: return KeyKind::kText;
    case COL_FLAGS:
    case COL_MAC:
    case COL_IP:
    case COL_GATEWAY:
    case COL_NET_MASK:
    case COL_DNS1:
    case COL_DNS2: return KeyKind::kNumber;
    case COL_HTTP_PORT:
    case COL_RTSP_PORT: return KeyKind::kPort;
    default: return KeyKind::kNone;
  }
}

std::uint64_t MacNumber(const MacBytes& mac) {
  std::uint64_t number = 0;
  for (std::uint8_t byte : mac) number = (number << 8) | byte;
  return number;
}

}  // namespace

// Each octet written as three digits makes texts of one length whose byte
// order is the octets' numeric order: the same as comparing the addresses as numbers.
int CompareIpText(const Ipv4Octets& a, const Ipv4Octets& b) {
  return Sign(static_cast<long long>(Ipv4ToNumber(a)) - static_cast<long long>(Ipv4ToNumber(b)));
}

std::string FormatRunTime(std::uint32_t seconds) { return seconds == 0 ? "0000:00:00" : FormatRunTimeText(seconds); }

SortKey MakeSortKey(const CameraPacket& record, int column) {
  switch (column) {
    case COL_FW_VERSION: return {record.Get(fields::fwVersion), 0};
    case COL_RUN_TIME: return {FormatRunTime(record.Get(fields::runTime)), 0};
    case COL_USER_ID: return {record.Get(fields::userId), 0};
    case COL_MAC: return {{}, MacNumber(record.Get(fields::macAddr))};
    case COL_IP: return {{}, Ipv4ToNumber(record.Get(fields::ipAddr))};
    case COL_GATEWAY: return {{}, Ipv4ToNumber(record.Get(fields::gateway))};
    case COL_NET_MASK: return {{}, Ipv4ToNumber(record.Get(fields::netMask))};
    case COL_DNS1: return {{}, Ipv4ToNumber(record.Get(fields::dns1))};
    case COL_DNS2: return {{}, Ipv4ToNumber(record.Get(fields::dns2))};
    case COL_HTTP_PORT: return {{}, record.Get(fields::httpPort)};
    case COL_RTSP_PORT: return {{}, record.Get(fields::rtspPort)};
    default: return {};
  }
}

int CompareSortKeys(const SortKey& a, const SortKey& b, int column, bool ascending) {
  int d = 0;
  switch (KindOf(column)) {
    // std::string::compare orders bytes as unsigned, so bytes above 0x7f sort after ASCII.
    case KeyKind::kText: d = Sign(a.text.compare(b.text)); break;
    case KeyKind::kNumber: d = (a.number > b.number) - (a.number < b.number); break;
    case KeyKind::kPort: d = ComparePorts(a.number, b.number); break;
    case KeyKind::kNone: return 0;
  }
  return ascending ? d : -d;
}

int CompareRows(const CameraPacket& a, const CameraPacket& b, int column, bool ascending) {
  return CompareSortKeys(MakeSortKey(a, column), MakeSortKey(b, column), column, ascending);
}

}  // namespace norvane
