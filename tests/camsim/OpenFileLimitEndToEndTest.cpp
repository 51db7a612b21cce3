// A fleet needs a descriptor for each camera's upload listener: the simulator
// raises its own limit of open files as far as the fleet needs, and says so
// when it may not go that far. Each case starts it under a hard limit of 400,
// too low for 300 cameras and the descriptors it keeps spare.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>

#include "CamsimProcess.h"
#include "FarNamespace.h"
#include "PrivateNetwork.h"

namespace norvane::camsim {
namespace {

using norvane::testing::CamsimProcess;
using norvane::testing::FindProgram;

// Whether this process may raise its own hard limit (CAP_SYS_RESOURCE); tried and undone.
bool MayRaiseTheHardLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_max == RLIM_INFINITY) return true;
  const rlimit higher{limit.rlim_cur, limit.rlim_max + 1};
  if (::setrlimit(RLIMIT_NOFILE, &higher) != 0) return false;
  ::setrlimit(RLIMIT_NOFILE, &limit);
  return true;
}

class OpenFileLimit : public ::testing::Test {
 protected:
  void SetUp() override { NORVANE_REQUIRE_PRIVATE_NETWORK(); }

  // Runs 300 cameras under the low limit, with `before` between the limit and
  // the simulator; returns what it wrote to its error output before it was stopped.
  std::string Run(const std::vector<std::string>& before) {
    const std::string errors = ::testing::TempDir() + "camsim-limit.err";
    // The shell replaces itself (exec), and so do prlimit and setpriv, so
    // stopping the process stops the simulator.
    std::vector<std::string> launcher = {
        FindProgram("sh"), "-c", "exec 2>\"$0\" \"$@\"", errors, FindProgram("prlimit"), "--nofile=400:400", "--"};
    launcher.insert(launcher.end(), before.begin(), before.end());
    CamsimProcess sim({"--cameras", "300"}, launcher);
    EXPECT_EQ(sim.Error(), "");
    sim.Stop();
    std::ifstream file(errors);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
};

TEST_F(OpenFileLimit, WithoutTheRightToRaiseTheHardLimitItSaysSoAndTheLastCamerasGoWithoutAListener) {
  // Where this process could raise the hard limit, the simulator runs without that right.
  std::vector<std::string> withoutTheRight;
  if (MayRaiseTheHardLimit()) {
    withoutTheRight = {FindProgram("setpriv"), "--bounding-set=-sys_resource", "--inh-caps=-sys_resource", "--"};
  }
  const std::string errors = Run(withoutTheRight);
  EXPECT_NE(errors.find("norvane-camsim: the hard limit of open files (400) is too low for 300 cameras, which need "
                        "556; raise it (ulimit -Hn 556, as root) or run fewer cameras\n"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("cameras 145 to 300 have no HTTP listener"), std::string::npos) << errors;
}

TEST_F(OpenFileLimit, WithTheRightItRaisesTheHardLimitAndEveryCameraListens) {
  if (!MayRaiseTheHardLimit()) GTEST_SKIP() << "raising a hard limit takes CAP_SYS_RESOURCE, which this process lacks";
  EXPECT_EQ(Run({}), "");
}

}  // namespace
}  // namespace norvane::camsim
