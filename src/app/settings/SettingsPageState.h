#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The settings page's tabs and the home switches' sentences: the seven tabs in their order, which
// texts name one (a request for any other text is neither applied nor cleared; a tab that names none
// shows the profile), and what a home switch's new value means.
class SettingsPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)

 public:
  explicit SettingsPageState(QObject* parent = nullptr) : QObject(parent) {}

  // [key, label] pairs, as the page's tab row takes them.
  static QVariantList tabs();
  Q_INVOKABLE static bool isTab(const QString& key);
  // The pane a tab shows: the tab, or "profile" for a text that names none.
  Q_INVOKABLE static QString pane(const QString& key);
  // "Markets hidden on Home" and the like, for "balance", "markets" and "today"; "" for another.
  Q_INVOKABLE static QString switchToast(const QString& which, bool on);
};

}  // namespace brisel::app
