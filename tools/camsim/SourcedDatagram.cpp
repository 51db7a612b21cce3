/*
 * Sends one datagram whose source address travels with it as a control message, so the socket
 * needs no binding per camera, and formats an endpoint for the log.
 */
#include "SourcedDatagram.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cstring>

#include "net/SocketAddress.h"

namespace norvane::camsim {

bool SendDatagramFrom(int socket, const Ipv4Octets& source, const sockaddr_in& to,
                      std::span<const std::uint8_t> datagram) {
  // msg_name takes a non-const pointer, hence the copy.
  sockaddr_in target = to;
  // IP_PKTINFO picks the source address per datagram.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
  iovec iov{const_cast<std::uint8_t*>(datagram.data()), datagram.size()};
  msghdr msg{};
  msg.msg_name = &target;
  msg.msg_namelen = sizeof target;
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  // Finds the header through msg_control and msg_controllen, so both must be set first.
  cmsghdr* cmsg = CMSG_FIRSTHDR(&msg);
  cmsg->cmsg_level = IPPROTO_IP;
  cmsg->cmsg_type = IP_PKTINFO;
  cmsg->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
  in_pktinfo info{};
  // The interface index stays 0, which leaves the choice of interface to routing.
  info.ipi_spec_dst = ToInAddr(source);
  std::memcpy(CMSG_DATA(cmsg), &info, sizeof info);
  return ::sendmsg(socket, &msg, MSG_NOSIGNAL) == static_cast<ssize_t>(datagram.size());
}

std::string EndpointText(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

}  // namespace norvane::camsim
