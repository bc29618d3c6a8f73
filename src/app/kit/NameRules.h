#pragma once

// The bound of a typed name for the views' name fields (wallet, saved address, payee, project): a
// field takes at most `maxLength` UTF-16 units, and the state behind it keeps at most as many
// characters (core::names), so no name a person types outgrows the views that show it.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class NameRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int maxLength READ maxLength CONSTANT)

 public:
  using QObject::QObject;
  static int maxLength();
};

}  // namespace brisel::app
