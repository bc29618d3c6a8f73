/*
 * Ranks a verdict's lists by severity, blocks over warnings over passed lines; decision doesn't
 * follow the lists by itself, so decide() has to run after they change.
 */
#include "wallet/service/PolicyVerdict.h"

namespace brisel::wallet {

std::string PolicyVerdict::summary() const {
  if (!blocks.empty()) return blocks.front();
  if (!warnings.empty()) return warnings.front();
  if (!passed.empty()) return passed.front();
  return {};
}

void PolicyVerdict::decide() {
  decision = !blocks.empty() ? Decision::block : !warnings.empty() ? Decision::warn : Decision::allow;
}

}  // namespace brisel::wallet
