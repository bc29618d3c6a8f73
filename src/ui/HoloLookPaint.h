#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace brisel::ui {

// Looks 0 to 2 of the holo icon button, drawn around the centre of the item (which leaves room
// around the 38-point button for the glow and the shadow). The rainbow runs clockwise from the
// trailing side, starting at `spin` degrees:
//   0: a white disc in a 2-point rainbow ring;
//   1: a rainbow disc under a white gloss and an 18% accent tint, with a violet shadow;
//   2: a blurred rainbow glow, a white disc and a faint accent ring.
class HoloLookPaint : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int look MEMBER look_ WRITE setLook NOTIFY changed)
  Q_PROPERTY(double spin MEMBER spin_ WRITE setSpin NOTIFY changed)
  Q_PROPERTY(QColor accent MEMBER accent_ WRITE setAccent NOTIFY changed)

 public:
  explicit HoloLookPaint(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  void setLook(int value);
  void setSpin(double value);
  void setAccent(const QColor& value);

 signals:
  void changed();

 private:
  int look_ = 0;
  double spin_ = 0;
  QColor accent_{0x4E, 0x1F, 0x96};
};

}  // namespace brisel::ui
