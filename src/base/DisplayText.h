// Texts from the network made safe to show to a person, in a table cell or on
// a terminal: nothing in them can break a line, drive the terminal or reorder
// what is read.
#pragma once

#include <string>
#include <string_view>

namespace norvane {

// C0 (U+0000..U+001F), DEL (U+007F) and C1 (U+0080..U+009F): the characters a
// terminal may act on instead of showing.
bool IsControlCharacter(char32_t c);
// The characters that reorder the text around them: U+061C, U+200E, U+200F,
// U+202A..U+202E and U+2066..U+2069.
bool IsBidiControl(char32_t c);
// U+2028 LINE SEPARATOR and U+2029 PARAGRAPH SEPARATOR: line breaks to many a
// viewer, editor and pager, though no C0 or C1 control.
bool IsUnicodeLineBreak(char32_t c);

// The text as valid UTF-8 with every control character and every
// bidirectional control written out visibly:
//   newline, tab, carriage return         \n  \t  \r
//   other C0 (U+0000..U+001F), DEL        \xNN   (two lower-case hex digits)
//   C1 (U+0080..U+009F), bidi controls,
//   U+2028 and U+2029                     \uNNNN (four lower-case hex digits)
// A byte that is not part of a well-formed UTF-8 sequence becomes U+FFFD, as
// ToDisplayText does. Everything else, a backslash included, passes
// unchanged: the escapes are for reading, not for parsing back, and a user id
// like "site\cam" stays as the operator typed it.
std::string EscapeForDisplay(std::string_view text);

// The same for a text of several lines that the program itself broke (a
// message, a trace): each line escaped as above, the line feeds between them
// kept.
std::string EscapeLinesForDisplay(std::string_view text);

// How many terminal columns `text` takes: two for a wide character (CJK, most
// emoji), none for a combining mark, one for the rest (a byte that is not
// well-formed UTF-8 shows as one U+FFFD). For aligning columns by what the
// eye sees, not by bytes.
std::size_t DisplayWidth(std::string_view text);

}  // namespace norvane
