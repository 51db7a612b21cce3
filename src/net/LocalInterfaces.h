// The host's IPv4 interfaces with their names and masks, so that a reply can
// say which interface it arrived on and which subnet that interface serves.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/Addresses.h"

namespace norvane {

struct LocalInterface {
  unsigned index = 0;  // the kernel's interface index
  std::string name;    // "eth0", "lo", ...
  Ipv4Octets address{};
  Ipv4Octets mask{};
  bool up = false;
  bool multicast = false;
};

// Every IPv4 address of every interface, one entry per address, in the
// kernel's order; nothing when the interface list cannot be read.
std::optional<std::vector<LocalInterface>> ListLocalInterfaces();

// The entry of interface `index` that holds `address`, else the first entry of
// that interface, else nullptr.
const LocalInterface* FindLocalInterface(const std::vector<LocalInterface>& interfaces, unsigned index,
                                         const Ipv4Octets& address);

}  // namespace norvane
