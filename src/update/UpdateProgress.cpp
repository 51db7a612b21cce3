/*
 * Maps an update state to a fixed word; the views point at string literals, so they stay valid for
 * the whole run.
 */
#include "update/UpdateProgress.h"

namespace norvane {

std::string_view ToString(UpdateState state) {
  switch (state) {
    case UpdateState::kUpload: return "upload";
    case UpdateState::kWait: return "wait";
    case UpdateState::kWriting: return "writing";
    case UpdateState::kFinish: return "finish";
    case UpdateState::kFail: return "fail";
    case UpdateState::kSkipped: return "skipped";
  }
  return "unknown";
}

}  // namespace norvane
