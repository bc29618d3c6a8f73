// The holo kit's arithmetic: the palette, the foil's and the wash's wandering, the icon button's
// cycle of looks, the progress bar, the blends and the rounded hit area.

#include "ui/Holo.h"
#include "ui/HoloFoilPaint.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace brisel::ui::holo {
namespace {

TEST(Holo, ThePaletteMatchesItsSRGBValues) {
  const Rgb expected[] = {{247, 25, 173}, {50, 183, 250}, {252, 237, 63}, {83, 237, 160}, {192, 75, 250}};
  for (std::size_t i = 0; i < colors.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(toRgb(colors[i]), expected[i]);
  }
  // The rainbow runs through them evenly.
  const auto at = [](double t) {
    const Color c = rainbow(t);
    return Rgb{static_cast<int>(std::lround(c.red * 255)), static_cast<int>(std::lround(c.green * 255)),
               static_cast<int>(std::lround(c.blue * 255))};
  };
  EXPECT_EQ(at(0), expected[0]);
  EXPECT_EQ(at(0.5), expected[2]);
  EXPECT_EQ(at(1), expected[4]);
  EXPECT_EQ(at(7), expected[4]);
  EXPECT_EQ(at(-1), expected[0]);
}

TEST(Holo, WithTimeStillTheFoilAndWashStandAtTheirRestingPlaces) {
  const Drift drift{1.0, 1.2, 0.3, 0.25};
  const Point foil = foilCentre(drift, 0);
  EXPECT_DOUBLE_EQ(foil.x, 0.5 + 0.3 * std::cos(1.0));
  EXPECT_DOUBLE_EQ(foil.y, 0.5 + 0.25 * std::sin(1.3));
  const Point wash = washCentre(0);
  EXPECT_DOUBLE_EQ(wash.x, 0.5);
  EXPECT_DOUBLE_EQ(wash.y, 0.5);
  // A quarter of the wash's 18 s period later it is at the diagonal's far end, three quarters at its
  // near end.
  EXPECT_NEAR(washCentre(4.5).x, 0.8, 1e-12);
  EXPECT_NEAR(washCentre(4.5).y, 0.9, 1e-12);
  EXPECT_NEAR(washCentre(13.5).x, 0.2, 1e-12);
  EXPECT_NEAR(washCentre(13.5).y, 0.1, 1e-12);
}

TEST(Holo, RandomDriftsAndOffsetsStayInTheirRanges) {
  for (int i = 0; i < 500; ++i) {
    const Drift d = randomDrift();
    EXPECT_GE(d.phase, 0);
    EXPECT_LT(d.phase, 2 * std::numbers::pi);
    EXPECT_GE(d.speed, 0.7);
    EXPECT_LE(d.speed, 1.4);
    EXPECT_GE(d.rx, 0.25);
    EXPECT_LE(d.rx, 0.4);
    EXPECT_GE(d.ry, 0.2);
    EXPECT_LE(d.ry, 0.35);
    const double offset = randomOffset();
    EXPECT_GE(offset, 0);
    EXPECT_LT(offset, 10.4);
  }
}

TEST(Holo, TheIconButtonHoldsEachLookThenCrossFades) {
  struct Case {
    double t;
    double offset;
    int look;
    int next;
    double mix;
  };
  const Case cases[] = {
      {0, 0, 0, 1, 0},                   // the start of look 0
      {1.7, 0, 0, 1, 0},                 // held for 1.7 s
      {2.15, 0, 0, 1, 0.5},              // half way through the 0.9 s fade
      {2.6, 0, 1, 2, 0},                 // look 1 on its own
      {7.8 + 1.7 + 0.45, 0, 3, 0, 0.5},  // the last look fades back into the first
      {10.4, 0, 0, 1, 0},                // a whole cycle
      {1, 1.6, 1, 2, 0},                 // the offset moves the button along its cycle
      {-0.45, 0, 3, 0, 0.5},             // before the clock's epoch the cycle still runs forwards
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "t=" << c.t << " offset=" << c.offset);
    const auto cycle = buttonCycle(c.t, c.offset);
    EXPECT_EQ(cycle.look, c.look);
    EXPECT_EQ(cycle.next, c.next);
    EXPECT_NEAR(cycle.mix, c.mix, 1e-9);
  }
  EXPECT_DOUBLE_EQ(buttonCycle(2, 0).spin, 90);
  EXPECT_DOUBLE_EQ(buttonCycle(9, 0).spin, 45);  // one turn every 8 s
  EXPECT_DOUBLE_EQ(buttonCycle(0, 5).spin, 0);   // the offset does not turn the rainbow
}

TEST(Holo, TheBarClampsItsFillAndMovesItsSheen) {
  struct Case {
    double value;
    double fill;
    int percent;
  };
  const Case cases[] = {{-0.5, 0, -50},
                        {0, 0, 0},
                        {0.4299, 85.98, 42},
                        {0.999, 199.8, 99},
                        {1, 200, 100},
                        {1.7, 200, 170},
                        {std::numeric_limits<double>::quiet_NaN(), 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_NEAR(barFill(c.value, 200), c.fill, 1e-9);
    EXPECT_EQ(wholePercent(c.value), c.percent);
  }
  // The sheen starts 0.3 of the fill before it and crosses it in 1.6 / 0.45 s; it is 40% of the fill
  // wide, but never under 12 points.
  EXPECT_NEAR(barSheen(100, 0).x, -30, 1e-9);
  EXPECT_NEAR(barSheen(100, 1.6 / 0.45 - 1e-9).x, 130, 1e-6);
  EXPECT_NEAR(barSheen(100, 1.6 / 0.45 + 1e-9).x, -30, 1e-6);
  EXPECT_DOUBLE_EQ(barSheen(100, 0).width, 40);
  EXPECT_DOUBLE_EQ(barSheen(10, 0).width, 12);
}

TEST(Holo, TheFoilDodgesTheSurfaceBeneath) {
  const Color black{0, 0, 0}, white{1, 1, 1}, grey{0.5, 0.5, 0.5};
  // Dark glitter under dark light ends at 0 after the darkening and contrast: the surface shows as is.
  EXPECT_EQ(foil(black, black), black);
  EXPECT_EQ(foilOver(grey, black, black, 1), grey);
  // A full-white foil burns any lit surface to white; black stays black.
  EXPECT_EQ(foil(white, black), white);
  EXPECT_EQ(colourDodge(grey, white), white);
  EXPECT_EQ(colourDodge(black, white), black);
  EXPECT_EQ(colourDodge(grey, Color{0.5, 0.75, 0}), (Color{1, 1, 0.5}));
  // Strength mixes between the surface and the dodged one.
  const Color half = foilOver(grey, white, black, 0.5);
  EXPECT_NEAR(half.red, 0.75, 1e-12);
  EXPECT_EQ(foilOver(grey, white, black, 0), grey);
}

TEST(Holo, OnlyTheRoundedRectangleTakesClicks) {
  struct Case {
    double x, y;
    bool inside;
  };
  const Case cases[] = {
      {1, 1, false},     // the corner, outside the curve
      {5.3, 5.3, true},  // just inside the curve of radius 18
      {200, 2, true},    // the transparent padding along the top edge
      {0, 40, true},     // the leading edge, below the corner
      {-1, 30, false},   // outside the frame
      {399, 79, false},  // the bottom-trailing corner
      {390, 70, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(insideRoundedRect(c.x, c.y, 400, 80, 18), c.inside);
  }
  // A circle: the button's 38-point disc.
  EXPECT_TRUE(insideRoundedRect(19, 19, 38, 38, 19));
  EXPECT_FALSE(insideRoundedRect(3, 3, 38, 38, 19));
}

// A component as a byte rounds as std::lround does, also just beside each half step, and clamps.
TEST(Holo, AComponentBecomesTheByteLroundGives) {
  const auto reference = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  for (int k = 0; k <= 255; ++k) {
    for (const double at : {k / 255.0, (k + 0.5) / 255.0}) {
      for (const double v : {std::nextafter(at, -1.0), at, std::nextafter(at, 2.0)})
        ASSERT_EQ(byte(v), reference(v)) << v;
    }
  }
  for (int i = 0; i <= 1'000'000; ++i) {
    const double v = i / 1e6;
    ASSERT_EQ(byte(v), reference(v)) << v;
  }
  const std::pair<double, int> ends[] = {{-0.5, 0},
                                         {1.5, 255},
                                         {-std::numeric_limits<double>::infinity(), 0},
                                         {std::numeric_limits<double>::infinity(), 255},
                                         {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& [v, expected] : ends) EXPECT_EQ(byte(v), expected) << v;
}

TEST(Holo, TheClockCountsFromTheStartOf2001) {
  EXPECT_DOUBLE_EQ(clockTime(978'307'200'000), 0);
  EXPECT_DOUBLE_EQ(clockTime(978'307'201'500), 1.5);
}

}  // namespace
}  // namespace brisel::ui::holo

// The foil's fast path (tables in 8-bit channels) against the holo functions pixel by pixel.
namespace brisel::ui {
namespace {

TEST(HoloFoilPaint, TheTablesDrawWhatTheFunctionsSay) {
  const double w = 60, h = 14;
  const std::array<QColor, 3> bases{QColor(255, 255, 255), QColor(120, 90, 200), QColor(30, 20, 60)};
  const QPointF centre(0.3, 0.6);
  QImage frame;
  HoloFoilPaint::render(frame, w, h, 1, bases, centre, 0.5);
  ASSERT_EQ(frame.size(), QSize(60, 14));
  QImage tile(QStringLiteral(":/brisel/pictures/holo-glitter.png"));
  ASSERT_FALSE(tile.isNull());
  tile = tile.convertToFormat(QImage::Format_RGB32);
  const auto unit = [](const QColor& c) { return holo::Color{c.redF(), c.greenF(), c.blueF()}; };
  int worst = 0;
  for (int py = 0; py < frame.height(); ++py) {
    for (int px = 0; px < frame.width(); ++px) {
      const double x = px + 0.5, y = py + 0.5;
      const double along = 2 * (x * w + y * h) / (w * w + h * h);
      const holo::Color a = unit(bases[0]), b = unit(bases[1]), c = unit(bases[2]);
      const auto mix = [](holo::Color p, holo::Color q, double f) {
        return holo::Color{p.red + (q.red - p.red) * f, p.green + (q.green - p.green) * f,
                           p.blue + (q.blue - p.blue) * f};
      };
      const holo::Color base = along < 1 ? mix(a, b, along) : mix(b, c, along - 1);
      const QRgb g = tile.pixel(px % tile.width(), py % tile.height());
      const holo::Color grain{qRed(g) / 255.0, qGreen(g) / 255.0, qBlue(g) / 255.0};
      const holo::Color light = holo::rainbow(std::hypot(x - centre.x() * w, y - centre.y() * h) / (1.1 * w));
      const holo::Color want = holo::foilOver(base, grain, light, 0.5);
      const QRgb got = frame.pixel(px, py);
      for (const auto& [have, should] : {std::pair{qRed(got), want.red}, std::pair{qGreen(got), want.green},
                                         std::pair{qBlue(got), want.blue}}) {
        worst = std::max(worst, std::abs(have - static_cast<int>(std::lround(should * 255))));
      }
    }
  }
  // Rounding to 8 bits before each table, and 1024 steps along the gradients.
  EXPECT_LE(worst, 4);
}

// Foils of several strengths drawn in turn each keep their own strength, however many came between.
TEST(HoloFoilPaint, EachStrengthDrawsItsOwnFoilWhateverCameBefore) {
  const std::array<QColor, 3> bases{QColor(255, 255, 255), QColor(120, 90, 200), QColor(30, 20, 60)};
  const auto draw = [&](double strength) {
    QImage frame;
    HoloFoilPaint::render(frame, 40, 12, 1, bases, QPointF(0.4, 0.5), strength);
    return frame;
  };
  const QImage half = draw(0.5);
  const QImage most = draw(0.75);
  ASSERT_NE(half, most);
  // More strengths than are kept, then the first ones again.
  for (const double strength : {0.1, 0.2, 0.3, 0.4, 0.6}) draw(strength);
  EXPECT_EQ(draw(0.75), most);
  EXPECT_EQ(draw(0.5), half);
  EXPECT_EQ(draw(0.75), most);
  EXPECT_EQ(draw(1.0), draw(1.0));
  EXPECT_NE(draw(1.0), half);
}

}  // namespace
}  // namespace brisel::ui
