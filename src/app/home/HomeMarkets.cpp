#include "app/home/HomeMarkets.h"

#include "app/kit/NumberText.h"
#include "app/kit/UserLocale.h"

#include <cmath>

namespace brisel::app::HomeMarkets {

namespace {

constexpr std::string_view dash = "\u2014";
constexpr std::string_view minus = "\u2212";

const wallet::TradeData::Perp* find(const Perps& perps, std::string_view symbol) {
  const auto at = perps.find(std::string(symbol));
  return at == perps.end() ? nullptr : &at->second;
}

double changeOf(const wallet::TradeData::Perp& perp) {
  return perp.prev > 0 ? (perp.px / perp.prev - 1) * 100 : 0;
}

}  // namespace

std::optional<double> px(const Perps& perps, std::string_view symbol) {
  if (const auto* perp = find(perps, symbol)) return perp->px;
  return std::nullopt;
}

std::optional<double> ch(const Perps& perps, std::string_view symbol) {
  if (const auto* perp = find(perps, symbol)) return changeOf(*perp);
  return std::nullopt;
}

std::optional<double> mood(const Perps& perps) {
  double sum = 0;
  int count = 0;
  for (const Coin& coin : coins) {
    if (const auto* perp = find(perps, coin.symbol)) {
      sum += changeOf(*perp);
      ++count;
    }
  }
  if (count == 0) return std::nullopt;
  return sum / count;
}

std::string moodWord(std::optional<double> mood) {
  if (!mood) return "Loading prices";
  if (*mood > 2.0) return "Strong day across the board";
  if (*mood > 0.3) return "Mostly up today";
  if (*mood < -2.0) return "A rough day";
  if (*mood < -0.3) return "Mostly down today";
  return "Quiet, barely moving";
}

std::string price(std::optional<double> value, std::string_view locale) {
  if (!value || !std::isfinite(*value)) return std::string(dash);
  return "$" + formatNumber(*value, locale, NumberStyle::fixed(*value >= 1000 ? 0 : 2));
}

std::string price(std::optional<double> value) { return price(value, userLocale()); }

std::string pct(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return std::string(dash);
  const std::string sign = *value >= 0 ? "+" : std::string(minus);
  return sign + formatNumber(std::fabs(*value), "en_US", NumberStyle::fixed(2, false)) + "%";
}

}  // namespace brisel::app::HomeMarkets
