#pragma once

#ifndef Q_MOC_RUN
#include "app/payments/PayScheduleState.h"
#endif

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The Payments page's tab rules, for its view.
class PayPageRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  explicit PayPageRules(QObject* parent = nullptr) : QObject(parent) {}

  // The tab a tab request names, or the empty text.
  Q_INVOKABLE QString tabFor(const QString& request) const;
  Q_INVOKABLE QString payeesLabel(int count) const;
  Q_INVOKABLE bool compact(double width) const;
};

}  // namespace brisel::app
