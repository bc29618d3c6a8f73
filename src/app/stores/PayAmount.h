#pragma once

// What the payments pages share: the check of a typed amount, dollar texts, and the
// token choices and services catalogue. No state, no files.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app {

// A typed payment amount. The rule is the same in every locale: a dot for decimals, optional commas
// between groups of three digits, ASCII digits only.
namespace PayAmount {

// The normalised amount (commas removed, a trailing dot dropped, "0" before a leading dot, digits
// otherwise as typed) of a well-formed amount above zero; else none.
std::optional<std::string> exact(std::string_view typed);
// The hint under the field, or none when there is nothing to say (empty or well formed).
std::optional<std::string> problem(std::string_view typed);
// `value` printed back into a field: no grouping, up to nine fraction digits, trailing zeros dropped.
std::string plain(double value);

}  // namespace PayAmount

namespace PayFormat {

// `value` as US dollars in en_US, grouped, with exactly `digits` fraction digits ("$1,234.50").
std::string usd(double value, int digits);

}  // namespace PayFormat

struct PayCatalogItem {
  std::string name;
  std::string by;  // the company; also its logo's key
  std::string price;
  std::string cat;

  std::string id() const { return by + name; }
  friend bool operator==(const PayCatalogItem&, const PayCatalogItem&) = default;
};

struct PayMoreItem {
  std::string name;
  std::string logo;
  std::string sub;
  std::optional<std::string> tag;

  std::string id() const { return name + tag.value_or(""); }
  friend bool operator==(const PayMoreItem&, const PayMoreItem&) = default;
};

namespace PaymentsData {

// The token choices of the transfer form, in order.
const std::vector<std::string>& tokens();
// The symbols counted as US dollars at face value (exact, case-sensitive).
const std::set<std::string, std::less<>>& usdTokens();
bool isUSD(std::string_view token);
// The catalogue's filter, "All" first.
const std::vector<std::string>& apiCategories();
const std::vector<PayCatalogItem>& apiCatalog();
// One entry per catalogue row, in its order.
std::vector<PayMoreItem> moreServices();

}  // namespace PaymentsData

}  // namespace brisel::app
