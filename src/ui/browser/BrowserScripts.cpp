/*
 * Loads the browser scripts from the application's resources, fills the drawn icon and the app
 * identifier into the two provider scripts, and hands out the finished texts. Each accessor builds
 * its text in a function-local static on the first call and returns a reference to that same
 * string afterwards, so an identifier set after a provider script was first asked for no longer
 * reaches it.
 */
#include "ui/browser/BrowserScripts.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace brisel::ui::browser {

namespace {

QString rdns = QStringLiteral("app.brisel");

QString resource(const QString& path) {
  QFile file(path);
  // qFatal ends the process, so no caller gets a text for a script that couldn't be opened.
  if (!file.open(QIODevice::ReadOnly)) qFatal("The browser script %s is missing", qPrintable(path));
  return QString::fromUtf8(file.readAll());
}

QString withValues(QString text) {
  text.replace(QStringLiteral("@BRISEL_ICON@"), iconDataURL());
  text.replace(QStringLiteral("@BRISEL_RDNS@"), rdns);
  return text;
}

}  // namespace

const QString& iconDataURL() {
  // The app's mark, drawn here: a round tile in the app's purple and gold.
  static const QString url = [] {
    QImage image(96, 96, QImage::Format_RGB888);
    // A new QImage's pixels are uninitialised and RGB888 has no alpha, so the corners outside the
    // round tile need this white.
    image.fill(QColor(0xFF, 0xFF, 0xFF));
    QPainter paint(&image);
    paint.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 96, 96);
    fill.setColorAt(0, QColor(0x4E, 0x1F, 0x96));
    fill.setColorAt(1, QColor(0xFF, 0xE4, 0x5C));
    paint.setPen(Qt::NoPen);
    paint.setBrush(fill);
    paint.drawRoundedRect(QRectF(4, 4, 88, 88), 22, 22);
    paint.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
  }();
  return url;
}

const QString& relayScript() {
  static const QString text = resource(QStringLiteral(":/qtwebchannel/qwebchannel.js")) +
                              QStringLiteral("\n") + resource(QStringLiteral(":/brisel/browser/relay.js"));
  return text;
}

const QString& ethereumScript() {
  static const QString text = withValues(resource(QStringLiteral(":/brisel/browser/ethereum.js")));
  return text;
}

const QString& solanaScript() {
  static const QString text = withValues(resource(QStringLiteral(":/brisel/browser/solana.js")));
  return text;
}

void setAppIdentifier(const QString& identifier) { rdns = identifier; }

}  // namespace brisel::ui::browser
