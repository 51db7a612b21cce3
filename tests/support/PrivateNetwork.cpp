#include "PrivateNetwork.h"

#include <cstdlib>
#include <cstring>

#include "net/LocalAddresses.h"

namespace norvane::testing {

bool InPrivateNetworkNamespace() {
  const char* marker = std::getenv("NORVANE_PRIVATE_NETNS");
  if (marker == nullptr || std::strcmp(marker, "1") != 0) return false;
  // Trust the marker only while the interfaces agree with it.
  const auto locals = ListMulticastIpv4Addresses();
  if (!locals) return false;
  for (const auto& address : *locals) {
    if (address[0] != 127) return false;
  }
  return true;
}

}  // namespace norvane::testing
