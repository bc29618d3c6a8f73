/*
 * Carries approved swaps out and follows them up after the sheet that started them may be gone. An
 * approval runs its operation on a worker: the intents deposit hops to the main thread and the
 * worker waits for its hash, while a Relay move runs on the worker itself. After that, depositSent
 * or relaySent waits a little on the main thread's wakeups before refreshing or polling. Work that
 * comes back later checks a weak reference to life_ before it touches this object.
 */
#include "app/swap/SwapClients.h"

#include "app/shell/Toasts.h"
#include "app/swap/IntentsReview.h"
#include "app/swap/RelayReview.h"
#include "app/wallets/WalletsViewModel.h"
#include "platform/MainActor.h"
#include "wallet/WalletError.h"
#include "wallet/service/MoveWait.h"

#include <QCoreApplication>
#include <QPointer>

#include <future>

namespace brisel::app {

SwapClients::SwapClients(std::shared_ptr<SwapRoutes> routes, Wakeups& wakeups, QObject* parent)
    : QObject(parent),
      routes_(routes ? std::move(routes) : std::make_shared<NoSwapRoutes>()),
      wakeups_(wakeups) {}

core::Approval::Operation SwapClients::intentsDeposit(wallet::PreparedSend send, wallet::IntentsQuote quote,
                                                      std::string from, std::string to,
                                                      wallet::IntentsPlace toPlace) {
  // The operation can outlive this object, so it holds the routes and the book by shared ownership
  // and knows the object by this weak reference alone.
  std::weak_ptr<int> life = life_;
  auto routes = routes_;
  // A wait called off (the app quits, the sheet goes) while the deposit may be out ends as pending
  // under its hash, from the pending book.
  auto book = routes_->pendingBook();
  return [life, routes, book, send = std::move(send), quote = std::move(quote), from = std::move(from),
          to = std::move(to), toPlace = std::move(toPlace)]() -> std::string {
    auto promise = std::make_shared<std::promise<std::string>>();
    auto answer = promise->get_future();
    // Only the job holds the promise: a loop that has stopped drops the job, which breaks the
    // promise and ends the wait instead of blocking the exit.
    auto* app = QCoreApplication::instance();
    // Without an application there is no main loop to queue on, and the wait below would have
    // nothing to answer it.
    if (!app) throw wallet::WalletError::blocked(NoSwapRoutes::unavailable);
    QMetaObject::invokeMethod(
        app,
        [life, routes, send, quote, from, to, toPlace, promise = std::move(promise),
         handed = wallet::handedTo(core::handOverSink(), send.chain)] {
          // Checked on the main thread when the job runs, as the object may have gone while the
          // job was queued.
          if (life.expired()) {
            promise->set_exception(
                std::make_exception_ptr(wallet::WalletError::blocked(NoSwapRoutes::unavailable)));
            return;
          }
          routes->executeIntentsDeposit(
              send, quote, from, to, toPlace,
              [promise](wallet::WalletService::Outcome<std::string>& out) {
                if (out.error) {
                  // The stored exception is rethrown on the waiting worker, which is how the error
                  // crosses threads unchanged.
                  promise->set_exception(out.error);
                } else {
                  promise->set_value(out.value.value_or(""));
                }
              },
              handed);
        },
        Qt::QueuedConnection);
    return wallet::awaitMove(answer, book.get(), send.id);
  };
}

void SwapClients::depositSent(std::string depositAddress, WalletsViewModel* vm) {
  QPointer<WalletsViewModel> model = vm;
  std::weak_ptr<int> life = life_;
  // The view model is held by QPointer, so one destroyed during the pause is skipped while the
  // tracker still gets the address.
  wakeups_.after(IntentsReview::trackPause, [this, life, model, depositAddress = std::move(depositAddress)] {
    if (life.expired()) return;
    if (tracker_) tracker_(depositAddress);
    if (model) model->refresh();
  });
}

core::Approval::Operation SwapClients::relayOperation(wallet::Relay::Quote quote, platform::Uuid walletID) {
  auto routes = routes_;
  return [routes, quote = std::move(quote), walletID]() -> std::string {
    return routes->executeRelay(quote, walletID, {});
  };
}

void SwapClients::relaySent(std::string placeName, std::optional<std::string> requestID,
                            WalletsViewModel* vm) {
  QPointer<WalletsViewModel> model = vm;
  std::weak_ptr<int> life = life_;
  wakeups_.after(RelayReview::settlePause, [this, life, model, placeName = std::move(placeName),
                                            requestID = std::move(requestID)] {
    if (life.expired()) return;
    if (model) model->refresh();
    // Without a request id there is nothing to poll, and the single refresh above is all that
    // follows.
    if (!requestID) return;
    auto routes = routes_;
    tasks_.spawn([this, life, model, routes, placeName, id = *requestID](std::stop_token stop) {
      auto status = routes->settleRelay(id, RelayReview::settleEvery, RelayReview::settleTimeout, stop);
      // A stopped poll may still have returned a last status, which must not be announced.
      if (stop.stop_requested()) return;
      // The poll ran on a worker; toasts and the view model are touched on this object's thread.
      QMetaObject::invokeMethod(
          this,
          [this, life, model, placeName, status] {
            if (life.expired()) return;
            const auto notice = RelayReview::notice(status, placeName);
            if (!notice) return;
            if (toasts_) toasts_->show(notice->first, notice->second);
            if (model) model->refresh();
          },
          Qt::QueuedConnection);
    });
  });
}

}  // namespace brisel::app
