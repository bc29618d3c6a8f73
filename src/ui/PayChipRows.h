#pragma once

#include "app/kit/RecordListModel.h"

#include <QHash>
#include <QObject>
#include <QQmlParserStatus>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace brisel::ui {

// The lines of a wrapping flow of chips (the payments kit's rule, PayFlowLayout, 28-point chips),
// worked out from the chips' names without making a chip, so that a list view can make only the
// lines it shows. `chips` is a RecordListModel with a `name` and an `on` per chip. A chip is `extra`
// wide plus, when its name is not empty, `gap` and the name's width: the implicit width of the text
// item `label` (`onLabel` for a chip that is on) showing it, read once per name and font.
// `rows` has one row per line, each holding `chips`: that line's chips in order, each {name, on}.
// A line keeps its row while its chips change, so that a view over the lines keeps its delegates.
// `count` is the number of lines.
class PayChipRows : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(QObject* chips READ chips WRITE setChips NOTIFY chipsChanged)
  Q_PROPERTY(QQuickItem* label READ label WRITE setLabel NOTIFY labelChanged)
  Q_PROPERTY(QQuickItem* onLabel READ onLabel WRITE setOnLabel NOTIFY labelChanged)
  Q_PROPERTY(double width READ width WRITE setWidth NOTIFY layoutChanged)
  Q_PROPERTY(double extra READ extra WRITE setExtra NOTIFY layoutChanged)
  Q_PROPERTY(double gap READ gap WRITE setGap NOTIFY layoutChanged)
  Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY layoutChanged)
  Q_PROPERTY(QObject* rows READ rows CONSTANT)
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  explicit PayChipRows(QObject* parent = nullptr);

  QObject* chips() const { return chips_; }
  void setChips(QObject* chips);
  QQuickItem* label() const { return label_; }
  void setLabel(QQuickItem* label);
  QQuickItem* onLabel() const { return onLabel_; }
  void setOnLabel(QQuickItem* label);
  double width() const { return width_; }
  void setWidth(double width);
  double extra() const { return extra_; }
  void setExtra(double extra);
  double gap() const { return gap_; }
  void setGap(double gap);
  double spacing() const { return spacing_; }
  void setSpacing(double spacing);
  QObject* rows() const { return rows_.get(); }
  int count() const { return rows_->count(); }

  // The width of a chip named `name`, on or not.
  Q_INVOKABLE double chipWidth(const QString& name, bool on);

  void classBegin() override { building_ = true; }
  void componentComplete() override;

 signals:
  void chipsChanged();
  void labelChanged();
  void layoutChanged();
  void countChanged();

 private:
  void setLabelOf(QPointer<QQuickItem>& slot, QQuickItem* label, bool on);
  void setLength(double& field, double value);
  void relayout();
  void fontChanged();
  double labelWidth(const QString& name, bool on);

  QPointer<app::RecordListModel> chips_;
  QPointer<QQuickItem> label_;
  QPointer<QQuickItem> onLabel_;
  double width_ = 0;
  double extra_ = 0;
  double gap_ = 0;
  double spacing_ = 0;
  // The names' widths read so far, off and on; emptied when a label's font changes.
  QHash<QString, double> widths_[2];
  bool measuring_ = false;
  // While QML sets the properties one by one: the lines wait for all of them.
  bool building_ = false;
  std::unique_ptr<app::RecordListModel> rows_;
};

}  // namespace brisel::ui
