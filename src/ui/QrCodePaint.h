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
// cannot be encoded (past 2,331 bytes); AddressQR then draws the "qrcode" symbol instead.
class QrCodePaint : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(bool hasCode READ hasCode NOTIFY textChanged)

 public:
  static constexpr int quietZone = 4;

  explicit QrCodePaint(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;

  QString text() const { return text_; }
  void setText(const QString& text);
  bool hasCode() const { return !code_.isNull(); }

  // The code of `bytes`, black modules on white with the quiet zone; a null image when none can be
  // made.
  static QImage image(const QByteArray& bytes);
  // Draws `code` as the largest square that fits `bounds`, centred, pixels repeated.
  static void draw(QPainter& painter, const QRectF& bounds, const QImage& code);

 signals:
  void textChanged();

 private:
  QString text_;
  QImage code_;
};

}  // namespace brisel::ui
