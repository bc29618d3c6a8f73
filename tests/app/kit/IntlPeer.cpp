/*
 * Turns each request into a JSON object of language tag, value and digit options, passes the whole
 * array to a single run of number-format.mjs, and returns the answers as strings.
 */
#include "app/kit/IntlPeer.h"

#include "support/NodePeer.h"

#include <stdexcept>

namespace brisel::app::test {

std::vector<std::string> intlTexts(const std::vector<IntlRequest>& requests) {
  nlohmann::json input = nlohmann::json::array();
  for (const auto& r : requests) {
    // Intl takes language tags with hyphens, so a copy of the ICU id is rewritten: "de_DE" goes
    // out as "de-DE".
    std::string tag = r.locale;
    for (auto& c : tag)
      if (c == '_') c = '-';
    nlohmann::json style{{"useGrouping", r.style.grouping}};
    if (r.style.digits == NumberStyle::Digits::fraction) {
      style["minimumFractionDigits"] = r.style.min;
      style["maximumFractionDigits"] = r.style.max;
    } else {
      style["minimumSignificantDigits"] = r.style.min;
      style["maximumSignificantDigits"] = r.style.max;
    }
    input.push_back({{"locale", tag}, {"value", r.value}, {"style", style}});
  }
  const auto output = brisel::test::runNodePeer("number-format.mjs", input);
  // Callers pair texts with requests by index, so an answer of another length has to stop here.
  if (!output.is_array() || output.size() != requests.size())
    throw std::runtime_error("number-format.mjs answered with the wrong number of texts");
  return output.get<std::vector<std::string>>();
}

}  // namespace brisel::app::test
