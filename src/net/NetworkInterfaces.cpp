#include "net/NetworkInterfaces.h"

#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "net/UniqueFd.h"

namespace norvane {

namespace {

// The interface's flags and driver, asked through `socket`; false when the flags cannot be read.
bool Describe(int socket, NetworkInterface& described) {
  ifreq request{};
  std::strncpy(request.ifr_name, described.name.c_str(), IFNAMSIZ - 1);
  if (::ioctl(socket, SIOCGIFFLAGS, &request) != 0) return false;
  described.loopback = (request.ifr_flags & IFF_LOOPBACK) != 0;
  described.up = (request.ifr_flags & IFF_UP) != 0;
  ethtool_drvinfo info{};
  info.cmd = ETHTOOL_GDRVINFO;
  request.ifr_data = reinterpret_cast<char*>(&info);
  // Loopback and some virtual interfaces report no driver: that leaves it empty.
  if (::ioctl(socket, SIOCETHTOOL, &request) == 0) {
    described.driver.assign(info.driver, ::strnlen(info.driver, sizeof info.driver));
  }
  return true;
}

}  // namespace

std::optional<std::vector<NetworkInterface>> ListNetworkInterfaces() {
  // Any socket carries the interface requests; it never sends anything.
  UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!socket) return std::nullopt;
  struct if_nameindex* names = ::if_nameindex();
  if (names == nullptr) return std::nullopt;
  std::vector<NetworkInterface> interfaces;
  bool complete = true;
  for (const struct if_nameindex* it = names; it->if_index != 0 && it->if_name != nullptr; ++it) {
    NetworkInterface described;
    described.name = it->if_name;
    // An interface that vanished meanwhile is gone; any other failure leaves the list unknown.
    if (!Describe(socket.Get(), described)) {
      if (errno == ENODEV) continue;
      complete = false;
      break;
    }
    interfaces.push_back(std::move(described));
  }
  ::if_freenameindex(names);
  if (!complete) return std::nullopt;
  return interfaces;
}

}  // namespace norvane
