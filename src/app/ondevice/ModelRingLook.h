#pragma once

#include "model/store/ModelStore.h"

#include <string>

namespace brisel::app {

// What the model ring draws for a state at a diameter `size`: a track circle of radius size / 2 around
// the centre, the arc from the top clockwise to `arcEnd` of the circle in `arcColor`, and in the middle
// either a symbol or a small spinner. Colours are the theme's names ("text", "faint", "green", "red").
struct ModelRingLook {
  double arcEnd = 0;  // 0 to 1
  std::string arcColor;
  std::string symbol;  // empty: the spinner
  std::string symbolColor;
  double symbolSize = 0;  // points
  bool semibold = true;
  bool spinner = false;
  // The circle both strokes follow, and their width.
  double centre = 0;
  double radius = 0;
  double lineWidth = 2.5;
  double startDegrees = -90;  // the top
  double sweepDegrees = 0;    // clockwise
  bool operator==(const ModelRingLook&) const = default;
};

ModelRingLook modelRingLook(const model::ModelStore::State& state, double size);

}  // namespace brisel::app
