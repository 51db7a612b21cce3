/*
 * Refuses at the first interface that is up, not loopback and not permitted, so the order of the
 * list decides which reason is given. A list that cannot be read is refused too.
 */
#include "NetworkIsolation.h"

#include <cstdlib>
#include <cstring>

namespace norvane::camsim {

namespace {

bool IsVirtualLink(const NetworkInterface& interface) {
  return interface.driver == "veth" || interface.driver == "dummy";
}

}  // namespace

IsolationVerdict JudgeIsolation(const std::vector<NetworkInterface>& interfaces, bool privateNamespace) {
  IsolationVerdict verdict;
  for (const NetworkInterface& interface : interfaces) {
    // An interface that is down carries nothing.
    if (interface.loopback || !interface.up) continue;
    if (!IsVirtualLink(interface)) {
      verdict.reason = "interface " + interface.name + " (driver \"" + interface.driver +
                       "\") may lead to a real network";
      return verdict;
    }
    if (!privateNamespace) {
      verdict.reason = "interface " + interface.name + " is a " + interface.driver +
                       " link, allowed only inside a private network namespace (NORVANE_PRIVATE_NETNS=1)";
      return verdict;
    }
  }
  verdict.allowed = true;
  // Loopback alone is allowed without a private namespace, but the benchmark addresses still need
  // one.
  verdict.benchmarkAddresses = privateNamespace;
  return verdict;
}

IsolationVerdict JudgeThisNetwork() {
  const auto interfaces = ListNetworkInterfaces();
  if (!interfaces) return {false, false, "cannot list the network interfaces"};
  const char* marker = std::getenv("NORVANE_PRIVATE_NETNS");
  // Only the exact text "1" counts; an unset variable or "true" means no private namespace.
  return JudgeIsolation(*interfaces, marker != nullptr && std::strcmp(marker, "1") == 0);
}

bool IsBenchmarkAddress(const Ipv4Octets& address) {
  return address[0] == 198 && (address[1] == 18 || address[1] == 19);
}

}  // namespace norvane::camsim
