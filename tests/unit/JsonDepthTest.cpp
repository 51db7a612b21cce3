// A JSON text from outside is measured before it is parsed: nesting within the
// limit passes, one level more is refused, and brackets inside strings (their
// escaped quotes included) do not count.
#include <gtest/gtest.h>

#include <string>

#include "base/JsonDepth.h"

namespace norvane::testing {
namespace {

std::string Nested(int levels, const std::string& open, const std::string& inner, const std::string& close) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += open;
  text += inner;
  for (int i = 0; i < levels; ++i) text += close;
  return text;
}

TEST(JsonDepth, NestingUpToTheLimitPassesAndDeeperIsRefused) {
  const struct {
    const char* name;
    std::string text;
    bool within;
  } cases[] = {
      {"a number", "1", true},
      {"an empty text", "", true},
      {"a list of cameras", R"([{"mac": "02:4E:56:00:00:01", "flags": ["dhcp"]}, {"mac": "x"}])", true},
      {"lists at the limit", Nested(kJsonDepthLimit, "[", "", "]"), true},
      {"lists one level past the limit", Nested(kJsonDepthLimit + 1, "[", "", "]"), false},
      {"objects one level past the limit", Nested(kJsonDepthLimit + 1, R"({"a": )", "1", "}"), false},
      {"lists 134,000 deep, never closed", std::string(134'000, '['), false},
      {"brackets inside a string", "[\"" + std::string(1000, '[') + "\"]", true},
      {"an escaped quote does not end the string", "[\"\\\"" + std::string(1000, '{') + "\"]", true},
      {"an escaped backslash ends before the quote", "[\"\\\\\"" + Nested(kJsonDepthLimit, "[", "", "]") + "]", false},
      {"closing brackets first do not make room", std::string(100, ']') + Nested(kJsonDepthLimit + 1, "[", "", "]"),
       false},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonNestsWithin(c.text), c.within) << c.name;
  EXPECT_EQ(JsonTooDeepText(), "nested deeper than 32 levels");
}

}  // namespace
}  // namespace norvane::testing
