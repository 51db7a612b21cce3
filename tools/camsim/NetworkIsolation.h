// Where the simulator may run. It joins the camera group on every interface it
// finds and answers from the cameras' addresses, so it must never sit beside an
// interface that leads to a real network.
#pragma once

#include <string>
#include <vector>

#include "base/Addresses.h"
#include "net/NetworkInterfaces.h"

namespace norvane::camsim {

struct IsolationVerdict {
  bool allowed = false;
  // Cameras may take addresses of 198.18.0.0/15 (the benchmarking block) too,
  // not only loopback ones.
  bool benchmarkAddresses = false;
  std::string reason;  // why it is refused, when it is
};

// Loopback alone (or beside interfaces that are down) is always fine. Veth and dummy interfaces are fine only inside a
// private namespace (`privateNamespace`: NORVANE_PRIVATE_NETNS=1, as
// scripts/in-private-netns sets it), where their far ends are namespaces of
// the tests too; any other interface is refused.
IsolationVerdict JudgeIsolation(const std::vector<NetworkInterface>& interfaces, bool privateNamespace);

// The verdict for this process: its namespace's interfaces and its environment.
IsolationVerdict JudgeThisNetwork();

// True for addresses in 198.18.0.0/15.
bool IsBenchmarkAddress(const Ipv4Octets& address);

}  // namespace norvane::camsim
