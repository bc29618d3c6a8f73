#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;

// The window-wide drop of a file for the chat: the picked file goes to the app model's dropped
// file (the composer takes it up from there) and the window switches to the new-chat page; a note
// about what was left out shows as a toast.
class ChatDrop : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::AppModel* app READ app WRITE setApp NOTIFY appChanged)

 public:
  explicit ChatDrop(QObject* parent = nullptr) : QObject(parent) {}

  AppModel* app() const { return app_; }
  void setApp(AppModel* app);

  // Whether the drop was taken.
  Q_INVOKABLE bool drop(const QList<QUrl>& urls);

 signals:
  void appChanged();

 private:
  QPointer<AppModel> app_;
};

}  // namespace brisel::app
