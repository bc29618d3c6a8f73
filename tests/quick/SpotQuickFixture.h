#pragma once

// The Spot and Memes screens' root for the Qt Quick tests (spotFixtures.app): Jupiter's token API,
// price API and quotes and a Solana node's token-account read on one local stand-in, two wallets
// with Solana addresses (the first holds BONK and JUP), with the few controls the tests need that
// QML cannot reach: hold and release the node, put another wallet first, count requests.

#include "app/AppRoot.h"
#include "app/wallets/FixedWalletSource.h"
#include "support/SpotFakes.h"
#include "ui/fixtures/Doubles.h"
#include "wallet/defi/Jupiter.h"
#include "wallet/market/SolanaTokenReads.h"
#include "wallet/rpc/HttpRpcTransport.h"

#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>

class SpotQuickFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* app READ app CONSTANT)

 public:
  static constexpr const char* firstOwner = "Owner1111111111111111111111111111111111111";
  static constexpr const char* secondOwner = "Second11111111111111111111111111111111111";

  SpotQuickFixture(brisel::platform::MainExecutor& main,
                   std::shared_ptr<brisel::platform::UserDefaults> defaults,
                   brisel::cloud::CloudSettings& cloud, std::function<brisel::cloud::VeskAICloud()> client,
                   const std::filesystem::path& folder) {
    using brisel::test::spotToken;
    using nlohmann::json;
    {
      std::lock_guard guard(fake_.lock);
      fake_.verified = json::array(
          {spotToken("JUPyiwrYJFskUPiHa7hkeR8VUtAeFoSYbKedZNsDvCN", "JUP", 0.9, 5e6, 900),
           spotToken("Bonk111111111111111111111111111111111111111", "BONK", 0.00002, 2e6, 800),
           spotToken("Ray1111111111111111111111111111111111111111", "RAY", 2, 3e6, 700),
           spotToken("Pepe111111111111111111111111111111111111111", "PEPE", 0.1, 1e6, 600, {"meme"})});
      fake_.search["bon"] = json::array(
          {spotToken("Bonk111111111111111111111111111111111111111", "BONK", 0.00002, 2e6),
           spotToken("Bonx111111111111111111111111111111111111111", "BONX", 1, 90000, 0, {}, false)});
      fake_.search["Bonx111111111111111111111111111111111111111"] = fake_.search["bon"];
      fake_.holdings[firstOwner] = {{"Bonk111111111111111111111111111111111111111", "5000000000"},
                                    {"JUPyiwrYJFskUPiHa7hkeR8VUtAeFoSYbKedZNsDvCN", "20000000"}};
      fake_.holdings[secondOwner] = {{"Ray1111111111111111111111111111111111111111", "3000000"}};
      fake_.prices = {{"Bonk111111111111111111111111111111111111111", 0.00002},
                      {"JUPyiwrYJFskUPiHa7hkeR8VUtAeFoSYbKedZNsDvCN", 0.9},
                      {"Ray1111111111111111111111111111111111111111", 2}};
    }
    source_ = std::make_shared<brisel::app::FixedWalletSource>();
    for (const auto& [id, owner] : {std::pair{"6F9619FF-8B86-D011-B42D-00C04FC964FF", firstOwner},
                                    std::pair{"7A9619FF-8B86-D011-B42D-00C04FC964FF", secondOwner}}) {
      brisel::wallet::WalletRecord record;
      record.id = *brisel::platform::Uuid::parse(id);
      record.name = owner == firstOwner ? "Main" : "Second";
      record.solanaAddress = owner;
      source_->records.push_back(record);
    }
    auto parts =
        brisel::fixtures::rootParts(main, std::move(defaults), cloud, std::move(client),
                                    std::make_shared<brisel::fixtures::SilentAgent>(), source_, folder);
    auto http = std::make_shared<const brisel::wallet::MarketHTTP>(brisel::wallet::MarketHTTP::Options{});
    parts.jupiter = std::make_shared<const brisel::wallet::JupiterTokenAPI>(http, fake_.origin());
    parts.solanaReads =
        std::make_shared<const brisel::wallet::SolanaTokenReads>(brisel::wallet::SolanaTokenReads::Options{
            .rpc = fake_.origin(),
            .transport = std::make_shared<brisel::wallet::HttpRpcTransport>(
                std::make_shared<brisel::platform::HttpSession>()),
            .http = http,
            .priceBase = fake_.origin()});
    auto quotes = std::make_shared<const brisel::wallet::Jupiter::Client>(
        fake_.origin(), std::make_shared<brisel::platform::HttpSession>());
    parts.spotQuote = [quotes](const brisel::wallet::Jupiter::Token& from,
                               const brisel::wallet::Jupiter::Token& to, std::uint64_t amount, int bps,
                               std::stop_token stop) { return quotes->quote(from, to, amount, bps, stop); };
    root_ = std::make_unique<brisel::app::AppRoot>(std::move(parts));
    root_->model()->setUser("ada");
    root_->wallets()->refresh();
  }
  ~SpotQuickFixture() override { fake_.release(); }

  QObject* app() const { return root_.get(); }
  Q_INVOKABLE void hold(const QString& route) { fake_.hold(route.toStdString()); }
  Q_INVOKABLE void release() { fake_.release(); }
  Q_INVOKABLE int count(const QString& route) { return fake_.count(route.toStdString()); }
  Q_INVOKABLE QString lastQuery() {
    std::lock_guard guard(fake_.lock);
    return fake_.queries.empty() ? QString() : QString::fromStdString(fake_.queries.back());
  }
  Q_INVOKABLE QString lastQuoteAmount() {
    std::lock_guard guard(fake_.lock);
    return fake_.quoteAmounts.empty() ? QString() : QString::fromStdString(fake_.quoteAmounts.back());
  }
  // The second wallet comes first.
  Q_INVOKABLE void switchWallet() {
    std::swap(source_->records[0], source_->records[1]);
    root_->wallets()->reloadLocal();
  }

 private:
  brisel::test::SpotFake fake_;
  std::shared_ptr<brisel::app::FixedWalletSource> source_;
  std::unique_ptr<brisel::app::AppRoot> root_;
};
