#pragma once

// The Trade page's view tests: an app root whose market reads go to a local stand-in of
// Hyperliquid's info endpoint (its markets HYPE, BTC, ETH, SOL and the builder dex's TSLA and GOLD),
// with controls the QML tests call: take the endpoint down and up, count its requests, and mark the
// app model busy as a running reply does. A wallet can be added, kept in a real key vault whose
// password the root's password dialog asks for; its Hyperliquid account and order answers come from
// a second stand-in (info and exchange), which the tests set and count.

#include "app/AppRoot.h"
#include "app/wallets/FixedWalletSource.h"
#include "support/PerpInfoFake.h"
#include "wallet/HyperliquidFake.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/market/TradeAPI.h"

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class TradeFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(brisel::app::AppRoot* app READ app CONSTANT)
 public:
  // Makes the parts of a root; the fixture points its market reads at the stand-in.
  using Parts = std::function<brisel::app::AppRoot::Parts()>;
  TradeFixture(const Parts& parts, const std::filesystem::path& folder);
  ~TradeFixture() override;

  brisel::app::AppRoot* app() { return app_.get(); }
  Q_INVOKABLE void setDown(bool down) { fake_.setDown(down); }
  // "ok", "fail", "malformed" or "held" for a kind ("perps", "book", "trades", "candles").
  Q_INVOKABLE void setMode(const QString& kind, const QString& mode);
  Q_INVOKABLE void release() { fake_.release(); }
  Q_INVOKABLE int count(const QString& kindAtCoin) const { return fake_.count(kindAtCoin.toStdString()); }
  Q_INVOKABLE QStringList intervals() const;
  Q_INVOKABLE void setBusy(bool busy);

  // The wallet "Trading" (password "correct horse") joins the wallet list, or leaves it.
  Q_INVOKABLE void setWallet(bool present);
  // The account's value and free balance; a down account read answers 500.
  Q_INVOKABLE void setAccount(double value, double free);
  Q_INVOKABLE void setAccountDown(bool down);
  // The account's HYPE position (size 0: none) and its orders: a take profit (11), a stop loss (12)
  // and a limit buy (13), or none. A cancel takes its order off the list.
  Q_INVOKABLE void setPosition(double size, double value);
  Q_INVOKABLE void setOrders(bool present);
  // The funding the HYPE position has paid since it opened (none: the account leaves it out).
  Q_INVOKABLE void setFunding(const QVariant& sinceOpen);
  // The exchange's answer to the next orders: "filled" (all of it at 40.1; a reduce-only fill takes
  // its size off the position) or "resting" (order 7).
  Q_INVOKABLE void setOrderAnswer(const QString& answer);
  // Account reads of the main markets, and order and cancel actions posted.
  Q_INVOKABLE int accountReads() const;
  Q_INVOKABLE int ordersPosted() const;
  Q_INVOKABLE int cancelsPosted() const;
  // "hyperliquid" while the add-funds goal is Hyperliquid, another word for another goal, "" for none.
  Q_INVOKABLE QString fundGoal() const;
  // No goal, no approval, no result, no error; a wallet-page request cleared.
  Q_INVOKABLE void resetOrders();

 private:
  brisel::wallet::test::HyperliquidFake::Answer answer(const std::string& path, const nlohmann::json& body);

  brisel::test::PerpInfoFake fake_;
  mutable std::mutex mutex_;
  double value_ = 1000, free_ = 1000;
  bool accountDown_ = false;
  std::string order_ = "filled";
  double size_ = 0, positionValue_ = 0;
  std::optional<double> funding_;
  nlohmann::json orders_ = nlohmann::json::array();
  brisel::wallet::test::HyperliquidFake hl_;
  std::unique_ptr<const brisel::wallet::TradeAPI> tradeAPI_;
  std::shared_ptr<brisel::app::PasswordPrompt> passwords_;
  std::unique_ptr<brisel::wallet::KeyVault> vault_;
  brisel::wallet::WalletRecord record_;
  std::shared_ptr<brisel::app::FixedWalletSource> source_ =
      std::make_shared<brisel::app::FixedWalletSource>();
  std::unique_ptr<brisel::app::AppRoot> app_;
};
