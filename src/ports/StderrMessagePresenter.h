// Operator messages for programs without windows: one line on standard error.
#pragma once

#include <cstdio>
#include <string>

#include "ports/MessagePresenter.h"

namespace norvane {

class StderrMessagePresenter final : public MessagePresenter {
 public:
  explicit StderrMessagePresenter(std::string program) : m_program(std::move(program)) {}
  void ShowMessage(std::string_view text) override {
    std::fprintf(stderr, "%s: %.*s\n", m_program.c_str(), static_cast<int>(text.size()), text.data());
  }

 private:
  std::string m_program;
};

}  // namespace norvane
