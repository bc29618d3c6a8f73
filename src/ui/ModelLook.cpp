/*
 * Turns a state name from QML into a model store state, has app::modelRingLook work out the ring's
 * measures and colours from it, and hands them back as a map that QML reads by key.
 */
#include "ui/ModelLook.h"

#include "app/ondevice/ModelRingLook.h"

namespace brisel::ui {

QVariantMap ModelLook::ring(const QString& state, double fraction, double size) const {
  using State = model::ModelStore::State;
  // This start value stays for a name that matches none of the tests below; `fraction` counts only
  // for "downloading".
  State value = State::notDownloaded();
  if (state == QLatin1String("downloading")) value = State::downloading(fraction);
  if (state == QLatin1String("verifying")) value = State::verifying();
  if (state == QLatin1String("ready")) value = State::ready();
  if (state == QLatin1String("failed")) value = State::failed({});
  const auto look = app::modelRingLook(value, size);
  return {{"arcEnd", look.arcEnd},
          {"arcColor", QString::fromStdString(look.arcColor)},
          {"symbol", QString::fromStdString(look.symbol)},
          {"symbolColor", QString::fromStdString(look.symbolColor)},
          {"symbolSize", look.symbolSize},
          {"semibold", look.semibold},
          {"spinner", look.spinner},
          {"centre", look.centre},
          {"radius", look.radius},
          {"lineWidth", look.lineWidth},
          {"startDegrees", look.startDegrees},
          {"sweepDegrees", look.sweepDegrees}};
}

}  // namespace brisel::ui
