// How rows compare when the operator sorts the camera table by a column. The
// comparison works on the stored records, not on the texts shown, except for
// the run time, which sorts by its text.
#pragma once

#include <cstdint>
#include <string>

#include "discovery/CameraPacket.h"

namespace norvane {

// Sign of comparing "%03d.%03d.%03d.%03d" texts, i.e. the octets in order.
int CompareIpText(const Ipv4Octets& a, const Ipv4Octets& b);

// "0000:00:00" for 0, else the "%d Day ( %02d:%02d:%02d )" text.
std::string FormatRunTime(std::uint32_t seconds);

// -1 when `a` goes first, 1 when `b` does, 0 when they are equal under
// `column`; columns without an order compare equal.
int CompareRows(const CameraPacket& a, const CameraPacket& b, int column, bool ascending);

}  // namespace norvane
