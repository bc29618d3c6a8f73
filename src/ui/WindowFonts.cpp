#include "ui/WindowFonts.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <utility>

namespace brisel::ui::WindowFonts {

namespace {

void collect(QQuickItem* item, QSet<QString>& fonts) {
  if (!item) return;
  const QVariant font = item->property("font");
  if (font.metaType() == QMetaType::fromType<QFont>()) fonts.insert(font.value<QFont>().toString());
  for (QQuickItem* child : item->childItems()) collect(child, fonts);
}

QString pathText(const std::filesystem::path& file) { return QString::fromStdString(file.string()); }

}  // namespace

QByteArray describe(QQuickItem* root) {
  QSet<QString> fonts;
  collect(root, fonts);
  QStringList sorted(fonts.begin(), fonts.end());
  std::sort(sorted.begin(), sorted.end());
  QByteArray list;
  for (const QString& font : sorted) list += font.toUtf8() + '\n';
  return list;
}

int prepare(const QByteArray& list) {
  int made = 0;
  for (const QByteArray& line : list.split('\n')) {
    // Whole descriptions only, as describe() writes them: QFont would take a lone word for a family.
    if (line.size() > kLongestLine || line.count(',') < 9) continue;
    QFont font;
    if (!font.fromString(QString::fromUtf8(line))) continue;
    // Asking for a measure makes the font's engine, which this thread's font cache then keeps.
    QFontMetricsF(font).ascent();
    ++made;
  }
  return made;
}

QByteArray read(const std::filesystem::path& file) {
  QFile in(pathText(file));
  if (!in.open(QIODevice::ReadOnly) || in.size() > kMostBytes) return {};
  return in.read(kMostBytes);
}

bool remember(QQuickItem* root, const std::filesystem::path& file, const QByteArray& known) {
  const QByteArray list = describe(root);
  if (list == known) return false;
  QDir().mkpath(pathText(file.parent_path()));
  QSaveFile out(pathText(file));
  if (!out.open(QIODevice::WriteOnly) || out.write(list) != list.size()) return false;
  return out.commit();
}

void rememberAfterFirstFrame(QQuickWindow& window, std::filesystem::path file, QByteArray known) {
  // At once where the frame is swapped on the window's own thread (a quit asked by that frame's
  // earlier handlers still lets this run); from a render thread, queued to the window's thread.
  QObject::connect(
      &window, &QQuickWindow::frameSwapped, &window,
      [&window, file = std::move(file), known = std::move(known)] {
        if (QThread::currentThread() == window.thread()) {
          remember(window.contentItem(), file, known);
          return;
        }
        QMetaObject::invokeMethod(
            &window, [&window, file, known] { remember(window.contentItem(), file, known); }, Qt::QueuedConnection);
      },
      static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
}

}  // namespace brisel::ui::WindowFonts
