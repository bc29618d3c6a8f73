#pragma once

// Buying and selling Solana tokens through Jupiter for the first wallet. Each trade runs the same
// road: checks on the main thread (each refusal is one toast, or the funding sheet), a quote at 50
// basis points on a worker, the spending policy and the price-impact limits, then the review. The
// review's operation (run by the approval sheet on its worker, the key opened with the wallet
// password) executes the vetted swap, and reports the trade to the holdings model, which books it
// and keeps its result for the screen. Everything that counts the swap is on record before its
// broadcast, written from the broadcasting thread, and taken back only when the broadcast certainly
// left the swap unsent: its spend against the daily limit (booked by the wallet under the review's
// id, at the dollars the review showed), its activity row beside its pending-book entry, which reads
// "Confirming" until its outcome (its confirmation, or the pending book's look-up after a restart),
// and its trade in the spot book's waiting file, which a refresh books once it finds the swap landed
// (a confirmed swap is booked at once, at what arrived). So neither a quit nor a kill at any moment
// leaves the swap counted nowhere or twice. Lives on the main thread.

#include "app/activity/ActivityLedger.h"
#include "app/appmodel/AppModel.h"
#include "app/shell/Toasts.h"
#include "app/spot/JupiterTokens.h"
#include "app/spot/SolanaHoldings.h"
#include "app/spot/SpotTrade.h"
#include "core/records/Approval.h"
#include "platform/Date.h"
#include "platform/MainExecutor.h"
#include "platform/TaskGroup.h"
#include "platform/Uuid.h"
#include "wallet/Units.h"
#include "wallet/defi/Jupiter.h"
#include "wallet/market/TokenCheck.h"
#include "wallet/service/BookedSpend.h"
#include "wallet/service/PolicyVerdict.h"
#include "wallet/service/SendRecorder.h"
#include "wallet/service/SpendPolicy.h"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app {

class TradeBuy {
 public:
  using FundGoal = AppModel::FundGoal;
  // An exact-input quote; throws the client's error, whose what() the user sees.
  using Quoter = std::function<wallet::Jupiter::Quote(const wallet::Jupiter::Token& from,
                                                      const wallet::Jupiter::Token& to, std::uint64_t amount,
                                                      int slippageBps, std::stop_token stop)>;
  // Worker: carries the approved quote out from the wallet and answers the signature; throws
  // WalletError::pending when it was sent but not seen confirmed, and the wallet's errors otherwise.
  // `spend` is the review and its dollars, booked toward the daily limit before the broadcast
  // (WalletSwaps::executeJupiter); `record` is the swap's own record (its activity row and waiting
  // trade), kept beside its pending-book entry (SendRecorder).
  using Execute = std::function<std::string(
      const wallet::Jupiter::Quote& quote, const platform::Uuid& walletID, const wallet::ReviewedSpend& spend,
      std::stop_token stop, const wallet::SendRecorder::Alongside& record)>;

  // The first wallet as the trades see it: its id, its Solana address and what it holds on Solana.
  struct Funds {
    platform::Uuid walletID;
    std::string owner;  // empty: the wallet has no Solana address
    double sol = 0;
    double usdc = 0;
  };

  static constexpr int slippageBps = 50;
  static constexpr double solReserve = 0.01;   // kept when paying with SOL
  static constexpr double solForUSDC = 0.005;  // needed when paying with USDC
  static constexpr double solToSell = 0.01;    // needed to sell
  static constexpr double impactRefused = 15;  // percent, strictly above
  static constexpr double impactWarned = 5;    // percent, strictly above
  static constexpr const char* noPrice =
      "Couldn't get SOL's price, so Brisel can't check your daily limit. Try again in a moment.";
  static constexpr const char* frozenText = "The token's issuer froze this account, so it can't be sold.";
  static constexpr const char* wrappedText = "That's wrapped SOL. It counts as SOL in your wallet.";
  static constexpr const char* quotingText = "Getting a quote from Jupiter…";
  static constexpr const char* blockedText = "Blocked by your spending policy";

  struct Services {
    platform::MainExecutor& main;
    Toasts& toasts;
    const JupiterTokens& tokens;
    SolanaHoldings& holdings;
    ActivityLedger& ledger;
    // The first wallet (none: no wallet), the wallet's SOL price (none or 0: unknown), and the
    // spending policy (none: no wallet service, so nothing is allowed).
    std::function<std::optional<Funds>()> funds;
    std::function<std::optional<double>()> walletSOLPrice = {};
    std::function<std::optional<wallet::SpendPolicy>()> policy = {};
    // The review and the funding sheet of the app model.
    std::function<void(core::Approval)> approve;
    std::function<void(FundGoal)> fund;
    Quoter quote = {};
    Execute execute = {};
    std::function<platform::Date()> now = platform::Date::now;
    std::function<std::string()> locale = {};  // the user's when none
  };

  explicit TradeBuy(Services services);
  ~TradeBuy();
  TradeBuy(const TradeBuy&) = delete;
  TradeBuy& operator=(const TradeBuy&) = delete;

  // Buys `token` for `amount` of USDC or SOL; `exact` (the typed text) wins over `amount` when given.
  void buyOnSolana(const wallet::Jupiter::Token& token, bool payUSDC, double amount,
                   const std::optional<std::string>& exact, const std::optional<wallet::TokenCheck>& check);
  // Sells 25, 50 or 100 percent of the holding (any other share does nothing) for USDC or SOL.
  void sellOnSolana(const SolanaHoldings::Holding& holding, int percent, bool toUSDC);
  // The SOL price: the wallet's when above 0, else the verified list's wrapped-SOL row when above 0.
  std::optional<double> solPrice() const;

  // The base units of `percent` of `amount`, exact for every 128-bit amount (never past it).
  static wallet::UInt128 share(wallet::UInt128 amount, int percent);
  // "ABCD…WXYZ" for mints of 13 characters or more, else the mint.
  static std::string shortMint(std::string_view mint);
  // The slippage as a percent in its shortest form with a fraction ("0.5", "1.0").
  static std::string slippagePct(int bps);
  // A number with one or two decimals, as "%.1f" and "%.2f" write it.
  static std::string fixed(double value, int digits);

  // The review of a quote, as it is built for a buy or a sale.
  struct Review {
    bool sell = false;
    wallet::Jupiter::Quote quote;
    wallet::Jupiter::Token token;  // the token bought or sold
    double usd = 0;
    int percent = 100;
    std::vector<std::string> warnings;
    wallet::PolicyVerdict verdict;
  };
  static std::vector<std::vector<std::string>> lines(const Review& review);
  static std::vector<std::string> checks(const Review& review);
  // The number a base-unit amount reads as with at most `maxFraction` digits (0 when it doesn't read).
  static double tokens(wallet::UInt128 amount, int decimals, std::optional<int> maxFraction);

 private:
  struct Trade;
  void quoteAndReview(std::shared_ptr<Trade> trade);
  void review(std::shared_ptr<Trade> trade);
  // What the review's operation uses on its worker: copies, so it may outlive this object.
  struct Work {
    platform::MainExecutor& main;
    ActivityLedger::Handle ledger;
    SpotBook::Handle waiting;
    Execute execute;
    std::function<platform::Date()> now;
    std::shared_ptr<const wallet::SolanaTokenReads> reads;
  };
  // Hands a job to the main thread, run there only while this object lives.
  using Back = std::function<void(std::function<void(TradeBuy&)>)>;
  core::Approval approval(std::shared_ptr<Trade> trade);
  static std::string perform(const Work& work, std::shared_ptr<Trade> trade, const Back& back);
  static ActivityItem activity(const Trade& trade, const std::string& signature, const std::string& status,
                               platform::Date date);
  static SpotTrade spotTrade(const Trade& trade, wallet::UInt128 tokens, const std::string& signature,
                             platform::Date date);
  void error(const std::string& text) { toasts_.show(text, Toasts::Kind::error); }
  void guessed(const std::string& text) { toasts_.show(text); }

  platform::MainExecutor& main_;
  Toasts& toasts_;
  const JupiterTokens& tokens_;
  SolanaHoldings& holdings_;
  ActivityLedger& ledger_;
  std::function<std::optional<Funds>()> funds_;
  std::function<std::optional<double>()> walletSOLPrice_;
  std::function<std::optional<wallet::SpendPolicy>()> policy_;
  std::function<void(core::Approval)> approve_;
  std::function<void(FundGoal)> fund_;
  Quoter quote_;
  Execute execute_;
  std::function<platform::Date()> now_;
  std::function<std::string()> locale_;
  std::shared_ptr<const Work> work_;

  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  platform::TaskGroup tasks_;  // last: stopped and joined before the rest goes
};

}  // namespace brisel::app
