#pragma once

// What the add-funds sheet asks of the world: Relay quotes and the Arbitrum gas of Hyperliquid's
// bridge for the amount stage, and the approved moves themselves (a Relay quote carried out, a
// Hyperliquid deposit, the check and finish of one stopped halfway). All but `prepareMoves` and
// `pendingDeposit` block on the network, honour their stop token and are called from worker threads;
// they throw their sentence on failure.

#include "platform/MainExecutor.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "wallet/defi/HyperliquidDeposit.h"
#include "wallet/defi/Jupiter.h"
#include "wallet/defi/PendingHyperliquidDeposit.h"
#include "wallet/defi/Relay.h"

#include <functional>
#include <mutex>

#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace brisel::wallet {
class HyperliquidDeposits;
class WalletService;
class WalletSwaps;
}  // namespace brisel::wallet

namespace brisel::app {

class FundRoutes {
 public:
  virtual ~FundRoutes() = default;
  virtual wallet::Relay::Quote relayQuote(const wallet::Relay::Place& from,
                                          const std::optional<wallet::Token>& fromToken,
                                          const wallet::Relay::Place& to,
                                          const std::optional<wallet::Token>& toToken, wallet::UInt128 amount,
                                          const std::string& user, const std::string& recipient,
                                          std::stop_token stop) = 0;
  virtual wallet::BridgeGas arbitrumBridgeGas(const wallet::EVMAddress& owner, std::stop_token stop) = 0;

  // Main thread, before a move is asked for: opens what the moves use; throws the sentence of why
  // they can't be made.
  virtual void prepareMoves() {}
  // The last transaction's hash of the approved Relay quote.
  virtual std::string executeRelay(const wallet::Relay::Quote& quote, const platform::Uuid& walletID,
                                   std::stop_token stop);
  // The bridge transfer's hash of a deposit of `amount` base units of the source USDC along `route`.
  virtual std::string executeHyperliquid(const wallet::HyperliquidRoute& route, wallet::UInt128 amount,
                                         const platform::Uuid& walletID, std::stop_token stop);
  // The wallet's live record of a deposit stopped after its first leg; none without one. Any thread.
  virtual std::optional<wallet::PendingHyperliquidDeposit> pendingDeposit(const platform::Uuid& walletID);
  // What arrived on Arbitrum for that record; none when nothing did or it can't be read. Never throws.
  virtual std::optional<wallet::UInt128> hyperliquidLanded(const platform::Uuid& walletID,
                                                           std::stop_token stop);
  // Sends `amount` of the arrived USDC into Hyperliquid's bridge; the transfer's hash.
  virtual std::string finishHyperliquid(const platform::Uuid& walletID, wallet::UInt128 amount,
                                        std::stop_token stop);
};

// Routes that answer nothing (a root built without them): every call fails.
class NoFundRoutes final : public FundRoutes {
 public:
  static constexpr const char* unavailable = "Moving funds isn't available here.";
  wallet::Relay::Quote relayQuote(const wallet::Relay::Place&, const std::optional<wallet::Token>&,
                                  const wallet::Relay::Place&, const std::optional<wallet::Token>&,
                                  wallet::UInt128, const std::string&, const std::string&,
                                  std::stop_token) override;
  wallet::BridgeGas arbitrumBridgeGas(const wallet::EVMAddress&, std::stop_token) override;
};

// The routes over the program's Relay client and an Arbitrum node client; the moves over the wallet
// service (opened on the main thread at the first review) and the pending records in the settings.
struct ClientFundMoves {
  // The wallet service; throws its sentence when it can't be opened.
  std::function<wallet::WalletService&()> service = {};
  platform::MainExecutor* main = nullptr;  // where the service's jobs run; none makes no moves
  std::shared_ptr<platform::UserDefaults> defaults = {};
  // The Jupiter API base of the swaps the moves carry out (the "brisel.jupiter.api" setting).
  std::string jupiter = std::string(wallet::Jupiter::defaultAPI);
};

class ClientFundRoutes final : public FundRoutes {
 public:
  using Moves = ClientFundMoves;

  ClientFundRoutes(wallet::Relay::Client relay, std::shared_ptr<const wallet::EVMClient> arbitrum,
                   Moves moves = {});
  ~ClientFundRoutes() override;
  wallet::Relay::Quote relayQuote(const wallet::Relay::Place& from,
                                  const std::optional<wallet::Token>& fromToken,
                                  const wallet::Relay::Place& to, const std::optional<wallet::Token>& toToken,
                                  wallet::UInt128 amount, const std::string& user,
                                  const std::string& recipient, std::stop_token stop) override;
  wallet::BridgeGas arbitrumBridgeGas(const wallet::EVMAddress& owner, std::stop_token stop) override;
  void prepareMoves() override;
  std::string executeRelay(const wallet::Relay::Quote& quote, const platform::Uuid& walletID,
                           std::stop_token stop) override;
  std::string executeHyperliquid(const wallet::HyperliquidRoute& route, wallet::UInt128 amount,
                                 const platform::Uuid& walletID, std::stop_token stop) override;
  std::optional<wallet::PendingHyperliquidDeposit> pendingDeposit(const platform::Uuid& walletID) override;
  std::optional<wallet::UInt128> hyperliquidLanded(const platform::Uuid& walletID,
                                                   std::stop_token stop) override;
  std::string finishHyperliquid(const platform::Uuid& walletID, wallet::UInt128 amount,
                                std::stop_token stop) override;

 private:
  wallet::HyperliquidDeposits& deposits();

  wallet::Relay::Client relay_;
  std::shared_ptr<const wallet::EVMClient> arbitrum_;
  Moves moves_;
  std::unique_ptr<wallet::PendingHyperliquidDeposits> pending_;
  std::mutex lock_;  // over the two below, made on the main thread and used from workers
  std::unique_ptr<wallet::WalletSwaps> swaps_;
  std::unique_ptr<wallet::HyperliquidDeposits> deposits_;
};

}  // namespace brisel::app
