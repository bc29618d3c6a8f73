#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <memory>

namespace brisel::app {
class MotionSetting;
}

namespace brisel::ui {

// The arithmetic of the holographic views, apart from Qt so that it can be checked on its own. Times
// are seconds on the holo clock; points are in unit coordinates of a view's frame, (0, 0) top-leading
// and (1, 1) bottom-trailing.
namespace holo {

struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb&) const = default;
};

// The rainbow of every holo view, each colour given by hue, saturation and brightness.
struct Hsb {
  double hue, saturation, brightness;
};
inline constexpr std::array<Hsb, 5> colors{{{320.0 / 360, 0.90, 0.97},
                                            {200.0 / 360, 0.80, 0.98},
                                            {55.0 / 360, 0.75, 0.99},
                                            {150.0 / 360, 0.65, 0.93},
                                            {280.0 / 360, 0.70, 0.98}}};
// The wash's pastels.
inline constexpr std::array<Rgb, 5> pastels{
    {{251, 187, 230}, {175, 227, 253}, {253, 247, 180}, {179, 249, 214}, {233, 197, 252}}};

// An HSB colour as 8-bit sRGB, rounded.
Rgb toRgb(const Hsb& color);

// A foil's own wandering, drawn once per foil.
struct Drift {
  double phase = 0;  // [0, 2π)
  double speed = 1;  // [0.7, 1.4]
  double rx = 0.3;   // [0.25, 0.4]
  double ry = 0.3;   // [0.2, 0.35]
};
Drift randomDrift();
// A button's place in its cycle of looks, [0, 10.4) seconds.
double randomOffset();

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};
// Where the foil's bright spot stands at time t.
Point foilCentre(const Drift& drift, double t);
// Where the wash's centre stands at time t: along the diagonal from (0.2, 0.1) to (0.8, 0.9) and back
// every 18 seconds.
Point washCentre(double t);

// The icon button's looks at time t: `look` shows at 1 − mix and `next` above it at mix, both turned
// by `spin` degrees.
struct ButtonCycle {
  int look = 0;
  int next = 1;
  double mix = 0;
  double spin = 0;
};
ButtonCycle buttonCycle(double t, double offset);

// The progress bar: the fill's width for a value (clamped to 0...1) and a width offered, and the sheen
// over a fill f wide at time t.
double barFill(double value, double width);
struct Sheen {
  double x = 0;      // from the fill's leading edge
  double width = 0;  // max(0.4 f, 12)
};
Sheen barSheen(double fill, double t);
// "N percent" with N the whole percent, truncated towards zero.
int wholePercent(double value);

// Whether a point of a w × h frame lies inside the rounded rectangle of radius r that fills it.
bool insideRoundedRect(double x, double y, double w, double h, double r);

// A colour with components from 0 to 1.
struct Color {
  double red = 0, green = 0, blue = 0;
  bool operator==(const Color&) const = default;
};
// The holo colours along a gradient from 0 to 1, evenly spaced (clamped at both ends).
Color rainbow(double t);
// The flattened foil: the glitter screened with the rainbow's light, its brightness lowered by 0.12
// and its contrast raised 1.5 times about the middle grey, clamped.
Color foil(const Color& grain, const Color& light);
// The colour-dodge blend of `top` over `base`: base ÷ (1 − top), at most 1; black stays black.
Color colourDodge(const Color& base, const Color& top);
// A foil pixel over `base` at opacity `strength`.
Color foilOver(const Color& base, const Color& grain, const Color& light, double strength);

// A component from 0 to 1 (clamped; not a number gives 0) as a byte, rounded half away from zero
// as std::lround rounds, without a call per component: the foil's tables make hundreds of thousands.
inline int byte(double fraction) {
  const double x = (fraction >= 0 ? (fraction < 1 ? fraction : 1.0) : 0.0) * 255;
  const int whole = static_cast<int>(x);
  // Exact: x is below 256, so its fraction is its difference from its whole part.
  return whole + (x - whole >= 0.5 ? 1 : 0);
}

// Seconds since 1 January 2001 00:00:00 UTC of a time given in milliseconds since 1970.
double clockTime(long long millisecondsSince1970);

}  // namespace holo

// The holo kit's shared state for QML: the palettes, the one clock that every holo view draws from,
// and the arithmetic above. The clock ticks at most 30 times a second, and only while at least one
// holo view on screen has attached itself and motion is not reduced: a hidden card costs nothing.
class Holo : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Holo)
  QML_SINGLETON
  Q_PROPERTY(QVariantList colors READ colors CONSTANT)
  Q_PROPERTY(QVariantList pastels READ pastels CONSTANT)
  Q_PROPERTY(double time READ time NOTIFY timeChanged)
  Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
  Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)
  Q_PROPERTY(int viewers READ viewers NOTIFY tickingChanged)

 public:
  // Follows the desktop's reduce-motion wish from the start; tests may set the flag themselves.
  explicit Holo(QObject* parent = nullptr);
  ~Holo() override;

  QVariantList colors() const;
  QVariantList pastels() const;
  // The clock's time; constantly 0 while motion is reduced.
  double time() const { return reduceMotion_ ? 0 : time_; }
  bool reduceMotion() const { return reduceMotion_; }
  void setReduceMotion(bool reduce);
  bool ticking() const { return timer_.isActive(); }
  int viewers() const { return viewers_; }

  // A holo view shown on screen counts itself as a viewer; hidden or gone, it stops counting.
  Q_INVOKABLE void addViewer();
  Q_INVOKABLE void removeViewer();

  // {phase, speed, rx, ry}, drawn at random.
  Q_INVOKABLE QVariantMap drift() const;
  Q_INVOKABLE double offset() const { return holo::randomOffset(); }
  Q_INVOKABLE QPointF foilCentre(const QVariantMap& drift, double t) const;
  Q_INVOKABLE QPointF washCentre(double t) const;
  // {look, next, mix, spin}
  Q_INVOKABLE QVariantMap buttonCycle(double t, double offset) const;
  Q_INVOKABLE double barFill(double value, double width) const { return holo::barFill(value, width); }
  // {x, width}
  Q_INVOKABLE QVariantMap barSheen(double fill, double t) const;
  Q_INVOKABLE QString percent(double value) const;
  Q_INVOKABLE bool inside(const QPointF& point, double width, double height, double radius) const {
    return holo::insideRoundedRect(point.x(), point.y(), width, height, radius);
  }
  // The picture of that name among the app's resources, or an empty address when there is none (the
  // views then show the placeholder symbol).
  Q_INVOKABLE QUrl picture(const QString& name) const;

 signals:
  void timeChanged();
  void reduceMotionChanged();
  void tickingChanged();

 private:
  void tick();
  void updateTimer();

  std::unique_ptr<app::MotionSetting> motion_;
  QTimer timer_;
  double time_ = 0;
  int viewers_ = 0;
  bool reduceMotion_ = false;
};

}  // namespace brisel::ui
