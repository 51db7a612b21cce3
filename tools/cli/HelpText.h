// The --help text fitted to the width it is read at: a terminal's, or 80
// columns through a pipe or into a file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace norvane::cli {

// `text` with every line wider than `width` columns (as a terminal shows
// them) broken at spaces. A broken line goes on at its hanging column: where
// the text after its first gap of two or more spaces begins (an option's or a
// command's description, an exit status's meaning), else at its own
// indentation; never further in than half the width, so that a narrow
// terminal still gets words on each line. A word wider than what is left
// stays whole on a line of its own. Lines that fit pass unchanged.
std::string WrapHelpText(std::string_view text, std::size_t width);

// The width the help is wrapped to: the terminal's on standard output
// (COLUMNS when set, as for the table), else 80.
std::size_t HelpWidth();

}  // namespace norvane::cli
