#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The profile pane's name field: whether what is typed (`draft`) can be saved over the stored name
// (`stored`), the form a save stores and the toast that confirms it. The pane stores the name
// itself. Used on the main thread.
class ProfileSettingsState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY changed)
  Q_PROPERTY(QString stored READ stored WRITE setStored NOTIFY changed)
  Q_PROPERTY(bool dirty READ dirty NOTIFY changed)

 public:
  explicit ProfileSettingsState(QObject* parent = nullptr) : QObject(parent) {}

  QString draft() const { return draft_; }
  void setDraft(const QString& draft);
  QString stored() const { return stored_; }
  void setStored(const QString& stored);
  bool dirty() const;

  // The name a save stores: trimmed and cut to 40 characters; empty when the draft can't be saved.
  Q_INVOKABLE QString savedName() const;
  // "Brisel will call you " and the stored name.
  Q_INVOKABLE static QString savedToast(const QString& name);

 Q_SIGNALS:
  void changed();

 private:
  QString draft_;
  QString stored_;
};

}  // namespace brisel::app
