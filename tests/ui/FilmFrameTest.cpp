// The film's frames painted for the software renderer: the part of a frame that covers the item,
// and what the item paints from the frames a player hands its sink.
#include "support/GuiApplication.h"
#include "ui/FilmFrame.h"

#include <QImage>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace brisel::ui {
namespace {

TEST(FilmFrame, AFrameCoversTheItemCentredWithTheOverflowCut) {
  struct Case {
    const char* name;
    QSizeF picture, target;
    QRectF shown;
  };
  const std::vector<Case> cases{
      {"the same shape, scaled", {480, 640}, {240, 320}, {0, 0, 480, 640}},
      {"a wider panel cuts the top and bottom",
       {480, 640},
       {575, 734},
       {0, (640 - 480.0 * 734 / 575) / 2, 480, 480.0 * 734 / 575}},
      {"a taller panel cuts the sides", {480, 640}, {200, 400}, {80, 0, 320, 640}},
      {"a panel larger than the frame", {100, 100}, {400, 200}, {0, 25, 100, 50}},
      {"no frame yet", {0, 0}, {575, 734}, {}},
      {"an item of no size", {480, 640}, {0, 734}, {}},
  };
  for (const Case& c : cases) {
    const QRectF shown = FilmFrame::cropped(c.picture, c.target);
    EXPECT_NEAR(shown.x(), c.shown.x(), 1e-9) << c.name;
    EXPECT_NEAR(shown.y(), c.shown.y(), 1e-9) << c.name;
    EXPECT_NEAR(shown.width(), c.shown.width(), 1e-9) << c.name;
    EXPECT_NEAR(shown.height(), c.shown.height(), 1e-9) << c.name;
  }
}

// A frame of three upright bands, red, green and blue, as a player's sink receives one.
QVideoFrame bands(int width, int height) {
  QImage picture(width, height, QImage::Format_RGBA8888);
  const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
  for (int band = 0; band < 3; ++band) {
    QPainter(&picture).fillRect(band * width / 3, 0, width / 3, height, colours[band]);
  }
  QVideoFrame frame(QVideoFrameFormat(picture.size(), QVideoFrameFormat::Format_RGBA8888));
  if (!frame.map(QVideoFrame::WriteOnly)) return {};
  for (int y = 0; y < height; ++y) {
    std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), picture.constScanLine(y), width * 4);
  }
  frame.unmap();
  return frame;
}

QImage painted(FilmFrame& item) {
  QImage out(item.size().toSize(), QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  item.paint(&painter);
  return out;
}

TEST(FilmFrame, PaintsTheSinksLatestFrameAndNothingOnceThePlayerStops) {
  test::guiApplication();
  FilmFrame item;
  item.setSize({90, 90});
  EXPECT_EQ(painted(item).pixelColor(45, 45).alpha(), 0) << "no frame yet";

  // A frame three times as wide as it is high, in a square item: only the middle band shows.
  const QVideoFrame frame = bands(300, 100);
  ASSERT_TRUE(frame.isValid());
  item.videoSink()->setVideoFrame(frame);
  const QImage shown = painted(item);
  for (const QPoint at : {QPoint(2, 2), QPoint(45, 45), QPoint(87, 87), QPoint(2, 87)}) {
    const QColor colour = shown.pixelColor(at);
    EXPECT_LT(colour.red(), 8) << at.x() << "," << at.y();
    EXPECT_GT(colour.green(), 247) << at.x() << "," << at.y();
    EXPECT_LT(colour.blue(), 8) << at.x() << "," << at.y();
  }

  item.videoSink()->setVideoFrame(QVideoFrame());
  EXPECT_EQ(painted(item).pixelColor(45, 45).alpha(), 0) << "after the player stopped";
}

}  // namespace
}  // namespace brisel::ui
