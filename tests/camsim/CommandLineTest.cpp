// The simulator's command line: a bad per-camera option is named on standard
// error and ends the program with status 2 before anything is opened, so these
// runs need no network namespace.
#include <gtest/gtest.h>

#include <sstream>

#include "RunProgram.h"

namespace norvane::camsim {
namespace {

using norvane::testing::ProgramResult;
using norvane::testing::RunProgram;

// Starts the simulator program once for each bad command line and compares the exit status, the
// whole of standard error and the whole of standard output. The comparison is exact, so a second
// message, a missing newline or a reworded text fails the test. A further run asks for the help
// text and checks its layout and a few of its entries.
TEST(CamsimCommandLine, BadPerCameraOptionsAreNamedAndExitWithStatus2) {
  // Some rows turn on one camera of several. With "3,2" camera 3 would be accepted, but camera 2
  // already has no-apply. With "2,1" camera 2 could copy camera 1, but camera 1 is the first. A
  // trailing comma, as in "1,", leaves an empty last item, which is reported as "". The address
  // ending in FF:FF:FE has room for two cameras, FE and FF, and the third would run over.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--write-ms-for", "4:10"}, "norvane-camsim: --write-ms-for: camera 4 does not exist (there are 3)\n"},
      {{"--write-ms-for", "2"},
       "norvane-camsim: --write-ms-for: expected LIST:MS (camera numbers, a colon, "
       "milliseconds), got \"2\"\n"},
      {{"--write-ms-for", "1:soon"},
       "norvane-camsim: --write-ms-for: not a write time from 0 to 3600000 ms: "
       "\"soon\"\n"},
      {{"--write-ms-for", "1:10", "--write-ms-for", "1,2:20"},
       "norvane-camsim: --write-ms-for: camera 1 already has a write time of 10 ms\n"},
      {{"--fault-stall", "1,x"}, "norvane-camsim: --fault-stall: not a camera number: \"x\"\n"},
      {{"--fault-ignore-settings", "1;2"}, "norvane-camsim: --fault-ignore-settings: not a camera number: \"1;2\"\n"},
      {{"--fault-ignore-settings", "2,4"},
       "norvane-camsim: --fault-ignore-settings: camera 4 does not exist (there are 3)\n"},
      {{"--fault-no-apply", "0"}, "norvane-camsim: --fault-no-apply: camera 0 does not exist (there are 3)\n"},
      {{"--fault-no-return", "1,"}, "norvane-camsim: --fault-no-return: not a camera number: \"\"\n"},
      {{"--fault-no-apply", "2", "--fault-no-return", "3,2"},
       "norvane-camsim: --fault-no-return: camera 2 already has a fault that contradicts this one\n"},
      {{"--duplicate-mac", "2,1"}, "norvane-camsim: --duplicate-mac: camera 1 has no camera before it to copy\n"},
      {{"--duplicate-ip", "1"}, "norvane-camsim: --duplicate-ip: camera 1 has no camera before it to copy\n"},
      {{"--duplicate-ip", "2,"}, "norvane-camsim: --duplicate-ip: not a camera number: \"\"\n"},
      {{"--other-subnet", "4"}, "norvane-camsim: --other-subnet: camera 4 does not exist (there are 3)\n"},
      {{"--duplicate-ip", "3", "--other-subnet", "2,3"},
       "norvane-camsim: --other-subnet: camera 3 cannot both copy an IP address and sit in another subnet\n"},
      {{"--first-mac", "02:4E:56:00:01"}, "norvane-camsim: --first-mac: not a MAC address: 02:4E:56:00:01\n"},
      {{"--first-mac", "02:4E:56:FF:FF:FE"},
       "norvane-camsim: --first-mac: the last cameras' MAC addresses would run over\n"},
      {{"--first-address", "10.0.0.1"},
       "norvane-camsim: --first-address must be a host address in 127.0.0.0/8 (or in 198.18.0.0/15 inside a "
       "private network namespace), for every camera\n"},
      {{"--first-address", "198.18.0.1", "--own-gateways"},
       "norvane-camsim: --own-gateways gives loopback cameras only their own gateways\n"},
      {{"--first-address", "198.19.0.1", "--other-subnet", "1"},
       "norvane-camsim: --other-subnet puts cameras in 198.19.0.0/16: the fleet must not be there\n"},
  };
  for (const auto& c : cases) {
    // Three cameras make 4 the lowest number that does not exist, and this is the 3 in "(there are
    // 3)". The row's own options follow, so a row must not count on another fleet size.
    std::vector<std::string> args = {"--cameras", "3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult result = RunProgram(NORVANE_CAMSIM_PATH, args);
    // The rows have no names, so the expected message tells which one failed.
    EXPECT_EQ(result.exitCode, 2) << c.message;
    EXPECT_EQ(result.err, c.message);
    // An error must leave standard output empty, so that a caller reading it gets no partial
    // result.
    EXPECT_EQ(result.out, "");
  }
}

// --help fits an 80-column terminal, shows each option's default and ends
// with examples.
TEST(CamsimCommandLine, HelpFitsEightyColumnsShowsDefaultsAndGivesExamples) {
  const ProgramResult result = RunProgram(NORVANE_CAMSIM_PATH, {"--help"});
  EXPECT_EQ(result.exitCode, 0);
  std::istringstream lines(result.out);
  // A line may have at most 79 characters, one less than the terminal is wide. `getline` has
  // already removed the newline, so it is not counted.
  for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << line;
  // The number after the equals sign is the default, so changing a default or a range in the
  // program means changing it here as well. The last two texts stand for the examples; their
  // position in the output is not checked.
  for (const char* shown : {"--cameras INT:INT in [1 - 64000]=10", "--write-ms INT:INT in [0 - 3600000]=2000",
                            "--reply-port UINT=59164", "Examples", "norvane-camsim --cameras 8 --fault-reject 2,5"}) {
    EXPECT_NE(result.out.find(shown), std::string::npos) << shown << " in:\n" << result.out;
  }
}

}  // namespace
}  // namespace norvane::camsim
