/*
 * Looks a column up in a fixed pixel table and falls back to a width computed from the font, so
 * only columns missing from the table follow the font's size.
 */
#include "qt/ColumnWidths.h"

#include <QFontMetrics>
#include <map>

#include "discovery/CameraColumns.h"

namespace norvane::qt {

namespace {

const std::map<int, int> kWidthsPx = {
    {COL_NUMBER, 35},    {COL_FW_VERSION, 55}, {COL_MAC, 120},         {COL_IP, 100},       {COL_GATEWAY, 95},
    {COL_NET_MASK, 95},  {COL_DNS1, 85},       {COL_DNS2, 85},         {COL_HTTP_PORT, 55}, {COL_RTSP_PORT, 55},
    {COL_RUN_TIME, 125}, {COL_UPDATE, 60},     {COL_AUTO, 60},         {COL_DHCP, 60},      {COL_USER_ID, 60},
    {COL_SEEN_VIA, 130}, {COL_FLAGS, 110},     {COL_LAST_COMMAND, 95},
};

}  // namespace

int StartingColumnWidth(int column, const QFontMetrics& font) {
  if (const auto width = kWidthsPx.find(column); width != kWidthsPx.end()) return width->second;
  // With widthChars 12 and an average character 7 pixels wide, the column starts at 84.
  return WindowColumn(column).widthChars * font.averageCharWidth();
}

}  // namespace norvane::qt
