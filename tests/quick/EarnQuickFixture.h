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
    auto parts =
        brisel::fixtures::rootParts(main, std::move(defaults), cloud, std::move(client),
                                    std::make_shared<brisel::fixtures::SilentAgent>(), source, folder);
    brisel::fixtures::earnParts(parts, folder, brisel::fixtures::earnPools());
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
  // Back to the start: no sheet, no goal, no approval, the Earn page.
  Q_INVOKABLE void reset() {
    root_->earn()->closeDeposit();
    root_->earn()->setAmount(std::nullopt);
    root_->model()->setFundGoal(std::nullopt);
    root_->model()->setApproval(std::nullopt);
    root_->model()->setTabRequest(std::nullopt);
    root_->model()->openPage("earn");
  }

 private:
  std::unique_ptr<brisel::app::AppRoot> root_;
};
