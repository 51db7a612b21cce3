// How an operator names the cameras of a command other than by typing MAC
// addresses: by the addresses they answer from, or from a file of MAC
// addresses (one a line, or what `scan` writes as JSON or CSV).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Addresses.h"
#include "base/Result.h"

namespace norvane::cli {

// A block of IPv4 addresses, first and last included.
struct AddressRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  bool Contains(const Ipv4Octets& address) const;
};

// "127.10.0.5" (one address), "127.10.0.5-127.10.0.20" or "127.10.0.5-20"
// (a range; the short form's end replaces the last part), "127.10.0.0/24" (a
// block; the address need not be the block's first). Nothing for any other
// text, a range that runs backwards, or a prefix length above 32.
std::optional<AddressRange> ParseAddressRange(std::string_view text);

// The MAC addresses of a file, in its order, each once:
//  - one a line, in either case with ':' or '-'; blank lines and lines
//    starting with '#' are skipped;
//  - JSON: a list (or a sequence, as jq prints it) of cameras with a "mac"
//    field, or of MAC texts, as `scan --format json` writes them;
//  - CSV with a title line holding a "mac" column, as `scan --format csv`
//    writes it (the other columns are not read).
// An error names the line (or the camera of a JSON list) that is not one.
Result<std::vector<MacBytes>> ReadMacList(std::string_view text);

}  // namespace norvane::cli
