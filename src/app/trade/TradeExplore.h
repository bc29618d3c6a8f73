#pragma once

// The rules of the trade pages' catalogue sheet: which entries a search shows, which logo key a row
// hands the market logo, and the question a chosen entry sends to the assistant.

#include "app/trade/TradeExploreItem.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app::TradeExplore {

// The text a search looks in: the name, one space, the subtitle, one space, and the tag (or nothing).
std::string searchText(const TradeExploreItem& item);

// `text` lower-cased by the rules of `locale` (an ICU id such as "tr_TR"), for comparing without
// regard to case.
std::string folded(std::string_view text, const std::string& locale);

// The entries a search for `query` shows, as indices into `items` in their order: all of them for
// an empty query, else those whose search text contains the query compared without regard to case
// in `locale`. The query is taken as typed (a single space matches every entry).
std::vector<std::size_t> filtered(const std::vector<TradeExploreItem>& items, std::string_view query,
                                  const std::string& locale);

// The user's locale for text, as an ICU id: LC_ALL, else LC_CTYPE, else LANG ("en_US" when none
// names a locale).
std::string textLocale();

// The logo key of an entry's row: its logo when it is known to have artwork, else its logo when the
// upper-cased logo is one of the token logos the app carries, else none (the logo then follows the
// entry's name).
std::optional<std::string> logoKey(const TradeExploreItem& item);

// What choosing an entry asks the assistant.
std::string question(const TradeExploreItem& item);

}  // namespace brisel::app::TradeExplore
