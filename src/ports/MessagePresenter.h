// Where the core's operator messages go: a modal message box with an OK button
// in the desktop program, standard error in the command-line tools.
#pragma once

#include <string_view>

namespace norvane {

class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // Shows `text` to the operator. Called on the user-interface thread only.
  virtual void ShowMessage(std::string_view text) = 0;
};

}  // namespace norvane
