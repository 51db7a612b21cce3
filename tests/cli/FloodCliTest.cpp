// norvane-cli scan while a neighbour at an address of its own sprays the reply
// port with made-up cameras, each with a MAC address of its own and no tick,
// so that each comes while a search is open. The three simulated cameras are
// listed, and only they count for --expect; the neighbour is told once as a
// flooding source, and the scan fails only when the cameras are too few;
// reboot --all and update --all pick the cameras alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "CamsimProcess.h"
#include "FloodSender.h"
#include "PrivateNetwork.h"
#include "RunProgram.h"
#include "SimulatedMacs.h"

namespace norvane::testing {
namespace {

int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(FloodCli, ScanExpectListsTheCamerasAndTellsTheFloodingSourceOnce) {
  NORVANE_REQUIRE_PRIVATE_NETWORK();
  const struct {
    const char* name;
    int cameras;
    int perSecond;  // the spray's records
    const char* expect;
    int exitCode;
    const char* says;  // on standard error besides the flooding source
  } cases[] = {
      {"three expected, three cameras", 3, 50'000, "3", 0, ""},
      {"four expected: too few, and only for that", 3, 50'000, "4", 1, "expected at least 4 cameras, found 3"},
      {"a slow spray passes for no cameras either", 20, 100, "25", 1, "expected at least 25 cameras, found 20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CamsimProcess sim({"--cameras", std::to_string(c.cameras)});
    ASSERT_EQ(sim.Error(), "");
    FloodPlan plan;
    plan.malformed = 0;
    plan.madeUpCameras = c.perSecond * 8;
    plan.perSecond = c.perSecond;
    plan.from = Ipv4Octets{127, 0, 0, 99};
    FloodSender flood(plan);
    const ProgramResult scan = RunProgram(
        NORVANE_CLI_PATH, {"--no-inventory", "scan", "--expect", c.expect, "--seconds", "3", "--format", "json"});
    ASSERT_GT(flood.Sent(), 16) << "the spray ran while the scan did";
    EXPECT_EQ(scan.exitCode, c.exitCode) << scan.err;

    const nlohmann::json cameras = nlohmann::json::parse(scan.out);
    std::set<std::string> listed, simulated;
    for (const auto& camera : cameras) listed.insert(camera["mac"].get<std::string>());
    for (int n = 1; n <= c.cameras; ++n) simulated.insert(Mac(n));
    EXPECT_EQ(listed, simulated) << scan.out;

    EXPECT_EQ(Occurrences(scan.err, "127.0.0.99 answers for "), 1) << scan.err;
    EXPECT_NE(scan.err.find(" MAC addresses: a flooding source, not cameras"), std::string::npos) << scan.err;
    EXPECT_EQ(scan.err.find("not listed: the table holds"), std::string::npos) << "no made-up camera took a row";
    EXPECT_EQ(scan.err.find("answered no search"), std::string::npos) << "the spray is told as itself";
    if (*c.says != '\0') {
      EXPECT_NE(scan.err.find(c.says), std::string::npos) << scan.err;
    } else {
      EXPECT_EQ(scan.err.find("expected at least"), std::string::npos) << scan.err;
    }
  }
}

// A neighbour's spray can neither add targets to a command for every camera
// nor block it (an update of every camera refuses a camera table with two
// cameras at one address).
TEST(FloodCli, CommandsForEveryCameraUnderASprayTargetTheCamerasOnly) {
  NORVANE_REQUIRE_PRIVATE_NETWORK();
  const std::string image = ::testing::TempDir() + "/norvane-flood-image.bin";
  {
    std::ofstream out(image, std::ios::binary);
    for (int i = 0; i < 200'000; ++i) out.put(static_cast<char>(i % 251));
  }
  const struct {
    const char* name;
    std::vector<std::string> arguments;
  } cases[] = {
      {"reboot", {"--no-inventory", "reboot", "--all", "--dry-run", "--timeout", "3"}},
      {"update", {"--no-inventory", "update", "--all", "--file", image, "--dry-run", "--timeout", "3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CamsimProcess sim({"--cameras", "3"});
    ASSERT_EQ(sim.Error(), "");
    FloodPlan plan;
    plan.malformed = 0;
    plan.madeUpCameras = 400'000;
    plan.perSecond = 50'000;
    plan.from = Ipv4Octets{127, 0, 0, 99};
    FloodSender flood(plan);
    const ProgramResult run = RunProgram(NORVANE_CLI_PATH, c.arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (int n = 1; n <= 3; ++n) EXPECT_NE(run.out.find(Mac(n)), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("127.0.0.99"), std::string::npos) << "no made-up camera is a target:\n" << run.out;
    EXPECT_NE(run.out.find("nothing was sent to the 3 cameras"), std::string::npos) << run.out;
  }
  std::remove(image.c_str());
}

}  // namespace
}  // namespace norvane::testing
