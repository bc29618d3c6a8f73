#pragma once

#include <vector>

namespace brisel::app {

// The mood dial's measures for a w × h canvas: a half-circle scale over a pivot 2 points above the
// bottom edge, leaving 34 points on each side for the "FEAR" and "GREED" labels, and a needle that
// leans with the mood (in percent; ±6 % and beyond park it 10° above the horizontal).
struct MoodDialGeometry {
  static constexpr int tickCount = 41;
  static constexpr double pi = 3.14159265358979323846;

  double pivotX = 0;
  double pivotY = 0;
  double radius = 0;
  double needleAngle = 0;  // radians; −π/2 points straight up, angles grow clockwise on screen

  static MoodDialGeometry make(double w, double h, double value);
  // Tick i (0 … 40) runs along this angle, from radius − length(i) to radius.
  static double tickAngle(int i) { return pi + (i / 40.0) * pi; }
  static bool isMajor(int i) { return i % 5 == 0; }
  static double tickLength(int i) { return isMajor(i) ? 11 : 6; }
  double needleLength() const { return radius - 16; }
};

// The donut's arcs: one per part, laid clockwise from the top, each `gap` short of its boundaries. A
// part too small to leave anything between its gaps draws nothing but still takes its share.
struct DonutGeometry {
  static constexpr double gap = 0.006;
  struct Arc {
    int part = 0;     // index into the parts
    double from = 0;  // fractions of the circumference, 0 at the top, growing clockwise
    double to = 0;
    bool operator==(const Arc&) const = default;
  };
  static std::vector<Arc> arcs(const std::vector<double>& fractions);
};

}  // namespace brisel::app
