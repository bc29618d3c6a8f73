#pragma once

#ifndef Q_MOC_RUN
#include "app/host/Wakeups.h"
#include "app/swap/SwapRoutes.h"

#include "core/records/Approval.h"
#include "platform/TaskGroup.h"
#include "wallet/defi/Relay.h"

#include <functional>
#include <memory>
#include <string>
#endif

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// What every swap sheet is built on, owned by the app root: the routes (the quote services and the
// wallet service) and the main thread's wakeups that time the quote race's pause.
class Toasts;
class WalletsViewModel;

class SwapClients : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The swap clients are made by the application.")

 public:
  // `wakeups` must outlive this object; `routes` none answers nothing.
  SwapClients(std::shared_ptr<SwapRoutes> routes, Wakeups& wakeups, QObject* parent = nullptr);

  const std::shared_ptr<SwapRoutes>& routes() const { return routes_; }
  Wakeups& wakeups() const { return wakeups_; }

  // Takes a swap whose deposit went out (its deposit address) into the app's tracking.
  using Tracker = std::function<void(const std::string& depositAddress)>;
  void setTracker(Tracker tracker) { tracker_ = std::move(tracker); }

  // The operation of an intents review's card: run on a worker, it carries the deposit out on the
  // main thread and answers its hash, or throws the wallet service's error unchanged.
  core::Approval::Operation intentsDeposit(wallet::PreparedSend send, wallet::IntentsQuote quote,
                                           std::string from, std::string to, wallet::IntentsPlace toPlace);
  // After an approved deposit, whatever became of the sheet: a short pause, then the tracker takes
  // the swap and the balances are read again.
  void depositSent(std::string depositAddress, WalletsViewModel* vm);

  // Where settlement notices go; none shows nothing.
  void setToasts(Toasts* toasts) { toasts_ = toasts; }
  // The operation of a Relay review's card: carries the quote out on the worker it runs on.
  core::Approval::Operation relayOperation(wallet::Relay::Quote quote, platform::Uuid walletID);
  // After an approved Relay move: the balances are read again after 3 s; then, for a quote with a
  // request id, Relay is polled every 4 s for up to 180 s and a final status gets its notice and one
  // more refresh.
  void relaySent(std::string placeName, std::optional<std::string> requestID, WalletsViewModel* vm);

 private:
  std::shared_ptr<SwapRoutes> routes_;
  Wakeups& wakeups_;
  Tracker tracker_;
  Toasts* toasts_ = nullptr;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  platform::TaskGroup tasks_;  // last: the settlement polls are stopped and joined first
};

}  // namespace brisel::app
