#include "ui/HoloFoilPaint.h"

#include "ui/Holo.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace brisel::ui {

namespace {

// The glitter tile, read once.
const QImage& glitter() {
  static const QImage tile = [] {
    QImage image(QStringLiteral(":/brisel/pictures/holo-glitter.png"));
    if (image.isNull()) {
      image = QImage(1, 1, QImage::Format_RGB32);
      image.fill(Qt::black);
    }
    return image.convertToFormat(QImage::Format_RGB32);
  }();
  return tile;
}

holo::Color colour(const QColor& c) { return {c.redF(), c.greenF(), c.blueF()}; }

holo::Color lerp(const holo::Color& a, const holo::Color& b, double f) {
  return {a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f, a.blue + (b.blue - a.blue) * f};
}

using holo::byte;

// The foil's tables, in 8-bit channels.
struct Tables {
  static constexpr std::size_t rainbowSteps = 1024;
  std::array<QRgb, rainbowSteps> rainbow{};
  std::vector<std::uint8_t> foil = std::vector<std::uint8_t>(256 * 256);
  // The full dodge of surface by foil (red channels, in 8-bit steps), which each strength mixes in.
  std::vector<double> dodged = std::vector<double>(256 * 256);

  // base × foil → the dodged surface at `strength`. The tables of the last few strengths are kept
  // per thread: the window's foils lie at two or three strengths, and a table is 64 K mixes.
  const std::vector<std::uint8_t>& dodge(double strength) const {
    struct Made {
      double strength;
      std::vector<std::uint8_t> table;
    };
    static constexpr std::size_t kept = 4;
    thread_local std::vector<Made> made;
    for (std::size_t i = 0; i < made.size(); ++i) {
      if (made[i].strength != strength) continue;
      // The newest use first, so that the one left out when full is the least recently used.
      std::rotate(made.begin(), made.begin() + static_cast<std::ptrdiff_t>(i),
                  made.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return made.front().table;
    }
    if (made.size() == kept) made.pop_back();
    std::vector<std::uint8_t> table(256 * 256);
    const double s = std::clamp(strength, 0.0, 1.0);
    for (int b = 0; b < 256; ++b) {
      const double base = b / 255.0;
      for (int f = 0; f < 256; ++f) {
        const std::size_t at = static_cast<std::size_t>(b) * 256 + static_cast<std::size_t>(f);
        table[at] = static_cast<std::uint8_t>(byte(base + (dodged[at] - base) * s));
      }
    }
    made.insert(made.begin(), Made{strength, std::move(table)});
    return made.front().table;
  }

  Tables() {
    for (std::size_t i = 0; i < rainbowSteps; ++i) {
      const holo::Color c = holo::rainbow(static_cast<double>(i) / (rainbowSteps - 1));
      rainbow[i] = qRgb(byte(c.red), byte(c.green), byte(c.blue));
    }
    for (int g = 0; g < 256; ++g) {
      for (int l = 0; l < 256; ++l) {
        const holo::Color out = holo::foil({g / 255.0, 0, 0}, {l / 255.0, 0, 0});
        foil[static_cast<std::size_t>(g) * 256 + static_cast<std::size_t>(l)] =
            static_cast<std::uint8_t>(byte(out.red));
      }
    }
    for (int b = 0; b < 256; ++b) {
      for (int f = 0; f < 256; ++f) {
        dodged[static_cast<std::size_t>(b) * 256 + static_cast<std::size_t>(f)] =
            holo::colourDodge({b / 255.0, 0, 0}, {f / 255.0, 0, 0}).red;
      }
    }
  }
};

// Built once on first use and never changed after: the tables are constants of the look.
const Tables& builtTables() {
  static const Tables tables;
  return tables;
}

}  // namespace

HoloFoilPaint::HoloFoilPaint(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setAcceptedMouseButtons(Qt::NoButton);
}

template <class T>
void HoloFoilPaint::assign(T& field, const T& value) {
  if (field == value) return;
  field = value;
  emit changed();
  update();
}

void HoloFoilPaint::setStrength(double value) { assign(strength_, value); }
void HoloFoilPaint::setBase0(const QColor& value) { assign(base0_, value); }
void HoloFoilPaint::setBase1(const QColor& value) { assign(base1_, value); }
void HoloFoilPaint::setBase2(const QColor& value) { assign(base2_, value); }
void HoloFoilPaint::setRadius(double value) { assign(radius_, value); }
void HoloFoilPaint::setCentre(const QPointF& value) { assign(centre_, value); }

void HoloFoilPaint::prepare() {
  builtTables();
  glitter();
}

void HoloFoilPaint::render(QImage& frame, double w, double h, double scale,
                           const std::array<QColor, 3>& bases, QPointF centre, double strength) {
  const int pw = std::max(1, static_cast<int>(std::ceil(w * scale)));
  const int ph = std::max(1, static_cast<int>(std::ceil(h * scale)));
  if (frame.size() != QSize(pw, ph) || frame.format() != QImage::Format_RGB32)
    frame = QImage(pw, ph, QImage::Format_RGB32);

  // Everything but the rainbow's distance is looked up in tables made from the holo functions: the
  // flattened foil by glitter and light, and the dodge at this strength by surface and foil.
  const Tables& tables = builtTables();
  const auto& dodge = tables.dodge(strength);
  const QImage& tile = glitter();
  const int tileWidth = tile.width(), tileHeight = tile.height();
  // The surface's gradient along the diagonal, in as many steps as the rainbow.
  std::array<QRgb, Tables::rainbowSteps> surface{};
  {
    const holo::Color b0 = colour(bases[0]), b1 = colour(bases[1]), b2 = colour(bases[2]);
    for (std::size_t i = 0; i < surface.size(); ++i) {
      const double along = 2.0 * static_cast<double>(i) / (surface.size() - 1);
      const holo::Color c = along < 1 ? lerp(b0, b1, along) : lerp(b1, b2, along - 1);
      surface[i] = qRgb(byte(c.red), byte(c.green), byte(c.blue));
    }
  }
  const double reach = 1.1 * std::max(w, h);
  const double toIndex = (Tables::rainbowSteps - 1) / (reach * scale);
  const double cx = centre.x() * w * scale - 0.5, cy = centre.y() * h * scale - 0.5;
  const double diagonal = w * w + h * h;
  for (int py = 0; py < ph; ++py) {
    auto* line = reinterpret_cast<QRgb*>(frame.scanLine(py));
    const double y = (py + 0.5) / scale;
    const QRgb* grainLine =
        reinterpret_cast<const QRgb*>(tile.constScanLine(static_cast<int>(y) % tileHeight));
    const double dy2 = (py - cy) * (py - cy);
    for (int px = 0; px < pw; ++px) {
      const double x = (px + 0.5) / scale;
      const double along = std::clamp((x * w + y * h) / diagonal, 0.0, 1.0);
      const QRgb base = surface[static_cast<std::size_t>(along * (surface.size() - 1) + 0.5)];
      const QRgb g = grainLine[static_cast<int>(x) % tileWidth];
      const double dx = px - cx;
      const auto step = std::min<std::size_t>(static_cast<std::size_t>(std::sqrt(dx * dx + dy2) * toIndex),
                                              Tables::rainbowSteps - 1);
      const QRgb l = tables.rainbow[step];
      const auto channel = [&](int baseByte, int grainByte, int lightByte) {
        return dodge[static_cast<std::size_t>(baseByte) * 256 +
                     tables.foil[static_cast<std::size_t>(grainByte) * 256 +
                                 static_cast<std::size_t>(lightByte)]];
      };
      line[px] = qRgb(channel(qRed(base), qRed(g), qRed(l)), channel(qGreen(base), qGreen(g), qGreen(l)),
                      channel(qBlue(base), qBlue(g), qBlue(l)));
    }
  }
}

void HoloFoilPaint::paint(QPainter* painter) {
  const double w = width();
  const double h = height();
  if (w <= 0 || h <= 0) return;
  // One pixel a point, on any screen: the glitter tile is drawn at its natural size (one of its pixels
  // a point) and the rainbow is smooth, so finer pixels would show nothing more and cost four times
  // as much on a high-density screen.
  const double scale = 1.0;
  render(frame_, w, h, scale, {base0_, base1_, base2_}, centre_, strength_);

  // The frame as a brush, so that the rounded edge is drawn antialiased.
  QBrush brush(frame_);
  brush.setTransform(QTransform::fromScale(1 / scale, 1 / scale));
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(brush);
  const double r = std::clamp(radius_, 0.0, std::min(w, h) / 2);
  painter->drawRoundedRect(QRectF(0, 0, w, h), r, r);
}

}  // namespace brisel::ui
