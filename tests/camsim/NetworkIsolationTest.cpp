// Where the simulator agrees to run: loopback alone anywhere; veth and dummy
// links only inside a private namespace; any other interface that is up never.
#include <gtest/gtest.h>

#include "NetworkIsolation.h"

namespace norvane::camsim {
namespace {

const NetworkInterface kLoopback{"lo", true, true, ""};
const NetworkInterface kVeth{"veth0", false, true, "veth"};
const NetworkInterface kDummy{"dummy0", false, true, "dummy"};
const NetworkInterface kEthernet{"eth0", false, true, "e1000e"};
// Being down is what makes this one acceptable: its driver is a network card's, like that of
// kEthernet.
const NetworkInterface kEthernetDown{"eth1", false, false, "igb"};
const NetworkInterface kBridge{"br0", false, true, "bridge"};
// Has the same empty driver as kLoopback but is refused even in a private namespace, so an empty
// driver must not be what lets loopback through.
const NetworkInterface kNoDriver{"tun0", false, true, ""};

TEST(NetworkIsolation, OnlyLoopbackOrVirtualLinksInAPrivateNamespaceAreAllowed) {
  const struct {
    const char* name;
    std::vector<NetworkInterface> interfaces;
    // The marker widens what is allowed but does not excuse a real link: veth passes with it, veth
    // beside ethernet does not.
    bool privateNamespace;
    bool allowed;
    bool benchmarkAddresses;
  } cases[] = {
      {"loopback alone", {kLoopback}, false, true, false},
      {"loopback alone, private", {kLoopback}, true, true, true},
      {"an interface that is down", {kLoopback, kEthernetDown}, false, true, false},
      {"veth outside a private namespace", {kLoopback, kVeth}, false, false, false},
      {"dummy outside a private namespace", {kLoopback, kDummy}, false, false, false},
      {"veth and dummy, private", {kLoopback, kVeth, kDummy}, true, true, true},
      {"ethernet, private", {kLoopback, kEthernet}, true, false, false},
      {"veth beside ethernet, private", {kLoopback, kVeth, kEthernet}, true, false, false},
      {"bridge, private", {kLoopback, kBridge}, true, false, false},
      {"a link without a driver, private", {kLoopback, kNoDriver}, true, false, false},
      {"ethernet", {kLoopback, kEthernet}, false, false, false},
  };
  for (const auto& c : cases) {
    const IsolationVerdict verdict = JudgeIsolation(c.interfaces, c.privateNamespace);
    EXPECT_EQ(verdict.allowed, c.allowed) << c.name << ": " << verdict.reason;
    // Benchmark addresses need both an allowed set of interfaces and the private namespace.
    // Loopback alone is allowed without the marker, yet gets no such addresses.
    EXPECT_EQ(verdict.benchmarkAddresses, c.benchmarkAddresses) << c.name;
    EXPECT_EQ(verdict.reason.empty(), c.allowed) << c.name << ": a refusal says why, an approval nothing";
  }
  // The reason names the interface that caused the refusal, not the acceptable veth listed before
  // it.
  EXPECT_EQ(JudgeIsolation({kLoopback, kVeth, kEthernet}, true).reason,
            "interface eth0 (driver \"e1000e\") may lead to a real network");
}

TEST(NetworkIsolation, TheBenchmarkingBlockIs198Dot18Slash15) {
  // A /15 fixes the first octet and the upper seven bits of the second. 18 and 19 differ only in
  // the lowest bit, so both are inside, while 17 and 20 are the nearest values outside. 127.18 and
  // 199.18 show that the first octet counts too.
  const struct {
    Ipv4Octets address;
    bool inside;
  } cases[] = {
      {{198, 18, 0, 1}, true},  {{198, 19, 255, 254}, true}, {{198, 17, 255, 255}, false},
      {{198, 20, 0, 0}, false}, {{127, 18, 0, 1}, false},    {{199, 18, 0, 1}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsBenchmarkAddress(c.address), c.inside)
        << int{c.address[0]} << '.' << int{c.address[1]} << '.' << int{c.address[2]} << '.' << int{c.address[3]};
  }
}

}  // namespace
}  // namespace norvane::camsim
