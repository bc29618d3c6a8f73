/*
 * Turns a perp position and its funding figures into display text and tone names, with no state
 * and no fetching of its own. Profit, return and funding amounts are tested for being finite
 * first; then the sign or verb is chosen and the absolute value formatted, so the formatter adds
 * no second sign. stats() appends what roe(), fundingRate() and fundingSince() return to the
 * cards' own stats, while the other functions stand alone. Coin symbols and venues come from
 * TerminalMath.
 */
#include "app/trade/PerpSheetTexts.h"

#include "app/kit/ExplorerLink.h"
#include "app/kit/TradeFormat.h"
#include "app/trade/TerminalMath.h"
#include "wallet/evm/EVMAddress.h"

#include <cmath>

namespace brisel::app::PerpSheetTexts {

namespace HL = wallet::Hyperliquid;

namespace {

constexpr const char* dash = "\u2014";
constexpr const char* minus = "\u2212";

bool finite(double v) { return std::isfinite(v); }

}  // namespace

std::string title(std::string_view coin) { return TerminalMath::sym(coin) + " perp"; }

std::string subtitle(std::string_view coin, const std::optional<HL::Position>& position,
                     std::string_view builderDexName) {
  const std::string venue = TerminalMath::venue(coin, builderDexName);
  if (!position) return venue;
  // A size of exactly 0 reads as "Short", the same split fundingLine() uses.
  return std::string(position->size > 0 ? "Long " : "Short ") + std::to_string(position->leverage) + "x, " +
         (position->cross ? "cross" : "isolated") + " on " + venue;
}

Tinted pnl(double value, std::string_view locale) {
  if (!finite(value)) return {dash, "faint"};
  const bool gain = value >= 0;
  return {std::string(gain ? "+$" : std::string(minus) + "$") + tradeGrouped(std::fabs(value), 2, locale),
          gain ? "green" : "red"};
}

Tinted marginReturn(double value, double margin, std::string_view locale) {
  if (!finite(margin) || margin <= 0 || !finite(value)) return {"No margin reported", "hint"};
  const double p = value / margin * 100;
  // A tiny margin can push the quotient to infinity although both inputs are finite, so the result
  // is tested too. A value of 12.5 on a margin of 50 gives 25.
  if (!finite(p)) return {"No margin reported", "hint"};
  const bool gain = p >= 0;
  return {std::string(gain ? "+" : minus) + tradeTrim(std::fabs(p), 2, locale) + "% of the margin it uses",
          value >= 0 ? "green" : "red"};
}

Tinted roe(double value, std::string_view locale) {
  if (!finite(value)) return {dash, "faint"};
  const bool gain = value >= 0;
  return {std::string(gain ? "+" : minus) + tradeTrim(std::fabs(value * 100), 2, locale) + "%",
          gain ? "green" : "red"};
}

std::string fundingRate(std::optional<double> rate, std::string_view locale) {
  if (!rate || !finite(*rate)) return dash;
  // The rate is a fraction: 0.0001 becomes "0.01%". Its sign is left to the formatter, unlike in
  // roe().
  return tradeTrim(*rate * 100, 4, locale) + "%";
}

Tinted fundingSince(bool read, std::optional<double> funding, std::string_view locale) {
  if (!read) return {dash, "text"};
  if (!funding || !finite(*funding)) return {"Not available", "muted"};
  // Less than half a cent either way would print as 0.00 after "Paid" or "Got", so it leaves with
  // a neutral tone before the sign is looked at.
  if (std::fabs(*funding) < 0.005) return {"$0.00", "text"};
  if (*funding > 0) return {"Paid $" + tradeGrouped(*funding, 2, locale), "red"};
  return {"Got $" + tradeGrouped(std::fabs(*funding), 2, locale), "green"};
}

std::string fundingLine(std::optional<double> rate, const HL::Position& position, std::string_view locale) {
  if (!rate || !finite(*rate) || !finite(position.value)) return {};
  const double hourly = std::fabs(*rate * position.value);
  if (!finite(hourly)) return {};
  if (hourly < 0.005) return "Funding is about $0 an hour at the current rate.";
  // A positive rate charges longs and a negative one charges shorts; a rate of 0 has already left
  // through the half-cent test. At 0.0001 on a value of 20000 the line says $2.00, which a long
  // pays and a short earns.
  const bool pays = (position.size > 0 && *rate > 0) || (position.size <= 0 && *rate < 0);
  return std::string("At the current rate you ") + (pays ? "pay" : "earn") + " about $" +
         tradeGrouped(hourly, 2, locale) + " an hour in funding.";
}

std::vector<PerpCards::Stat> stats(const HL::Position& position, std::optional<double> rate, bool fundingRead,
                                   std::optional<double> funding, std::string_view locale) {
  auto out = PerpCards::perpStats(position, "Notional", locale);
  const auto r = roe(position.roe, locale);
  out.push_back({"ROE", r.text, r.tone});
  const std::string hourly = fundingRate(rate, locale);
  // fundingRate() returns no tone, so a missing rate is recognised by its dash. This compares
  // characters, not pointers, because hourly is a std::string.
  out.push_back({"Funding / h", hourly, hourly == dash ? "faint" : "text"});
  const auto since = fundingSince(fundingRead, funding, locale);
  out.push_back({"Funding since open", since.text, since.tone});
  return out;
}

std::string ordersTitle(std::string_view coin) { return "Open " + TerminalMath::sym(coin) + " orders"; }

std::string closedTitle(std::string_view coin) { return "No open " + TerminalMath::sym(coin) + " position"; }

std::string explorerLink(std::string_view base, std::string_view evmAddress) {
  const auto address = wallet::EVMAddress::parse(evmAddress);
  if (!address) return {};
  return app::explorerLink(base, {"explorer", "address", address->checksummed()});
}

}  // namespace brisel::app::PerpSheetTexts
