#include "discovery/RowSorting.h"

#include "base/Addresses.h"
#include "discovery/CameraColumns.h"
#include "discovery/CameraText.h"

namespace norvane {

namespace {

int Sign(long long d) { return (d > 0) - (d < 0); }

}  // namespace

// Each octet written as three digits makes texts of one length whose byte
// order is the octets' numeric order: the same as comparing the addresses as numbers.
int CompareIpText(const Ipv4Octets& a, const Ipv4Octets& b) {
  return Sign(static_cast<long long>(Ipv4ToNumber(a)) - static_cast<long long>(Ipv4ToNumber(b)));
}

std::string FormatRunTime(std::uint32_t seconds) { return seconds == 0 ? "0000:00:00" : FormatRunTimeText(seconds); }

SortKey MakeSortKey(const CameraPacket& record, int column) {
  CameraRow row;
  row.packet = record;
  return WindowColumn(column).sortKey(row);
}

int CompareSortKeys(const SortKey& a, const SortKey& b, int column, bool ascending) {
  return CompareSortKeys(a, b, WindowColumn(column).sortOrder, ascending);
}

int CompareRows(const CameraPacket& a, const CameraPacket& b, int column, bool ascending) {
  return CompareSortKeys(MakeSortKey(a, column), MakeSortKey(b, column), column, ascending);
}

}  // namespace norvane
