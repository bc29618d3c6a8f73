#pragma once

// The number texts of Node's Intl.NumberFormat (ties to even), the independent reference that the
// app's ICU formatting is compared with.

#include "app/kit/NumberText.h"

#include <string>
#include <vector>

namespace brisel::app::test {

struct IntlRequest {
  double value = 0;
  std::string locale;  // an ICU id: "en_US", "de_DE"
  NumberStyle style;
};

// Intl's text for each request, in order (one run of the peer for all of them).
std::vector<std::string> intlTexts(const std::vector<IntlRequest>& requests);

}  // namespace brisel::app::test
