/*
 * Picks the markets a menu lists and words their figures from the price feed. listing filters and
 * orders the feed and returns pointers into it, and row turns one such entry into menu texts;
 * stats and the two prompts word a single market. The 24-hour figures rest on change, whose
 * callers share its rule that a previous price of 0 or below means no change.
 */
#include "app/trade/PerpMarkets.h"

#include "app/kit/TradeFormat.h"
#include "app/trade/TerminalMath.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace brisel::app::PerpMarkets {

using wallet::TradeData::Perp;

std::string folded(std::string_view text, std::string_view locale) {
  const std::string language = icu::Locale(std::string(locale).c_str()).getLanguage();
  // Turkic languages pair the dotted and dotless i differently from every other language.
  const bool turkic = language == "tr" || language == "az";
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .foldCase(turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT)
      .toUTF8String(out);
  return out;
}

std::vector<const Perp*> listing(const Perps& perps, std::string_view q, std::string_view locale) {
  std::vector<const Perp*> out;
  if (q.empty()) {
    // A featured coin the feed lacks is skipped, so the list may be shorter or empty.
    for (const auto coin : wallet::TradeData::featuredPerps)
      if (const auto it = perps.find(std::string(coin)); it != perps.end()) out.push_back(&it->second);
    return out;
  }
  // Folded by the same locale as the symbols below; a needle folded by Turkish rules against
  // symbols folded by the default ones would miss a capital I.
  const std::string needle = folded(q, locale);
  for (const auto& [coin, perp] : perps)
    if (folded(TerminalMath::sym(coin), locale).find(needle) != std::string::npos) out.push_back(&perp);
  // Sorted before the cut, so the cap drops the smallest volumes; equal ones stay in the map's key
  // order.
  std::stable_sort(out.begin(), out.end(), [](const Perp* a, const Perp* b) { return a->vol > b->vol; });
  if (out.size() > searchCap) out.resize(searchCap);
  return out;
}

std::string placeholder(std::size_t count) {
  return count == 0 ? std::string("Search markets") : "Search " + std::to_string(count) + " markets";
}

// A price of 110 against 100 gives 10. The check keeps a previous price of 0 out of the divisor.
double change(const Perp& perp) { return perp.prev > 0 ? (perp.px / perp.prev - 1) * 100 : 0; }

std::string changeText(const Perp& perp, std::string_view locale) {
  const double c = change(perp);
  return (c > 0 ? "+" : "") + tradeTrim(c, 2, locale) + "%";
}

std::string changeTone(const Perp& perp) { return perp.prev > 0 && change(perp) < 0 ? "red" : "green"; }

// The rate comes in as a fraction: 0.000125 becomes 0.0125%.
std::string fundingText(double funding, std::string_view locale) {
  return tradeTrim(funding * 100, 4, locale) + "%";
}

namespace {
std::string logoKeyOf(const std::string& sym) {
  std::string upper;
  // Capitals follow the root locale, since Turkish rules would turn i into a dotted capital and
  // change which logos match.
  icu::UnicodeString::fromUTF8(sym).toUpper(icu::Locale::getRoot()).toUTF8String(upper);
  const auto& known = wallet::TradeData::tokenLogos;
  return std::find(known.begin(), known.end(), upper) != known.end() ? sym : std::string();
}
}  // namespace

MenuRow row(const Perp& perp, std::string_view current, std::string_view builderDexName,
            std::string_view locale) {
  MenuRow out;
  out.coin = perp.coin;
  out.sym = TerminalMath::sym(perp.coin);
  out.tag = perp.coin.starts_with("xyz:") ? std::string(builderDexName) : std::string();
  out.logoKey = logoKeyOf(out.sym);
  out.price = "$" + tradePx(perp.px, locale);
  out.change = changeText(perp, locale);
  out.changeTone = changeTone(perp);
  out.funding = fundingText(perp.funding, locale);
  out.current = perp.coin == current;
  return out;
}

std::vector<Stat> stats(const std::optional<Perp>& mkt, std::string_view coin, bool stale,
                        std::string_view builderDexName, std::string_view locale) {
  const std::string none = "\u2014";
  const std::string venue = TerminalMath::venue(coin, builderDexName);
  // The venue needs only the coin and the dex name, so it is filled in even without a market.
  if (!mkt) {
    return {{"Mark", none, "faint"},          {"24h", none, "faint"},         {"Volume", none, "faint"},
            {"Open interest", none, "faint"}, {"Funding / h", none, "faint"}, {"Venue", venue, "text"}};
  }
  const Perp& m = *mkt;
  // Open interest is multiplied by the price to get dollars: 2,000 coins at 50 give 100,000.
  return {{stale ? "Mark, not updating" : "Mark", "$" + tradePx(m.px, locale), "text"},
          {"24h", changeText(m, locale), changeTone(m)},
          {"Volume", tradeCompactUSD(m.vol, locale), "text"},
          {"Open interest", tradeCompactUSD(m.oi * m.px, locale), "text"},
          {"Funding / h", fundingText(m.funding, locale), m.funding >= 0 ? "green" : "red"},
          {"Venue", venue, "text"}};
}

std::string movePrompt(const Perp& mkt, std::string_view builderDexName, std::string_view locale) {
  const double c = change(mkt);
  // The direction is said in a word, so the figure goes in without its sign: a change of -3.2
  // reads as down 3.2%. Without a previous price it reads as up 0%.
  const bool up = mkt.prev <= 0 || c >= 0;
  return "Why is " + TerminalMath::sym(mkt.coin) + " " + (up ? "up" : "down") + " " +
         tradeTrim(mkt.prev <= 0 ? 0 : std::abs(c), 2, locale) + "% in the last 24 hours? It's at $" +
         tradePx(mkt.px, locale) + " on " + TerminalMath::venue(mkt.coin, builderDexName) + ", funding " +
         tradeTrim(mkt.funding * 100, 4, locale) + "% an hour.";
}

std::string planPrompt(const Perp& mkt, std::string_view builderDexName, std::string_view locale) {
  return "Plan a " + TerminalMath::sym(mkt.coin) + " perp trade on " +
         TerminalMath::venue(mkt.coin, builderDexName) +
         " with entry, stop-loss and take-profit. Mark price is $" + tradePx(mkt.px, locale) + ".";
}

std::optional<std::string> askToSend(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  // Finds at least the character found above. With one blank on each side of a two-letter word,
  // first is 1 and last is 2, so 2 characters are kept.
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace brisel::app::PerpMarkets
