// The host's own IPv4 addresses that camera datagrams are sent from.
#pragma once

#include <optional>
#include <vector>

#include "base/Addresses.h"

namespace norvane {

// Every IPv4 address of every interface that is up and can multicast, in the
// kernel's order; nothing when the interface list cannot be read. (Resolving the
// host's own name, the usual shortcut, often yields only a loopback alias here.)
std::optional<std::vector<Ipv4Octets>> ListMulticastIpv4Addresses();

}  // namespace norvane
