#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "CamsimProcess.h"
#include "PrivateNetwork.h"
#include "RecordingMessages.h"
#include "discovery/CameraText.h"
#include "discovery/UdpCameraTransport.h"
#include "net/PollEventLoop.h"
#include "net/SocketAddress.h"
#include "net/UniqueFd.h"
#include "update/ProgressListener.h"

namespace norvane {
namespace {

using std::chrono::milliseconds;
using testing::CamsimProcess;

constexpr milliseconds kPatience{10'000};  // only ever reached when something is broken

class UdpCameraTransportTest : public ::testing::Test {
 protected:
  void SetUp() override { NORVANE_REQUIRE_PRIVATE_NETWORK(); }

  void StartReceiving() {
    ASSERT_TRUE(transport->OpenSendSocket());
    ASSERT_TRUE(transport->OpenReceiveSocket());
    ASSERT_TRUE(transport->StartReceiveThread([this](CameraTransport::ReplyBatch batch) {
      for (CameraReply& reply : batch) {
        received.push_back(reply.record);
        origins.push_back(std::move(reply.origin));
      }
    }));
  }

  bool WaitForRecords(std::size_t count) {
    return loop.RunUntil([&] { return received.size() >= count; }, kPatience);
  }

  // Sends raw bytes to the reply port, as any host on the network could.
  static void SendToReplyPort(const std::vector<std::uint8_t>& bytes) {
    UniqueFd sock(::socket(AF_INET, SOCK_DGRAM, 0));
    const sockaddr_in to = MakeSocketAddress({127, 0, 0, 1}, NetworkSettings{}.replyPort);
    ASSERT_EQ(::sendto(sock.Get(), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(bytes.size()));
  }

  // A record of an accepted length that tells itself apart by its tick.
  static std::vector<std::uint8_t> Sentinel(std::uint32_t tick) {
    const CameraPacket p = BuildSearchRequest(tick);
    return {p.bytes.begin(), p.bytes.end()};
  }

  PollEventLoop loop;
  std::unique_ptr<UdpCameraTransport> transport = std::make_unique<UdpCameraTransport>(loop);
  std::vector<CameraPacket> received;
  std::vector<ReplyOrigin> origins;  // where each of them came from
};

TEST_F(UdpCameraTransportTest, EverySearchIsAnsweredOncePerCamera) {
  CamsimProcess sim({"--cameras", "5"});
  ASSERT_EQ(sim.Error(), "");
  StartReceiving();
  for (std::uint32_t tick = 1; tick <= 3; ++tick) EXPECT_TRUE(transport->SendPacket(BuildSearchRequest(tick)));
  ASSERT_TRUE(WaitForRecords(15)) << received.size() << " of 15 replies";
  loop.RunFor(milliseconds(200));  // a duplicate would have arrived by now
  transport->StopReceive();

  EXPECT_EQ(received.size(), 15u);
  std::map<std::string, int> repliesPerCamera;
  for (const CameraPacket& p : received) {
    EXPECT_TRUE(IsValidReply(p));
    ++repliesPerCamera[FormatMacLower(p.Get(fields::macAddr))];
  }
  EXPECT_EQ(repliesPerCamera.size(), 5u);
  for (const auto& [mac, count] : repliesPerCamera) EXPECT_EQ(count, 3) << mac;
  EXPECT_TRUE(transport->ReplySeen());
}

TEST_F(UdpCameraTransportTest, EachReplySaysWhereItCameFromAndWhichInterfaceItReached) {
  CamsimProcess sim({"--cameras", "3", "--first-address", "127.10.0.7"});
  ASSERT_EQ(sim.Error(), "");
  StartReceiving();
  ASSERT_TRUE(transport->SendPacket(BuildSearchRequest(1)));
  ASSERT_TRUE(WaitForRecords(3));
  transport->StopReceive();

  ASSERT_EQ(origins.size(), received.size());
  std::set<Ipv4Octets> sources;
  for (std::size_t i = 0; i < received.size(); ++i) {
    // Each simulated camera answers from the address its record carries.
    EXPECT_EQ(origins[i].source, received[i].Get(fields::ipAddr)) << i;
    sources.insert(origins[i].source);
    // The search left from 127.0.0.1, so the answers came back to it, on loopback.
    EXPECT_EQ(origins[i].interfaceName, "lo") << i;
    EXPECT_EQ(origins[i].localAddress, (Ipv4Octets{127, 0, 0, 1})) << i;
    ASSERT_TRUE(origins[i].interfaceMask.has_value()) << i;
    EXPECT_EQ(*origins[i].interfaceMask, (Ipv4Octets{255, 0, 0, 0})) << i;
    EXPECT_EQ(SeenViaText(origins[i]), "lo 127.0.0.1") << i;
  }
  EXPECT_EQ(sources, (std::set<Ipv4Octets>{{127, 10, 0, 7}, {127, 10, 0, 8}, {127, 10, 0, 9}}));
}

TEST_F(UdpCameraTransportTest, ShortRepliesArriveAsFullRecordsEndingInZeros) {
  CamsimProcess sim({"--cameras", "2", "--short-replies", "1"});
  ASSERT_EQ(sim.Error(), "");
  StartReceiving();
  ASSERT_TRUE(transport->SendPacket(BuildSearchRequest(7)));
  ASSERT_TRUE(WaitForRecords(2));
  transport->StopReceive();

  int shortOnes = 0;
  for (const CameraPacket& p : received) {
    ASSERT_TRUE(IsValidReply(p));
    if (p.Get(fields::runTime) == 0) {
      ++shortOnes;
      EXPECT_EQ(p.bytes[231] | p.bytes[232] | p.bytes[233] | p.bytes[234], 0);
      EXPECT_EQ(p.Get(fields::fwVersion).substr(0, 4), "4352") << "the rest is intact";
    }
  }
  EXPECT_EQ(shortOnes, 1);
}

TEST_F(UdpCameraTransportTest, DatagramsOfOtherLengthsAreSkippedAndReceivingGoesOn) {
  StartReceiving();
  // In order from one socket over loopback: once the sentinel is in, every
  // datagram before it has been looked at.
  for (std::size_t length : {0, 1, 100, 230, 232, 234, 236, 256, 257, 300, 1500, 65507}) {
    SendToReplyPort(std::vector<std::uint8_t>(length, 0x02));
  }
  SendToReplyPort(Sentinel(0xC0FFEE));
  ASSERT_TRUE(WaitForRecords(1));
  transport->StopReceive();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].Get(fields::searchTick), 0xC0FFEEu);
}

TEST_F(UdpCameraTransportTest, SkippedDatagramsDoNotCountAsReplies) {
  StartReceiving();
  for (std::size_t length : {100, 234, 236, 300}) SendToReplyPort(std::vector<std::uint8_t>(length, 2));
  loop.RunFor(milliseconds(300));
  transport->StopReceive();
  EXPECT_TRUE(received.empty());
  EXPECT_FALSE(transport->ReplySeen());
}

TEST_F(UdpCameraTransportTest, AcceptedLengthCountsAsAReplyWhateverItsContents) {
  StartReceiving();
  std::vector<std::uint8_t> wrongMagic(CAMERA_PACKET_SIZE, 0);
  wrongMagic[0] = OPC_SEARCH_REPLY;
  SendToReplyPort(wrongMagic);
  ASSERT_TRUE(WaitForRecords(1));
  transport->StopReceive();
  EXPECT_TRUE(transport->ReplySeen());
  EXPECT_FALSE(IsValidReply(received[0]));
}

TEST_F(UdpCameraTransportTest, StoppingWakesABlockedThreadAndTheNextScanWorks) {
  StartReceiving();
  loop.RunFor(milliseconds(50));  // the thread is waiting for datagrams by now
  transport->StopReceive();       // returns only once the thread has ended
  EXPECT_FALSE(transport->IsScanning());

  // The reply port was released, and the stop signal is not left for the next thread.
  StartReceiving();
  SendToReplyPort(Sentinel(42));
  ASSERT_TRUE(WaitForRecords(1));
  transport->StopReceive();
  EXPECT_EQ(received[0].Get(fields::searchTick), 42u);
}

TEST_F(UdpCameraTransportTest, StoppingIsSafeWithoutAThreadAndTwice) {
  transport->StopReceive();
  ASSERT_TRUE(transport->OpenReceiveSocket());
  transport->StopReceive();  // a socket but no thread
  StartReceiving();
  transport->StopReceive();
  transport->StopReceive();
  EXPECT_FALSE(transport->IsScanning());
  StartReceiving();  // and the reply port can be bound again
  transport->StopReceive();
}

TEST_F(UdpCameraTransportTest, RecordsStillQueuedWhenTheTransportGoesAreDropped) {
  StartReceiving();
  SendToReplyPort(Sentinel(1));
  // Let the thread post the record, but do not run the loop that would deliver it.
  const auto giveUp = std::chrono::steady_clock::now() + kPatience;
  while (!transport->ReplySeen() && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(milliseconds(1));
  }
  ASSERT_TRUE(transport->ReplySeen());
  transport.reset();  // joins the receive thread while it is still scanning
  loop.RunFor(milliseconds(20));
  EXPECT_TRUE(received.empty());
}

TEST_F(UdpCameraTransportTest, ReplyPortInUseIsReportedAndNothingStarts) {
  UniqueFd squatter(::socket(AF_INET, SOCK_DGRAM, 0));
  const sockaddr_in any = MakeSocketAddress({0, 0, 0, 0}, NetworkSettings{}.replyPort);
  ASSERT_EQ(::bind(squatter.Get(), reinterpret_cast<const sockaddr*>(&any), sizeof any), 0);
  const Status opened = transport->OpenReceiveSocket();
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.GetError().code, ErrorCode::kReceiveBind);
  EXPECT_EQ(opened.GetError().text, "Recv Socket Binding Failed!");
  EXPECT_EQ(opened.GetError().Message(), "Recv Socket Binding Failed! (port 59164: Address already in use)")
      << "the operator's words, then the system's reason";
}

// The system gives a socket that sends without a port of its own one from its
// local range. Narrowed here to the reply port, the progress port and one
// more, a searching socket left to the system would mostly take one of the
// two this host must listen on, and the update or the next scan could not.
TEST_F(UdpCameraTransportTest, TheSearchSocketLeavesTheReplyAndProgressPortsFree) {
  const NetworkSettings ports;
  ASSERT_EQ(ports.progressPort, ports.replyPort + 1) << "the narrowed range below assumes neighbours";
  const std::string range = std::to_string(ports.replyPort) + " " + std::to_string(ports.progressPort + 1);
  ASSERT_TRUE(std::ofstream("/proc/sys/net/ipv4/ip_local_reserved_ports") << "\n");
  ASSERT_TRUE(std::ofstream("/proc/sys/net/ipv4/ip_local_port_range") << range << "\n");

  for (std::uint32_t round = 1; round <= 12; ++round) {
    UdpCameraTransport searcher(loop);
    ASSERT_TRUE(searcher.OpenSendSocket()) << "round " << round;
    EXPECT_TRUE(searcher.SendPacket(BuildSearchRequest(round)));
    ProgressListener progress;
    EXPECT_TRUE(progress.Start(ports.progressPort)) << "round " << round;
    EXPECT_TRUE(searcher.OpenReceiveSocket()) << "round " << round;
  }
}

TEST_F(UdpCameraTransportTest, OneDatagramLeavesThroughEveryLocalInterface) {
  // A second interface that exists only inside this test's private namespace.
  ASSERT_EQ(std::system("ip link add nv0 type veth peer name nv1 && "
                        "ip addr add 198.18.0.1/24 dev nv0 && ip link set nv0 up && "
                        "ip link set nv1 up"),
            0);

  UniqueFd listener(::socket(AF_INET, SOCK_DGRAM, 0));
  const int on = 1;
  ::setsockopt(listener.Get(), IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
  const sockaddr_in any = MakeSocketAddress({0, 0, 0, 0}, NetworkSettings{}.searchPort);
  ASSERT_EQ(::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&any), sizeof any), 0);
  for (const Ipv4Octets local : {Ipv4Octets{127, 0, 0, 1}, Ipv4Octets{198, 18, 0, 1}}) {
    ip_mreq join{ToInAddr(NetworkSettings{}.multicastGroup), ToInAddr(local)};
    ASSERT_EQ(::setsockopt(listener.Get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join), 0);
  }
  timeval wait{10, 0};
  ::setsockopt(listener.Get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);

  ASSERT_TRUE(transport->OpenSendSocket());
  ASSERT_TRUE(transport->SendPacket(BuildSearchRequest(99)));

  std::set<int> interfaces;
  for (int i = 0; i < 2; ++i) {
    std::uint8_t buffer[300];
    alignas(cmsghdr) char control[256];
    iovec iov{buffer, sizeof buffer};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ASSERT_EQ(::recvmsg(listener.Get(), &msg, 0), static_cast<ssize_t>(CAMERA_PACKET_SIZE));
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
      if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
        in_pktinfo info;
        std::memcpy(&info, CMSG_DATA(c), sizeof info);
        interfaces.insert(info.ipi_ifindex);
      }
    }
  }
  EXPECT_EQ(interfaces.size(), 2u) << "one copy through loopback and one through nv0";
}

}  // namespace
}  // namespace norvane
