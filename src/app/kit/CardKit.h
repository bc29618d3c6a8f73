#pragma once

#include <cstdint>
#include <vector>

namespace brisel::app {

// The measuring rules of the chat cards' kit, in points.
struct CardKit {
  // A label-over-value grid's columns: as many of at least 92 as fit with 12 between them, and
  // never fewer than one.
  static int gridColumns(double width);
  // The width of each of those columns, sharing the width.
  static double gridColumnWidth(double width);

  // The value that fills a whole bar track: the largest value (1 without rows), but at least 0.0001.
  static double barScale(const std::vector<double>& values);
  // A bar's width in a track `track` wide: 0 until the card has grown, then its share of the track,
  // never less than a 4-point stub.
  static double barWidth(double track, double value, double scale, bool grown);

  // A flow card's steps side by side: each column is its wider text plus 10, at least 96.
  static double flowAcrossWidth(const std::vector<double>& textWidths);
  // Whether the steps go side by side in the width offered (else one under another).
  static bool flowAcross(const std::vector<double>& textWidths, double offered);

  // An allocation's shares of the whole ring, in slice order; all zero when the values add up to
  // zero (the ring then draws nothing).
  static std::vector<double> fractions(const std::vector<double>& values);
  // A slice colour's 24 bits, as 0xRRGGBB (any higher bits dropped).
  static std::uint32_t sliceRgb(std::uint32_t hex) { return hex & 0xFFFFFFu; }
};

}  // namespace brisel::app
