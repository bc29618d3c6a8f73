#pragma once

#ifndef Q_MOC_RUN
#include "platform/MainExecutor.h"
#endif

#include <QObject>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include <memory>
#endif

namespace brisel::model {
class NetworkPath;
}

namespace brisel::app {

// Whether this computer has a usable network path, for the views (the offline-keys badge). It
// follows the services' one network path, whose single system monitor serves the whole process;
// each report is read on the monitor's thread and published here on the main executor. Online
// until a report says otherwise. Lives on the main thread.
class NetworkWatch : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The network watch is made by the application.")
  Q_PROPERTY(bool online READ online NOTIFY onlineChanged)

 public:
  // Follows `path` (none: online for good, as in pictures and view tests). `main` must outlive
  // this watch; `path` may outlive it (its reports then reach nothing).
  NetworkWatch(platform::MainExecutor& main, model::NetworkPath* path, QObject* parent = nullptr);
  ~NetworkWatch() override;
  NetworkWatch(const NetworkWatch&) = delete;
  NetworkWatch& operator=(const NetworkWatch&) = delete;

  bool online() const { return online_; }
  // On the main thread; the value it already holds notifies no one.
  void setOnline(bool online);

 signals:
  void onlineChanged();

 private:
  struct Relay;
  std::shared_ptr<Relay> relay_;
  bool online_ = true;
};

}  // namespace brisel::app
