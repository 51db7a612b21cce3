/*
 * Pins down, byte for byte, how text is made visible before it is shown: control and bidi
 * characters become written escapes, malformed UTF-8 becomes U+FFFD, and other text passes
 * through. Most tests are tables of input and exact output that go through ExpectShown. The sweep
 * over U+0000 to U+00A0 works out its expected text with a rule of its own instead. The last test
 * feeds in random bytes and checks properties that tie EscapeForDisplay to ToDisplayText, as no
 * table could list such input.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

#include "base/DisplayText.h"
#include "discovery/CameraText.h"

namespace norvane {
namespace {

// A std::string rather than a bare literal, so that the tables can join it with + to other text;
// one R stands for one replaced byte.
const std::string R = "\xEF\xBF\xBD";  // U+FFFD

// Both texts are std::string because a row may hold a NUL byte. A plain literal would still be cut
// at its first NUL, so such a row must pass the length too, as the "nul" row does with 3.
struct Case {
  const char* name;
  std::string text;
  std::string shown;
};

// EXPECT rather than ASSERT, so that one failing row does not hide the rows after it.
void ExpectShown(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(EscapeForDisplay(c.text), c.shown) << c.name;
}

// The backslash row fixes a rule the last test depends on: a backslash is not doubled, so escaping
// a second time changes nothing. The price is that a shown \n may stand for a line feed or for
// those two characters in the input.
TEST(EscapeForDisplay, PlainTextPassesUnchanged) {
  ExpectShown({
      {"empty", "", ""},
      {"ascii", "camera-0001 (lobby)", "camera-0001 (lobby)"},
      {"backslash stays single", "site\\cam\\n", "site\\cam\\n"},
      {"formula text is for a spreadsheet to guard", "=HYPERLINK(\"http://x\",\"y\")",
       "=HYPERLINK(\"http://x\",\"y\")"},
      {"hangul", "\xEC\xB9\xB4\xEB\xA9\x94\xEB\x9D\xBC", "\xEC\xB9\xB4\xEB\xA9\x94\xEB\x9D\xBC"},
      {"four-byte emoji", "\xF0\x9F\x93\xB7", "\xF0\x9F\x93\xB7"},
      {"U+FFFD itself", R, R},
  });
}

// How U+0000..U+00A0 are shown: the short escapes, \xNN for the rest of C0
// and DEL, \uNNNN for C1, the character itself otherwise.
std::string ExpectedForLatin1(unsigned c, const std::string& text) {
  char escape[8];
  switch (c) {
    case '\n': return "\\n";
    case '\t': return "\\t";
    case '\r': return "\\r";
    default: break;
  }
  // Two lowercase digits, padded with zero: NUL gives \x00 and DEL gives \x7f.
  if (c < 0x20 || c == 0x7F) {
    std::snprintf(escape, sizeof escape, "\\x%02x", c);
  } else if (c >= 0x80 && c <= 0x9F) {
    std::snprintf(escape, sizeof escape, "\\u%04x", c);
  } else {
    return text;
  }
  return escape;
}

TEST(EscapeForDisplay, EveryC0C1AndDelCharacterIsEscapedAndItsNeighboursPass) {
  for (unsigned c = 0; c <= 0xA0; ++c) {
    // From 0x80 to 0xBF the UTF-8 form is C2 and then a byte equal to the code point, so U+009B is
    // C2 9B. The braces matter: in parentheses the two values would be read as a count and a fill
    // character.
    const std::string text = c < 0x80 ? std::string(1, static_cast<char>(c))
                                      : std::string{static_cast<char>(0xC2), static_cast<char>(c)};  // UTF-8
    EXPECT_EQ(EscapeForDisplay(text), ExpectedForLatin1(c, text)) << "U+" << std::hex << c;
  }
  // These two lines spell out the expected text by hand, so a mistake in ExpectedForLatin1 cannot
  // hide the same mistake in the code under test.
  EXPECT_EQ(EscapeForDisplay("\x1f"), "\\x1f") << "the last of C0, written out";
  EXPECT_EQ(EscapeForDisplay("\xC2\x9F\xC2\xA0"), "\\u009f\xC2\xA0") << "the last of C1 and the first after it";
}

// Only the control itself is replaced. The "[2J" after an ESC stays as it is, since without the
// ESC a terminal prints it as ordinary text.
TEST(EscapeForDisplay, NamedControlsInContext) {
  ExpectShown({
      {"newline and tab", "cam\n\tB", "cam\\n\\tB"},
      {"carriage return", "a\r\nb", "a\\r\\nb"},
      {"nul", std::string("a\0b", 3), "a\\x00b"},
      {"terminal escape", "\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
      {"delete", "x\x7fy", "x\\x7fy"},
      {"C1 CSI", "\xC2\x9B[31m", "\\u009b[31m"},
  });
}

// The neighbours catch a range that is one too wide at either end. U+200D, just before the first
// mark, is the zero width joiner that emoji sequences need, so escaping it would spoil ordinary
// text.
TEST(EscapeForDisplay, EveryBidiControlIsEscapedAndItsNeighboursPass) {
  ExpectShown({
      {"U+061C arabic letter mark", "\xD8\x9C", "\\u061c"},
      {"U+200E left-to-right mark", "\xE2\x80\x8E", "\\u200e"},
      {"U+200F right-to-left mark", "\xE2\x80\x8F", "\\u200f"},
      {"U+202A left-to-right embedding", "\xE2\x80\xAA", "\\u202a"},
      {"U+202B right-to-left embedding", "\xE2\x80\xAB", "\\u202b"},
      {"U+202C pop directional formatting", "\xE2\x80\xAC", "\\u202c"},
      {"U+202D left-to-right override", "\xE2\x80\xAD", "\\u202d"},
      {"U+202E right-to-left override", "cam\xE2\x80\xAEgpj.exe", "cam\\u202egpj.exe"},
      {"U+2066 left-to-right isolate", "\xE2\x81\xA6", "\\u2066"},
      {"U+2067 right-to-left isolate", "\xE2\x81\xA7", "\\u2067"},
      {"U+2068 first strong isolate", "\xE2\x81\xA8", "\\u2068"},
      {"U+2069 pop directional isolate", "\xE2\x81\xA9", "\\u2069"},
      {"U+061B passes", "\xD8\x9B", "\xD8\x9B"},
      {"U+061D passes", "\xD8\x9D", "\xD8\x9D"},
      {"U+200D passes", "\xE2\x80\x8D", "\xE2\x80\x8D"},
      {"U+2010 passes", "\xE2\x80\x90", "\xE2\x80\x90"},
      {"U+2027 passes", "\xE2\x80\xA7", "\xE2\x80\xA7"},
      {"U+202F passes", "\xE2\x80\xAF", "\xE2\x80\xAF"},
      {"U+2065 passes", "\xE2\x81\xA5", "\xE2\x81\xA5"},
      {"U+206A passes", "\xE2\x81\xAA", "\xE2\x81\xAA"},
  });
}

// Many a viewer, editor and pager breaks the line at these two, though no
// terminal acts on them.
TEST(EscapeForDisplay, UnicodeLineAndParagraphSeparatorsAreEscapedAndTheirNeighboursPass) {
  // The first input is split before "B" because B is a hex digit: written together, the compiler
  // would read \xA8B as one escape.
  ExpectShown({
      {"U+2028 line separator",
       "cam\xE2\x80\xA8"
       "B",
       "cam\\u2028B"},
      {"U+2029 paragraph separator", "\xE2\x80\xA9", "\\u2029"},
      {"U+2027 passes", "\xE2\x80\xA7", "\xE2\x80\xA7"},
      {"U+202A is a bidi control, escaped", "\xE2\x80\xAA", "\\u202a"},
  });
}

// Each bad byte gives its own U+FFFD, even in a sequence that is merely cut short: E2 80 at the
// end gives two. In the last row the line feed must not be swallowed as part of the sequence E2
// began, or it would vanish instead of being escaped.
TEST(EscapeForDisplay, MalformedBytesBecomeReplacementCharactersNeverControls) {
  ExpectShown({
      {"a raw C1 byte, CSI in Latin-1", "\x9B[31m", R + "[31m"},
      {"lone high byte", "a\xFF", "a" + R},
      {"overlong escape", "\xC1\x9B", R + R},
      {"overlong nul", "\xC0\x80", R + R},
      {"overlong U+202E", "\xF0\x82\x80\xAE", R + R + R + R},
      {"surrogate", "\xED\xA0\x80", R + R + R},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
      {"right-to-left override cut at the end", "ab\xE2\x80", "ab" + R + R},
      {"lead byte before a control", "\xE2\n", R + "\\n"},
  });
}

// A message or a trace keeps the lines the program broke it into; what the
// lines hold is escaped as a single text is.
TEST(EscapeLinesForDisplay, LineFeedsStayAndEverythingElseIsEscaped) {
  const struct {
    const char* name;
    std::string text;
    std::string shown;
  } cases[] = {
      {"one line", "Camera Answered : 403 \x1b[31mNo", "Camera Answered : 403 \\x1b[31mNo"},
      {"lines kept", "first\nsecond\n", "first\nsecond\n"},
      {"a carriage return is escaped", "a\r\nb", "a\\r\nb"},
      {"controls on every line", "\xE2\x80\xAE\n\x1b\n", "\\u202e\n\\x1b\n"},
      {"empty lines", "\n\n", "\n\n"},
      {"empty", "", ""},
      {"a cut sequence before a line feed", "ab\xE2\x80\nc", "ab" + R + R + "\nc"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeLinesForDisplay(c.text), c.shown) << c.name;
}

TEST(EscapeForDisplay, AnyBytesGiveValidUtf8WithNothingLeftToEscape) {
  // The fixed seed gives the same bytes on every run, so the case number in a failure is enough to
  // find the input again.
  std::mt19937 random(8);
  for (int i = 0; i < 5000; ++i) {
    // Lengths run from 0 to 23, so the empty string is among the cases.
    std::string bytes(random() % 24, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    const std::string shown = EscapeForDisplay(bytes);
    ASSERT_EQ(ToDisplayText(shown), shown) << "valid UTF-8, case " << i;
    ASSERT_EQ(EscapeForDisplay(shown), shown) << "nothing left to escape, case " << i;
    // Text that has already been through ToDisplayText can be escaped later with the same result.
    ASSERT_EQ(EscapeForDisplay(ToDisplayText(bytes)), shown) << "the same as after ToDisplayText, case " << i;
  }
}

}  // namespace
}  // namespace norvane
