#pragma once

// The Earn page's root for the Qt Quick tests (earnFixtures.app): two wallets holding USDC on Base,
// a yields feed that starts with the fixture pools, and a deposit wallet whose reads answer at once;
// with the few operations the tests need that QML cannot reach.

#include "app/AppRoot.h"
#include "core/records/Action.h"
#include "ui/fixtures/Doubles.h"
#include "ui/fixtures/EarnFixtures.h"

#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>

class EarnQuickFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* app READ app CONSTANT)

 public:
  EarnQuickFixture(brisel::platform::MainExecutor& main,
                   std::shared_ptr<brisel::platform::UserDefaults> defaults,
                   brisel::cloud::CloudSettings& cloud, std::function<brisel::cloud::VeskAICloud()> client,
                   const std::filesystem::path& folder) {
    auto source = std::make_shared<brisel::app::FixedWalletSource>();
    brisel::fixtures::earnWallets(*source);
    source_ = source;
    auto parts =
        brisel::fixtures::rootParts(main, std::move(defaults), cloud, std::move(client),
                                    std::make_shared<brisel::fixtures::SilentAgent>(), source, folder);
    wallet_ = brisel::fixtures::earnParts(parts, folder, brisel::fixtures::earnPools(),
                                          brisel::fixtures::earnDeposits());
    root_ = std::make_unique<brisel::app::AppRoot>(std::move(parts));
    root_->model()->setUser("ada");
    root_->wallets()->refresh();
  }
  ~EarnQuickFixture() override { root_->passwords()->close(); }

  QObject* app() const { return root_.get(); }

  // Follows an in-app link as a reply's button does.
  Q_INVOKABLE void follow(const QString& link) {
    brisel::core::Action action("Review deposit");
    action.open = link.toStdString();
    root_->model()->run(action);
  }
  // "wallet", "hyperliquid", "token:<chain id>:<symbol>" or "" for none.
  Q_INVOKABLE QString fundGoal() const {
    const auto& goal = root_->model()->fundGoal();
    if (!goal) return {};
    using Kind = brisel::app::AppModel::FundGoal::Kind;
    if (goal->kind == Kind::wallet) return "wallet";
    if (goal->kind == Kind::hyperliquid) return "hyperliquid";
    return QString::fromStdString("token:" + goal->chain + ":" + goal->symbol);
  }
  Q_INVOKABLE QString approvalTitle() const {
    const auto& approval = root_->model()->approval();
    return approval ? QString::fromStdString(approval->title) : QString();
  }
  // What the Earn wallet answers for the deposits: "fixture" (two rows, Arbitrum unreachable),
  // "none" (nothing anywhere) or "unreachable" (nothing, Base unreachable).
  Q_INVOKABLE void setDeposits(const QString& kind) {
    brisel::wallet::AavePositions deposits;
    if (kind == "fixture") deposits = brisel::fixtures::earnDeposits();
    if (kind == "unreachable") deposits.failed = {brisel::wallet::Chain::base()};
    wallet_->setDeposits(std::move(deposits));
  }
  // Takes every wallet away (true) or brings the two back; the wallet list is read again.
  Q_INVOKABLE void setNoWallets(bool none) {
    source_->records.clear();
    if (!none) {
      brisel::app::FixedWalletSource fresh;
      brisel::fixtures::earnWallets(fresh);
      source_->records = fresh.records;
    }
    root_->wallets()->refresh();
  }
  Q_INVOKABLE QString lastUserText() const {
    const auto& messages = root_->model()->messages();
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
      if (it->role == brisel::core::Message::Role::user) return QString::fromStdString(it->text);
    return {};
  }
  // Back to the start: no sheet, no goal, no approval, the Earn page.
  Q_INVOKABLE void reset() {
    setDeposits("fixture");
    if (source_->records.empty()) setNoWallets(false);
    root_->earn()->closeDeposit();
    root_->earn()->setAmount(std::nullopt);
    root_->model()->setFundGoal(std::nullopt);
    root_->model()->setApproval(std::nullopt);
    root_->model()->setTabRequest(std::nullopt);
    root_->model()->openPage("earn");
  }

 private:
  std::shared_ptr<brisel::app::FixedWalletSource> source_;
  std::shared_ptr<brisel::fixtures::FixtureEarnWallet> wallet_;
  std::unique_ptr<brisel::app::AppRoot> root_;
};
