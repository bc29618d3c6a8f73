#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::ui {

// A text as a QR code: its UTF-8 bytes exactly as given, in 8-bit mode at correction level M, one
// pixel a module with a four-module quiet zone, drawn as the largest centred square that fits and
// scaled without smoothing, so the modules stay hard squares. `hasCode` is false when the text
// cannot be encoded (past 2,331 bytes); AddressQR then draws the "qrcode" symbol instead. A code
// with a logo over its centre (`covered`) is made at level H, so that the modules the logo hides
// are recovered even in the smallest symbols (a short address has too few for level M).
class QrCodePaint : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(bool hasCode READ hasCode NOTIFY textChanged)
  Q_PROPERTY(bool covered READ covered WRITE setCovered NOTIFY textChanged)

 public:
  static constexpr int quietZone = 4;

  explicit QrCodePaint(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;

  QString text() const { return text_; }
  void setText(const QString& text);
  bool hasCode() const { return !code_.isNull(); }
  bool covered() const { return covered_; }
  void setCovered(bool covered);

  // The code of `bytes`, black modules on white with the quiet zone; a null image when none can be
  // made.
  static QImage image(const QByteArray& bytes, bool covered = false);
  // Draws `code` as the largest square that fits `bounds`, centred, pixels repeated.
  static void draw(QPainter& painter, const QRectF& bounds, const QImage& code);

 signals:
  void textChanged();

 private:
  QString text_;
  bool covered_ = false;
  QImage code_;
};

}  // namespace brisel::ui
