#pragma once

// The perp terminal's rules as plain functions of their inputs: the ticket's arithmetic (liquidation
// estimate, margin range, fitting margin and leverage to the free balance, the value of a price move,
// default protections), the chart's level lines, range lines and span text, the order book's rows,
// decimals and spread, the size text, the typed value field's texts and commit, and the book's
// source line. Locale-dependent texts take an ICU locale id ("en_US", "de_DE").

#include "app/kit/TradeFormat.h"
#include "platform/Date.h"
#include "wallet/market/TradeData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app::TerminalMath {

// The default market of the terminal, and the user-defaults key it is kept under.
inline constexpr std::string_view defaultCoin = "HYPE";
inline constexpr std::string_view coinKey = "briselTradeCoin";
// The leverage ceiling of a market the feed does not list.
inline constexpr std::int64_t unknownMaxLev = 10;
// The smallest order the exchange takes, in dollars.
inline constexpr double minimumOrder = 10;

// The display symbol of a coin: the last non-empty piece between ":"s; the coin itself when no
// piece remains ("", ":::"). "xyz:TSLA" is "TSLA".
std::string sym(std::string_view coin);
// The venue of a coin: the builder dex's display name for an "xyz:" coin, else "Hyperliquid".
std::string venue(std::string_view coin, std::string_view builderDexName);

// The liquidation estimate of an order at `price` with leverage `lev` on a market of maximum
// leverage `maxLev`; `isLong` is the ticket's side. Never negative or NaN (0 then).
double liqPrice(double price, double lev, std::int64_t maxLev, bool isLong);

// The top of the margin range: floor(withdrawable), at least 10, once at least $5 is free; else 5000.
double marginTop(std::optional<double> withdrawable);

struct Ticket {
  double margin = 0;
  double lev = 0;
  friend bool operator==(const Ticket&, const Ticket&) = default;
};
// Margin held within the free balance, and leverage raised so the order reaches the $10 minimum
// when the market (`maxLev`, none: unknown) allows it. Unchanged without $5 free.
Ticket fitMargin(std::optional<double> withdrawable, Ticket ticket, std::optional<std::int64_t> maxLev);

// The dollar value of a move from `mark` to `price` at `margin` × `lev`; none without a price or a
// mark above 0. Never negative.
std::optional<double> move(std::optional<double> price, std::optional<double> mark, double margin,
                           double lev);

struct Protections {
  std::string tp;
  std::string sl;
  friend bool operator==(const Protections&, const Protections&) = default;
};
// The default take-profit and stop-loss texts for `side` ("long", anything else short) at `mark`;
// none when the mark is missing or not above 0.
std::optional<Protections> defaults(std::string_view side, std::optional<double> mark, double lev,
                                    std::int64_t maxLev);

// A chart span by its label; an unknown label is the hour's interval with the label kept.
wallet::TradeData::Timeframe timeframe(std::string_view tf);
// The time `count` candles of `tf` cover, in words: "15 hours", "2 days", "1 hour", "45 minutes".
std::string chartSpan(std::string_view tf, std::size_t count);

// The colours of the chart's lines: the theme's green, red and text, and the trade kit's support and
// resistance colours.
inline constexpr std::string_view themeGreen = "#15803D";
inline constexpr std::string_view themeRed = "#C53030";
inline constexpr std::string_view themeText = "#121212";
inline constexpr std::string_view supportColor = "#2563EB";
inline constexpr std::string_view resistanceColor = "#7C3AED";

// A level line of the chart, its colour as "#RRGGBB".
struct Level {
  double value = 0;
  std::string label;
  std::string color;
  friend bool operator==(const Level&, const Level&) = default;
};
// The range lines over `candles`: the lowest low and the highest high; none without candles.
std::vector<Level> rangeLevels(const std::vector<wallet::TradeData::Candle>& candles,
                               std::string_view locale);
// The chart's lines: take profit, mark, stop loss, then `range`, when the mark is above 0; else none.
std::vector<Level> levels(std::optional<double> mark, std::string_view tpText, std::string_view slText,
                          const std::vector<Level>& range, std::string_view locale);
// The prices the chart's scale also takes in: the parsed take profit, then the stop loss, each when
// above 0.
std::vector<double> padTo(std::string_view tpText, std::string_view slText, std::string_view locale);

// The decimals of the book's prices, from the best bid's absolute price.
int bookDecimals(double bestBid);
// A size in coins: grouped without decimals from 100, up to 2 decimals from 1, else 1 to 3
// significant digits.
std::string size(double sz, std::string_view locale);

struct BookRow {
  std::string price;
  std::string size;
  double fraction = 0;  // of the row's width the depth bar takes, from the trailing edge
  friend bool operator==(const BookRow&, const BookRow&) = default;
};
struct BookView {
  bool twoSided = false;  // false: the panel shows its status instead
  int decimals = 0;
  std::vector<BookRow> asks;  // highest of the shown asks first, the best ask last
  std::vector<BookRow> bids;  // best first
  std::string spread;         // "spread 0.012%", or "" when the best bid is not above 0
};
inline constexpr std::size_t bookDepth = 7;
inline constexpr std::size_t printsShown = 14;
BookView bookView(const std::optional<wallet::TradeData::Book>& book, std::string_view locale);

struct PrintRow {
  std::string price;
  std::string size;
  std::string time;
  bool buy = false;
  friend bool operator==(const PrintRow&, const PrintRow&) = default;
};
// The newest prints shown (at most printsShown), priced with the book's decimals.
std::vector<PrintRow> printRows(const std::vector<wallet::TradeData::Print>& prints, int decimals,
                                std::string_view locale);
// A trade's time of day in the device's zone: the hour as two digits in the locale's cycle, minutes
// and seconds, with the locale's separators and no day-period marker. `zone` names another zone
// ("UTC"); empty is the device's.
std::string printTime(platform::Date time, std::string_view locale, std::string_view zone = {});

// "now", "2 minutes ago", "yesterday": how long ago `then` was, in the largest whole unit, named.
using app::relativeAgo;
// The book's source line.
std::string bookSource(std::int64_t failures, std::optional<platform::Date> updated, platform::Date now,
                       std::string_view coin, std::string_view builderDexName, std::string_view locale);

// A ranged value on its step (halves away from zero), then held in [lo, hi].
double snap(double value, double step, double lo, double hi);
// The typed value field's reading form (grouped, or "%.2f" below a step of 1) and editing form.
std::string shownValue(double value, double step, std::string_view locale);
std::string plainValue(double value, double step);
// The value a typed text commits: "$" and "x" removed, trimmed, normalised for the locale, parsed,
// snapped and held in range; none when the text does not read.
std::optional<double> commitValue(std::string_view text, double step, double lo, double hi,
                                  std::string_view locale);

}  // namespace brisel::app::TerminalMath
