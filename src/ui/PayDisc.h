#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace brisel::ui {

// A payee's plain disc: a circle as wide as the item's smaller side, filled with a diagonal gradient
// from `start` at the top left to `end` at the bottom right (the colours where the corner-to-corner
// diagonal meets the circle), under a one-point ring of black at 6 %. The disc is drawn once per
// colours, size and device pixel ratio into a picture that the window keeps for all its discs, and
// shown as that picture: a list of many discs scrolls at the cost of moving pictures, and a screen
// of ratio 2 gets a picture of twice the pixels. Takes no clicks. With `drawn` false it shows
// nothing of its own (its children still show), so that a logo of another kind can be built on it.
class PayDisc : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor start READ start WRITE setStart NOTIFY colorsChanged)
  Q_PROPERTY(QColor end READ end WRITE setEnd NOTIFY colorsChanged)
  Q_PROPERTY(bool drawn READ drawn WRITE setDrawn NOTIFY drawnChanged)

 public:
  // Pictures a window keeps before it starts again from none: six gradients at a few sizes and
  // ratios are far fewer.
  static constexpr int kept = 64;

  explicit PayDisc(QQuickItem* parent = nullptr);

  QColor start() const { return start_; }
  void setStart(const QColor& color);
  QColor end() const { return end_; }
  void setEnd(const QColor& color);
  bool drawn() const { return drawn_; }
  void setDrawn(bool drawn);

  // The disc `size` points across at `ratio` device pixels a point: ceil(size × ratio) pixels
  // square, premultiplied, clear outside the circle, its device pixel ratio set to `ratio`.
  static QImage picture(const QColor& start, const QColor& end, double size, double ratio);
  // The picture `window` keeps for these colours, size and ratio, drawn on first use; a null image
  // for a size below one pixel.
  static QImage windowPicture(QQuickWindow& window, const QColor& start, const QColor& end, double size, double ratio);

 signals:
  void colorsChanged();
  void drawnChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;
  void updatePolish() override;
  void geometryChange(const QRectF& now, const QRectF& before) override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void redraw();

  QColor start_;
  QColor end_;
  bool drawn_ = true;
  QImage picture_;
  bool pictureChanged_ = false;
};

}  // namespace brisel::ui
