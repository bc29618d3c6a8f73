#pragma once

#include "app/swap/SwapRoutes.h"
#include "platform/UserDefaults.h"
#include "wallet/defi/Jupiter.h"
#include "wallet/defi/WalletSwaps.h"
#include "wallet/intents/Drovo.h"
#include "wallet/service/WalletService.h"

#include <functional>
#include <memory>

namespace brisel::app {

// The swap sheet's routes over the program's clients: a fresh Drovo client for every call (so the
// partner token in force is read each time), the Relay client and the wallet service.
class ClientSwapRoutes final : public SwapRoutes {
 public:
  struct Parts {
    // A Drovo client with the partner token in force now; safe from any thread.
    std::function<wallet::Drovo()> drovo;
    wallet::Relay::Client relay;
    // The wallet service; throws its sentence when it can't be opened.
    std::function<wallet::WalletService&()> service;
    // Whether a partner key is in force (by default, whether the client made now carries one).
    std::function<bool()> partnerKey = {};
    // Where the wallet service's jobs run; none carries no Relay quote out.
    platform::MainExecutor* main = nullptr;
    // The Jupiter API base of the swaps carried out (the "brisel.jupiter.api" setting).
    std::string jupiter = std::string(wallet::Jupiter::defaultAPI);
  };

  explicit ClientSwapRoutes(Parts parts);

  std::vector<wallet::IntentsToken> tokens(std::stop_token stop) override;
  wallet::IntentsQuote intentsQuote(const wallet::IntentsQuoteRequest& request,
                                    std::stop_token stop) override;
  wallet::Relay::Quote relayQuote(const wallet::Relay::Place& from,
                                  const std::optional<wallet::Token>& fromToken,
                                  const wallet::Relay::Place& to, const std::optional<wallet::Token>& toToken,
                                  wallet::UInt128 amount, const std::string& user,
                                  const std::string& recipient, std::stop_token stop) override;
  wallet::IntentsQuoteRequest intentsRequest(const platform::Uuid& walletID, const wallet::Chain& from,
                                             const std::optional<wallet::Token>& fromToken,
                                             const wallet::IntentsPlace& to, const std::string& toSymbol,
                                             wallet::UInt128 amount,
                                             const std::optional<std::string>& recipient, bool dry,
                                             std::int64_t slippageBps, bool confidential,
                                             const std::vector<wallet::IntentsToken>& tokens) override;
  bool partnerKey() override;
  void addVeskAccount(const platform::Uuid& walletID, Done done) override;
  void prepareIntentsDeposit(
      const platform::Uuid& walletID, const wallet::Chain& from,
      const std::optional<wallet::Token>& fromToken, const wallet::IntentsQuote& quote,
      const std::optional<wallet::SpendPolicy::Payee>& payee, wallet::ActionOrigin origin,
      wallet::WalletService::Completion<wallet::WalletService::IntentsDeposit> done) override;
  std::string executeRelay(const wallet::Relay::Quote& quote, const platform::Uuid& walletID,
                           std::stop_token stop) override;
  std::optional<std::string> settleRelay(const std::string& requestID, double every, double timeout,
                                         std::stop_token stop) override;
  void executeIntentsDeposit(const wallet::PreparedSend& send, const wallet::IntentsQuote& quote,
                             std::string from, std::string to, const wallet::IntentsPlace& toPlace,
                             wallet::WalletService::Completion<std::string> done,
                             wallet::HandedOver handed) override;
  std::shared_ptr<const wallet::PendingSends> pendingBook() override;
  std::vector<wallet::TrackedSwap> trackedSwaps() override;
  std::optional<wallet::TrackedSwap> trackedSwap(const std::string& depositAddress) override;
  void removeTrackedSwap(const std::string& depositAddress) override;
  void recordTrackedSwap(const wallet::TrackedSwap& swap) override;
  void refreshIntentsStatus(const std::string& depositAddress,
                            wallet::WalletService::Completion<wallet::IntentsSwapState> done) override;

 private:
  Parts parts_;
  // Made on the main thread at the first Relay review, over the wallet service then open.
  std::mutex swapsLock_;
  std::unique_ptr<wallet::WalletSwaps> swaps_;

 public:
  // Main thread: opens what executeRelay uses; throws the wallet service's sentence.
  void prepareRelay() override;
};

}  // namespace brisel::app
