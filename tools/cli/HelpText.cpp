#include "HelpText.h"

#include <algorithm>
#include <vector>

#include "TerminalText.h"
#include "base/DisplayText.h"

namespace norvane::cli {

namespace {

constexpr std::size_t kPipeWidth = 80;

// Where a broken line goes on: the start of the text after the first gap of
// two or more spaces past the indentation, else the indentation itself.
std::size_t HangingColumn(std::string_view line) {
  const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
  const std::size_t gap = line.find("  ", indent);
  if (gap == std::string_view::npos) return indent;
  return std::min(line.find_first_not_of(' ', gap), line.size());
}

// One line, broken at spaces to `width`. The columns before the hanging one
// are counted in bytes, which is the same in columns: the indentation and the
// names before a gap are ASCII.
void WrapLine(std::string_view line, std::size_t width, std::string& out) {
  if (DisplayWidth(line) <= width) {
    out += line;
    return;
  }
  const std::size_t head = HangingColumn(line);
  const std::size_t hanging = std::min(head, width / 2);
  // Where a line that starts with a word of `wordWidth` begins: at the
  // hanging column, or as far left as makes the word fit.
  auto indentFor = [&](std::size_t wordWidth) {
    if (hanging + wordWidth <= width) return hanging;
    return wordWidth < width ? width - wordWidth : 0;
  };
  // The first line keeps what comes before the hanging column as it is.
  std::string current(line.substr(0, head));
  std::size_t used = head;
  bool lineHasWord = false;
  std::string_view rest = line.substr(head);
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find(' '), rest.size());
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(std::min(rest.find_first_not_of(' ', end), rest.size()));
    const std::size_t wordWidth = DisplayWidth(word);
    if (used + (lineHasWord ? 1 : 0) + wordWidth > width) {
      // A line of nothing but indentation is not written: the word starts it
      // further left instead.
      if (current.find_first_not_of(' ') != std::string::npos) {
        current.erase(current.find_last_not_of(' ') + 1);
        out += current + "\n";
      }
      used = indentFor(wordWidth);
      current.assign(used, ' ');
      lineHasWord = false;
    }
    if (lineHasWord) {
      current += ' ';
      ++used;
    }
    current += word;
    used += wordWidth;
    lineHasWord = true;
  }
  out += current;
}

}  // namespace

std::string WrapHelpText(std::string_view text, std::size_t width) {
  std::string out;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    WrapLine(text.substr(0, end), width, out);
    if (end < text.size()) out += '\n';
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return out;
}

std::size_t HelpWidth() { return StdoutIsTerminal() ? TerminalColumns() : kPipeWidth; }

}  // namespace norvane::cli
