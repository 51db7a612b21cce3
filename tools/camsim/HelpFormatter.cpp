/*
 * Wraps help text by words and sets each option's description beside its name, or below a name
 * that is too wide.
 */
#include "HelpFormatter.h"

#include <sstream>

namespace norvane::camsim {

std::string WrapText(const std::string& text, std::size_t width, std::size_t indent) {
  std::istringstream words(text);
  std::string out, line(indent, ' ');
  bool lineHasWord = false;
  for (std::string word; words >> word;) {
    // The 1 is the space before the word. A line without a word never breaks here, so an over-long
    // word gets its own line instead of an endless run of empty ones.
    if (lineHasWord && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.assign(indent, ' ');
      lineHasWord = false;
    }
    if (lineHasWord) line += ' ';
    line += word;
    lineHasWord = true;
  }
  return out + line;
}

std::string HelpFormatter::make_option(const CLI::Option* option, bool isPositional) const {
  std::string name = "  " + make_option_name(option, isPositional) + make_option_opts(option);
  const std::string description = make_option_desc(option);
  if (description.empty()) return name + "\n";
  std::string wrapped = WrapText(description, kWidth - 1, kNameColumn);
  // Keeps at least one space between the columns: a 29-character name still fits, one of 30 does
  // not.
  if (name.size() + 1 > kNameColumn) return name + "\n" + wrapped + "\n";
  name.resize(kNameColumn, ' ');
  // The first wrapped line begins with kNameColumn spaces, which the padded name replaces one for
  // one.
  return wrapped.replace(0, kNameColumn, name) + "\n";
}

std::string HelpFormatter::make_footer(const CLI::App* app) const {
  // The footer keeps its own lines (examples): only the over-long ones wrap.
  std::istringstream lines(app->get_footer());
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t indent = line.find_first_not_of(' ');
    // A blank line has no indent to find and passes through as it is.
    out += (line.size() < kWidth || indent == std::string::npos ? line : WrapText(line, kWidth - 1, indent)) + "\n";
  }
  return out;
}

}  // namespace norvane::camsim
