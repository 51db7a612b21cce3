// Where the simulator agrees to start, with real interfaces of a private
// namespace: a veth or dummy link only with the namespace's marker, a bridge never, and
// cameras in 198.18.0.0/15 only with the marker. Each case runs in a namespace of
// its own, so the links it adds go with it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "CamsimProcess.h"
#include "FarNamespace.h"
#include "PrivateNetwork.h"
#include "RunProgram.h"

namespace norvane::camsim {
namespace {

using norvane::testing::CamsimProcess;
using norvane::testing::FindProgram;
using norvane::testing::ProgramResult;
using norvane::testing::RunProgram;

class SimulatorIsolation : public ::testing::Test {
 protected:
  void SetUp() override { NORVANE_REQUIRE_PRIVATE_NETWORK(); }

  // Adds interface `name` (`type`: "type", the kind and its arguments) to this
  // namespace, up, with `address`/24; the reason when it cannot be.
  static std::string AddLink(const std::string& name, const std::vector<std::string>& type,
                             const std::string& address) {
    std::vector<std::string> add = {"link", "add", name};
    add.insert(add.end(), type.begin(), type.end());
    for (const std::vector<std::string>& step :
         {add, std::vector<std::string>{"address", "add", address + "/24", "dev", name},
          std::vector<std::string>{"link", "set", name, "up"}}) {
      const ProgramResult result = RunProgram(FindProgram("ip"), step);
      if (result.exitCode != 0) return "ip " + step[0] + " " + step[1] + ": " + result.err;
    }
    return {};
  }

  // Runs the simulator without the namespace's marker.
  static std::vector<std::string> WithoutMarker() { return {FindProgram("env"), "-u", "NORVANE_PRIVATE_NETNS"}; }

  // True when `sim` refused to start: it ended with status 1 before it was ready.
  static ::testing::AssertionResult Refused(CamsimProcess& sim) {
    if (sim.Error().empty()) return ::testing::AssertionFailure() << "it started";
    const int status = sim.Stop();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) return ::testing::AssertionFailure() << "status " << status;
    return ::testing::AssertionSuccess();
  }
};

TEST_F(SimulatorIsolation, VethAndDummyLinksAreAllowedOnlyWithTheMarker) {
  const struct {
    const char* name;
    std::vector<std::string> type;
    const char* address;
  } links[] = {
      {"veth0", {"type", "veth", "peer", "name", "veth1"}, "198.18.5.1"},
      {"dummy0", {"type", "dummy"}, "198.18.6.1"},
  };
  std::string missing;
  for (const auto& link : links) {
    if (const std::string reason = AddLink(link.name, link.type, link.address); !reason.empty()) {
      missing += std::string(link.name) + ": " + reason;
      continue;
    }
    CamsimProcess withoutMarker({"--cameras", "1"}, WithoutMarker());
    EXPECT_TRUE(Refused(withoutMarker)) << link.name;

    CamsimProcess sim({"--cameras", "1", "--first-address", link.address});
    EXPECT_EQ(sim.Error(), "") << link.name << ": with the marker, beside the link, on its address";
  }
  if (missing.find("veth0") != std::string::npos && missing.find("dummy0") != std::string::npos) {
    GTEST_SKIP() << "neither veth nor dummy links can be made here: " << missing;
  }
}

TEST_F(SimulatorIsolation, ABridgeIsRefusedEvenWithTheMarker) {
  if (const std::string reason = AddLink("br0", {"type", "bridge"}, "198.18.7.1"); !reason.empty()) {
    GTEST_SKIP() << "no bridges here: " << reason;
  }
  CamsimProcess sim({"--cameras", "1"});
  EXPECT_TRUE(Refused(sim));
}

TEST_F(SimulatorIsolation, BenchmarkAddressesNeedTheMarker) {
  std::vector<std::string> command = WithoutMarker();
  command.insert(command.end(), {NORVANE_CAMSIM_PATH, "--cameras", "1", "--first-address", "198.18.0.10"});
  // Refused or not, it ends: nothing here owns 198.18.0.10 for its upload listener.
  const ProgramResult refused = RunProgram(command.front(), {command.begin() + 1, command.end()});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err,
            "norvane-camsim: cameras in 198.18.0.0/15 run only inside a private network namespace "
            "(NORVANE_PRIVATE_NETNS=1, scripts/in-private-netns)\n");
}

}  // namespace
}  // namespace norvane::camsim
