#pragma once

#include "app/kit/RecordListModel.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// A list model over a list of maps that is handed in whole again and again (`values`), with one
// role, `values`, holding each map. Rows are matched by the entry `key` names (a dotted path into
// nested maps, as "item.id"), so a row whose map is the same as before is left alone and one whose
// map changed stays the same row and only announces its change: a view over it keeps its delegates
// rather than making them all again. Two maps with the same key are both kept, matched by their turn.
class KeyedListModel : public RecordListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY valuesChanged)
  Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)

 public:
  explicit KeyedListModel(QObject* parent = nullptr);

  QVariantList values() const { return values_; }
  void setValues(const QVariantList& values);
  QString key() const { return key_; }
  void setKey(const QString& key);

 signals:
  void valuesChanged();
  void keyChanged();

 private:
  void update();

  QVariantList values_;
  QString key_;
};

}  // namespace brisel::app
