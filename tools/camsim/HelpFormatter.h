// The simulator's --help at 80 columns: each option's name, type and default
// in a left column, its description wrapped beside it; a description whose
// option name is too wide starts on the next line.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace norvane::camsim {

// `text` in lines of at most `width` characters, broken at spaces, each
// starting with `indent` spaces (a word longer than a line stands alone).
std::string WrapText(const std::string& text, std::size_t width, std::size_t indent);

class HelpFormatter : public CLI::Formatter {
 public:
  static constexpr std::size_t kWidth = 80;
  static constexpr std::size_t kNameColumn = 30;

  HelpFormatter() { column_width(kNameColumn); }
  std::string make_option(const CLI::Option* option, bool isPositional) const override;
  std::string make_footer(const CLI::App* app) const override;
};

}  // namespace norvane::camsim
