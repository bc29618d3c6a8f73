#include "ui/FilmFrame.h"

#include <QPainter>
#include <QVideoFrame>

namespace brisel::ui {

FilmFrame::FilmFrame(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
  // A player may hand its frames over on a thread of its own: each comes to this item's thread.
  connect(&sink_, &QVideoSink::videoFrameChanged, this, &FilmFrame::show);
}

void FilmFrame::show(const QVideoFrame& frame) {
  // An empty frame (the player stopped) clears the picture, as it does a VideoOutput's.
  frame_ = frame.isValid() ? frame.toImage() : QImage();
  update();
}

QRectF FilmFrame::cropped(const QSizeF& picture, const QSizeF& target) {
  if (picture.isEmpty() || target.isEmpty()) return {};
  const QSizeF shown = target.scaled(picture, Qt::KeepAspectRatio);
  return {(picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2, shown.width(),
          shown.height()};
}

void FilmFrame::paint(QPainter* painter) {
  const QRectF part = cropped(frame_.size(), size());
  if (part.isEmpty()) return;
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->drawImage(boundingRect(), frame_, part);
}

}  // namespace brisel::ui
