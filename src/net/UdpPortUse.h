// Who holds a UDP port on this host, read from /proc: the sockets bound to the
// port (/proc/net/udp and udp6, this network namespace only) and the processes
// whose descriptors lead to them. Only what this user may read is looked at;
// what cannot be read is passed over, never reported as a failure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace norvane {

struct PortHolder {
  int pid = 0;
  std::string name;  // the process's command name; empty when it cannot be read
};

struct UdpPortUse {
  bool bound = false;               // some socket is bound to the port
  std::vector<PortHolder> holders;  // the processes found holding such a socket, by pid
};

// `procRoot` is "/proc" but for tests, which give a folder laid out like it.
UdpPortUse FindUdpPortUse(const std::filesystem::path& procRoot, std::uint16_t port);

}  // namespace norvane
