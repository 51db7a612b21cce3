// Why a scan may have listed nobody: when no reply arrived, or the scan could
// not start, a headline and one line per reason that applies or cannot be
// ruled out, in plain words for the operator. The window's status line and
// norvane-cli show the same text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/Addresses.h"
#include "base/Result.h"
#include "discovery/NetworkSettings.h"
#include "net/UdpPortUse.h"

namespace norvane {

inline constexpr std::string_view kNoCameraAnswered = "No camera answered the search.";

struct ScanDiagnosis {
  std::string headline;              // empty when there is nothing to explain
  std::vector<std::string> reasons;  // one line each, the likeliest first
  // Each reason in a few words, for the window's status line (whose tip holds
  // the whole text): "A firewall may drop the answers."
  std::vector<std::string> briefs;
  // No interface could carry a search (none up with multicast on, the one
  // asked for is not, or they could not be read): the scan looked at nothing.
  bool noSearchSent = false;

  bool Empty() const { return headline.empty(); }
  // The headline, then each reason on a line of its own after "- ".
  std::string Text() const;
};

// What was known of the host when the scan ended.
struct ScanFacts {
  bool replySeen = false;
  std::optional<Error> startError;  // the scan could not start
  // The local addresses that can multicast; none when they could not be read.
  std::optional<std::vector<Ipv4Octets>> multicastAddresses;
  std::optional<Ipv4Octets> onlyInterface;  // --interface
  std::uint16_t replyPort = NetworkSettings{}.replyPort;
  UdpPortUse replyPortUse;  // who holds the reply port now
};

// The explanation of `facts`; empty after a scan in which a reply arrived.
ScanDiagnosis ExplainScan(const ScanFacts& facts);

// Reads the host's side (interfaces, and who holds the reply port under
// `procRoot`) and explains a scan that ended with `replySeen`, or that could not
// start with `started`'s error. Call it once the scan's receive side has closed,
// so that the program's own reply socket is not among the holders.
ScanDiagnosis DiagnoseScan(bool replySeen, const Status& started, const NetworkSettings& settings,
                           const std::filesystem::path& procRoot = "/proc");

}  // namespace norvane
