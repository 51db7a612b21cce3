#include "discovery/RowSorting.h"

#include <cstdio>

#include "discovery/CameraTable.h"
#include "discovery/CameraText.h"

namespace norvane {

namespace {

int Sign(long long d) { return (d > 0) - (d < 0); }

// std::string::compare orders bytes as unsigned, so bytes above 0x7f sort after ASCII.
int CompareTexts(const std::string& a, const std::string& b) { return Sign(a.compare(b)); }

// By the wrapped difference read as int32: ports more than 2^31 apart sort the other way round.
int ComparePorts(std::uint32_t a, std::uint32_t b) { return Sign(static_cast<std::int32_t>(a - b)); }

}  // namespace

int CompareIpText(const Ipv4Octets& a, const Ipv4Octets& b) {
  char ta[16], tb[16];
  std::snprintf(ta, sizeof ta, "%03d.%03d.%03d.%03d", a[0], a[1], a[2], a[3]);
  std::snprintf(tb, sizeof tb, "%03d.%03d.%03d.%03d", b[0], b[1], b[2], b[3]);
  return CompareTexts(ta, tb);
}

std::string FormatRunTime(std::uint32_t seconds) { return seconds == 0 ? "0000:00:00" : FormatRunTimeText(seconds); }

int CompareRows(const CameraPacket& a, const CameraPacket& b, int column, bool ascending) {
  int d = 0;
  switch (column) {
    case COL_FW_VERSION: d = CompareTexts(a.Get(fields::fwVersion), b.Get(fields::fwVersion)); break;
    case COL_MAC: {
      const MacBytes ma = a.Get(fields::macAddr), mb = b.Get(fields::macAddr);
      d = (ma > mb) - (ma < mb);
      break;
    }
    case COL_IP: d = CompareIpText(a.Get(fields::ipAddr), b.Get(fields::ipAddr)); break;
    case COL_GATEWAY: d = CompareIpText(a.Get(fields::gateway), b.Get(fields::gateway)); break;
    case COL_NET_MASK: d = CompareIpText(a.Get(fields::netMask), b.Get(fields::netMask)); break;
    case COL_DNS1: d = CompareIpText(a.Get(fields::dns1), b.Get(fields::dns1)); break;
    case COL_DNS2: d = CompareIpText(a.Get(fields::dns2), b.Get(fields::dns2)); break;
    case COL_HTTP_PORT: d = ComparePorts(a.Get(fields::httpPort), b.Get(fields::httpPort)); break;
    case COL_RTSP_PORT: d = ComparePorts(a.Get(fields::rtspPort), b.Get(fields::rtspPort)); break;
    case COL_RUN_TIME:
      d = CompareTexts(FormatRunTime(a.Get(fields::runTime)), FormatRunTime(b.Get(fields::runTime)));
      break;
    case COL_USER_ID: d = CompareTexts(a.Get(fields::userId), b.Get(fields::userId)); break;
    default: return 0;
  }
  return ascending ? d : -d;
}

}  // namespace norvane
