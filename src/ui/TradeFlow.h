#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace brisel::ui {

// The trade screens' wrapping flow: its visible children left to right at their implicit sizes,
// `spacing` after each and a new row `lineSpacing` lower when the next would pass the flow's width
// (the rules are TradeFlowLayout's). A child wider than the flow is given the flow's width, so a
// wrapping text measures its height there, and sits alone on its row. Without a width of its own the
// flow lays everything on one row and takes that row's width.
class TradeFlow : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
  Q_PROPERTY(double lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)

 public:
  explicit TradeFlow(QQuickItem* parent = nullptr);
  double spacing() const { return spacing_; }
  void setSpacing(double spacing);
  double lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(double lineSpacing);

 signals:
  void spacingChanged();
  void lineSpacingChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  void geometryChange(const QRectF& next, const QRectF& old) override;
  void updatePolish() override;
  void componentComplete() override;

 private:
  double spacing_ = 8;
  double lineSpacing_ = 8;
  bool placing_ = false;
};

}  // namespace brisel::ui
