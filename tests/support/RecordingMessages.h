// Collects the operator messages the core shows, in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ports/MessagePresenter.h"

namespace norvane::testing {

class RecordingMessages final : public MessagePresenter {
 public:
  void ShowMessage(std::string_view text) override { shown.emplace_back(text); }
  std::vector<std::string> shown;
};

}  // namespace norvane::testing
