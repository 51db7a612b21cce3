// Clones, copied IP addresses and cameras of another subnet over real sockets,
// in a private network namespace: every camera answers from its own address, so
// every reply arrives, and a command to a cloned MAC address reaches each clone.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstring>
#include <map>

#include "CamsimProcess.h"
#include "PrivateNetwork.h"
#include "SimLog.h"
#include "UploadTestNetwork.h"
#include "discovery/CameraText.h"
#include "net/SocketAddress.h"
#include "net/UniqueFd.h"

namespace norvane::camsim::testing {
namespace {

using norvane::testing::CamsimProcess;
using Replies = std::map<std::string, CameraPacket>;  // by the address each came from

// Searches the simulator on loopback, again every 300 ms, until replies from
// `sources` different addresses satisfy `wanted`; the replies by source address.
Replies SearchUntil(std::size_t sources, const std::function<bool(const Replies&)>& wanted) {
  UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  const sockaddr_in any = MakeSocketAddress({0, 0, 0, 0}, NetworkSettings{}.replyPort);
  // A failed bind gives the same empty map as running out of time, so callers check the size
  // before they look anything up.
  if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) return {};
  const CameraPacket search = BuildSearchRequest(1);
  const sockaddr_in to = MakeSocketAddress({127, 0, 0, 1}, NetworkSettings{}.searchPort);
  using Clock = std::chrono::steady_clock;
  const auto giveUpAt = Clock::now() + kPatience;
  while (Clock::now() < giveUpAt) {
    // Starts empty with each search, so cameras that answered only an earlier round are not
    // counted in this one.
    Replies replies;
    ::sendto(socket.Get(), search.bytes.data(), search.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
             sizeof to);
    const auto searchAgainAt = Clock::now() + std::chrono::milliseconds(300);
    for (auto now = Clock::now(); now < searchAgainAt; now = Clock::now()) {
      pollfd fd{socket.Get(), POLLIN, 0};
      // Rounded up, because a remainder of 0.4 ms cut down to 0 would make poll return at once and
      // the loop spin until the next search.
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(searchAgainAt - now);
      if (::poll(&fd, 1, static_cast<int>(wait.count())) <= 0) continue;
      // One byte more than a packet, so that a datagram that is too long shows a wrong length
      // instead of being cut to a valid one.
      std::uint8_t datagram[CAMERA_PACKET_SIZE + 1];
      sockaddr_in from{};
      socklen_t fromLength = sizeof from;
      const ssize_t n = ::recvfrom(socket.Get(), datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from),
                                   &fromLength);
      const auto reply = n > 0 ? AcceptDatagram({datagram, static_cast<std::size_t>(n)}) : std::nullopt;
      if (!reply) continue;
      Ipv4Octets source{};
      // The address is stored in network byte order, so its bytes copy straight into octets in the
      // order they are written.
      std::memcpy(source.data(), &from.sin_addr, source.size());
      // A second reply from the same address replaces the first, so the size counts cameras and
      // not datagrams.
      replies[FormatIpAddr(source)] = *reply;
      // The count must match exactly: a reply from an unexpected sixth address keeps a search for
      // five from succeeding in that round.
      if (replies.size() == sources && wanted(replies)) return replies;
    }
  }
  return {};
}

class UntidyFleetEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    NORVANE_REQUIRE_PRIVATE_NETWORK();
    // A fatal failure here skips the test body, but TearDown still runs, which is why it looks at
    // Error() before it stops the simulator.
    ASSERT_EQ(sim.Error(), "");
  }
  void TearDown() override {
    if (sim.Error().empty()) {
      EXPECT_EQ(sim.Stop(), 0) << sim.Output();
    }
  }

  // Must stay declared before `sim`, whose arguments use its path: members are built in this order
  // and destroyed in reverse, so the log file outlasts the simulator.
  SimLog log;
  // Cameras 1, 2 and 3 share a MAC address; camera 4's record has camera 3's IP
  // address; camera 5's puts it in 198.19.0.0/24.
  CamsimProcess sim{
      {"--cameras", "5", "--duplicate-mac", "2,3", "--duplicate-ip", "4", "--other-subnet", "5", "--log", log.Path()}};
};

TEST_F(UntidyFleetEndToEnd, EveryCameraAnswersFromItsOwnAddressWhateverItsRecordSays) {
  const Replies replies = SearchUntil(5, [](const Replies&) { return true; });
  // `source` is where the reply really came from, `ip` what the record inside it claims. They
  // differ for cameras 4 and 5. Camera 3 copies camera 2, itself a copy, and so ends up with
  // camera 1's MAC address.
  const struct {
    const char* source;
    const char* mac;
    const char* ip;
  } expected[] = {
      {"127.10.0.1", "02:4e:56:00:00:01", "127.10.0.1"}, {"127.10.0.2", "02:4e:56:00:00:01", "127.10.0.2"},
      {"127.10.0.3", "02:4e:56:00:00:01", "127.10.0.3"}, {"127.10.0.4", "02:4e:56:00:00:04", "127.10.0.3"},
      {"127.10.0.5", "02:4e:56:00:00:05", "198.19.0.5"},
  };
  // Stops the test when the search found nothing; at() below would throw on a missing address.
  ASSERT_EQ(replies.size(), 5u);
  for (const auto& camera : expected) {
    const auto reply = replies.find(camera.source);
    ASSERT_NE(reply, replies.end()) << "no reply from " << camera.source;
    EXPECT_EQ(FormatMacLower(reply->second.Get(fields::macAddr)), camera.mac) << camera.source;
    EXPECT_EQ(FormatIpAddr(reply->second.Get(fields::ipAddr)), camera.ip) << camera.source;
  }
  EXPECT_EQ(FormatIpAddr(replies.at("127.10.0.5").Get(fields::netMask)), "255.255.255.0");
}

TEST_F(UntidyFleetEndToEnd, DhcpOnAClonedMacChangesEveryCloneAndTheLogNamesThem) {
  const Replies before = SearchUntil(5, [](const Replies&) { return true; });
  ASSERT_EQ(before.count("127.10.0.2"), 1u);
  // The command is made from camera 2's own reply and so carries the MAC address it shares with
  // cameras 1 and 3.
  CameraPacket dhcp = before.at("127.10.0.2");
  MakeCommand(dhcp, OPC_SET_DHCP);
  dhcp.SetFlag(FLAG_DHCP, true);
  ASSERT_TRUE(SendCommand(dhcp));

  const auto taken = log.WaitFor([](const nlohmann::json& line) { return line.value("action", "") == "set-dhcp"; });
  ASSERT_TRUE(taken) << "the command was not logged";
  // The numbers are what tells the clones apart, as the list of MAC addresses holds the same one
  // three times.
  EXPECT_EQ((*taken)["camera_numbers"], nlohmann::json::parse("[1,2,3]"));
  EXPECT_EQ((*taken)["cameras"],
            nlohmann::json::parse(R"(["02:4e:56:00:00:01","02:4e:56:00:00:01","02:4e:56:00:00:01"])"));

  // False both for DHCP off and for no reply at all, so a check that it is off means something
  // only once the reply is known to be there.
  const auto dhcpOn = [](const Replies& replies, const char* source) {
    const auto reply = replies.find(source);
    return reply != replies.end() && (reply->second.Get(fields::flags) & FLAG_DHCP) != 0;
  };
  // Searches again until the three clones show the flag in the same round, since the log line
  // alone does not prove that their replies changed.
  const Replies after = SearchUntil(5, [&](const Replies& replies) {
    return dhcpOn(replies, "127.10.0.1") && dhcpOn(replies, "127.10.0.2") && dhcpOn(replies, "127.10.0.3");
  });
  ASSERT_EQ(after.size(), 5u) << "the clones never all showed DHCP on, each from its own address";
  EXPECT_EQ(after.count("127.10.0.4"), 1u);
  EXPECT_FALSE(dhcpOn(after, "127.10.0.4")) << "not a clone";
  EXPECT_FALSE(dhcpOn(after, "127.10.0.5")) << "not a clone";
}

}  // namespace
}  // namespace norvane::camsim::testing
