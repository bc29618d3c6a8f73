/*
 * Searches catalogue entries by folding both the query and each entry's text to lower case in one
 * locale and looking for a substring. Results are positions in the caller's list, so they hold
 * only while that list is unchanged. The logo lookup folds case too, but independently of the
 * user's locale.
 */
#include "app/trade/TradeExplore.h"

#include "app/kit/UserLocale.h"
#include "wallet/market/TradeData.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdlib>

namespace brisel::app::TradeExplore {

std::string searchText(const TradeExploreItem& item) {
  return item.name + " " + item.sub + " " + item.tag.value_or("");
}

std::string folded(std::string_view text, const std::string& locale) {
  std::string out;
  // The length is passed along because a string_view need not end in a null byte.
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale(locale.c_str()))
      .toUTF8String(out);
  return out;
}

std::vector<std::size_t> filtered(const std::vector<TradeExploreItem>& items, std::string_view query,
                                  const std::string& locale) {
  std::vector<std::size_t> out;
  out.reserve(items.size());
  // An empty query skips the folding altogether.
  if (query.empty()) {
    for (std::size_t i = 0; i < items.size(); ++i) out.push_back(i);
    return out;
  }
  const std::string needle = folded(query, locale);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (folded(searchText(items[i]), locale).find(needle) != std::string::npos) out.push_back(i);
  return out;
}

std::string textLocale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset, and the next one is tried.
    if (value && *value) return localeFromSetting(value);
  }
  return "en_US";
}

std::optional<std::string> logoKey(const TradeExploreItem& item) {
  if (item.logoKnown) return item.logo;
  std::string key;
  // The root locale keeps the key stable for all users; Turkish rules would turn the i of "link"
  // into İ and miss "LINK". The upper-cased key serves the lookup only, and the logo is returned
  // as it was given.
  icu::UnicodeString::fromUTF8(item.logo).toUpper(icu::Locale::getRoot()).toUTF8String(key);
  const auto& known = wallet::TradeData::tokenLogos;
  if (std::find(known.begin(), known.end(), key) != known.end()) return item.logo;
  return std::nullopt;
}

std::string question(const TradeExploreItem& item) { return "Tell me about " + item.name; }

}  // namespace brisel::app::TradeExplore
