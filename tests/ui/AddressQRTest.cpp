// The address QR code: drawn at a few sizes and read back with an independent decoder (zbarimg, in
// binary mode so that it hands back the bytes as they are), and the limit past which no code fits.

#include "ui/QrCodePaint.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace brisel::ui::test {
namespace {

// What zbarimg reads from the picture: the raw bytes of the one code in it.
std::string scan(const QImage& picture) {
  QTemporaryDir dir;
  const QString path = dir.filePath("code.png");
  EXPECT_TRUE(picture.save(path));
  const std::string command = "zbarimg --quiet --raw -Sbinary '" + path.toStdString() + "' 2>/dev/null";
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
  std::string out;
  std::array<char, 4096> buffer{};
  while (const std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get()))
    out.append(buffer.data(), n);
  return out;
}

// The code as the view draws it into a frame of w × h.
QImage drawn(const QByteArray& bytes, int w, int h) {
  QImage frame(w, h, QImage::Format_RGB32);
  frame.fill(Qt::white);
  QPainter painter(&frame);
  QrCodePaint::draw(painter, QRectF(0, 0, w, h), QrCodePaint::image(bytes));
  return frame;
}

TEST(AddressQR, TheDrawnCodeReadsBackAsExactlyTheTextsBytes) {
  const char* texts[] = {
      "0x52908400098527886E0F7030069857D2E4169EE7",  // checksummed
      "0x52908400098527886e0f7030069857d2e4169ee7",  // lower case
      "  7EcDhSYGxXyscszYEp35KHN8vvw3svAuLKTzXwCFLtV  ",
      "Zahlung für Café – 東京 🚀",
  };
  for (const char* text : texts) {
    const QByteArray bytes = QString::fromUtf8(text).toUtf8();
    EXPECT_EQ(scan(drawn(bytes, 300, 300)), bytes.toStdString()) << text;
  }
}

TEST(AddressQR, ModulesAreHardSquaresAndAWideFrameCentresTheCode) {
  const QImage code = QrCodePaint::image("0x52908400098527886E0F7030069857D2E4169EE7");
  ASSERT_FALSE(code.isNull());
  const int side = code.width();
  EXPECT_EQ(code.height(), side);
  // Four modules of white all round.
  for (int i = 0; i < side; ++i) {
    for (int q = 0; q < QrCodePaint::quietZone; ++q) {
      EXPECT_EQ(qGray(code.pixel(i, q)), 255);
      EXPECT_EQ(qGray(code.pixel(q, i)), 255);
    }
  }
  // Scaled by a whole factor, every pixel is black or white: nothing is smoothed.
  const QImage square = drawn("0x52908400098527886E0F7030069857D2E4169EE7", side * 6, side * 6);
  for (int y = 0; y < square.height(); y += 3) {
    for (int x = 0; x < square.width(); x += 3) {
      const int g = qGray(square.pixel(x, y));
      ASSERT_TRUE(g == 0 || g == 255) << x << "," << y;
    }
  }
  // In a wide frame the code is a centred square: the sides stay empty and it still scans.
  const QImage wide = drawn("0xabc", 600, 200);
  for (int y = 0; y < 200; ++y) {
    EXPECT_EQ(qGray(wide.pixel(10, y)), 255);
    EXPECT_EQ(qGray(wide.pixel(590, y)), 255);
  }
  EXPECT_EQ(scan(wide), "0xabc");
}

TEST(AddressQR, ACoveredCodeStillReadsUnderALogoOverItsCentre) {
  // The receive sheet's card: 176 points of code, a 40-point white disk with a logo in the middle.
  const auto covered = [](const QByteArray& bytes, bool level) {
    QImage frame(176, 176, QImage::Format_RGB32);
    frame.fill(Qt::white);
    QPainter painter(&frame);
    QrCodePaint::draw(painter, QRectF(0, 0, 176, 176), QrCodePaint::image(bytes, level));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(88, 88), 20, 20);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(88, 88), 17, 17);
    return frame;
  };
  // A short VESK name makes the smallest symbol, whose level M cannot spare the hidden modules.
  EXPECT_EQ(scan(covered("main.vesk", true)), "main.vesk");
  EXPECT_EQ(scan(covered("main.vesk", false)), "");
  for (const char* text :
       {"0x52908400098527886E0F7030069857D2E4169EE7", "7EcDhSYGxXyscszYEp35KHN8vvw3svAuLKTzXwCFLtV"})
    EXPECT_EQ(scan(covered(text, true)), text);
  QrCodePaint item;
  item.setText("main.vesk");
  const int plain = QrCodePaint::image("main.vesk").width();
  item.setCovered(true);
  EXPECT_TRUE(item.hasCode());
  EXPECT_GE(QrCodePaint::image("main.vesk", true).width(), plain);
}

TEST(AddressQR, PastTheCapacityOfLevelMThereIsNoCode) {
  EXPECT_FALSE(QrCodePaint::image(QByteArray(2331, 'a')).isNull());
  EXPECT_TRUE(QrCodePaint::image(QByteArray(2332, 'a')).isNull());
  QrCodePaint item;
  item.setText(QString(2331, 'a'));
  EXPECT_TRUE(item.hasCode());
  item.setText(QString(2332, 'a'));
  EXPECT_FALSE(item.hasCode());
}

}  // namespace
}  // namespace brisel::ui::test
