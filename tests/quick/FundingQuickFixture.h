#pragma once

// The add-funds sheet's root for the Qt Quick tests (fundingFixtures.app): one wallet, Main, holding
// USDC on Arbitrum and SOL (or nothing worth moving), read from fixed balances that the tests change
// to make a deposit land; with the few operations the tests need that QML cannot reach.

#include "app/AppRoot.h"
#include "app/wallets/FixedWalletSource.h"
#include "ui/fixtures/Doubles.h"
#include "ui/fixtures/SampleSwaps.h"

#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>
#include <mutex>

// Relay answers 41.2 USDC for 1.25 dollars with the new-account charge; Arbitrum gas is there.
class QuickFundRoutes final : public brisel::app::FundRoutes {
 public:
  brisel::wallet::Relay::Quote relayQuote(const brisel::wallet::Relay::Place&,
                                          const std::optional<brisel::wallet::Token>&,
                                          const brisel::wallet::Relay::Place&,
                                          const std::optional<brisel::wallet::Token>&,
                                          brisel::wallet::UInt128, const std::string&, const std::string&,
                                          std::stop_token) override {
    brisel::wallet::Relay::Quote quote;
    quote.amountOut = "41.2";
    quote.feeUSD = 1.25;
    quote.setupUSD = 1.20;
    return quote;
  }
  brisel::wallet::BridgeGas arbitrumBridgeGas(const brisel::wallet::EVMAddress&, std::stop_token) override {
    return {.have = 1'000'000'000'000'000, .need = 1'000'000'000};
  }
  // A deposit stopped halfway, as the tests set it; nothing moves here.
  std::optional<brisel::wallet::PendingHyperliquidDeposit> pendingDeposit(
      const brisel::platform::Uuid&) override {
    std::lock_guard hold(lock);
    return pending;
  }
  std::optional<brisel::wallet::UInt128> hyperliquidLanded(const brisel::platform::Uuid&,
                                                           std::stop_token) override {
    std::lock_guard hold(lock);
    return landed;
  }

  std::mutex lock;
  std::optional<brisel::wallet::PendingHyperliquidDeposit> pending;
  std::optional<brisel::wallet::UInt128> landed;
};

class FundingQuickFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* app READ app CONSTANT)

 public:
  FundingQuickFixture(brisel::platform::MainExecutor& main,
                      std::shared_ptr<brisel::platform::UserDefaults> defaults,
                      brisel::cloud::CloudSettings& cloud, std::function<brisel::cloud::VeskAICloud()> client,
                      const std::filesystem::path& folder)
      : source_(std::make_shared<brisel::app::FixedWalletSource>()) {
    auto record = brisel::fixtures::walletRecord("Main", 1);
    record.evmAddress = "0xf39Fd6e51aad88F6F4ce6aB8827279cffFb92266";
    record.solanaAddress = "7EcDhSYGxXyscszYEp35KHN8vvw3svAuLKTzXwCFLtV";
    source_->records = {record};
    source_->prices["USDC"] = {1, std::nullopt};
    source_->prices["SOL"] = {150, std::nullopt};
    auto parts =
        brisel::fixtures::rootParts(main, std::move(defaults), cloud, std::move(client),
                                    std::make_shared<brisel::fixtures::SilentAgent>(), source_, folder);
    routes_ = std::make_shared<QuickFundRoutes>();
    parts.fundRoutes = routes_;
    swaps_ = std::make_shared<brisel::fixtures::SampleSwaps>(main);
    swaps_->setAnswers({.signedQuotes = true});
    parts.swapRoutes = swaps_;
    root_ = std::make_unique<brisel::app::AppRoot>(std::move(parts));
    root_->model()->setUser("ada");
  }
  ~FundingQuickFixture() override { root_->passwords()->close(); }

  QObject* app() const { return root_.get(); }

  // No goal; the wallet holds `funded` USDC on Arbitrum and 1 SOL, or only 0.5 USDC; balances read.
  Q_INVOKABLE void reset(bool funded) {
    root_->model()->setFundGoal(std::nullopt);
    auto& mine = source_->balances[source_->records.front().id.uuidString()];
    mine.clear();
    using brisel::wallet::Chain;
    mine[Chain::arbitrum().id] = {
        {Chain::arbitrum(), Chain::arbitrum().token("USDC"), funded ? 42'000'000u : 500'000u}};
    mine[Chain::solana().id] = {{Chain::solana(), std::nullopt, funded ? 1'000'000'000u : 0u}};
    root_->wallets()->reloadLocal();
    root_->wallets()->refresh();
  }
  // "wallet", "hl" or "<chain id>-<symbol>".
  Q_INVOKABLE void setGoal(const QString& goal) {
    using Goal = brisel::app::AppModel::FundGoal;
    const auto text = goal.toStdString();
    if (text == "wallet") return root_->model()->setFundGoal(Goal::wallet);
    if (text == "hl") return root_->model()->setFundGoal(Goal::hyperliquid);
    const auto dash = text.find('-');
    root_->model()->setFundGoal(Goal::token(text.substr(0, dash), text.substr(dash + 1)));
  }
  Q_INVOKABLE bool hasGoal() const { return root_->model()->fundGoal().has_value(); }
  // The approval on screen: its title, or "".
  Q_INVOKABLE QString approvalTitle() const {
    const auto& approval = root_->model()->approval();
    return approval ? QString::fromStdString(approval->title) : QString();
  }
  Q_INVOKABLE void dismissApproval() { root_->model()->setApproval(std::nullopt); }
  // Main's deposit stopped halfway `age` seconds ago, of which `landed` base units arrived (below 0:
  // none); `age` below 0 leaves no record.
  Q_INVOKABLE void setUnfinished(double age, double landed) {
    std::lock_guard hold(routes_->lock);
    routes_->pending.reset();
    routes_->landed.reset();
    if (age < 0) return;
    routes_->pending = brisel::wallet::PendingHyperliquidDeposit{
        source_->records.front().id, "25000000", "0", "24500000", brisel::platform::Date::now().adding(-age)};
    if (landed >= 0) routes_->landed = static_cast<brisel::wallet::UInt128>(landed);
  }
  // Any-chain deposits: the memo live quotes carry ("" for none), the ledger forgotten and nothing
  // hidden; the tracker's status of the sample deposit ("" for none); whether it is in the ledger,
  // hidden, and the quotes asked.
  Q_INVOKABLE void resetIntents(const QString& memo) {
    swaps_->setAnswers(
        {.signedQuotes = true, .memo = memo.isEmpty() ? std::nullopt : std::optional(memo.toStdString())});
    swaps_->swaps.clear();
    root_->intents()->setHidden({});
    root_->intents()->setStates({});
    root_->intents()->reload();
  }
  Q_INVOKABLE void setDepositStatus(const QString& status) {
    std::map<std::string, brisel::wallet::IntentsSwapState> states;
    if (const auto raw = brisel::wallet::IntentsStatus::fromRawValue(status.toStdString())) {
      brisel::wallet::IntentsSwapState state;
      state.status = *raw;
      state.knownStatus = true;
      states[brisel::fixtures::SampleSwaps::sampleDeposit] = state;
    }
    root_->intents()->setStates(std::move(states));
  }
  Q_INVOKABLE bool depositRecorded() const {
    for (const auto& swap : swaps_->swaps)
      if (swap.depositAddress == brisel::fixtures::SampleSwaps::sampleDeposit) return true;
    return false;
  }
  Q_INVOKABLE bool depositHidden() const {
    return root_->intents()->hidden().count(brisel::fixtures::SampleSwaps::sampleDeposit) > 0;
  }
  Q_INVOKABLE int intentsAsked() const { return swaps_->intentsAsked(); }

  // 2.5 SOL more lands in Main.
  Q_INVOKABLE void deposit() {
    using brisel::wallet::Chain;
    auto& sol = source_->balances[source_->records.front().id.uuidString()][Chain::solana().id];
    sol = {{Chain::solana(), std::nullopt, 3'500'000'000u}};
  }

 private:
  std::shared_ptr<brisel::app::FixedWalletSource> source_;
  std::shared_ptr<QuickFundRoutes> routes_;
  std::shared_ptr<brisel::fixtures::SampleSwaps> swaps_;
  std::unique_ptr<brisel::app::AppRoot> root_;
};
