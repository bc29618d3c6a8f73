/*
 * Turns a map of perps into the numbers, colours and sentences that the home card draws. The
 * functions keep no state: prices and changes are looked up by symbol, the mood and the headline
 * are built from those changes, and the remaining functions map one value to a text or a drawing
 * figure. Missing input travels as an empty optional until a function picks its fallback.
 */
#include "app/home/HomeMarkets.h"

#include "app/kit/NumberText.h"
#include "app/kit/UserLocale.h"

#include <algorithm>
#include <cmath>

namespace brisel::app::HomeMarkets {

namespace {

constexpr std::string_view dash = "\u2014";
constexpr std::string_view minus = "\u2212";

// The pointer refers into the map, so it is good only while the map is alive and the entry stays.
const wallet::TradeData::Perp* find(const Perps& perps, std::string_view symbol) {
  const auto at = perps.find(std::string(symbol));
  return at == perps.end() ? nullptr : &at->second;
}

double changeOf(const wallet::TradeData::Perp& perp) {
  // A previous price of 100 and a current one of 102.5 give 2.5. The guard avoids dividing by
  // zero.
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
  // With BTC at +2, ETH at −1 and the other two missing, the sum 1 is divided by 2 and gives 0.5.
  if (count == 0) return std::nullopt;
  return sum / count;
}

std::string moodWord(std::optional<double> mood, bool failed) {
  if (!mood) return failed ? "Prices unavailable" : "Loading prices";
  // The stronger limit is tested first on each side, or the weaker would take its cases. Limits
  // are exclusive: exactly 2.0 reads as mostly up and exactly 0.3 as quiet.
  if (*mood > 2.0) return "Strong day across the board";
  if (*mood > 0.3) return "Mostly up today";
  if (*mood < -2.0) return "A rough day";
  if (*mood < -0.3) return "Mostly down today";
  return "Quiet, barely moving";
}

std::string statusLine(bool shown, bool failed, bool stale, std::optional<double> ageSeconds,
                       const std::string& failure) {
  if (!shown) return failed ? failure : std::string();
  if (!stale) return {};
  // An unknown age counts as one minute. Minutes are cut, not rounded: 359 seconds read as 5, and
  // 20 seconds are raised to 1.
  const double age = ageSeconds && std::isfinite(*ageSeconds) ? *ageSeconds : 60;
  return "Prices from " + std::to_string(std::max(1LL, static_cast<long long>(age / 60))) +
         " min ago, not updating.";
}

std::string price(std::optional<double> value, std::string_view locale) {
  if (!value || !std::isfinite(*value)) return std::string(dash);
  // The digits are chosen from the value before rounding, so 999.999 keeps two decimals and shows
  // as 1,000.00 in US English.
  return "$" + formatNumber(*value, locale, NumberStyle::fixed(*value >= 1000 ? 0 : 2));
}

std::string price(std::optional<double> value) { return price(value, userLocale()); }

std::string pct(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return std::string(dash);
  const std::string sign = *value >= 0 ? "+" : std::string(minus);
  // The locale is fixed, so the decimal point stays the same whatever the user's locale.
  return sign + formatNumber(std::fabs(*value), "en_US", NumberStyle::fixed(2, false)) + "%";
}

double heatmapOpacity(std::optional<double> change) {
  const double c = change && std::isfinite(*change) ? std::fabs(*change) : 0;
  // Direction plays no part here. A change of 2 gives 0.1 + 0.38 × 0.5 = 0.29, and from 4 on the
  // tint stays at 0.48.
  return 0.1 + 0.38 * std::min(c * 0.25, 1.0);
}

int moodBarLit(std::optional<double> mood) {
  if (!mood || std::isnan(*mood)) return moodBarSegments / 2;
  if (*mood >= 4) return moodBarSegments;
  // A mood of 1 gives 5 / 8 × 12 = 7.5, which rounds to 8 lit segments; −4 and below light none.
  return static_cast<int>(std::round((std::max(*mood, -4.0) + 4) / 8 * moodBarSegments));
}

std::array<double, 3> moodBarColour(int segment) {
  // Segment 0 has a hue of 8 degrees (red) and segment 11 one of 138 (green), so the bar's own
  // segments reach only the first three sectors below.
  const double hue = (static_cast<double>(segment) / 11 * 130 + 8) / 360;
  const double saturation = 0.62;
  const double brightness = 0.82;
  // HSB (HSV) to RGB.
  const double h = std::fmod(hue, 1.0) * 6;
  const int sector = static_cast<int>(std::floor(h)) % 6;
  const double f = h - std::floor(h);
  const double p = brightness * (1 - saturation);
  const double q = brightness * (1 - saturation * f);
  const double t = brightness * (1 - saturation * (1 - f));
  switch (sector) {
    case 0:
      return {brightness, t, p};
    case 1:
      return {q, brightness, p};
    case 2:
      return {p, brightness, t};
    case 3:
      return {p, q, brightness};
    case 4:
      return {t, p, brightness};
    default:
      return {brightness, p, q};
  }
}

double ringFraction(std::optional<double> change) {
  if (!change || !std::isfinite(*change)) return 0;
  // A move of 2.5 either way closes half the ring, and 5 or more closes it fully.
  return std::min(std::fabs(*change) / 5, 1.0);
}

std::optional<std::array<int, 3>> ringColour(std::string_view symbol) {
  if (symbol == "BTC") return std::array{247, 147, 26};
  if (symbol == "ETH") return std::array{98, 126, 234};
  if (symbol == "SOL") return std::array{20, 200, 138};
  if (symbol == "HYPE") return std::array{63, 191, 174};
  return std::nullopt;
}

Headline headline(const Perps& perps, std::string_view locale) {
  const double btc = ch(perps, "BTC").value_or(0);
  int green = 0;
  std::string_view leader = coins[0].symbol;
  // The first coin is the starting leader and only a strictly greater change replaces it, which
  // settles ties by list order.
  double best = ch(perps, leader).value_or(0);
  for (const Coin& coin : coins) {
    const auto change = ch(perps, coin.symbol);
    if (up(change)) ++green;
    if (change.value_or(0) > best) {
      best = change.value_or(0);
      leader = coin.symbol;
    }
  }
  // The percentage is written without a sign because the direction word already carries it.
  return {"Bitcoin is ", btc >= 0 ? "up" : "down",
          " " + formatNumber(std::fabs(btc), "en_US", NumberStyle::fixed(2, false)) + "% at " +
              price(px(perps, "BTC"), locale) + ", and " + std::to_string(green) +
              " of 4 majors are green, led by " + std::string(leader) + "."};
}

}  // namespace brisel::app::HomeMarkets
