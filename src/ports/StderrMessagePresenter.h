// Operator messages for programs without windows: one message on standard
// error, its lines escaped for display when the program says the stream is a
// terminal (a message can carry a camera's text or a file name).
#pragma once

#include <cstdio>
#include <string>

#include "base/DisplayText.h"
#include "ports/MessagePresenter.h"

namespace norvane {

class StderrMessagePresenter final : public MessagePresenter {
 public:
  StderrMessagePresenter(std::string program, bool escapeForDisplay)
      : m_program(std::move(program)), m_escape(escapeForDisplay) {}
  void ShowMessage(std::string_view text) override {
    const std::string shown = m_escape ? EscapeLinesForDisplay(text) : std::string(text);
    std::fprintf(stderr, "%s: %.*s\n", m_program.c_str(), static_cast<int>(shown.size()), shown.data());
  }

 private:
  std::string m_program;
  bool m_escape;
};

}  // namespace norvane
