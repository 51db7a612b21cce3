#include "net/SendingSocket.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "net/SocketAddress.h"

namespace norvane {

UniqueFd OpenSendingSocket(std::initializer_list<std::uint16_t> portsKeptFree, int flags, const Ipv4Octets& local) {
  // A port drawn that must stay free is held until the end, so the next try
  // cannot draw it again; the ports kept free are few, so few tries are needed.
  constexpr int kTries = 16;
  std::vector<UniqueFd> drawnInVain;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    UniqueFd sock(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | flags, 0));
    if (!sock) return {};
    const sockaddr_in from = MakeSocketAddress(local, 0);
    if (::bind(sock.Get(), reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) return {};
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(sock.Get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) return {};
    if (std::find(portsKeptFree.begin(), portsKeptFree.end(), ntohs(bound.sin_port)) == portsKeptFree.end()) {
      return sock;
    }
    drawnInVain.push_back(std::move(sock));
  }
  errno = EADDRINUSE;
  return {};
}

}  // namespace norvane
