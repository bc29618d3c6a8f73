#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <array>

class QPainter;

namespace brisel::ui {

// The deep violet of the hero pill's glow, 78, 31, 150.
namespace BriselGradient {
inline const QColor mid{78, 31, 150};
}

// A still field of soft light blobs on a base colour: the base fills the frame, then each blob, in
// order, is an ellipse centred at (x, y) of the frame with radii (rx, ry) of its width and height
// (never below one point), filled with a radial gradient of its colour at `strength` in the middle,
// 55 % of that at 0.32 and clear from 0.68 out. The gradients blend in gamma-encoded sRGB, as the
// painter does. With a radius above 0 the field is clipped to a rounded rectangle of that radius (a
// capsule at half the height). The field has no time input: it is painted again only when its size
// changes.
class MeshBlobs : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qreal radius MEMBER radius_ WRITE setRadius NOTIFY radiusChanged)

 public:
  struct Blob {
    double x, y, rx, ry;
    QColor color;
    double strength;
  };
  struct Palette {
    QColor base;
    std::array<Blob, 5> blobs;
  };
  // The one palette: dusk, a deep violet ground under violet and pink light.
  static const Palette& dusk();

  explicit MeshBlobs(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  void setRadius(qreal radius);

  // The field of `palette` over a w × h frame, clipped to `radius` when above 0.
  static void paint(QPainter& painter, double w, double h, const Palette& palette, double radius);
  // The scale that turns the unit circle into a blob's ellipse: (max(1, w·rx), max(1, h·ry)).
  static std::array<double, 2> blobScale(const Blob& blob, double w, double h);

 signals:
  void radiusChanged();

 private:
  qreal radius_ = 0;
};

// The hero pill's band of light: a horizontal gradient clear, white at 22 %, clear, 0.45 of the
// frame wide and as high, turned by 18° about its own centre and shifted by `offset` × 1.4 × the
// width (−1: wholly left of the frame, 1: wholly right), clipped to the capsule of the frame. It is
// an item of its own over the field, so that the sweep repaints only the band; the scene graph lays
// it over the field (source over), which the light band's low opacity makes look the same as adding
// it. Takes no clicks.
class PillSheen : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qreal offset MEMBER offset_ WRITE setOffset NOTIFY offsetChanged)

 public:
  explicit PillSheen(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  void setOffset(qreal offset);

  static void paint(QPainter& painter, double w, double h, double offset);

 signals:
  void offsetChanged();

 private:
  qreal offset_ = -1;
};

// The hero pill's thin bright rim: a 1-point line inside the edge of the frame's capsule, painted
// with a vertical gradient from white at 40 % (top) to white at 5 % (bottom).
class PillRim : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit PillRim(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  static void paint(QPainter& painter, double w, double h);
};

}  // namespace brisel::ui
