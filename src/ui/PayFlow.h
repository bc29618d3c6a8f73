#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace brisel::ui {

// The payments kit's wrapping flow (the rules are PayFlowLayout's): its visible children at their
// implicit sizes, left to right, `spacing` apart, wrapping `lineSpacing` lower. Given a width, the
// flow keeps it and its height follows the rows; without one its implicit width is the one-row
// width. A child is never squeezed: the first child of a row stays there, however wide.
class PayFlow : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
  Q_PROPERTY(double lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)

 public:
  explicit PayFlow(QQuickItem* parent = nullptr);
  double spacing() const { return spacing_; }
  void setSpacing(double spacing);
  double lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(double lineSpacing);
  // One layout pass now (the polish pass does the same); for the benchmark and the tests.
  void layoutNow() { updatePolish(); }

 signals:
  void spacingChanged();
  void lineSpacingChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  void geometryChange(const QRectF& next, const QRectF& old) override;
  void updatePolish() override;
  void componentComplete() override;

 private:
  double spacing_ = 6;
  double lineSpacing_ = 6;
  bool placing_ = false;
};

}  // namespace brisel::ui
