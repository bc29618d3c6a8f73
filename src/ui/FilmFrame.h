#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QSizeF>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

class QVideoFrame;

namespace brisel::ui {

// A film's frames drawn with QPainter, for a window that Qt Quick's software renderer draws, where
// a VideoOutput draws nothing. A MediaPlayer plays into it as into a VideoOutput (`videoOutput:`
// this item, through its video sink). Each frame covers the item as PreserveAspectCrop does: scaled
// to fill it, centred, what overflows cut off. Until the first frame it draws nothing.
class FilmFrame : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit FilmFrame(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;

  // The sink a player hands its frames to; the item's own.
  Q_INVOKABLE QVideoSink* videoSink() { return &sink_; }

  // The part of a picture of `picture`'s size that covering `target` shows, centred.
  static QRectF cropped(const QSizeF& picture, const QSizeF& target);

 private:
  void show(const QVideoFrame& frame);

  QVideoSink sink_;
  QImage frame_;
};

}  // namespace brisel::ui
