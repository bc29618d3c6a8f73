#pragma once

// What the swap sheet asks of the world: the VESK Intents token list and quotes (through Drovo),
// Relay quotes, the wallet service's quote request and VESK account, and whether a Drovo partner key
// is in force. The calls marked "worker" block on the network and honour their stop token; they are
// made from worker threads, possibly two at once. The others are made on the main thread.

#include "platform/Uuid.h"
#include "wallet/Chain.h"
#include "wallet/Token.h"
#include "wallet/Units.h"
#include "wallet/defi/Relay.h"
#include "wallet/intents/IntentsPlace.h"
#include "wallet/intents/IntentsQuote.h"
#include "wallet/intents/IntentsQuoteRequest.h"
#include "wallet/intents/IntentsToken.h"
#include "wallet/service/WalletService.h"

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::app {

class SwapRoutes {
 public:
  // Called on the main thread with none on success, else the error's sentence.
  using Done = std::function<void(std::optional<std::string> error)>;

  virtual ~SwapRoutes() = default;

  // Worker: the VESK Intents token list (a fresh list is not forced). Throws on failure.
  virtual std::vector<wallet::IntentsToken> tokens(std::stop_token stop) = 0;
  // Worker: a VESK Intents quote from a fresh Drovo client with the partner token in force.
  virtual wallet::IntentsQuote intentsQuote(const wallet::IntentsQuoteRequest& request,
                                            std::stop_token stop) = 0;
  // Worker: a checked Relay quote.
  virtual wallet::Relay::Quote relayQuote(const wallet::Relay::Place& from,
                                          const std::optional<wallet::Token>& fromToken,
                                          const wallet::Relay::Place& to,
                                          const std::optional<wallet::Token>& toToken, wallet::UInt128 amount,
                                          const std::string& user, const std::string& recipient,
                                          std::stop_token stop) = 0;

  // Main thread: the wallet service's VESK Intents request; throws its sentence when it can't be made.
  virtual wallet::IntentsQuoteRequest intentsRequest(const platform::Uuid& walletID,
                                                     const wallet::Chain& from,
                                                     const std::optional<wallet::Token>& fromToken,
                                                     const wallet::IntentsPlace& to,
                                                     const std::string& toSymbol, wallet::UInt128 amount,
                                                     const std::optional<std::string>& recipient, bool dry,
                                                     std::int64_t slippageBps, bool confidential,
                                                     const std::vector<wallet::IntentsToken>& tokens) = 0;
  // Main thread: whether a Drovo partner key is in force now.
  virtual bool partnerKey() = 0;
  // Main thread: gives the wallet its VESK account behind the wallet password; `done` follows.
  virtual void addVeskAccount(const platform::Uuid& walletID, Done done) = 0;

  // Main thread: the review of paying a live quote's deposit, with the policy's verdict; `done` runs
  // on the main thread. Routes without a wallet service fail with `NoSwapRoutes::unavailable`.
  virtual void prepareIntentsDeposit(
      const platform::Uuid& walletID, const wallet::Chain& from,
      const std::optional<wallet::Token>& fromToken, const wallet::IntentsQuote& quote,
      const std::optional<wallet::SpendPolicy::Payee>& payee, wallet::ActionOrigin origin,
      wallet::WalletService::Completion<wallet::WalletService::IntentsDeposit> done);
  // Main thread: carries an approved deposit out and registers the swap with a Drovo client of its
  // own; `done` gets the deposit's hash.
  // Main thread: readies what carries a Relay quote out, before its card is shown; throws the
  // sentence of what can't be opened.
  virtual void prepareRelay() {}
  // Worker: carries an approved Relay quote out from the wallet; answers the last hash. Routes
  // without a wallet service fail with `NoSwapRoutes::unavailable`.
  virtual std::string executeRelay(const wallet::Relay::Quote& quote, const platform::Uuid& walletID,
                                   std::stop_token stop);
  // Worker: the Relay request's status once it is final, or the last one read when `timeout`
  // passes (none: never read).
  virtual std::optional<std::string> settleRelay(const std::string& requestID, double every, double timeout,
                                                 std::stop_token stop);
  virtual void executeIntentsDeposit(const wallet::PreparedSend& send, const wallet::IntentsQuote& quote,
                                     std::string from, std::string to, const wallet::IntentsPlace& toPlace,
                                     wallet::WalletService::Completion<std::string> done,
                                     wallet::HandedOver handed);
  // Main thread: the wallet's pending book, for a wait that was called off to ask what went out
  // under its review; none without a wallet service.
  virtual std::shared_ptr<const wallet::PendingSends> pendingBook() { return nullptr; }

  // Main thread: the intents ledger of swaps whose deposit went out (empty when it can't be read),
  // one swap of it, and its removal.
  virtual std::vector<wallet::TrackedSwap> trackedSwaps() { return {}; }
  virtual std::optional<wallet::TrackedSwap> trackedSwap(const std::string& depositAddress);
  virtual void removeTrackedSwap(const std::string& /*depositAddress*/) {}
  // Main thread: stores a swap whose deposit address was handed out (replacing the one of the same
  // address); routes without a ledger keep nothing.
  virtual void recordTrackedSwap(const wallet::TrackedSwap& /*swap*/) {}
  // Main thread: asks Drovo (a fresh client with the partner token in force) for a swap's status,
  // written into the ledger; `done` runs on the main thread.
  virtual void refreshIntentsStatus(const std::string& depositAddress,
                                    wallet::WalletService::Completion<wallet::IntentsSwapState> done);
};

// Routes that answer nothing: no token list, no quotes, no partner key (a root built without them).
class NoSwapRoutes : public SwapRoutes {
 public:
  static constexpr const char* unavailable = "Swaps aren't available here.";
  std::vector<wallet::IntentsToken> tokens(std::stop_token) override;
  wallet::IntentsQuote intentsQuote(const wallet::IntentsQuoteRequest&, std::stop_token) override;
  wallet::Relay::Quote relayQuote(const wallet::Relay::Place&, const std::optional<wallet::Token>&,
                                  const wallet::Relay::Place&, const std::optional<wallet::Token>&,
                                  wallet::UInt128, const std::string&, const std::string&,
                                  std::stop_token) override;
  wallet::IntentsQuoteRequest intentsRequest(const platform::Uuid&, const wallet::Chain&,
                                             const std::optional<wallet::Token>&, const wallet::IntentsPlace&,
                                             const std::string&, wallet::UInt128,
                                             const std::optional<std::string>&, bool, std::int64_t, bool,
                                             const std::vector<wallet::IntentsToken>&) override;
  bool partnerKey() override { return false; }
  void addVeskAccount(const platform::Uuid&, Done done) override;
};

}  // namespace brisel::app
