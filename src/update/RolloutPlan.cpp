/*
 * Puts a rollout plan into one line of English, naming the canary and the failure limit only when
 * they are set.
 */
#include "update/RolloutPlan.h"

namespace norvane {

std::string DescribePlan(const RolloutPlan& plan) {
  std::string text = plan.parallel > 0 ? std::to_string(plan.parallel) + " at a time" : "all at once";
  if (plan.canary) text += ", one camera first";
  if (plan.maxFailures > 0) {
    text += ", stop after " + std::to_string(plan.maxFailures) + (plan.maxFailures == 1 ? " failure" : " failures");
  }
  return text;
}

}  // namespace norvane
