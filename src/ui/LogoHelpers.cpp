/*
 * Turns the lookups of LogoMark, PayLogo and MarkShape into maps, strings and numbers for QML.
 * Enum kinds leave as words, and a picture or film leaves as a URL only once its resource is
 * found, so a missing one gives an empty string. The methods keep no state and can be called in
 * any order.
 */
#include "ui/LogoHelpers.h"

#include "ui/LogoMark.h"
#include "ui/MarkShape.h"
#include "ui/PayLogo.h"

#include <QFile>

#include <cmath>

namespace brisel::ui {

namespace {

// The paths begin with ":/", so the prefix makes ":/brisel/media/a.mp4" into
// "qrc:/brisel/media/a.mp4".
QString urlOf(const QString& resource) {
  return QFile::exists(resource) ? QStringLiteral("qrc") + resource : QString();
}

}  // namespace

QVariantMap LogoHelpers::tile(const QString& name) const {
  const auto tile = LogoMark::tile(name.toStdString());
  // Indexed by the enum's value, so the words must keep the order of LogoMark::Kind.
  static const char* kinds[] = {"brisel", "round", "app", "initial"};
  const QString file = QString::fromStdString(tile.file);
  return {{"kind", QString::fromLatin1(kinds[static_cast<int>(tile.kind)])},
          {"file", file},
          {"initial", QString::fromStdString(tile.initial)},
          {"source", file.isEmpty() ? QString() : logoSource(file)}};
}

QVariantMap LogoHelpers::payLogo(const QString& name) const {
  const auto look = PayLogo::look(name.toStdString());
  static const char* kinds[] = {"brisel", "round", "app", "symbol", "disc"};
  // Read for every kind of look, so the palette index must be valid even when no disc is drawn.
  const auto [start, end] = PayLogo::palette()[static_cast<std::size_t>(look.palette)];
  const auto colour = [](std::uint32_t rgb) {
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
  };
  // The gradient's colour at `t` along the square's corner-to-corner diagonal.
  const auto along = [&](double t) {
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
      const double a = (start >> shift) & 0xFF;
      const double b = (end >> shift) & 0xFF;
      out |= static_cast<std::uint32_t>(std::lround(a + (b - a) * t)) << shift;
    }
    return colour(out);
  };
  // Where that diagonal enters the circle inside the square.
  const double edge = (1 - 1 / std::sqrt(2.0)) / 2;
  // On a unit square the diagonal is √2 long and the circle covers 1 of it, which leaves a share
  // of about 0.146 at each end; a channel running from 0 to 255 therefore starts at 37 on the
  // disc.
  return {{"kind", QString::fromLatin1(kinds[static_cast<int>(look.kind)])},
          {"symbol", QString::fromStdString(look.symbol)},
          {"start", colour(start)},
          {"end", colour(end)},
          {"discStart", along(edge)},
          {"discEnd", along(1 - edge)}};
}

QString LogoHelpers::logoSource(const QString& file) const {
  const QString nested = urlOf(QString::fromLatin1(logoRoot) + "Logos/" + file + ".png");
  return nested.isEmpty() ? urlOf(QString::fromLatin1(logoRoot) + file + ".png") : nested;
}

QString LogoHelpers::markPath(double width, double height) const {
  return MarkShape::svg(QRectF(0, 0, width, height));
}

double LogoHelpers::markLineWidth(double height) const { return MarkShape::lineWidth(height); }
double LogoHelpers::markWidth(double height) const { return MarkShape::width(height); }

QString LogoHelpers::filmSource(const QString& name) const {
  return urlOf(QString::fromLatin1(mediaRoot) + name + ".mp4");
}
QString LogoHelpers::stillSource(const QString& name) const {
  return urlOf(QString::fromLatin1(mediaRoot) + name + ".jpg");
}

}  // namespace brisel::ui
