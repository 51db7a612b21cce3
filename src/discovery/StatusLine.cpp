#include "discovery/StatusLine.h"

#include "discovery/CameraText.h"
#include "discovery/ScanCycle.h"
#include "discovery/ShownPhrases.h"

namespace norvane {

namespace {

constexpr std::size_t kStatusFloodsNamed = 3;

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

// "2 duplicate MAC, 1 subnet mismatch"; empty when no row is flagged.
std::string FlagCounts(const CameraTable& table) {
  std::vector<std::string> counts;
  for (HealthFlag flag : kHealthFlags) {
    if (const int n = table.CountFlagged(flag); n > 0)
      counts.push_back(std::to_string(n) + " " + std::string(ToString(flag)));
  }
  return Join(counts, ", ");
}

std::string Interfaces(const std::vector<SearchedInterface>& interfaces) {
  std::vector<std::string> names;
  names.reserve(interfaces.size());
  for (const SearchedInterface& i : interfaces) names.push_back(i.name + " " + FormatIpAddr(i.address));
  return Phrases().searchedOn(Join(names, ", "));
}

}  // namespace

StatusLine MakeStatusLine(const CameraTable& table, const ScanReport& scan, std::string_view lastCommand) {
  std::vector<std::string> parts{Phrases().camerasListed(table.RowCount())};
  if (std::string flags = FlagCounts(table); !flags.empty()) parts.push_back(std::move(flags));
  if (!lastCommand.empty()) parts.emplace_back(lastCommand);
  if (!scan.interfaces.empty()) parts.push_back(Interfaces(scan.interfaces));
  if (scan.camerasDropped > 0) parts.push_back(Phrases().notListed(scan.camerasDropped, kMaxCameraRows));
  if (scan.unansweredDropped > 0) parts.push_back(Phrases().unansweredNotListed(scan.unansweredDropped));
  // A few are named; a line of thousands would tell no more.
  for (std::size_t i = 0; i < scan.floods.size() && i < kStatusFloodsNamed; ++i) {
    parts.push_back(FloodingSourceText(scan.floods[i]));
  }

  StatusLine line;
  std::vector<std::string> lineParts = parts;
  // The line names each reason in a few words; the tip gives the whole advice.
  if (!scan.diagnosis.Empty()) {
    lineParts.push_back(scan.diagnosis.headline);
    for (const std::string& brief : scan.diagnosis.briefs) lineParts.back() += " " + brief;
  }
  line.text = Join(lineParts, "  |  ");
  const bool cut = line.text.size() > kStatusLineMaxChars;
  // The advice is what the operator needs after a silent scan: the parts
  // between the count and it give way first (the tip keeps them).
  while (!scan.diagnosis.Empty() && lineParts.size() > 2 && line.text.size() > kStatusLineMaxChars) {
    lineParts.erase(lineParts.end() - 2);
    line.text = Join(lineParts, "  |  ");
  }
  if (line.text.size() > kStatusLineMaxChars) {
    std::size_t end = kStatusLineMaxChars - 3;
    while (end > 0 && (static_cast<unsigned char>(line.text[end]) & 0xC0) == 0x80) --end;  // not inside a character
    line.text.resize(end);
    line.text += "...";
  }
  if (cut || !scan.diagnosis.reasons.empty()) {
    if (!scan.diagnosis.Empty()) parts.push_back(scan.diagnosis.Text());
    line.toolTip = Join(parts, "\n");
  }
  return line;
}

std::vector<SearchedInterface> SearchedInterfacesOf(const std::vector<LocalInterface>& interfaces,
                                                    const NetworkSettings& settings) {
  std::vector<SearchedInterface> searched;
  for (const LocalInterface& i : interfaces) {
    // A chosen address is matched even when its interface is down or cannot multicast; those two
    // tests count only without a choice.
    const bool used = settings.onlyInterface ? i.address == *settings.onlyInterface : i.up && i.multicast;
    if (used) searched.push_back({i.name, i.address});
  }
  return searched;
}

}  // namespace norvane
