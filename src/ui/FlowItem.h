#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace brisel::ui {

// What the wrapping positioners (WrapRow, TradeFlow, PayFlow) share: `spacing` between children,
// `lineSpacing` between rows, and a new layout pass (a polish) whenever a child comes or goes,
// changes its implicit size or its visibility, or the flow's own width changes. Each flow places its
// children in its own `updatePolish`, by its own rule; while it does, `placing_` keeps the width it
// sets from asking for another pass.
class FlowItem : public QQuickItem {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
  Q_PROPERTY(double lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)

 public:
  FlowItem(QQuickItem* parent, double spacing, double lineSpacing);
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
  void componentComplete() override;

  bool placing_ = false;

 private:
  double spacing_;
  double lineSpacing_;
};

}  // namespace brisel::ui
