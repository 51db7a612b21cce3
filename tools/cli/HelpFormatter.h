// How --help lays out the tool's options: a command's help also lists the
// options every command takes (they may come before or after the command), so
// that one screen tells all a command can be given.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace norvane::cli {

class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_footer(const CLI::App* app) const override;
};

}  // namespace norvane::cli
