/*
 * Computes the colours, positions and timings of the holographic views as functions of a time, and
 * wraps them for QML in an object that owns the clock. Apart from the random draws, equal
 * arguments give equal results. The object reads the wall clock anew at each tick instead of
 * adding up intervals, so late ticks cause no drift. The viewer count and the reduce-motion flag
 * together decide whether the timer runs, and later changes to either go through updateTimer.
 */
#include "ui/Holo.h"

#include "app/host/MotionSetting.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace brisel::ui {

namespace holo {

namespace {

double uniform(double low, double high, bool closed) {
  // One engine per thread, so callers need no lock.
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  // The distribution leaves out its upper bound; the next double above `high` makes `high` itself
  // reachable.
  if (closed) return std::uniform_real_distribution<double>(low, std::nextafter(high, high + 1))(engine);
  return std::uniform_real_distribution<double>(low, high)(engine);
}

}  // namespace

Rgb toRgb(const Hsb& color) {
  // Hue 200/360 gives h = 3.33, so sector 3 with f = 0.33; at saturation 0.80 and brightness 0.98
  // the result is (50, 183, 250).
  const double h = std::fmod(color.hue, 1.0) * 6;
  const int sector = static_cast<int>(std::floor(h)) % 6;
  const double f = h - std::floor(h);
  const double v = color.brightness;
  const double p = v * (1 - color.saturation);
  const double q = v * (1 - color.saturation * f);
  const double t = v * (1 - color.saturation * (1 - f));
  double r = v, g = t, b = p;
  switch (sector) {
    case 0:
      r = v, g = t, b = p;
      break;
    case 1:
      r = q, g = v, b = p;
      break;
    case 2:
      r = p, g = v, b = t;
      break;
    case 3:
      r = p, g = q, b = v;
      break;
    case 4:
      r = t, g = p, b = v;
      break;
    default:
      r = v, g = p, b = q;
      break;
  }
  return {byte(r), byte(g), byte(b)};
}

Drift randomDrift() {
  return {uniform(0, 2 * std::numbers::pi, false), uniform(0.7, 1.4, true), uniform(0.25, 0.4, true),
          uniform(0.2, 0.35, true)};
}

double randomOffset() { return uniform(0, 10.4, false); }

Point foilCentre(const Drift& drift, double t) {
  const double a = 0.5 * drift.speed * t + drift.phase;
  // The factor 1.3 keeps the path from closing after one turn. With radii from randomDrift the
  // spot stays within 0.1 to 0.9 across and 0.15 to 0.85 down.
  return {0.5 + drift.rx * std::cos(a), 0.5 + drift.ry * std::sin(1.3 * a)};
}

Point washCentre(double t) {
  const double p = (std::sin(2 * std::numbers::pi * t / 18) + 1) / 2;
  return {0.2 + 0.6 * p, 0.1 + 0.8 * p};
}

// Each look stands alone for 1.7 of its 2.6 seconds, then fades for 0.9. At t = 5 with offset 0, u
// is 1.92: look 1, next 2, mix 0.78, spin 225.
ButtonCycle buttonCycle(double t, double offset) {
  // fmod keeps the sign of t; a time before the clock's epoch still lands on a look.
  double u = std::fmod(t + offset, 10.4) / 2.6;
  if (u < 0) u += 4;
  // A tiny negative u plus 4 can round to exactly 4, hence the cap.
  const int k = std::min(3, static_cast<int>(std::floor(u)));
  const double r = u - k;
  const double mix = std::max(0.0, (2.6 * r - 1.7) / 0.9);
  return {k, (k + 1) % 4, std::min(1.0, mix), std::fmod(45 * t, 360)};
}

double barFill(double value, double width) {
  if (!(value > 0)) return 0;  // below zero, and not a number
  return std::min(value, 1.0) * std::max(width, 0.0);
}

Sheen barSheen(double fill, double t) {
  // From t = 0 on, s runs from -0.3 to 1.3 about every 3.6 seconds, so the sheen starts before the
  // fill and ends beyond it.
  const double s = std::fmod(0.45 * t, 1.6) - 0.3;
  return {fill * s, std::max(0.4 * fill, 12.0)};
}

int wholePercent(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::trunc(value * 100));
}

bool insideRoundedRect(double x, double y, double w, double h, double r) {
  if (x < 0 || y < 0 || x > w || y > h) return false;
  r = std::clamp(r, 0.0, std::min(w, h) / 2);
  // The nearest point of the inner rectangle, whose corners are the arcs' centres. In a 100 × 40
  // frame with radius 10, (1, 1) maps to (10, 10); 162 exceeds 100, so it is outside.
  const double cx = std::clamp(x, r, w - r);
  const double cy = std::clamp(y, r, h - r);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

Color rainbow(double t) {
  // The palette in sRGB, converted once: the foil asks for a colour per pixel.
  static const std::array<Rgb, 5> rgb = [] {
    std::array<Rgb, 5> out{};
    for (std::size_t i = 0; i < colors.size(); ++i) out[i] = toRgb(colors[i]);
    return out;
  }();
  const double x = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0) * 4;
  // At t = 1, x is 4; the cap keeps i + 1 within the palette and f = 1 yields the last colour.
  const int i = std::min(3, static_cast<int>(std::floor(x)));
  const double f = x - i;
  const Rgb& a = rgb[static_cast<std::size_t>(i)];
  const Rgb& b = rgb[static_cast<std::size_t>(i + 1)];
  const auto lerp = [f](int p, int q) { return (p + (q - p) * f) / 255.0; };
  return {lerp(a.red, b.red), lerp(a.green, b.green), lerp(a.blue, b.blue)};
}

Color foil(const Color& grain, const Color& light) {
  const auto one = [](double g, double l) {
    const double screen = 1 - (1 - g) * (1 - l);
    return std::clamp((screen - 0.12 - 0.5) * 1.5 + 0.5, 0.0, 1.0);
  };
  return {one(grain.red, light.red), one(grain.green, light.green), one(grain.blue, light.blue)};
}

Color colourDodge(const Color& base, const Color& top) {
  const auto one = [](double b, double t) {
    // Tested before `t`, so black stays black even under full light; the next test prevents a
    // division by zero.
    if (b <= 0) return 0.0;
    if (t >= 1) return 1.0;
    return std::min(1.0, b / (1 - t));
  };
  return {one(base.red, top.red), one(base.green, top.green), one(base.blue, top.blue)};
}

Color foilOver(const Color& base, const Color& grain, const Color& light, double strength) {
  const Color dodge = colourDodge(base, foil(grain, light));
  const double s = std::clamp(strength, 0.0, 1.0);
  return {base.red + (dodge.red - base.red) * s, base.green + (dodge.green - base.green) * s,
          base.blue + (dodge.blue - base.blue) * s};
}

double clockTime(long long millisecondsSince1970) {
  // 1 January 2001 00:00:00 UTC, in seconds since 1970.
  constexpr long long epoch2001 = 978'307'200;
  return static_cast<double>(millisecondsSince1970) / 1000.0 - static_cast<double>(epoch2001);
}

}  // namespace holo

Holo::Holo(QObject* parent) : QObject(parent) {
  timer_.setInterval(1000 / 30 + 1);  // at most 30 redraws a second
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &Holo::tick);
  time_ = holo::clockTime(QDateTime::currentMSecsSinceEpoch());
  motion_ = std::make_unique<app::MotionSetting>([this](bool reduce) { setReduceMotion(reduce); });
  reduceMotion_ = motion_->reduce();
}

// Defined here because the unique_ptr needs the complete MotionSetting type, which the header only
// declares.
Holo::~Holo() = default;

QVariantList Holo::colors() const {
  QVariantList list;
  for (const auto& hsb : holo::colors) {
    const auto rgb = holo::toRgb(hsb);
    list.push_back(QColor(rgb.red, rgb.green, rgb.blue));
  }
  return list;
}

QVariantList Holo::pastels() const {
  QVariantList list;
  for (const auto& rgb : holo::pastels) list.push_back(QColor(rgb.red, rgb.green, rgb.blue));
  return list;
}

void Holo::setReduceMotion(bool reduce) {
  if (reduce == reduceMotion_) return;
  reduceMotion_ = reduce;
  // Motion restarts at the current time.
  time_ = holo::clockTime(QDateTime::currentMSecsSinceEpoch());
  emit reduceMotionChanged();
  // time() switches between 0 and the clock with the flag, so its readers must hear of it even
  // when no timer runs.
  emit timeChanged();
  updateTimer();
}

void Holo::addViewer() {
  ++viewers_;
  updateTimer();
}

void Holo::removeViewer() {
  // Held at zero, so a surplus removal cannot cancel out a later viewer.
  viewers_ = std::max(0, viewers_ - 1);
  updateTimer();
}

void Holo::updateTimer() {
  const bool run = viewers_ > 0 && !reduceMotion_;
  if (run != timer_.isActive()) {
    if (run) {
      // The stored time dates from before the pause; refreshing it spares the views a stale first
      // frame.
      time_ = holo::clockTime(QDateTime::currentMSecsSinceEpoch());
      emit timeChanged();
      timer_.start();
    } else {
      timer_.stop();
    }
  }
  // Sent even when the timer's state is unchanged, because the `viewers` property notifies through
  // this signal too.
  emit tickingChanged();
}

void Holo::tick() {
  time_ = holo::clockTime(QDateTime::currentMSecsSinceEpoch());
  emit timeChanged();
}

QVariantMap Holo::drift() const {
  const auto d = holo::randomDrift();
  return {{"phase", d.phase}, {"speed", d.speed}, {"rx", d.rx}, {"ry", d.ry}};
}

QPointF Holo::foilCentre(const QVariantMap& drift, double t) const {
  // An empty map gives zero radii, which leaves the spot at the frame's centre.
  const holo::Drift d{drift.value("phase").toDouble(), drift.value("speed", 1.0).toDouble(),
                      drift.value("rx").toDouble(), drift.value("ry").toDouble()};
  const auto p = holo::foilCentre(d, t);
  return {p.x, p.y};
}

QPointF Holo::washCentre(double t) const {
  const auto p = holo::washCentre(t);
  return {p.x, p.y};
}

QVariantMap Holo::buttonCycle(double t, double offset) const {
  const auto c = holo::buttonCycle(t, offset);
  return {{"look", c.look}, {"next", c.next}, {"mix", c.mix}, {"spin", c.spin}};
}

QVariantMap Holo::barSheen(double fill, double t) const {
  const auto s = holo::barSheen(fill, t);
  return {{"x", s.x}, {"width", s.width}};
}

QString Holo::percent(double value) const {
  return QString::number(holo::wholePercent(value)) + QStringLiteral(" percent");
}

QUrl Holo::picture(const QString& name) const {
  const QString path = QStringLiteral(":/brisel/pictures/") + name + QStringLiteral(".png");
  if (name.isEmpty() || !QFile::exists(path)) return {};
  // QFile takes the ":/" form, while a URL needs the "qrc" scheme before it.
  return QUrl(QStringLiteral("qrc") + path);
}

}  // namespace brisel::ui
