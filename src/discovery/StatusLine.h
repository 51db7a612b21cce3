// The line along the bottom of the main window: how many cameras are listed,
// how many carry each health flag, what became of the last command, where the
// last scan searched, how many new cameras the full table could not take (and
// how many records that answered no search found their room full), which
// addresses flood the table with made-up cameras, and why the last scan found nobody or could not start. Made here from
// the table and the scan, with the words of ShownPhrases (the window's language; the diagnosis and flag names stay
// English); the window only shows it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/Addresses.h"
#include "discovery/CameraTable.h"
#include "discovery/FloodingSources.h"
#include "discovery/NetworkSettings.h"
#include "discovery/ScanDiagnosis.h"
#include "net/LocalInterfaces.h"

namespace norvane {

// A local interface a scan searched on.
struct SearchedInterface {
  std::string name;  // "eth0"
  Ipv4Octets address{};
};

// What the window knows of its last scan.
struct ScanReport {
  std::vector<SearchedInterface> interfaces;  // empty when not known
  long camerasDropped = 0;                    // new cameras the full table did not list
  ScanDiagnosis diagnosis;                    // why nobody answered, or why it could not start
  long unansweredDropped = 0;                 // records that answered no search and did not fit their room
  std::vector<FloodingSource> floods{};       // addresses that answered for more MAC addresses than cameras do
};

struct StatusLine {
  std::string text;     // one line
  std::string toolTip;  // the whole of it, a part per line, when the line had to be cut; else empty
};

// The line is cut at this many characters (with "...").
inline constexpr std::size_t kStatusLineMaxChars = 120;

// `lastCommand`: the summary of the last command's outcome ("IP change: 3
// applied, 1 not applied"), or empty.
StatusLine MakeStatusLine(const CameraTable& table, const ScanReport& scan, std::string_view lastCommand = {});

// The interfaces a scan with `settings` searches on, out of the host's
// `interfaces`: the one holding the chosen address, or every one that is up
// and can multicast.
std::vector<SearchedInterface> SearchedInterfacesOf(const std::vector<LocalInterface>& interfaces,
                                                    const NetworkSettings& settings);

}  // namespace norvane
