/*
 * Maps a model's download state to the values a ring is drawn from. The measures scale with the
 * diameter, the switch sets what differs per state, and the sweep is derived last.
 */
#include "app/ondevice/ModelRingLook.h"

#include <algorithm>

namespace brisel::app {

ModelRingLook modelRingLook(const model::ModelStore::State& state, double size) {
  using Kind = model::ModelStore::State::Kind;
  // Fields that a case leaves alone keep their defaults, so a state without progress has an empty
  // arc.
  ModelRingLook look;
  look.centre = size / 2;
  look.radius = size / 2;
  look.symbolSize = size * 0.32;
  switch (state.kind) {
    case Kind::notDownloaded:
      look.arcColor = "text";
      look.symbol = "arrow.down";
      look.symbolColor = "text";
      break;
    // The fraction is held between 0.02 and 1; NaN fails the comparison and gives 0.02.
    case Kind::downloading:
      // A download that has just begun shows a short arc at once.
      look.arcEnd = state.fraction > 0.02 ? std::min(state.fraction, 1.0) : 0.02;
      look.arcColor = "text";
      look.symbol = "stop.fill";
      look.symbolColor = "text";
      look.symbolSize = size * 0.22;
      look.semibold = false;
      break;
    case Kind::verifying:
      look.arcEnd = 1;
      look.arcColor = "faint";
      look.spinner = true;
      break;
    case Kind::ready:
      look.arcEnd = 1;
      look.arcColor = "green";
      look.symbol = "checkmark";
      look.symbolColor = "green";
      break;
    case Kind::failed:
      look.arcColor = "text";
      look.symbol = "arrow.clockwise";
      look.symbolColor = "red";
      break;
  }
  // Must follow the switch, which sets arcEnd: 0.25 gives 90 degrees.
  look.sweepDegrees = 360 * look.arcEnd;
  return look;
}

}  // namespace brisel::app
