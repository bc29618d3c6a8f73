/*
 * Turns a typed payment amount into plain decimal text, words the hint for one that does not read,
 * and holds the token and service tables of the payments pages. Both exact and problem go through
 * wellFormed, so they agree on what counts as an amount. A well-formed zero is the one case
 * between them: it gets no hint, yet exact refuses it.
 */
#include "app/stores/PayAmount.h"

#include "app/kit/MoneyFmt.h"

#include <charconv>

namespace brisel::app {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Whether `s` is digits grouped by commas in threes (one to three before the first comma) or plain
// digits (possibly none), then optionally a dot and any digits.
bool matches(std::string_view s) {
  // Without a dot, substr(0, npos) takes the whole text. A second dot lands in the fraction and
  // fails there as a non-digit, so 1.2.3 is refused.
  const auto dot = s.find('.');
  const std::string_view whole = s.substr(0, dot);
  if (dot != std::string_view::npos) {
    for (char c : s.substr(dot + 1))
      if (!isDigit(c)) return false;
  }
  if (whole.find(',') == std::string_view::npos) {
    for (char c : whole)
      if (!isDigit(c)) return false;
    return true;
  }
  std::size_t start = 0;
  bool first = true;
  while (true) {
    const auto comma = whole.find(',', start);
    const auto group =
        whole.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    for (char c : group)
      if (!isDigit(c)) return false;
    // 1,200 passes as groups of 1 and 3 digits, while 1234,567 fails on its first group and 1,20
    // on its last. A trailing comma leaves an empty last group, which is refused too.
    if (first ? (group.empty() || group.size() > 3) : group.size() != 3) return false;
    first = false;
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

std::optional<std::string> wellFormed(std::string_view typed) {
  const auto s = trimmed(typed);
  if (s.empty() || !matches(s)) return std::nullopt;
  std::string out;
  for (char c : s)
    if (c != ',') out.push_back(c);
  // 5. becomes 5 and .5 becomes 0.5. A lone dot passes matches with both sides empty, loses its
  // dot here and is caught by the empty check below.
  if (!out.empty() && out.back() == '.') out.pop_back();
  if (!out.empty() && out.front() == '.') out.insert(out.begin(), '0');
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> PayAmount::exact(std::string_view typed) {
  auto text = wellFormed(typed);
  if (!text) return std::nullopt;
  // Well-formed text is plain decimal digits, so it is above zero exactly when a digit is not 0.
  for (char c : *text)
    if (c >= '1' && c <= '9') return text;
  return std::nullopt;
}

std::optional<std::string> PayAmount::problem(std::string_view typed) {
  if (trimmed(typed).empty() || wellFormed(typed)) return std::nullopt;
  // 1,5 gets the hint about the dot, while 1,5.0 already has one and gets the general hint.
  if (typed.find(',') != std::string_view::npos && typed.find('.') == std::string_view::npos)
    return "Use a dot for decimals, like 1.5";
  return "Enter an amount, like 25 or 1,200.50";
}

std::string PayAmount::plain(double value) {
  char buf[512];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 9);
  if (r.ec != std::errc()) return "0";
  std::string out(buf, r.ptr);
  // 100 is printed as 100.000000000; the dot stops the loop, so the zeros of the whole part stay.
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  // A tiny negative value such as -0.0000000001 rounds to -0.000000000 and is cut to -0 above.
  if (out == "-0") out = "0";
  return out;
}

std::string PayFormat::usd(double value, int digits) { return MoneyFmt::usd(value, digits); }

const std::vector<std::string>& PaymentsData::tokens() {
  static const std::vector<std::string> list{"USDC", "USDT", "ETH", "SOL", "VESK"};
  return list;
}

const std::set<std::string, std::less<>>& PaymentsData::usdTokens() {
  static const std::set<std::string, std::less<>> set{"USDC", "USDT"};
  return set;
}

bool PaymentsData::isUSD(std::string_view token) { return usdTokens().contains(token); }

const std::vector<std::string>& PaymentsData::apiCategories() {
  static const std::vector<std::string> list{"All", "AI", "Search", "Data", "Crypto"};
  return list;
}

const std::vector<PayCatalogItem>& PaymentsData::apiCatalog() {
  static const std::vector<PayCatalogItem> list{
      {"GPT-5", "OpenAI", "$20 credits", "AI"},
      {"Sonar", "Perplexity", "$0.005 / call", "Search"},
      {"Flux", "Black Forest Labs", "$0.03 / image", "AI"},
      {"Voice", "ElevenLabs", "$5 / month", "AI"},
      {"Scrape", "Firecrawl", "$0.001 / page", "Data"},
      {"Token data", "Birdeye", "$49 / month", "Crypto"},
      {"Smart money", "Nansen", "$0.02 / call", "Crypto"},
      {"SQL", "Dune", "$0.01 / query", "Crypto"},
  };
  return list;
}

std::vector<PayMoreItem> PaymentsData::moreServices() {
  std::vector<PayMoreItem> out;
  // The fields are filled by position, so this order must follow PayMoreItem: name, logo, sub,
  // tag.
  for (const auto& row : apiCatalog()) out.push_back({row.by + " " + row.name, row.by, row.price, row.cat});
  return out;
}

}  // namespace brisel::app
