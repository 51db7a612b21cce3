// The widths the camera table's columns start with, in pixels: the window's
// own measures for its columns, and for a column without one its width in
// characters (CameraColumn::widthChars) in the table's font. The columns then
// grow to their texts (ColumnFitter).
#pragma once

class QFontMetrics;

namespace norvane::qt {

int StartingColumnWidth(int column, const QFontMetrics& font);

}  // namespace norvane::qt
