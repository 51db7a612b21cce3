#include "CameraChoice.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <sstream>

#include "MacText.h"
#include "base/CsvText.h"
#include "base/DisplayText.h"
#include "base/JsonDepth.h"
#include "base/Utf8.h"
#include "discovery/CameraText.h"

namespace norvane::cli {

namespace {

Error NotAMacList(std::string why) {
  return MakeError(ErrorCode::kMalformedFile, "Not a list of cameras", std::move(why));
}

// A text of the file, quoted in an error: escaped, as it may be anything.
std::string Quoted(std::string_view text) {
  // Counted in bytes of the text as read, before escaping, so the quoted form can come out longer
  // than this.
  constexpr std::size_t kLongest = 40;
  std::string shown = EscapeForDisplay(text.substr(0, kLongest));
  if (text.size() > kLongest) shown += "...";
  return "\"" + shown + "\"";
}

// Takes one well-formed piece off the front at a time; a length of 0 means none starts there. An
// empty text passes.
bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = WellFormedUtf8Length(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

// A linear search in place of a set, because a set would lose the order of the file.
void AddOnce(std::vector<MacBytes>& macs, const MacBytes& mac) {
  if (std::find(macs.begin(), macs.end(), mac) == macs.end()) macs.push_back(mac);
}

// The carriage return is trimmed too, since ReadLines splits at the line feed alone and would
// otherwise hand ParseMac the end of a CRLF line.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// One JSON value of a camera list: a camera object with "mac", or a MAC text.
Status AddJsonCamera(std::vector<MacBytes>& macs, const nlohmann::json& value, std::size_t index) {
  const std::string name = "camera " + std::to_string(index + 1);
  const nlohmann::json* text = &value;
  if (value.is_object()) {
    const auto mac = value.find("mac");
    if (mac == value.end()) return NotAMacList(name + " has no \"mac\" field");
    // From here on a camera object and a bare MAC text are handled alike.
    text = &*mac;
  }
  if (!text->is_string()) return NotAMacList(name + " is neither a camera nor a MAC address");
  const auto& string = text->get_ref<const std::string&>();
  const auto mac = ParseMac(string);
  if (!mac) return NotAMacList(name + ": not a MAC address: " + Quoted(string));
  AddOnce(macs, *mac);
  return {};
}

Result<std::vector<MacBytes>> ReadJson(std::string_view text) {
  // jq prints a filtered list either as one list or as values one after
  // another; both are read.
  if (!JsonNestsWithin(text)) return NotAMacList(JsonTooDeepText());
  std::istringstream in{std::string(text)};
  std::vector<MacBytes> macs;
  std::size_t index = 0;
  while (in >> std::ws, in.peek() != std::char_traits<char>::eof()) {
    nlohmann::json value;
    try {
      in >> value;
    } catch (const nlohmann::json::exception&) {
      return NotAMacList("not valid JSON after camera " + std::to_string(index));
    }
    const bool list = value.is_array();
    for (const nlohmann::json& item : list ? value : nlohmann::json::array({value})) {
      if (const Status added = AddJsonCamera(macs, item, index++); !added) return added.GetError();
    }
  }
  return macs;
}

Result<std::vector<MacBytes>> ReadCsv(std::string_view text) {
  Result<std::vector<std::vector<std::string>>> records = ParseCsv(text);
  if (!records) return records.GetError();
  const auto& lines = records.Value();
  // Needs a first line with a "mac" title, which StartsWithCsvTitles has established before
  // ReadMacList calls this. For the titles ip,mac,gateway the column is 1, and a line with a
  // single cell is then refused as too short.
  const auto column = std::find(lines.front().begin(), lines.front().end(), "mac") - lines.front().begin();
  std::vector<MacBytes> macs;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string line = "line " + std::to_string(i + 1);
    if (lines[i].size() == 1 && lines[i][0].empty()) continue;  // an empty line
    if (lines[i].size() <= static_cast<std::size_t>(column)) return NotAMacList(line + " has no mac column");
    const std::string& cell = lines[i][static_cast<std::size_t>(column)];
    const auto mac = ParseMac(Trimmed(cell));
    if (!mac) return NotAMacList(line + ": not a MAC address: " + Quoted(cell));
    AddOnce(macs, *mac);
  }
  return macs;
}

Result<std::vector<MacBytes>> ReadLines(std::string_view text) {
  std::vector<MacBytes> macs;
  std::size_t number = 0;
  while (!text.empty()) {
    // The last line may lack a line feed; find then gives npos and min makes it the end of the
    // text. For a remaining "ab", end is 2 and the removal below is held to 2, not 3.
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = Trimmed(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    // Counted before blank lines and comments are skipped, so that the number in an error is the
    // one an editor shows.
    ++number;
    if (line.empty() || line.front() == '#') continue;
    const auto mac = ParseMac(line);
    if (!mac) return NotAMacList("line " + std::to_string(number) + ": not a MAC address: " + Quoted(line));
    AddOnce(macs, *mac);
  }
  return macs;
}

// Whether the first line is a CSV title line naming a "mac" column.
bool StartsWithCsvTitles(std::string_view text) {
  const std::string_view first = text.substr(0, text.find('\n'));
  // A MAC address holds no comma, so a line without one is left to ReadLines.
  if (first.find(',') == std::string_view::npos) return false;
  const Result<std::vector<std::vector<std::string>>> titles = ParseCsv(first);
  if (!titles || titles->empty()) return false;
  const std::vector<std::string>& names = titles->front();
  return std::find(names.begin(), names.end(), "mac") != names.end();
}

}  // namespace

bool AddressRange::Contains(const Ipv4Octets& address) const {
  const std::uint32_t number = Ipv4ToNumber(address);
  return number >= first && number <= last;
}

std::optional<AddressRange> ParseAddressRange(std::string_view text) {
  if (const auto slash = text.find('/'); slash != std::string_view::npos) {
    const auto address = ParseIpv4(text.substr(0, slash));
    const std::string_view lengthText = text.substr(slash + 1);
    int length = -1;
    const auto [end, error] = std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), length);
    // The number must use up the whole text after the slash, so "24x" is refused. A negative
    // length parses as an int and is caught by the range check.
    if (!address || error != std::errc{} || end != lengthText.data() + lengthText.size() || lengthText.empty() ||
        length < 0 || length > 32) {
      return std::nullopt;
    }
    // Length 0 has its own case because shifting a 32-bit value by 32 is undefined. Length 24
    // gives 2^8 - 1 = 255, and length 32 gives 0, a block of one address.
    const std::uint32_t hostBits = length == 0 ? 0xFFFFFFFFu : (std::uint32_t{1} << (32 - length)) - 1;
    // Clearing the host bits lets the operator name any address of the block: one ending in .77
    // with /24 gives .0 to .255.
    const std::uint32_t first = Ipv4ToNumber(*address) & ~hostBits;
    return AddressRange{first, first | hostBits};
  }
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    const auto first = ParseIpv4(text.substr(0, dash));
    if (!first) return std::nullopt;
    std::string_view lastText = text.substr(dash + 1);
    std::optional<Ipv4Octets> last = ParseIpv4(lastText);
    if (!last && !lastText.empty() && lastText.find('.') == std::string_view::npos) {
      // The short form, "127.10.0.5-20": the end replaces the last part.
      const std::string prefix = FormatIpAddr(*first);
      // The prefix is kept up to and including its last dot and the whole is parsed again, so the
      // short end meets the same checks as a full address.
      last = ParseIpv4(prefix.substr(0, prefix.rfind('.') + 1) + std::string(lastText));
    }
    if (!last || Ipv4ToNumber(*last) < Ipv4ToNumber(*first)) return std::nullopt;
    return AddressRange{Ipv4ToNumber(*first), Ipv4ToNumber(*last)};
  }
  const auto address = ParseIpv4(text);
  if (!address) return std::nullopt;
  return AddressRange{Ipv4ToNumber(*address), Ipv4ToNumber(*address)};
}

Result<std::vector<MacBytes>> ReadMacList(std::string_view text) {
  if (!IsUtf8(text)) return NotAMacList("not UTF-8 text");
  const std::size_t at = text.find_first_not_of(" \t\r\n");
  // A blank text has no first character. It falls through to ReadLines and gives an empty list,
  // not an error.
  const char first = at == std::string_view::npos ? '\0' : text[at];
  if (first == '[' || first == '{' || first == '"') return ReadJson(text);
  if (StartsWithCsvTitles(text)) return ReadCsv(text);
  return ReadLines(text);
}

}  // namespace norvane::cli
