/*
 * Stands between the interface and the wallet service, which it gets through service() each time
 * it is needed. When the service can't be opened, reads give empty answers, requests with a
 * Completion get the error through serviceOr, and deleteWallet and markBackedUp throw it. The
 * source also passes on changes of the pending-sends book, once watchPending has named a callback,
 * and fetches prices in a task of its own. Jobs it posts to the main thread check life_ before
 * using the source, and the destructor waits for the running tasks.
 */
#include "app/wallets/WalletServiceSource.h"

#include "platform/Log.h"
#include "platform/MainActor.h"

#include <exception>
#include <future>

namespace brisel::app {

WalletServiceSource::WalletServiceSource(platform::MainExecutor& main, OpenService open,
                                         std::shared_ptr<wallet::PriceFeed> prices)
    : main_(main), open_(std::move(open)), prices_(std::move(prices)) {}

WalletServiceSource::~WalletServiceSource() {
  // The listener goes first, so that the book doesn't keep a callback of a source that is going
  // away.
  if (listened_) listened_->unlisten(listener_);
  calls_.reset();
  tasks_.requestStop();
  // The price task reaches main_ through this object, so the members must outlive it; asking it to
  // stop first shortens the wait.
  tasks_.wait();
}

// Calls open_ each time, so a failed opening is tried again at the next request. A null result
// means that openError_ is set, which serviceOr, deleteWallet and markBackedUp rely on; a later
// success clears it.
wallet::WalletService* WalletServiceSource::service() {
  try {
    auto* service = &open_();
    openError_ = nullptr;
    // Done at each opening because watchPending may have been called while the service couldn't be
    // opened; the first success then attaches the listener.
    listenToBook(*service);
    return service;
  } catch (const std::exception& e) {
    openError_ = std::current_exception();
    platform::Log("wallet").error(std::string("The wallet list could not be read: ") + e.what());
    return nullptr;
  }
}

void WalletServiceSource::listenToBook(wallet::WalletService& service) {
  // Registers at most once, and only when there is both a callback to tell and a book to listen
  // to.
  if (listened_ || !pendingChanged_ || !service.pendingSends()) return;
  listened_ = service.pendingSends();
  // The book changes on the thread that sends; its listener hands the news to the main thread.
  listener_ = listened_->listen([&main = main_, life = std::weak_ptr<int>(life_), changed = pendingChanged_] {
    main.post([life, changed] {
      // Tested inside the posted job and not when the book changes, so a source destroyed while
      // the job waits in the queue gets no call.
      if (!life.expired()) changed();
    });
  });
}

void WalletServiceSource::watchPending(std::function<void()> changed) {
  // Stored before the service is asked for, since service() itself tries to attach the listener.
  // When it has done so, the call below finds listened_ set and returns.
  pendingChanged_ = std::move(changed);
  if (auto* service = this->service()) listenToBook(*service);
}

std::shared_ptr<const wallet::PendingSends> WalletServiceSource::pendingBook() {
  auto* service = this->service();
  return service ? service->pendingSends() : nullptr;
}

// Returns the service, or calls done with the opening error and returns null. That call happens
// before this function returns, not through the main queue. The completion is taken by reference
// so that callers can still move it into the service afterwards.
template <class T>
wallet::WalletService* WalletServiceSource::serviceOr(const Completion<T>& done) {
  auto* service = this->service();
  if (!service) {
    wallet::WalletService::Outcome<T> outcome;
    outcome.error = openError_;
    done(outcome);
  }
  return service;
}

wallet::WalletCalls* WalletServiceSource::calls() {
  auto* service = this->service();
  if (!service) return nullptr;
  // Made at the first use and then kept, bound to the service returned at that time. service() is
  // still asked on each call, so a failed opening gives null even when calls_ exists.
  if (!calls_) calls_ = std::make_unique<wallet::WalletCalls>(*service, main_);
  return calls_.get();
}

std::optional<wallet::SpendPolicy> WalletServiceSource::policy() {
  auto* service = this->service();
  if (!service) return std::nullopt;
  return service->policy();
}

std::shared_ptr<wallet::SpendRule> WalletServiceSource::spendRule() {
  auto* service = this->service();
  return service ? service->spendRule() : nullptr;
}

// Nothing selected and a service that can't be opened both give nullopt.
std::optional<platform::Uuid> WalletServiceSource::selectedWallet() {
  auto* service = this->service();
  if (!service) return std::nullopt;
  const auto selected = service->selected();
  return selected ? std::optional<platform::Uuid>(selected->id) : std::nullopt;
}

std::vector<wallet::WalletRecord> WalletServiceSource::wallets() {
  auto* service = this->service();
  if (!service) return {};
  // Reloaded before each read, so the list handed out isn't just the one held since an earlier
  // call.
  service->reload();
  return service->wallets().get();
}

void WalletServiceSource::fetchBalances(const wallet::WalletRecord& wallet,
                                        const std::vector<wallet::Chain>& chains,
                                        std::function<void(wallet::WalletService::FetchedBalances)> done) {
  auto* service = this->service();
  if (!service) {
    // Posted rather than called at once, so done runs from the main queue here too. With three
    // networks asked for, it gets no balances and all three as unreachable.
    main_.post([done, chains] { done({{}, chains}); });
    return;
  }
  service->fetchBalances(
      wallet, chains,
      [done, chains](wallet::WalletService::Outcome<wallet::WalletService::FetchedBalances>& outcome) {
        // A read that failed as a whole counts as every network unreachable.
        if (outcome.error || !outcome.value) {
          done({{}, chains});
          return;
        }
        done(std::move(*outcome.value));
      });
}

void WalletServiceSource::quotes(std::function<void(std::map<std::string, wallet::PriceQuote>)> done) {
  std::weak_ptr<int> life = life_;
  // The task gets its own share of the feed and so doesn't read the member from another thread.
  auto prices = prices_;
  tasks_.spawn([this, life, prices, done](std::stop_token stop) {
    auto quotes = prices ? prices->quotes(stop) : std::map<std::string, wallet::PriceQuote>{};
    // A stopped task ends without calling done; callers must not count on an answer while the
    // source is being destroyed.
    if (stop.stop_requested()) return;
    main_.post([life, done, quotes = std::move(quotes)]() mutable {
      // The source may have gone between the post and this job, in which case the quotes are
      // dropped.
      if (!life.expired()) done(std::move(quotes));
    });
  });
}

void WalletServiceSource::aavePositions(std::vector<wallet::WalletRecord> wallets,
                                        std::function<void(wallet::AavePositions)> done) {
  // Goes through calls() because this read belongs to WalletCalls, not to the service; null again
  // means that the service couldn't be opened.
  auto* calls = this->calls();
  if (!calls) {
    main_.post([done] { done({}); });
    return;
  }
  // A read that failed as a whole gives no positions; the totals then leave Aave out.
  calls->aavePositions(
      std::move(wallets),
      [done](wallet::WalletService::Outcome<wallet::AavePositions>& outcome) {
        done(outcome.error || !outcome.value ? wallet::AavePositions{} : std::move(*outcome.value));
      },
      aaveChains_);
}

std::vector<wallet::AddressBook::Entry> WalletServiceSource::addressBook() {
  auto* service = this->service();
  return service ? service->addressBook()->entries() : std::vector<wallet::AddressBook::Entry>{};
}

// Without a service this does nothing and reports nothing, and removeAddress behaves the same way.
void WalletServiceSource::setLabel(const std::optional<std::string>& label, const std::string& address,
                                   wallet::ChainKind kind) {
  if (auto* service = this->service()) service->addressBook()->setLabel(label, address, kind);
}

void WalletServiceSource::removeAddress(const std::string& address, wallet::ChainKind kind) {
  if (auto* service = this->service()) service->addressBook()->remove(address, kind);
}

void WalletServiceSource::prepareSend(const platform::Uuid& walletID, const wallet::Chain& chain,
                                      const std::string& to, wallet::UInt128 value,
                                      const std::optional<wallet::Token>& token,
                                      Completion<wallet::PreparedSend> done) {
  // The pattern of the requests below: done is moved only once serviceOr has returned a service.
  // On null it has already been called with the error and must not be called again.
  if (auto* service = serviceOr(done))
    service->prepareSend(walletID, chain, to, value, token, std::move(done));
}

void WalletServiceSource::execute(const wallet::PreparedSend& send, Completion<wallet::TxReceipt> done,
                                  wallet::HandedOver handed) {
  // When the opening fails only done hears of it; handed is not called.
  if (auto* service = serviceOr(done)) service->execute(send, std::move(done), std::move(handed));
}

void WalletServiceSource::planBatch(const platform::Uuid& walletID, const wallet::Chain& chain,
                                    const std::string& symbol, std::vector<wallet::BatchRecipient> recipients,
                                    wallet::ActionOrigin origin, std::optional<std::string> source,
                                    bool fromPicture, Completion<wallet::BatchPlan> done) {
  if (auto* service = serviceOr(done))
    service->planBatch(walletID, chain, symbol, std::move(recipients), origin, std::move(source), fromPicture,
                       std::move(done));
}

void WalletServiceSource::runBatch(const wallet::BatchPlan& plan,
                                   std::function<void(const wallet::BatchRow&)> update,
                                   Completion<bool> done) {
  if (auto* service = serviceOr(done)) service->runBatch(plan, std::move(update), std::move(done));
}
// As above, but the caller names the network to run on. In both forms update is not called when
// the service can't be opened.
void WalletServiceSource::runBatch(const wallet::BatchPlan& plan, const wallet::Chain& network,
                                   std::function<void(const wallet::BatchRow&)> update,
                                   Completion<bool> done) {
  if (auto* service = serviceOr(done)) service->runBatch(plan, network, std::move(update), std::move(done));
}
void WalletServiceSource::lookUpBatch(const wallet::BatchPlan& plan,
                                      const std::optional<wallet::Chain>& network,
                                      std::function<void(const wallet::BatchRow&)> update,
                                      Completion<bool> done) {
  if (auto* service = serviceOr(done))
    service->lookUpBatch(plan, network, std::move(update), std::move(done));
}

void WalletServiceSource::createWallet(const std::string& name, int words,
                                       Completion<wallet::WalletService::CreatedWallet> done) {
  if (auto* service = serviceOr(done)) service->createWalletWithPhrase(name, words, std::move(done));
}

void WalletServiceSource::importWallet(platform::SecretBytes phrase, const std::string& name,
                                       Completion<wallet::WalletRecord> done) {
  // The phrase is moved on, so no second copy of it is made here.
  if (auto* service = serviceOr(done)) service->importWallet(std::move(phrase), name, std::move(done));
}

void WalletServiceSource::deleteWallet(const platform::Uuid& id) {
  auto* service = this->service();
  // There is no completion to carry the error, so callers must be ready for an exception.
  // openError_ is set whenever service() returns null; rethrowing a null pointer would be
  // undefined.
  if (!service) std::rethrow_exception(openError_);
  service->deleteWallet(id);
}

void WalletServiceSource::removeWallet(const platform::Uuid& id, Completion<bool> done) {
  if (auto* service = serviceOr(done)) service->removeWallet(id, std::move(done));
}

void WalletServiceSource::veskAccount(const std::string& account,
                                      Completion<std::optional<wallet::VeskClient::AccountState>> done) {
  if (auto* service = serviceOr(done)) service->veskAccountState(account, std::move(done));
}

void WalletServiceSource::addVeskAccount(const platform::Uuid& id, Completion<std::string> done) {
  if (auto* service = serviceOr(done)) service->addVeskAccount(id, std::move(done));
}

void WalletServiceSource::exportPhrase(const platform::Uuid& id, Completion<platform::SecretBytes> done) {
  if (auto* service = serviceOr(done)) service->exportPhrase(id, std::move(done));
}

void WalletServiceSource::markBackedUp(const platform::Uuid& id) {
  auto* service = this->service();
  // Reports a failed opening by throwing, as deleteWallet does.
  if (!service) std::rethrow_exception(openError_);
  service->markBackedUp(id);
}

wallet::OwnerCheck WalletServiceSource::checkOwner(std::string_view reason) {
  // Any thread: the vault is opened on the main thread, and the question asked on this one.
  // Only the job holds the promise (moved in): a main loop that has stopped drops it, and the wait
  // ends; so does the asking task's own stop.
  auto opened = std::make_shared<std::promise<wallet::KeyVault*>>();
  auto vault = opened->get_future();
  main_.post([this, life = std::weak_ptr<int>(life_), opened = std::move(opened)] {
    // life is tested before the first use of this: the source may be gone by the time the job
    // runs.
    auto* service = life.expired() ? nullptr : this->service();
    opened->set_value(service ? &service->vault() : nullptr);
  });
  wallet::KeyVault* found = nullptr;
  try {
    found = platform::awaitMain(vault);
  } catch (const platform::MainWaitCancelled&) {
    return wallet::OwnerCheck::notEvaluable;  // the asker is stopping, or the loop has ended
  }
  // Null means that the source was gone or the service couldn't be opened. The caller gets the
  // same answer as for a cancelled wait.
  return found ? found->checkOwner(reason) : wallet::OwnerCheck::notEvaluable;
}

std::vector<wallet::SendLog::Entry> WalletServiceSource::sendLog() {
  auto* service = this->service();
  // The service may have no send log, so the pointer is tested as well; both cases read as an
  // empty list.
  if (!service || !service->sendLog()) return {};
  return service->sendLog()->entries();
}

std::vector<wallet::PendingSends::Entry> WalletServiceSource::pendingSends() {
  auto* service = this->service();
  if (!service || !service->pendingSends()) return {};
  // Reading the book can throw. The error stops here, and the caller sees no pending sends.
  try {
    return service->pendingSends()->entries();
  } catch (const std::exception&) {
    return {};
  }
}

void WalletServiceSource::settlePending(const std::vector<wallet::Chain>& chains, std::function<void()> done) {
  auto* service = this->service();
  if (!service) {
    // done is called even when there is nothing to settle with, so a caller waiting for it can go
    // on.
    main_.post(std::move(done));
    return;
  }
  service->settlePendingSends(chains, std::move(done));
}

void WalletServiceSource::transactionLanded(const wallet::Chain& chain, const std::string& hash,
                                            std::function<void(std::optional<bool>)> done) {
  auto* service = this->service();
  if (!service) {
    main_.post([done = std::move(done)] { done(std::nullopt); });
    return;
  }
  // The value is itself optional, so nullopt can come from the service as well as from an error;
  // the caller sees both as an outcome not known, apart from true and false.
  service->transactionOutcome(chain, hash, [done = std::move(done)](auto& outcome) {
    done(outcome.error ? std::nullopt : *outcome.value);
  });
}

std::vector<wallet::TrackedSwap> WalletServiceSource::trackedSwaps() {
  auto* service = this->service();
  if (!service) return {};
  return service->intentsLedger().all();
}

}  // namespace brisel::app
