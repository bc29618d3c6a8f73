#pragma once

// Carries a Hyperliquid deposit out for one of the wallet service's wallets: the Arbitrum ETH check
// of the bridge transfer, the Relay leg to the wallet's own address on Arbitrum and the wait for its
// USDC, the one ERC-20 transfer into Hyperliquid's bridge, and the check and finish of a deposit that
// stopped after its first leg (its record in PendingHyperliquidDeposits).
//
// Everything here blocks on the network, on the wallet password and on the arrival wait, so it runs
// on a worker (an approval's operation, the funding sheet's reads): the service's wallets, switch and
// clients are read on its executor, and the bridge transfer is sent while holding the service's send
// lock of the wallet on Arbitrum, so it never takes a nonce that another send there takes too. Never
// call these on the executor itself: they wait for it.

#include "platform/Date.h"
#include "platform/MainExecutor.h"
#include "platform/Uuid.h"
#include "wallet/Chain.h"
#include "wallet/Token.h"
#include "wallet/defi/Hyperliquid.h"
#include "wallet/defi/HyperliquidDeposit.h"
#include "wallet/defi/PendingHyperliquidDeposit.h"
#include "wallet/defi/WalletSwaps.h"
#include "wallet/service/EvmSend.h"
#include "wallet/service/WalletService.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace brisel::wallet {

// Where Hyperliquid's bridge is and how a deposit waits. The defaults are Arbitrum, its USDC and
// Hyperliquid's bridge contract.
struct HyperliquidDepositSetup {
  // Pauses for `seconds`; false when the pause was cancelled. None: a pause on the stop token.
  using Wait = std::function<bool(std::chrono::duration<double> seconds, std::stop_token stop)>;
  Chain arbitrum = Chain::arbitrum();
  std::optional<Token> usdc = Chain::arbitrum().token("USDC");
  std::string bridge = std::string(Hyperliquid::bridge);
  Wait wait = {};
  std::function<platform::Date()> now = platform::Date::now;
  EvmSend::Wait receipt = {};  // how long the bridge transfer waits for its receipt
};

class HyperliquidDeposits {
 public:
  using Wait = HyperliquidDepositSetup::Wait;
  // Carries the first leg's Relay quote out for the wallet (WalletSwaps::execute).
  using FirstLeg =
      std::function<std::string(const Relay::Quote& quote, const platform::Uuid& walletID, std::stop_token)>;

  using Setup = HyperliquidDepositSetup;

  static constexpr int arrivalReads = 300;
  static constexpr double arrivalPause = 1.0;
  static constexpr double liveSeconds = 900;  // an earlier record that has not landed is live this long
  static constexpr UInt128 bridgeMinimum = 5'000'000;
  static constexpr UInt128 defaultFloor = 5'000'000;

  static constexpr const char* goneText = "That wallet is gone.";
  static constexpr const char* earlierText =
      "An earlier Hyperliquid deposit is still on its way to Arbitrum. Finish it from Fund Hyperliquid "
      "first.";
  static constexpr const char* onItsWayText =
      "Your USDC is on its way to Arbitrum. When it lands, open Fund Hyperliquid to finish the deposit.";
  static constexpr const char* minimumText =
      "Hyperliquid's bridge needs at least 5 USDC. The USDC is safe in your wallet on Arbitrum.";
  static constexpr const char* unconfirmedText =
      "Couldn't confirm that USDC on Arbitrum. Nothing was sent. Try again in a minute.";
  static constexpr const char* bridgeLabel = "Deposit USDC to Hyperliquid";

  // `service` and `pending` must outlive this object.
  HyperliquidDeposits(platform::MainExecutor& executor, WalletService& service, FirstLeg firstLeg,
                      PendingHyperliquidDeposits& pending, Setup setup = {});
  ~HyperliquidDeposits();
  HyperliquidDeposits(const HyperliquidDeposits&) = delete;
  HyperliquidDeposits& operator=(const HyperliquidDeposits&) = delete;

  // The wallet's ETH on Arbitrum and what the bridge transfer may cost.
  BridgeGas bridgeGas(const EVMAddress& owner, std::stop_token stop = {});

  // The deposit of `amount` base units of the source USDC along `route`: the gas check, then the
  // bridge transfer (`bridge`), or the recorded first leg, the wait for its USDC on Arbitrum and the
  // bridge transfer of what arrived, never more than the leg's quoted amount out (`viaArbitrum`).
  // Gives the bridge transfer's hash ("" when the execution named none).
  std::string execute(const HyperliquidRoute& route, UInt128 amount, const platform::Uuid& walletID,
                      std::stop_token stop = {});
  // The USDC that arrived on Arbitrum for the wallet's live record; none without a record or when the
  // balance cannot be read. One read, never throws.
  std::optional<UInt128> landed(const platform::Uuid& walletID, std::stop_token stop = {});
  // Sends `amount` (never more) into the bridge once at least that much arrived for the wallet's
  // record; the record goes once the transfer was sent.
  std::string finish(const platform::Uuid& walletID, UInt128 amount, std::stop_token stop = {});

 private:
  struct Owner {
    WalletRecord record;
    EVMAddress address;
    EVMAddress token;
    bool allowMainnetSends = false;
    std::shared_ptr<EVMClient> client;
  };
  template <class T>
  T onExecutor(std::function<T(WalletService&)> read);
  Owner resolve(const platform::Uuid& walletID);
  void requireGas(const Owner& owner, std::stop_token stop);
  std::string bridge(UInt128 amount, const platform::Uuid& walletID, bool finishing, std::stop_token stop);
  bool pause(std::stop_token stop);

  platform::MainExecutor& executor_;
  WalletService& service_;
  FirstLeg firstLeg_;
  PendingHyperliquidDeposits& pending_;
  Setup setup_;
  // One two-leg deposit at a time decides on the wallet's record (steps from the baseline read to the
  // record written), so two never both take the same earlier record as not live.
  std::mutex deciding_;
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace brisel::wallet
