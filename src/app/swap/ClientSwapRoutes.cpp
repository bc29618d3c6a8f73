/*
 * Carries swap calls to three back ends: token lists and intents quotes go to a Drovo client made
 * for that call, Relay quotes and settling go to the Relay client, and work on the wallet or its
 * ledger goes to the wallet service, opened through a callback that may throw. What happens on
 * such a throw depends on the call: methods with a completion hand it the error, ledger reads
 * answer as if empty, ledger writes give up or log, and plain forwards let it through. Relay
 * quotes are carried out by one shared WalletSwaps, so prepareRelay must have run before
 * executeRelay.
 */
#include "app/swap/ClientSwapRoutes.h"

#include "app/kit/FailureText.h"
#include "platform/Log.h"
#include "wallet/WalletError.h"

namespace brisel::app {

ClientSwapRoutes::ClientSwapRoutes(Parts parts) : parts_(std::move(parts)) {}

std::vector<wallet::IntentsToken> ClientSwapRoutes::tokens(std::stop_token stop) {
  return parts_.drovo().tokens(false, stop);
}

wallet::IntentsQuote ClientSwapRoutes::intentsQuote(const wallet::IntentsQuoteRequest& request,
                                                    std::stop_token stop) {
  // The client is a temporary that lives until this statement ends, so the quote has to be
  // finished when the call returns.
  return parts_.drovo().quote(request, stop);
}

wallet::Relay::Quote ClientSwapRoutes::relayQuote(const wallet::Relay::Place& from,
                                                  const std::optional<wallet::Token>& fromToken,
                                                  const wallet::Relay::Place& to,
                                                  const std::optional<wallet::Token>& toToken,
                                                  wallet::UInt128 amount, const std::string& user,
                                                  const std::string& recipient, std::stop_token stop) {
  return parts_.relay.quote(from, fromToken, to, toToken, amount, user, recipient, stop);
}

// A plain forward: a service that can't be opened throws from here to the caller, unlike in the
// methods that take a completion.
wallet::IntentsQuoteRequest ClientSwapRoutes::intentsRequest(
    const platform::Uuid& walletID, const wallet::Chain& from, const std::optional<wallet::Token>& fromToken,
    const wallet::IntentsPlace& to, const std::string& toSymbol, wallet::UInt128 amount,
    const std::optional<std::string>& recipient, bool dry, std::int64_t slippageBps, bool confidential,
    const std::vector<wallet::IntentsToken>& tokens) {
  return parts_.service().intentsRequest(walletID, from, fromToken, to, toSymbol, amount, recipient, dry,
                                         slippageBps, confidential, tokens);
}

bool ClientSwapRoutes::partnerKey() {
  // An empty std::function tests false, so without an override the answer comes from a client made
  // just for this question.
  if (parts_.partnerKey) return parts_.partnerKey();
  return parts_.drovo().authenticated();
}

// Reports through `done`: no value means the account was added, a text is the failure to show.
// When the service can't be opened, `done` runs before this method returns.
void ClientSwapRoutes::addVeskAccount(const platform::Uuid& walletID, Done done) {
  wallet::WalletService* service = nullptr;
  // Only the opening is inside the try. Further down `done` is moved into the completion, so a
  // catch around that call too would be left with an emptied callback.
  try {
    service = &parts_.service();
  } catch (const std::exception& e) {
    done(failureText(e, "wallet"));
    return;
  }
  service->addVeskAccount(walletID,
                          [done = std::move(done)](wallet::WalletService::Outcome<std::string>& out) {
                            if (!out.error) {
                              done(std::nullopt);
                              return;
                            }
                            // The outcome carries its failure as an exception pointer; rethrowing
                            // it is the way to get at the exception failureText needs.
                            try {
                              std::rethrow_exception(out.error);
                            } catch (const std::exception& e) {
                              done(failureText(e, "wallet"));
                            }
                          });
}

// Builds the WalletSwaps once; later calls keep the first one. If opening the service throws,
// swaps_ is still empty and the next call tries again. Without a main executor nothing is built,
// and executeRelay then refuses.
void ClientSwapRoutes::prepareRelay() {
  std::lock_guard guard(swapsLock_);
  if (swaps_ || !parts_.main) return;
  swaps_ = std::make_unique<wallet::WalletSwaps>(
      *parts_.main, parts_.service(),
      wallet::Jupiter::Client(parts_.jupiter, std::make_shared<platform::HttpSession>()));
}

std::string ClientSwapRoutes::executeRelay(const wallet::Relay::Quote& quote, const platform::Uuid& walletID,
                                           std::stop_token stop) {
  wallet::WalletSwaps* swaps = nullptr;
  {
    // The lock covers just the pointer read, so a long execute doesn't hold up prepareRelay. The
    // pointer stays valid after the unlock because swaps_, once set, isn't replaced for as long as
    // this object lives.
    std::lock_guard guard(swapsLock_);
    swaps = swaps_.get();
  }
  if (!swaps) throw wallet::WalletError::blocked(NoSwapRoutes::unavailable);
  return swaps->execute(quote, walletID, stop);
}

// Both plain numbers are seconds, the default unit of a double duration: `every` = 2.5 means two
// and a half seconds.
std::optional<std::string> ClientSwapRoutes::settleRelay(const std::string& requestID, double every,
                                                         double timeout, std::stop_token stop) {
  return parts_.relay.settle(requestID, std::chrono::duration<double>(every),
                             std::chrono::duration<double>(timeout), stop);
}

namespace {
// The wallet service, or none after `done` was told why it can't be opened.
template <class T>
wallet::WalletService* openService(const std::function<wallet::WalletService&()>& service,
                                   const wallet::WalletService::Completion<T>& done) {
  // Catches anything thrown, not just std::exception, and passes it on unchanged in the outcome.
  // `done` is taken by reference and left whole, so the caller can still move it into the service
  // call after a successful opening.
  try {
    return &service();
  } catch (...) {
    wallet::WalletService::Outcome<T> out;
    out.error = std::current_exception();
    done(out);
    return nullptr;
  }
}
}  // namespace

void ClientSwapRoutes::prepareIntentsDeposit(
    const platform::Uuid& walletID, const wallet::Chain& from, const std::optional<wallet::Token>& fromToken,
    const wallet::IntentsQuote& quote, const std::optional<wallet::SpendPolicy::Payee>& payee,
    wallet::ActionOrigin origin,
    wallet::WalletService::Completion<wallet::WalletService::IntentsDeposit> done) {
  // Exactly one side gets the completion: openService has already called it when it returns null,
  // so there is nothing left to do here.
  if (auto* service = openService(parts_.service, done))
    service->prepareIntentsDeposit(walletID, from, fromToken, quote, payee, origin, std::move(done));
}

// When the service can't be opened, only `done` hears of it; `handed` isn't called from here.
void ClientSwapRoutes::executeIntentsDeposit(const wallet::PreparedSend& send,
                                             const wallet::IntentsQuote& quote, std::string from,
                                             std::string to, const wallet::IntentsPlace& toPlace,
                                             wallet::WalletService::Completion<std::string> done,
                                             wallet::HandedOver handed) {
  if (auto* service = openService(parts_.service, done))
    service->executeIntentsDeposit(send, quote, std::move(from), std::move(to), toPlace, parts_.drovo(),
                                   std::move(done), std::move(handed));
}


namespace {
// The wallet service when it opens; none otherwise (its ledger then reads as empty).
wallet::WalletService* serviceIfOpen(const std::function<wallet::WalletService&()>& service) {
  // Drops the reason for the failure, since the callers below return plain values and have no
  // completion to give it to.
  try {
    return &service();
  } catch (const std::exception&) {
    return nullptr;
  }
}
}  // namespace

// Null when the service can't be opened, so callers must test the pointer before using it.
std::shared_ptr<const wallet::PendingSends> ClientSwapRoutes::pendingBook() {
  auto* service = serviceIfOpen(parts_.service);
  return service ? service->pendingSends() : nullptr;
}

std::vector<wallet::TrackedSwap> ClientSwapRoutes::trackedSwaps() {
  auto* service = serviceIfOpen(parts_.service);
  return service ? service->intentsLedger().all() : std::vector<wallet::TrackedSwap>{};
}

// No value means either an unknown address or a service that can't be opened. IntentsActivity ends
// its poll on either.
std::optional<wallet::TrackedSwap> ClientSwapRoutes::trackedSwap(const std::string& depositAddress) {
  auto* service = serviceIfOpen(parts_.service);
  return service ? service->intentsLedger().swap(depositAddress) : std::nullopt;
}

void ClientSwapRoutes::removeTrackedSwap(const std::string& depositAddress) {
  auto* service = serviceIfOpen(parts_.service);
  if (!service) return;
  try {
    // A failed removal is only logged, so the swap may still be in the ledger afterwards; a caller
    // that needs to know reads the ledger again.
    service->intentsLedger().remove(depositAddress);
  } catch (const std::exception& e) {
    platform::Log("wallet").error(std::string("Couldn't remove a swap from the intents ledger: ") + e.what());
  }
}

void ClientSwapRoutes::recordTrackedSwap(const wallet::TrackedSwap& swap) {
  // Opening the service is inside the try as well, so a swap that couldn't be recorded for that
  // reason leaves a log line, where removeTrackedSwap returns silently.
  try {
    parts_.service().intentsLedger().upsert(swap);
  } catch (const std::exception& e) {
    platform::Log("wallet").error(std::string("Couldn't keep a swap in the intents ledger: ") + e.what());
  }
}

void ClientSwapRoutes::refreshIntentsStatus(
    const std::string& depositAddress, wallet::WalletService::Completion<wallet::IntentsSwapState> done) {
  // The Drovo client is made only after the service has opened.
  if (auto* service = openService(parts_.service, done))
    service->refreshIntentsStatus(depositAddress, parts_.drovo(), std::move(done));
}

}  // namespace brisel::app
