/*
 * Turns what is known of the host after a scan into a headline and reasons an operator can act on.
 * DiagnoseScan gathers the facts, reading the host when the scan failed to start or heard no
 * reply, and passes them to ExplainScan, which looks at nothing but its argument. The helpers word
 * the long reasons; ExplainScan stores each with its short form at the same index in the two
 * lists.
 */
#include "discovery/ScanDiagnosis.h"

#include <algorithm>
#include <cerrno>

#include "discovery/CameraText.h"
#include "net/LocalAddresses.h"

namespace norvane {

namespace {

// An empty result means no reason was found here, and ExplainScan then adds none. Interfaces that
// could not be read (no list at all) only allow "may", while a list that was read and is empty
// proves that no search went out.
std::string NoSearchWentOut(const ScanFacts& facts) {
  const std::string check = ": check them with `ip -4 addr`.";
  if (!facts.multicastAddresses)
    return "The network interfaces could not be read, so no search may have gone out" + check;
  const auto& addresses = *facts.multicastAddresses;
  if (facts.onlyInterface) {
    if (std::find(addresses.begin(), addresses.end(), *facts.onlyInterface) != addresses.end()) return {};
    return "The interface address " + FormatIpAddr(*facts.onlyInterface) +
           " is not up with multicast on, so no search went out: check it with `ip -4 addr`.";
  }
  if (!addresses.empty()) return {};
  return "No network interface is up with multicast on, so no search went out" + check;
}

std::string PortTaken(std::uint16_t port, const UdpPortUse& use) {
  const std::string portText = std::to_string(port);
  if (use.holders.empty()) {
    return "The reply port " + portText +
           " is taken by a program this user cannot look into: `sudo ss -ulpn 'sport = :" + portText +
           "'` names it; stop it and search again.";
  }
  // Holders 812 named "viewer" and 907 without a name read "process 812 (viewer), process 907".
  std::string holders;
  for (const PortHolder& holder : use.holders) {
    if (!holders.empty()) holders += ", ";
    holders += "process " + std::to_string(holder.pid);
    if (!holder.name.empty()) holders += " (" + holder.name + ")";
  }
  return "The reply port " + portText + " is taken by " + holders + ": stop it and search again.";
}

std::string Firewall(std::uint16_t port) {
  const std::string portText = std::to_string(port);
  return "A firewall may drop the cameras' answers: check with `sudo nft list ruleset` and let UDP port " + portText +
         " in.";
}

}  // namespace

std::string ScanDiagnosis::Text() const {
  std::string text = headline;
  for (const std::string& reason : reasons) text += "\n- " + reason;
  return text;
}

ScanDiagnosis ExplainScan(const ScanFacts& facts) {
  ScanDiagnosis diagnosis;
  auto add = [&diagnosis](std::string reason, std::string brief) {
    diagnosis.reasons.push_back(std::move(reason));
    diagnosis.briefs.push_back(std::move(brief));
  };
  const std::string portTaken = "The reply port " + std::to_string(facts.replyPort) + " is taken.";
  if (facts.startError) {
    // A scan that could not start says so in its own words; a taken port is
    // the one cause worth looking further into.
    diagnosis.headline = facts.startError->Message();
    if (facts.startError->code == ErrorCode::kReceiveBind && facts.startError->systemError == EADDRINUSE) {
      add(PortTaken(facts.replyPort, facts.replyPortUse), portTaken);
    }
    return diagnosis;
  }
  if (facts.replySeen) return diagnosis;
  diagnosis.headline = kNoCameraAnswered;
  if (std::string reason = NoSearchWentOut(facts); !reason.empty()) {
    add(std::move(reason), "No interface can multicast.");
    diagnosis.noSearchSent = true;
  }
  // The program's own reply socket is closed by now: whoever holds the port is someone else.
  if (facts.replyPortUse.bound) add(PortTaken(facts.replyPort, facts.replyPortUse), portTaken);
  // A firewall is a guess that none of the facts can confirm, so it is offered only when neither
  // the interfaces nor the port gave a reason.
  if (diagnosis.reasons.empty()) add(Firewall(facts.replyPort), "A firewall may drop the answers.");
  return diagnosis;
}

ScanDiagnosis DiagnoseScan(bool replySeen, const Status& started, const NetworkSettings& settings,
                           const std::filesystem::path& procRoot) {
  ScanFacts facts;
  facts.replySeen = replySeen;
  if (!started) facts.startError = started.GetError();
  // After a scan that started and got a reply the other facts keep their defaults; ExplainScan
  // returns before it would use them as reasons.
  if (facts.startError || !replySeen) {
    facts.multicastAddresses = ListMulticastIpv4Addresses();
    facts.onlyInterface = settings.onlyInterface;
    facts.replyPort = settings.replyPort;
    facts.replyPortUse = FindUdpPortUse(procRoot, settings.replyPort);
  }
  return ExplainScan(facts);
}

}  // namespace norvane
