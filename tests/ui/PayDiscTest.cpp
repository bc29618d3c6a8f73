// The payee disc's picture: its pixels for a device pixel ratio, the gradient along the diagonal
// between the given colours, the ring inside the edge, and clear corners.

#include "ui/PayDisc.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace brisel::ui::test {
namespace {

int far(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                   std::abs(qAlpha(a) - qAlpha(b))});
}

TEST(PayDisc, PictureHasThePixelsOfItsRatio) {
  struct Row {
    double size;
    double ratio;
    int pixels;
  };
  const std::vector<Row> rows{{16, 1, 16}, {16, 2, 32}, {32, 1.5, 48}, {30, 1.25, 38}, {16.5, 1, 17}, {0.4, 2, 1}};
  for (const auto& row : rows) {
    const QImage picture = PayDisc::picture(QColor(0xC9BFE6), QColor(0x8E73CF), row.size, row.ratio);
    EXPECT_EQ(picture.width(), row.pixels) << row.size << " at " << row.ratio;
    EXPECT_EQ(picture.height(), row.pixels) << row.size << " at " << row.ratio;
    EXPECT_EQ(picture.devicePixelRatio(), row.ratio);
  }
  // Nothing to draw: no picture rather than an empty one.
  EXPECT_TRUE(PayDisc::picture(QColor(0xC9BFE6), QColor(0x8E73CF), 0, 1).isNull());
  EXPECT_TRUE(PayDisc::picture(QColor(0xC9BFE6), QColor(0x8E73CF), 16, 0).isNull());
  EXPECT_TRUE(PayDisc::picture(QColor(0xC9BFE6), QColor(0x8E73CF), -4, 1).isNull());
}

TEST(PayDisc, GradientRunsFromTopLeftToBottomRightInsideTheRing) {
  const QColor start(0xF2D0C4);
  const QColor end(0xC2734F);
  for (const double ratio : {1.0, 2.0}) {
    const QImage picture = PayDisc::picture(start, end, 32, ratio).convertToFormat(QImage::Format_ARGB32);
    const int n = picture.width();
    const auto at = [&](double x, double y) { return picture.pixel(static_cast<int>(x * n), static_cast<int>(y * n)); };
    // The corners are outside the circle.
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {0.99, 0}, {0, 0.99}, {0.99, 0.99}})
      EXPECT_EQ(qAlpha(at(x, y)), 0) << x << "," << y << " at " << ratio;
    // Near where the diagonal meets the circle the fill is the start and the end colour; the
    // middle is halfway; lines across the diagonal keep one colour.
    EXPECT_LE(far(at(0.18, 0.18), start.rgba()), 14) << ratio;
    EXPECT_LE(far(at(0.8, 0.8), end.rgba()), 14) << ratio;
    const QRgb mid = qRgb((start.red() + end.red()) / 2, (start.green() + end.green()) / 2, (start.blue() + end.blue()) / 2);
    EXPECT_LE(far(at(0.5, 0.5), mid), 4) << ratio;
    EXPECT_LE(far(at(0.25, 0.75), at(0.75, 0.25)), 2) << ratio;
    EXPECT_LE(far(at(0.25, 0.75), mid), 6) << ratio;
    // The ring: the edge pixel on the middle line is opaque and a little darker than the fill inside it.
    const QRgb edge = picture.pixel(0, n / 2);
    const QRgb inside = picture.pixel(static_cast<int>(2 * ratio), n / 2);
    EXPECT_EQ(qAlpha(inside), 255) << ratio;
    EXPECT_GT(qAlpha(edge), 128) << ratio;
    EXPECT_LT(qGreen(edge), qGreen(inside)) << ratio;
  }
}

}  // namespace
}  // namespace brisel::ui::test
