#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace brisel::ui {

// The foil's pixels: the "holo-glitter" tile screened with a radial rainbow whose centre wanders with
// the clock, flattened, darkened and given contrast, then colour-dodged over the surface it lies on at
// `strength`. A blend needs what lies beneath, so that surface is drawn here too: a gradient from the
// top-leading to the bottom-trailing corner through base0, base1 and base2. The whole is cut to a
// rounded rectangle of `radius`. Drawn by the processor, so it looks the same on every scene graph.
class HoloFoilPaint : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double strength MEMBER strength_ WRITE setStrength NOTIFY changed)
  Q_PROPERTY(QColor base0 MEMBER base0_ WRITE setBase0 NOTIFY changed)
  Q_PROPERTY(QColor base1 MEMBER base1_ WRITE setBase1 NOTIFY changed)
  Q_PROPERTY(QColor base2 MEMBER base2_ WRITE setBase2 NOTIFY changed)
  Q_PROPERTY(double radius MEMBER radius_ WRITE setRadius NOTIFY changed)
  Q_PROPERTY(QPointF centre MEMBER centre_ WRITE setCentre NOTIFY changed)

 public:
  explicit HoloFoilPaint(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;

  // Computes the foil's pixels for a w × h point frame at `scale` pixels a point into `frame` (made
  // or resized to fit), over the gradient of `bases`, with the rainbow centred at `centre`.
  static void render(QImage& frame, double w, double h, double scale, const std::array<QColor, 3>& bases,
                     QPointF centre, double strength);
  // Makes the tables and reads the glitter tile that every foil shares, on any thread, so that the
  // first foil drawn need not.
  static void prepare();

  void setStrength(double value);
  void setBase0(const QColor& value);
  void setBase1(const QColor& value);
  void setBase2(const QColor& value);
  void setRadius(double value);
  void setCentre(const QPointF& value);

 signals:
  void changed();

 private:
  template <class T>
  void assign(T& field, const T& value);

  double strength_ = 1;
  QColor base0_{Qt::white}, base1_{Qt::white}, base2_{Qt::white};
  double radius_ = 0;
  QPointF centre_{0.5, 0.5};
  QImage frame_;
};

}  // namespace brisel::ui
