#include "FloodSender.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "discovery/CameraPacket.h"
#include "net/UniqueFd.h"

namespace norvane::testing {

namespace {

// The IPv4 limit: 65,535 bytes less 20 for the IP header and 8 for the UDP header.
constexpr std::size_t kLargestUdpPayload = 65'507;

CameraPacket MadeUpCamera(std::mt19937& random) {
  CameraPacket p;
  p.Set(fields::opcode, OPC_SEARCH_REPLY);
  p.Set(fields::magic, CAMERA_MAGIC);
  // A first octet of 0x06 marks the address as locally administered and unicast.
  p.Set(fields::macAddr, {0x06, static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                          static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                          static_cast<std::uint8_t>(random())});
  p.Set(fields::ipAddr, {10, static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                         static_cast<std::uint8_t>(random())});
  p.Set(fields::fwVersion, "flood");
  return p;
}

// The i-th malformed datagram: the kinds take turns.
std::vector<std::uint8_t> Malformed(int i, std::mt19937& random) {
  CameraPacket valid = MadeUpCamera(random);
  std::vector<std::uint8_t> bytes(valid.bytes.begin(), valid.bytes.end());
  switch (i % 5) {
    case 0: {  // every length UDP allows, sampled, but the two a record may have
      // Here i is a multiple of 5: 0 gives an empty datagram, 5 gives 32,765 bytes, and 10 gives
      // 65,530, which wraps to 22.
      std::size_t length = (static_cast<std::size_t>(i) * 6'553) % (kLargestUdpPayload + 1);
      if (length == CAMERA_PACKET_SIZE || length == CAMERA_PACKET_SHORT_SIZE) ++length;
      bytes.assign(length, static_cast<std::uint8_t>(i));
      break;
    }
    case 1: bytes[8] ^= 0x20; break;                  // wrong magic
    case 2: bytes[0] = OPC_LISTED; break;             // a camera's opcode that is not a reply
    case 3: bytes.resize(1 + random() % 230); break;  // cut short
    default:                                          // noise
      bytes.resize(random() % 1500);
      for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
      break;
  }
  return bytes;
}

}  // namespace

// m_thread is declared last, so the atomics Run() uses are initialised before it starts.
FloodSender::FloodSender(const FloodPlan& plan) : m_thread(&FloodSender::Run, this, plan) {}

FloodSender::~FloodSender() {
  m_stop = true;
  m_thread.join();
}

void FloodSender::Run(FloodPlan plan) {
  const UniqueFd sock(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  int big = 1 << 20;
  ::setsockopt(sock.Get(), SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
  if (plan.from) {
    sockaddr_in own{};
    own.sin_family = AF_INET;
    std::memcpy(&own.sin_addr, plan.from->data(), 4);
    if (::bind(sock.Get(), reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0) {
      m_done = true;  // nothing sent: the test sees Sent() == 0
      return;
    }
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(plan.replyPort);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::mt19937 random(2024);
  int malformedLeft = plan.malformed, madeUpLeft = plan.madeUpCameras;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; (malformedLeft > 0 || madeUpLeft > 0) && !m_stop; ++i) {
    // The two kinds take turns, so both run through the whole flood.
    const bool madeUp = madeUpLeft > 0 && (i % 2 == 1 || malformedLeft == 0);
    std::vector<std::uint8_t> bytes;
    if (madeUp) {
      --madeUpLeft;
      const CameraPacket p = MadeUpCamera(random);
      bytes.assign(p.bytes.begin(), p.bytes.end());
    } else {
      bytes = Malformed(plan.malformed - malformedLeft--, random);
    }
    ::sendto(sock.Get(), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ++m_sent;
    std::this_thread::sleep_until(start + std::chrono::microseconds(1'000'000LL * (i + 1) / plan.perSecond));
  }
  m_done = true;
}

}  // namespace norvane::testing
