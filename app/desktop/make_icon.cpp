// Writes the application's icon as an SVG file: the app's mark in white on a rounded tile of the
// app's purple. Run at build time for the scalable icon and, with a pixel size, for each fixed size:
// at the smallest sizes the mark's lines would come out thinner than a pixel, so they are held at
// about three quarters of one there.
//
//   brisel_make_icon OUT.svg [PIXELS]

#include "ui/MarkShape.h"

#include <QSaveFile>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

constexpr double canvas = 256;
constexpr double margin = 8;              // the tile's inset, so that it sits among other icons
constexpr double tileRadius = 0.28;       // of the tile's side, as the app's own tiles
constexpr double markWidthShare = 0.68;   // of the tile's side
constexpr double thinnestLinePixels = 0.75;
constexpr const char* tileColour = "#4E1F96";
constexpr const char* markColour = "#FFFFFF";

QString number(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
  return QString::fromLatin1(text, static_cast<int>(end - text));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s OUT.svg [PIXELS]\n", argv[0]);
    return 2;
  }
  int pixels = 0;
  if (argc == 3) {
    const char* end = argv[2] + std::strlen(argv[2]);
    if (std::from_chars(argv[2], end, pixels).ptr != end || pixels < 8) {
      std::fprintf(stderr, "%s: the size must be a whole number of pixels, 8 or more\n", argv[0]);
      return 2;
    }
  }
  const double tile = canvas - 2 * margin;
  const double markWidth = tile * markWidthShare;
  const double markHeight = markWidth * brisel::ui::MarkShape::canvasHeight / brisel::ui::MarkShape::canvasWidth;
  double line = brisel::ui::MarkShape::lineWidth(markHeight);
  if (pixels > 0) line = std::max(line, thinnestLinePixels * canvas / pixels);
  const QRectF markRect((canvas - markWidth) / 2, (canvas - markHeight) / 2, markWidth, markHeight);

  QString svg;
  svg += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %2 %2\">\n")
             .arg(pixels > 0 ? pixels : static_cast<int>(canvas))
             .arg(number(canvas));
  svg += QStringLiteral("  <rect x=\"%1\" y=\"%1\" width=\"%2\" height=\"%2\" rx=\"%3\" fill=\"%4\"/>\n")
             .arg(number(margin), number(tile), number(tile * tileRadius), QLatin1String(tileColour));
  svg += QStringLiteral("  <path d=\"%1\" fill=\"none\" stroke=\"%2\" stroke-width=\"%3\" stroke-linecap=\"round\" "
                        "stroke-linejoin=\"round\"/>\n")
             .arg(brisel::ui::MarkShape::svg(markRect), QLatin1String(markColour), number(line));
  svg += QStringLiteral("</svg>\n");

  QSaveFile out(QString::fromLocal8Bit(argv[1]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(svg.toUtf8()) < 0 || !out.commit()) {
    std::fprintf(stderr, "%s: couldn't write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
