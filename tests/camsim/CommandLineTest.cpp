// The simulator's command line: a bad per-camera option is named on standard
// error and ends the program with status 2 before anything is opened, so these
// runs need no network namespace.
#include <gtest/gtest.h>

#include "RunProgram.h"

namespace norvane::camsim {
namespace {

using norvane::testing::ProgramResult;
using norvane::testing::RunProgram;

TEST(CamsimCommandLine, BadPerCameraOptionsAreNamedAndExitWithStatus2) {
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
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--cameras", "3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult result = RunProgram(NORVANE_CAMSIM_PATH, args);
    EXPECT_EQ(result.exitCode, 2) << c.message;
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace norvane::camsim
