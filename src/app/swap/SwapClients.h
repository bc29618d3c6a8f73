#pragma once

#ifndef Q_MOC_RUN
#include "app/host/Wakeups.h"
#include "app/swap/SwapRoutes.h"

#include <memory>
#endif

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// What every swap sheet is built on, owned by the app root: the routes (the quote services and the
// wallet service) and the main thread's wakeups that time the quote race's pause.
class SwapClients : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The swap clients are made by the application.")

 public:
  // `wakeups` must outlive this object; `routes` none answers nothing.
  SwapClients(std::shared_ptr<SwapRoutes> routes, Wakeups& wakeups, QObject* parent = nullptr);

  const std::shared_ptr<SwapRoutes>& routes() const { return routes_; }
  Wakeups& wakeups() const { return wakeups_; }

 private:
  std::shared_ptr<SwapRoutes> routes_;
  Wakeups& wakeups_;
};

}  // namespace brisel::app
