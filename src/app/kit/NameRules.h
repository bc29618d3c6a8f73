#pragma once

// The bound of a typed name for the views' name fields (wallet, saved address, payee, project): a
// field takes at most `maxLength` UTF-16 units, and the state behind it keeps at most as many
// characters (core::names), so no name a person types outgrows the views that show it. A view that
// writes a name into a sentence takes it shortened from here.

#include <QObject>
#include <QString>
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
  // The name as a sentence holds it: whole when short, else its first characters and "…".
  Q_INVOKABLE QString inSentence(const QString& name) const;
};

}  // namespace brisel::app
