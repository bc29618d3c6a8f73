#pragma once

// The candle chart's drawing as plain primitives: five dashed grid rows with their price texts,
// each candle's wick and body, and the level lines with their label pills. The painter draws these
// in order (grid, then wick and body candle by candle, then levels); nothing is kept between draws.
//
// In a W × H chart the plot is W − 58 wide (the price texts start at W − 52) and H − 22 tall, from
// y = 8 down; the lowest 14 points stay empty. The value range is the candles' lows and highs,
// stretched to the `padTo` prices that lie within half the candles' span (at least 0.1 % of the high)
// of them, plus 4 % of margin above and below. A candle's horizontal place is its index.

#include "app/kit/Candle.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app {

struct ChartLevel {
  double value = 0;
  std::string label;
  bool operator==(const ChartLevel&) const = default;
};

struct CandleChartGeometry {
  struct Line {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const Line&) const = default;
  };
  struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
  };
  // A dashed grid row (2 on, 4 off) and its price text, whose leading edge's vertical middle is at
  // (textX, textY).
  struct GridRow {
    Line line;
    double value = 0;
    std::string text;
    double textX = 0, textY = 0;
  };
  // A candle: its wick (1 point, solid) and its body (radius 1), red when it closed below its open.
  struct CandleMark {
    std::size_t index = 0;
    double centre = 0;
    Line wick;
    Rect body;
    bool down = false;
  };
  // A level: its dashed line (4 on, 3 off), its pill (radius 4) and the text centred in the pill,
  // with "↑ " or "↓ " before the label when the level lies above or below the range.
  struct LevelMark {
    std::size_t level = 0;  // the level's place in the input
    Line line;
    Rect pill;
    std::string text;
  };

  double plotWidth = 0;
  double bodyWidth = 0;
  double bottom = 0, top = 0;  // the value range, margins included
  std::vector<GridRow> grid;
  std::vector<CandleMark> candles;
  std::vector<LevelMark> levels;

  // Whether anything is drawn at all (no candles, or a flat range with nothing to stretch it: no).
  bool drawn() const { return !grid.empty(); }
};

// The width of a pill's text in points, as the painter's font measures it.
using ChartTextWidth = std::function<double(const std::string& text)>;

// Candles or prices that are not finite are left out: a candle keeps its place but is not drawn and
// does not stretch the range; such a level or `padTo` value is ignored.
CandleChartGeometry candleChartGeometry(const std::vector<Candle>& data,
                                        const std::vector<ChartLevel>& levels,
                                        const std::vector<double>& padTo, double width, double height,
                                        const ChartTextWidth& textWidth, std::string_view locale);
CandleChartGeometry candleChartGeometry(const std::vector<Candle>& data,
                                        const std::vector<ChartLevel>& levels,
                                        const std::vector<double>& padTo, double width, double height,
                                        const ChartTextWidth& textWidth);

// The chart's spoken summary: the last close as a price, ", ", "up" or "down", the size of the move
// from the first open in percent with one decimal (a full stop, whatever the locale), " percent
// over " and the range's words. Empty for no candles, a first open that is not above 0, or a last
// close that is not a number.
std::string candleChartSpoken(const std::vector<Candle>& data, std::string_view rangeLabel,
                              std::string_view locale);
std::string candleChartSpoken(const std::vector<Candle>& data, std::string_view rangeLabel);

}  // namespace brisel::app
