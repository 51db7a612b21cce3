// What norvane-cli writes when its output is a terminal, run on a
// pseudo-terminal in a private network namespace: a camera's text or a file
// name holding escape sequences or bidi controls is shown escaped, never
// acted on; through a pipe the scripts get the exact texts (CSV) or JSON
// escapes (JSON).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numeric>
#include <sstream>

#include "CameraRecords.h"
#include "ForgedReplies.h"
#include "PrivateNetwork.h"
#include "RunOnTerminal.h"
#include "RunProgram.h"
#include "base/DisplayText.h"
#include "discovery/CameraText.h"

namespace norvane::testing {
namespace {

const std::string kEscape = "\x1b[31m", kRightToLeft = "\xE2\x80\xAE";  // ESC and U+202E

class TerminalCli : public ::testing::Test {
 protected:
  void SetUp() override {
    NORVANE_REQUIRE_PRIVATE_NETWORK();
    // Escapes the tool writes itself for colour are not what these tests look for.
    ::setenv("NO_COLOR", "1", 1);
    char dir[] = "/tmp/norvane-terminal-cli-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    folder = dir;
  }
  void TearDown() override {
    ::unsetenv("NO_COLOR");
    std::filesystem::remove_all(folder);
  }

  // What the tool printed, both streams, on a terminal or through pipes.
  static std::string Printed(const std::vector<std::string>& args, bool terminal, int& exitCode) {
    const ProgramResult result = terminal ? RunProgramOnTerminal(NORVANE_CLI_PATH, args)
                                          : RunProgram(NORVANE_CLI_PATH, args);
    exitCode = result.exitCode;
    return result.out + result.err;
  }

  static bool HasRaw(const std::string& text) {
    return text.find(kEscape) != std::string::npos || text.find(kRightToLeft) != std::string::npos;
  }

  std::string folder;
};

TEST_F(TerminalCli, ACamerasTextReachesATerminalEscapedAndAPipeExactInCsvAndEscapedInJson) {
  const std::string userId = kEscape + "cam" + kRightToLeft + "gpj";
  const std::string shown = "\\x1b[31mcam\\u202egpj";         // escaped for display
  const std::string inJson = "\"\\u001b[31mcam\\u202egpj\"";  // the JSON string
  CameraPacket record = MakeReply(1);
  record.Set(fields::ipAddr, {127, 0, 0, 1});  // the address the forger sends from
  record.Set(fields::userId, userId);
  const ForgedReplies forger({record});

  const struct {
    const char* format;
    bool terminal;
    std::string written;  // part of what is printed
    bool rawLeft;         // the escape and the override are there as the camera sent them
  } cases[] = {
      {"csv", true, "," + shown + ",", false},
      {"csv", false, "," + userId + ",", true},
      {"json", true, "\"user_id\": " + inJson, false},
      {"json", false, "\"user_id\": " + inJson, false},
      {"table", true, shown, false},
      {"table", false, shown, false},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.format) + (c.terminal ? " on a terminal" : " through a pipe");
    int exitCode = -1;
    const std::string printed = Printed({"scan", "--seconds", "1", "--format", c.format}, c.terminal, exitCode);
    EXPECT_EQ(exitCode, 0) << name << ":\n" << printed;
    EXPECT_NE(printed.find(c.written), std::string::npos) << name << ":\n" << printed;
    EXPECT_EQ(HasRaw(printed), c.rawLeft) << name << ":\n" << printed;
    if (std::string(c.format) == "json") {
      // On a terminal the scan's live line (standard error, the same terminal
      // here) comes first and is cleared before the result.
      const std::size_t cleared = printed.rfind("\x1b[2K");
      const std::string result = cleared == std::string::npos ? printed : printed.substr(cleared + 4);
      EXPECT_EQ(nlohmann::json::parse(result).at(0).at("user_id"), userId) << name << ": reads back exact";
    }
  }
}

// A camera's firmware text, remembered by a scan, comes back out of the
// inventory, a camera's history and the diff of two scans: in every table
// escaped (a table is read by a person), in CSV escaped on a terminal, and in
// CSV through a pipe exact but for the guard a spreadsheet needs, as scan's
// own CSV writes it.
TEST_F(TerminalCli, ACamerasTextComesOutOfTheInventoryEscapedForATerminalAndGuardedForASpreadsheet) {
  const struct {
    std::string firmware;      // what the camera reports, after a scan that saw 4352.0
    std::string pipeCell;      // the inventory CSV's firmware cell through a pipe
    std::string terminalCell;  // the same on a terminal
    std::string shown;         // the text as every table shows it
  } cases[] = {
      {"\x1b]0;PWNED\x07", "\x1b]0;PWNED\x07", "\\x1b]0;PWNED\\x07", "\\x1b]0;PWNED\\x07"},
      {"\xC2\x9B"
       "31mC1",
       "\xC2\x9B"
       "31mC1",
       "\\u009b31mC1", "\\u009b31mC1"},
      {"cam" + kRightToLeft + "gpj", "cam" + kRightToLeft + "gpj", "cam\\u202egpj", "cam\\u202egpj"},
      {"a\xE2\x80\xA8"
       "b",
       "a\xE2\x80\xA8"
       "b",
       "a\\u2028b", "a\\u2028b"},
      {"=HYPERLINK(1)", "'=HYPERLINK(1)", "'=HYPERLINK(1)", "=HYPERLINK(1)"},
      {" -3", "' -3", "' -3", " -3"},
      {"\xEF\xBC\xA0"
       "5",
       "'\xEF\xBC\xA0"
       "5",
       "'\xEF\xBC\xA0"
       "5",
       "\xEF\xBC\xA0"
       "5"},  // full-width @
      {"+9", "'+9", "'+9", "+9"},
  };
  const std::string inventory = folder + "/inventory.sqlite";
  auto scanWith = [&](bool forged) {
    std::vector<CameraPacket> records;
    for (const auto& c : cases) {
      const auto n = static_cast<std::uint8_t>(records.size() + 1);
      CameraPacket& record = records.emplace_back(MakeReply(n, forged ? c.firmware : "4352.0"));
      record.Set(fields::ipAddr, {127, 41, 0, n});  // each sent from its own address, as a camera's
    }
    const ForgedReplies cameras(records, 59164, ForgedSource::kRecordsAddress);
    // A whole scan, not one ended early by --expect, is what the inventory remembers.
    const ProgramResult scan = RunProgram(NORVANE_CLI_PATH, {"scan", "--seconds", "1", "--inventory", inventory});
    ASSERT_EQ(scan.exitCode, 0) << scan.out << scan.err;
  };
  scanWith(false);
  scanWith(true);

  // Each command, with the cameras whose text it shows.
  struct Listing {
    std::vector<std::string> args;
    std::vector<std::size_t> cameras;
  };
  std::vector<std::size_t> everyCamera(std::size(cases));
  std::iota(everyCamera.begin(), everyCamera.end(), 0);
  std::vector<Listing> listings = {{{"inventory"}, everyCamera}, {{"diff"}, everyCamera}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    listings.push_back({{"history", FormatMacUpper(ReplyMac(static_cast<int>(i + 1)))}, {i}});
  }
  // Raw bytes of the texts above that must never reach a terminal or a table.
  const std::string raws[] = {"\x1b]0;", "\xC2\x9B", kRightToLeft, "\xE2\x80\xA8"};
  for (const Listing& listing : listings) {
    const std::string& command = listing.args.front();
    for (const std::string format : {"csv", "table"}) {
      for (const bool terminal : {true, false}) {
        std::vector<std::string> args = listing.args;
        args.insert(args.end(), {"--format", format, "--inventory", inventory});
        const std::string name = listing.args.back() + " " + format + (terminal ? " on a terminal" : " through a pipe");
        int exitCode = -1;
        const std::string printed = Printed(args, terminal, exitCode);
        EXPECT_EQ(exitCode, command == "diff" ? 1 : 0) << name << ":\n" << printed;
        const bool exact = format == "csv" && !terminal;
        for (const std::size_t i : listing.cameras) {
          const auto& c = cases[i];
          // The inventory gives the firmware last; the diff and the history
          // end with its change.
          const std::string written = command != "inventory" ? "firmware: 4352.0 -> " + (exact ? c.firmware : c.shown)
                                      : format == "table"    ? "  " + c.shown
                                                             : "," + (terminal ? c.terminalCell : c.pipeCell);
          EXPECT_NE(printed.find(written + "\n"), std::string::npos) << name << ", " << c.shown << ":\n" << printed;
        }
        if (exact) continue;  // the exact texts are what a script is given
        for (const std::string& raw : raws) {
          EXPECT_EQ(printed.find(raw), std::string::npos) << name << ": nothing raw\n" << printed;
        }
      }
    }
  }
}

// On a terminal a flagged camera's row stands out in colour; never with
// NO_COLOR set, never through a pipe.
TEST_F(TerminalCli, FlaggedRowsStandOutInColourOnATerminalUnlessNoColorIsSet) {
  CameraPacket flagged = MakeReply(2);
  flagged.Set(fields::ipAddr, {10, 9, 9, 9});  // not where it answers from (127.0.0.1): flagged
  const ForgedReplies forger({flagged});
  const std::string yellow = "\x1b[33m";
  const struct {
    const char* name;
    const char* noColor;  // NO_COLOR, or unset
    bool terminal;
    bool coloured;
  } cases[] = {
      {"a terminal", nullptr, true, true},
      {"a terminal with NO_COLOR", "1", true, false},
      {"a pipe", nullptr, false, false},
  };
  for (const auto& c : cases) {
    if (c.noColor != nullptr) {
      ::setenv("NO_COLOR", c.noColor, 1);
    } else {
      ::unsetenv("NO_COLOR");
    }
    int exitCode = -1;
    const std::string printed = Printed({"scan", "--seconds", "1"}, c.terminal, exitCode);
    EXPECT_EQ(exitCode, 0) << c.name << ":\n" << printed;
    EXPECT_EQ(printed.find(yellow + "00:1A:2B:00:00:02") != std::string::npos, c.coloured) << c.name << ":\n"
                                                                                           << printed;
    EXPECT_EQ(printed.find(yellow + "MAC Address"), std::string::npos) << c.name << ": the heading stays plain";
  }
  ::unsetenv("NO_COLOR");
}

TEST_F(TerminalCli, AFileNameIsShownEscapedOnATerminalAndExactThroughAPipe) {
  const std::string name = "fw" + kEscape + kRightToLeft + ".bin";
  const std::string shown = "fw\\x1b[31m\\u202e.bin";
  std::ofstream(folder + "/" + name, std::ios::binary) << std::string(4096, '\x01');
  std::ofstream(folder + "/text-" + name) << "<html><title>404</title></html>\n";
  const std::string mac = "02:4e:56:00:00:01";
  const struct {
    const char* what;
    std::vector<std::string> options;
    std::string said;  // with @ for the file name as shown
  } cases[] = {
      {"the image line", {"--file", folder + "/" + name}, "Image @: 4096 bytes"},
      {"an image that looks like text", {"--file", folder + "/text-" + name}, "norvane-cli: text-@ looks like text"},
      {"an image that is not there",
       {"--file", folder + "/gone-" + name},
       "it cannot be opened (" + folder + "/gone-@: No such file or directory)"},
      {"a report that cannot be written",
       {"--file", folder + "/" + name, "--report", folder + "/gone/" + name},
       "norvane-cli: --report: Cannot write the file (" + folder + "/gone/@: no file can be made in"},
  };
  for (const auto& c : cases) {
    for (const bool terminal : {true, false}) {
      const std::string trace = std::string(c.what) + (terminal ? " on a terminal" : " through a pipe");
      std::vector<std::string> args = {"update", mac, "--timeout", "1"};
      args.insert(args.end(), c.options.begin(), c.options.end());
      std::string said = c.said;
      said.replace(said.find('@'), 1, terminal ? shown : name);
      int exitCode = -1;
      const std::string printed = Printed(args, terminal, exitCode);
      EXPECT_NE(exitCode, 0) << trace;
      EXPECT_NE(printed.find(said), std::string::npos) << trace << ":\n" << printed;
      EXPECT_EQ(HasRaw(printed), !terminal) << trace << ":\n" << printed;
    }
  }
}

// The help fits the terminal it is read on, or 80 columns through a pipe,
// losing no word; each command's help also lists the options every command
// takes.
TEST_F(TerminalCli, TheHelpFitsTheTerminalOrEightyColumnsAndEachCommandsListsTheCommonOptions) {
  ::unsetenv("COLUMNS");  // the terminal's own width is what is asked for here
  const char* const commands[] = {"",        "scan",   "set-ip",    "dhcp",    "auto-ip", "reboot", "factory",
                                  "set-mac", "update", "inventory", "history", "diff",    "watch",  "apply"};
  const char* const commonOptions[] = {"--interface",  "--timeout",       "--format",    "--search-port",
                                       "--reply-port", "--progress-port", "--inventory", "--no-inventory",
                                       "-v,--verbose", "-q,--quiet"};
  const struct {
    const char* reader;
    bool terminal;
    int columns;     // of the terminal; 80 is what a pipe is given
    bool wideLines;  // some line needs more than 80 columns
  } readers[] = {
      {"through a pipe", false, 80, false},
      {"on a terminal of 60 columns", true, 60, false},
      {"on a terminal of 120 columns", true, 120, true},
  };
  // Its words, in their order, whatever the lines they are on.
  auto words = [](const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> list;
    for (std::string word; in >> word;) list.push_back(word);
    return list;
  };
  auto longestLine = [](const std::string& text) {
    std::size_t longest = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) longest = std::max(longest, DisplayWidth(line));
    return longest;
  };
  for (const char* command : commands) {
    std::vector<std::string> args;
    if (*command != '\0') args.emplace_back(command);
    args.emplace_back("--help");
    const ProgramResult unwrapped = RunProgramOnTerminal(NORVANE_CLI_PATH, args, 50, 10000);
    ASSERT_EQ(unwrapped.exitCode, 0) << command << ":\n" << unwrapped.out;
    for (const auto& r : readers) {
      const std::string name = std::string(*command ? command : "norvane-cli") + " --help " + r.reader;
      const ProgramResult help = r.terminal ? RunProgramOnTerminal(NORVANE_CLI_PATH, args, 50, r.columns)
                                            : RunProgram(NORVANE_CLI_PATH, args);
      EXPECT_EQ(help.exitCode, 0) << name;
      const std::size_t longest = longestLine(help.out);
      EXPECT_LE(longest, static_cast<std::size_t>(r.columns)) << name << ":\n" << help.out;
      EXPECT_EQ(longest > 80, r.wideLines) << name << ": the width used is the terminal's\n" << help.out;
      EXPECT_EQ(words(help.out), words(unwrapped.out)) << name << ": every word, in its order\n" << help.out;
      if (*command == '\0') continue;
      const std::size_t common = help.out.find("Options of every command");
      ASSERT_NE(common, std::string::npos) << name << ":\n" << help.out;
      for (const char* option : commonOptions) {
        EXPECT_NE(help.out.find(std::string("  ") + option + " ", common), std::string::npos)
            << name << ": " << option << "\n"
            << help.out;
      }
    }
  }
}

}  // namespace
}  // namespace norvane::testing
