// JSON the program writes holds no raw control or bidi character anywhere,
// stays valid JSON, and reads back as the exact texts it was made from.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "base/JsonText.h"
#include "discovery/CameraText.h"
#include "session/RolloutReport.h"

namespace norvane {
namespace {

// Raw characters that must never be left in a written JSON text.
const char* const kRaw[] = {"\x1b",         "\x7f",     "\xC2\x85",     "\xC2\x9B",    "\xE2\x80\xAE",
                            "\xE2\x81\xA6", "\xD8\x9C", "\xE2\x80\xA8", "\xE2\x80\xA9"};

void ExpectNothingRaw(const std::string& json, const std::string& name) {
  for (const char* raw : kRaw) EXPECT_EQ(json.find(raw), std::string::npos) << name << ": " << json;
}

TEST(DumpJson, ControlAndBidiCharactersBecomeEscapesAndReadBackExact) {
  const struct {
    const char* name;
    std::string text;
    std::string written;  // the JSON string, quotes included
  } cases[] = {
      {"escape", "\x1b[2Jcam", R"("\u001b[2Jcam")"},
      {"right-to-left override", "cam\xE2\x80\xAEgpj.exe", R"("cam\u202egpj.exe")"},
      {"left-to-right isolate", "\xE2\x81\xA6x\xE2\x81\xA9", R"("\u2066x\u2069")"},
      {"arabic letter mark", "\xD8\x9C", R"("\u061c")"},
      {"right-to-left mark", "\xE2\x80\x8F", R"("\u200f")"},
      {"delete", "a\x7f", R"("a\u007f")"},
      {"C1 next line", "a\xC2\x85z", R"("a\u0085z")"},
      {"C1 control sequence introducer", "\xC2\x9B[31m", R"("\u009b[31m")"},
      {"newline and tab, JSON's own escapes", "a\nb\tc", R"("a\nb\tc")"},
      {"bell", "\x07", R"("\u0007")"},
      {"line and paragraph separators",
       "a\xE2\x80\xA8"
       "b\xE2\x80\xA9",
       R"("a\u2028b\u2029")"},
      {"plain", "camera-0001", R"("camera-0001")"},
      {"non-ASCII text passes", "caf\xC3\xA9 \xE2\x98\x83", "\"caf\xC3\xA9 \xE2\x98\x83\""},
      {"a neighbour of the bidi controls passes", "\xE2\x80\x90", "\"\xE2\x80\x90\""},
      {"a quote and a backslash", "a\"b\\c", R"("a\"b\\c")"},
  };
  for (const auto& c : cases) {
    const std::string written = DumpJson(nlohmann::json(c.text), -1);
    EXPECT_EQ(written, c.written) << c.name;
    ExpectNothingRaw(written, c.name);
    EXPECT_EQ(nlohmann::json::parse(written).get<std::string>(), c.text) << c.name;
  }
}

TEST(DumpJson, AnIndentedDocumentKeepsItsLayoutAndItsValues) {
  nlohmann::ordered_json value;
  value["user_id"] = "\x1b]0;title\x07\xE2\x80\xAE";
  value["list"] = {"\x7f", "\xC2\x80", 3, true};
  const std::string written = DumpJson(value, 2);
  ExpectNothingRaw(written, "indented");
  // Position 1 means right behind the opening brace. The ordered JSON type keeps "user_id" first,
  // as inserted, so the place is predictable.
  EXPECT_EQ(written.find("\n  \"user_id\": \"\\u001b]0;title\\u0007\\u202e\""), 1u) << written;
  EXPECT_EQ(nlohmann::ordered_json::parse(written), value);
}

// nlohmann's default dump throws on invalid UTF-8. Here FF and the lone 9B each become one U+FFFD,
// written EF BF BD, so the text that reads back is the replaced one and not the original bytes.
TEST(DumpJson, BytesThatAreNotUtf8BecomeReplacementCharactersInsteadOfFailing) {
  const std::string written = DumpJson(nlohmann::json("fw\xFF\x9B.bin"), -1);
  EXPECT_EQ(written, "\"fw\xEF\xBF\xBD\xEF\xBF\xBD.bin\"");
  EXPECT_EQ(nlohmann::json::parse(written).get<std::string>(), "fw\xEF\xBF\xBD\xEF\xBF\xBD.bin");
}

// The rollout report names the operator's file, which can be called anything.
TEST(DumpJson, TheRolloutReportEscapesTheImagesNameAndReadsBackExact) {
  const std::string fileName = "fw\x1b[31m\xE2\x80\xAEnib.exe\x7f";
  RolloutReport report;
  CameraPacket record;
  record.Set(fields::macAddr, {0x02, 0x4E, 0x56, 0, 0, 1});
  record.Set(fields::fwVersion, "1100");
  report.BeginBatch(RolloutImage{fileName, 4096, "00"}, RolloutPlan{}, {{record, "127.10.0.1"}});
  std::ostringstream out;
  report.WriteJson(out);
  ExpectNothingRaw(out.str(), "report");
  // Looks for the whole escaped name with its quotes, so a report that dropped the odd characters
  // would not pass.
  EXPECT_NE(out.str().find(R"("fw\u001b[31m\u202enib.exe\u007f")"), std::string::npos) << out.str();
  EXPECT_EQ(nlohmann::json::parse(out.str())["image"]["file"], fileName);
}

}  // namespace
}  // namespace norvane
