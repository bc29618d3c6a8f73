/*
 * Quotes and carries out fund moves, or refuses them when nothing is set up to do so. The base
 * methods refuse to execute and report no stored deposit, so an implementation has to supply only
 * the two quoting calls. In the client version prepareMoves builds the swap and deposit objects
 * under a lock, and the executing calls look them up under the same lock but run outside it. Until
 * they are built, those calls throw the blocked error. Quotes and stored deposit records don't
 * depend on that step.
 */
#include "app/funding/FundRoutes.h"

#include "wallet/WalletError.h"
#include "wallet/defi/HyperliquidDeposits.h"
#include "wallet/defi/WalletSwaps.h"

#include <stdexcept>

namespace brisel::app {

std::string FundRoutes::executeRelay(const wallet::Relay::Quote&, const platform::Uuid&, std::stop_token) {
  throw wallet::WalletError::blocked(NoFundRoutes::unavailable);
}

std::string FundRoutes::executeHyperliquid(const wallet::HyperliquidRoute&, wallet::UInt128,
                                           const platform::Uuid&, std::stop_token) {
  throw wallet::WalletError::blocked(NoFundRoutes::unavailable);
}

std::optional<wallet::PendingHyperliquidDeposit> FundRoutes::pendingDeposit(const platform::Uuid&) {
  return std::nullopt;
}

std::optional<wallet::UInt128> FundRoutes::hyperliquidLanded(const platform::Uuid&, std::stop_token) {
  return std::nullopt;
}

std::string FundRoutes::finishHyperliquid(const platform::Uuid&, wallet::UInt128, std::stop_token) {
  throw wallet::WalletError::blocked(NoFundRoutes::unavailable);
}

wallet::Relay::Quote NoFundRoutes::relayQuote(const wallet::Relay::Place&,
                                              const std::optional<wallet::Token>&,
                                              const wallet::Relay::Place&,
                                              const std::optional<wallet::Token>&, wallet::UInt128,
                                              const std::string&, const std::string&, std::stop_token) {
  throw std::runtime_error(unavailable);
}

wallet::BridgeGas NoFundRoutes::arbitrumBridgeGas(const wallet::EVMAddress&, std::stop_token) {
  throw std::runtime_error(unavailable);
}

ClientFundRoutes::ClientFundRoutes(wallet::Relay::Client relay,
                                   std::shared_ptr<const wallet::EVMClient> arbitrum, Moves moves)
    : relay_(std::move(relay)), arbitrum_(std::move(arbitrum)), moves_(std::move(moves)) {
  // The record store needs only the settings, so it exists from construction on. Without defaults
  // it stays null and prepareMoves builds nothing.
  if (moves_.defaults) pending_ = std::make_unique<wallet::PendingHyperliquidDeposits>(moves_.defaults);
}

// Defined here because the header only forward-declares WalletSwaps and HyperliquidDeposits, and
// unique_ptr needs the complete types to delete them.
ClientFundRoutes::~ClientFundRoutes() = default;

void ClientFundRoutes::prepareMoves() {
  std::lock_guard guard(lock_);
  // Once deposits_ is set, later calls change nothing, so pointers already handed to workers stay
  // valid. A missing executor, service or record store returns silently here; the refusal comes
  // when a move is tried.
  if (deposits_ || !moves_.main || !moves_.service || !pending_) return;
  // This can throw. Neither member has been assigned yet, so a later call can start over.
  auto& service = moves_.service();
  swaps_ = std::make_unique<wallet::WalletSwaps>(
      *moves_.main, service,
      wallet::Jupiter::Client(moves_.jupiter, std::make_shared<platform::HttpSession>()));
  // The deposits call back into swaps_ through this raw pointer. swaps_ is declared before
  // deposits_ in the class and is therefore destroyed after it.
  auto* swaps = swaps_.get();
  deposits_ = std::make_unique<wallet::HyperliquidDeposits>(
      *moves_.main, service,
      [swaps](const wallet::Relay::Quote& quote, const platform::Uuid& walletID, std::stop_token stop) {
        return swaps->execute(quote, walletID, stop);
      },
      *pending_);
}

// The lock covers only the look-up. The reference outlives it because prepareMoves doesn't replace
// an existing object.
wallet::HyperliquidDeposits& ClientFundRoutes::deposits() {
  std::lock_guard guard(lock_);
  if (!deposits_) throw wallet::WalletError::blocked(NoFundRoutes::unavailable);
  return *deposits_;
}

std::string ClientFundRoutes::executeRelay(const wallet::Relay::Quote& quote, const platform::Uuid& walletID,
                                           std::stop_token stop) {
  wallet::WalletSwaps* swaps = nullptr;
  {
    // Scoped so the lock is released before the swap runs; otherwise prepareMoves on the main
    // thread would wait for the network.
    std::lock_guard guard(lock_);
    swaps = swaps_.get();
  }
  if (!swaps) throw wallet::WalletError::blocked(NoFundRoutes::unavailable);
  return swaps->execute(quote, walletID, stop);
}

std::string ClientFundRoutes::executeHyperliquid(const wallet::HyperliquidRoute& route,
                                                 wallet::UInt128 amount, const platform::Uuid& walletID,
                                                 std::stop_token stop) {
  return deposits().execute(route, amount, walletID, stop);
}

std::optional<wallet::PendingHyperliquidDeposit> ClientFundRoutes::pendingDeposit(
    const platform::Uuid& walletID) {
  return pending_ ? pending_->load(walletID) : std::nullopt;
}

std::optional<wallet::UInt128> ClientFundRoutes::hyperliquidLanded(const platform::Uuid& walletID,
                                                                   std::stop_token stop) {
  // Every failure becomes none, including the blocked error before prepareMoves, so a failed read
  // looks the same as nothing having arrived.
  try {
    return deposits().landed(walletID, stop);
  } catch (...) {
    return std::nullopt;
  }
}

std::string ClientFundRoutes::finishHyperliquid(const platform::Uuid& walletID, wallet::UInt128 amount,
                                                std::stop_token stop) {
  return deposits().finish(walletID, amount, stop);
}

wallet::Relay::Quote ClientFundRoutes::relayQuote(const wallet::Relay::Place& from,
                                                  const std::optional<wallet::Token>& fromToken,
                                                  const wallet::Relay::Place& to,
                                                  const std::optional<wallet::Token>& toToken,
                                                  wallet::UInt128 amount, const std::string& user,
                                                  const std::string& recipient, std::stop_token stop) {
  return relay_.quote(from, fromToken, to, toToken, amount, user, recipient, stop);
}

wallet::BridgeGas ClientFundRoutes::arbitrumBridgeGas(const wallet::EVMAddress& owner, std::stop_token stop) {
  return wallet::arbitrumBridgeGas(*arbitrum_, owner, stop);
}

}  // namespace brisel::app
