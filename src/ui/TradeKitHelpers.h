#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brisel::ui {

// The trade kit's grid rules for its views (the rules are TradeGrids'): how many columns the
// headline figures and the key/value pairs take at a width, and one key/value column's width.
class TradeKitHelpers : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(TradeKit)
  QML_SINGLETON

 public:
  explicit TradeKitHelpers(QObject* parent = nullptr) : QObject(parent) {}

  Q_INVOKABLE int statsColumns(double width, int count) const;
  Q_INVOKABLE int kvColumns(double width) const;
  Q_INVOKABLE double kvColumnWidth(double width, int columns) const;
};

}  // namespace brisel::ui
