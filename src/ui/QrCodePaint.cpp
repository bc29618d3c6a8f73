/*
 * Turns text into a small image, one pixel a module, and stretches that image over the item when
 * it is painted. Both setters rebuild the image at once and ask for a repaint, so painting itself
 * encodes nothing. Encoding and drawing are static and touch no item state.
 */
#include "ui/QrCodePaint.h"

#include <QPainter>

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace brisel::ui {

QrCodePaint::QrCodePaint(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(false);
  code_ = image(QByteArray());
}

void QrCodePaint::setText(const QString& text) {
  if (text_ == text) return;
  text_ = text;
  code_ = image(text.toUtf8(), covered_);
  emit textChanged();
  update();
}

void QrCodePaint::setCovered(bool covered) {
  if (covered_ == covered) return;
  covered_ = covered;
  code_ = image(text_.toUtf8(), covered_);
  // A change of level can change `hasCode` too: 2,000 bytes fit level M but are too many for level
  // H.
  emit textChanged();
  update();
}

QImage QrCodePaint::image(const QByteArray& bytes, bool covered) {
  // Version 0 lets the encoder pick the smallest symbol that holds the data; it reports too much
  // data (or none it can take) as no code.
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(static_cast<int>(bytes.size()),
                        reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                        covered ? QR_ECLEVEL_H : QR_ECLEVEL_M),
      &QRcode_free);
  if (!code) return {};
  const int modules = code->width;
  const int side = modules + 2 * quietZone;
  QImage out(side, side, QImage::Format_Grayscale8);
  out.fill(Qt::white);
  for (int y = 0; y < modules; ++y) {
    // Rows go through scanLine because QImage pads them to a multiple of four bytes: a 21-module
    // code has 29 pixels a row, kept in 32 bytes.
    uchar* line = out.scanLine(y + quietZone);
    for (int x = 0; x < modules; ++x) {
      // The low bit is the module's colour, 1 for black; the higher bits are the encoder's own
      // marks.
      if (code->data[y * modules + x] & 1) line[x + quietZone] = 0;
    }
  }
  return out;
}

void QrCodePaint::draw(QPainter& painter, const QRectF& bounds, const QImage& code) {
  if (code.isNull()) return;
  const double side = std::min(bounds.width(), bounds.height());
  if (side <= 0) return;
  const QRectF square(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.drawImage(square, code);
  painter.restore();
}

void QrCodePaint::paint(QPainter* painter) { draw(*painter, boundingRect(), code_); }

}  // namespace brisel::ui
