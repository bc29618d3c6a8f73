/*
 * Turns bars, levels and a canvas size into coordinates ready to paint. The value range is settled
 * first, because the grid, the candles and the levels all go through the one vertical mapping
 * built from it. Returning before the grid is filled is how the result says that nothing is drawn.
 * The spoken summary is independent of the geometry and reads just the first and last bar.
 */
#include "app/kit/CandleChartGeometry.h"

#include "app/kit/TradeFormat.h"
#include "app/kit/UserLocale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace brisel::app {
namespace {

bool finite(const Candle& candle) {
  return std::isfinite(candle.o) && std::isfinite(candle.h) && std::isfinite(candle.l) &&
         std::isfinite(candle.c);
}

// "%.1f" in the C locale.
std::string oneDecimal(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
  return std::string(buffer, result.ptr);
}

}  // namespace

CandleChartGeometry candleChartGeometry(const std::vector<Candle>& data,
                                        const std::vector<ChartLevel>& levels,
                                        const std::vector<double>& padTo, double width, double height,
                                        const ChartTextWidth& textWidth, std::string_view locale) {
  CandleChartGeometry out;
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  for (const auto& candle : data) {
    if (!finite(candle)) continue;
    lo = std::min(lo, candle.l);
    hi = std::max(hi, candle.h);
  }
  // Without a finite candle lo stays at +infinity and hi at -infinity, so this also stops an empty
  // list before the division by data.size() below.
  if (!(lo <= hi) || !std::isfinite(width) || !std::isfinite(height)) return out;

  // Lows and highs from 100 to 110 give 5, so prices from 95 to 115 may stretch the range; a flat
  // 100 gives 0.1.
  const double half = std::max(hi - lo, std::abs(hi) * 0.002) * 0.5;
  double low = lo, high = hi;
  for (const double value : padTo) {
    // Measured from lo and hi, not from the growing low and high, so one accepted price can't
    // extend the reach for the next.
    if (!(value >= lo - half && value <= hi + half)) continue;  // also drops NaN
    low = std::min(low, value);
    high = std::max(high, value);
  }
  // An equal low and high would make span zero, and y() divides by it.
  if (!(low < high)) return out;

  const double margin = (high - low) * 0.04;
  const double bottom = low - margin, top = high + margin, span = top - bottom;
  const double plotWidth = width - 58, plotHeight = height - 22;
  // Larger values lie higher up: with a height of 222, top maps to 8 and bottom to 208.
  const auto y = [&](double value) { return plotHeight * (1 - (value - bottom) / span) + 8; };
  out.plotWidth = plotWidth;
  out.bottom = bottom;
  out.top = top;

  for (int quarter = 0; quarter <= 4; ++quarter) {
    const double value = bottom + span * (quarter / 4.0);
    const double row = y(value);
    out.grid.push_back({{0, row, plotWidth, row}, value, tradePx(value, locale), width - 52, row});
  }

  // Skipped candles count too. Ten bars on a 300-point plot are 30 apart, the first centred at 15,
  // with bodies 19.2 wide.
  const double step = plotWidth / static_cast<double>(data.size());
  out.bodyWidth = std::max(step * 0.64, 1.0);
  out.candles.reserve(data.size());
  for (std::size_t i = 0; i < data.size(); ++i) {
    const Candle& candle = data[i];
    if (!finite(candle)) continue;
    const double x = step * (static_cast<double>(i) + 0.5);
    const double bodyTop = y(std::max(candle.o, candle.c));
    // A bar that closed where it opened would have no height; one point keeps it visible.
    const double bodyHeight = std::max(y(std::min(candle.o, candle.c)) - bodyTop, 1.0);
    out.candles.push_back({i,
                           x,
                           {x, y(candle.h), x, y(candle.l)},
                           {x - out.bodyWidth / 2, bodyTop, out.bodyWidth, bodyHeight},
                           candle.o > candle.c});
  }

  for (std::size_t i = 0; i < levels.size(); ++i) {
    const ChartLevel& level = levels[i];
    if (!std::isfinite(level.value)) continue;
    double row = 0;
    std::string text;
    // A level outside the range is pinned to the plot's edge, where y(top) or y(bottom) falls, and
    // the arrow tells which way it lies.
    if (level.value > top) {
      row = 8;
      text = "↑ ";
    } else if (level.value < bottom) {
      row = height - 14;
      text = "↓ ";
    } else {
      row = y(level.value);
    }
    text += level.label;
    // The arrow is already part of the measured text. Without a measuring function the width is 0
    // and the pill is 12 wide.
    const double textSize = std::clamp(textWidth ? textWidth(text) : 0.0, 0.0, 300.0);
    out.levels.push_back(
        {i, {0, row, plotWidth, row}, {4, std::max(row - 17, 2.0), textSize + 12, 15}, text});
  }
  return out;
}

CandleChartGeometry candleChartGeometry(const std::vector<Candle>& data,
                                        const std::vector<ChartLevel>& levels,
                                        const std::vector<double>& padTo, double width, double height,
                                        const ChartTextWidth& textWidth) {
  return candleChartGeometry(data, levels, padTo, width, height, textWidth, userLocale());
}

std::string candleChartSpoken(const std::vector<Candle>& data, std::string_view rangeLabel,
                              std::string_view locale) {
  if (data.empty()) return {};
  const double open = data.front().o, close = data.back().c;
  // Written as a negation so that a NaN open is refused too.
  if (!(open > 0) || !std::isfinite(open) || !std::isfinite(close)) return {};
  // An open of 200 and a close of 190 give -5, spoken as "down 5.0 percent"; no change counts as
  // "up".
  const double change = (close - open) / open * 100;
  std::string out = tradePx(close, locale);
  out += ", ";
  out += change < 0 ? "down" : "up";
  out += " ";
  out += oneDecimal(std::abs(change));
  out += " percent over ";
  out += rangeLabel;
  return out;
}

std::string candleChartSpoken(const std::vector<Candle>& data, std::string_view rangeLabel) {
  return candleChartSpoken(data, rangeLabel, userLocale());
}

}  // namespace brisel::app
