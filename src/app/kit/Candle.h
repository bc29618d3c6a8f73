/*
 * Four plain doubles compared field by field, with a matching hash so that a bar can serve as a
 * key in unordered containers.
 */
#pragma once

#include <cstddef>
#include <functional>

namespace brisel::app {

// One price bar: open, high, low and close.
struct Candle {
  double o = 0;
  double h = 0;
  double l = 0;
  double c = 0;
  bool operator==(const Candle&) const = default;
};

}  // namespace brisel::app

template <>
struct std::hash<brisel::app::Candle> {
  std::size_t operator()(const brisel::app::Candle& candle) const noexcept {
    std::size_t seed = 0;
    for (const double field : {candle.o, candle.h, candle.l, candle.c}) {
      // The running seed enters each step, so the order of the prices counts.
      seed ^= std::hash<double>{}(field) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
  }
};
