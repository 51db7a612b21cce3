#include "HelpFormatter.h"

namespace norvane::cli {

std::string HelpFormatter::make_footer(const CLI::App* app) const {
  const CLI::App* tool = app->get_parent();
  if (tool == nullptr) return CLI::Formatter::make_footer(app);
  // The tool's own options but --help, which the command has too, and
  // --version, which is the tool's alone.
  const std::vector<const CLI::Option*> global = tool->get_options([tool](const CLI::Option* option) {
    return option->nonpositional() && !option->get_group().empty() && option != tool->get_help_ptr() &&
           option != tool->get_version_ptr();
  });
  if (global.empty()) return CLI::Formatter::make_footer(app);
  // A group begins with a line break, which the line break before the footer
  // makes a blank line already.
  std::string group = make_group("Options of every command (before or after it)", false, global);
  if (group.starts_with('\n')) group.erase(0, 1);
  return group + "\n" + CLI::Formatter::make_footer(app);
}

}  // namespace norvane::cli
