/*
 * Supplies the answers of a build without swap services, so a caller meets an ordinary failure
 * instead of a null pointer. Blocking calls throw the blocked error with the unavailable sentence,
 * and calls with a completion deliver the same error through it. SwapRoutes' own defaults behave
 * this way for deposits, Relay execution and status, so a subclass overrides what it can really
 * do. Lookups answer none instead of failing.
 */
#include "app/swap/SwapRoutes.h"

#include "wallet/WalletError.h"

namespace brisel::app {

std::vector<wallet::IntentsToken> NoSwapRoutes::tokens(std::stop_token) {
  throw wallet::WalletError::blocked(unavailable);
}

wallet::IntentsQuote NoSwapRoutes::intentsQuote(const wallet::IntentsQuoteRequest&, std::stop_token) {
  throw wallet::WalletError::blocked(unavailable);
}

wallet::Relay::Quote NoSwapRoutes::relayQuote(const wallet::Relay::Place&,
                                              const std::optional<wallet::Token>&,
                                              const wallet::Relay::Place&,
                                              const std::optional<wallet::Token>&, wallet::UInt128,
                                              const std::string&, const std::string&, std::stop_token) {
  throw wallet::WalletError::blocked(unavailable);
}

wallet::IntentsQuoteRequest NoSwapRoutes::intentsRequest(const platform::Uuid&, const wallet::Chain&,
                                                         const std::optional<wallet::Token>&,
                                                         const wallet::IntentsPlace&, const std::string&,
                                                         wallet::UInt128, const std::optional<std::string>&,
                                                         bool, std::int64_t, bool,
                                                         const std::vector<wallet::IntentsToken>&) {
  throw wallet::WalletError::blocked(unavailable);
}

namespace {
// Hands the error over as an outcome, because a caller of a completion-style method waits for the
// callback and not for a throw. The callback runs before this returns, so callers must be ready
// for it inside their own call.
template <class T>
void unavailableOutcome(const wallet::WalletService::Completion<T>& done) {
  wallet::WalletService::Outcome<T> out;
  out.error = std::make_exception_ptr(wallet::WalletError::blocked(NoSwapRoutes::unavailable));
  done(out);
}
}  // namespace

// Completes at once on the calling thread, and no review is made.
void SwapRoutes::prepareIntentsDeposit(
    const platform::Uuid&, const wallet::Chain&, const std::optional<wallet::Token>&,
    const wallet::IntentsQuote&, const std::optional<wallet::SpendPolicy::Payee>&, wallet::ActionOrigin,
    wallet::WalletService::Completion<wallet::WalletService::IntentsDeposit> done) {
  unavailableOutcome(done);
}

void SwapRoutes::executeIntentsDeposit(const wallet::PreparedSend&, const wallet::IntentsQuote&, std::string,
                                       std::string, const wallet::IntentsPlace&,
                                       wallet::WalletService::Completion<std::string> done,
                                       wallet::HandedOver) {
  unavailableOutcome(done);
}

// Throws on the worker, where the approval's operation receives it like any other failed move.
std::string SwapRoutes::executeRelay(const wallet::Relay::Quote&, const platform::Uuid&, std::stop_token) {
  throw wallet::WalletError::blocked(NoSwapRoutes::unavailable);
}

// None reads as a status that was never obtained, for which RelayReview::notice gives no notice.
std::optional<std::string> SwapRoutes::settleRelay(const std::string&, double, double, std::stop_token) {
  return std::nullopt;
}

// A linear search over whatever trackedSwaps answers, so a subclass that overrides the list gets
// this lookup too. The first swap with the address wins, and the base's empty list gives none.
std::optional<wallet::TrackedSwap> SwapRoutes::trackedSwap(const std::string& depositAddress) {
  for (auto& swap : trackedSwaps())
    if (swap.depositAddress == depositAddress) return swap;
  return std::nullopt;
}

void SwapRoutes::refreshIntentsStatus(const std::string&,
                                      wallet::WalletService::Completion<wallet::IntentsSwapState> done) {
  unavailableOutcome(done);
}

// The sentence is passed as text, since Done takes an optional string where none means success.
void NoSwapRoutes::addVeskAccount(const platform::Uuid&, Done done) { done(std::string(unavailable)); }

}  // namespace brisel::app
