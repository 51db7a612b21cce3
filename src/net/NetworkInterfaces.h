// The network interfaces of this namespace and the drivers the kernel says back
// them: what decides whether a program may run beside them without reaching a
// real network.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace norvane {

struct NetworkInterface {
  std::string name;
  bool loopback = false;
  bool up = false;
  // The driver the kernel reports for the interface ("veth", "dummy", "e1000e",
  // ...); empty when it reports none, as for loopback.
  std::string driver;
};

// Every interface of this network namespace, up or not, each with its driver as
// the ETHTOOL_GDRVINFO request reports it. (Not from /sys, which can show the
// host's interfaces inside a namespace.) Nothing when the list cannot be read.
std::optional<std::vector<NetworkInterface>> ListNetworkInterfaces();

}  // namespace norvane
