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
#include "wallet/service/AddressBook.h"
#include "wallet/service/SpendLimit.h"
#include "wallet/service/SpendPolicy.h"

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
      // BONX is not in the verified list above, so only a search turns it up.
      fake_.search["bon"] = json::array(
          {spotToken("Bonk111111111111111111111111111111111111111", "BONK", 0.00002, 2e6),
           spotToken("Bonx111111111111111111111111111111111111111", "BONX", 1, 90000, 0, {}, false)});
      // Asking for BONX by its exact mint gives the same two results, so that answer contains BONK
      // as well.
      fake_.search["Bonx111111111111111111111111111111111111111"] = fake_.search["bon"];
      // Amounts are base units as text. At 6 decimals the first owner has 5000 BONK ($0.10) and 20
      // JUP ($18), and the second has 3 RAY ($6).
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
      // This compares pointers, not text. It works because the pair carries the very constant
      // firstOwner; an equal string written out elsewhere need not match.
      record.name = owner == firstOwner ? "Main" : "Second";
      record.solanaAddress = owner;
      source_->records.push_back(record);
    }
    // The first wallet pays: 100 USDC and 2 SOL on Solana, SOL at $150, a spending policy.
    const auto& solana = brisel::wallet::Chain::solana();
    source_->balances[source_->records[0].id.uuidString()][solana.id] = {
        {solana, *solana.token("USDC"), brisel::wallet::UInt128(100'000'000)},
        {solana, std::nullopt, brisel::wallet::UInt128(2'000'000'000)}};
    source_->prices["SOL"] = {150, std::nullopt};
    source_->prices["USDC"] = {1, std::nullopt};
    source_->spending.emplace(std::make_shared<brisel::wallet::SpendLimit>(defaults),
                              std::make_shared<brisel::wallet::AddressBook>(defaults), defaults);
    // defaults is moved away in this call, so the spending policy, which shares it, has to be
    // built before.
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
    // The lambda keeps its own share of the client, which therefore lives on after the constructor
    // returns.
    parts.spotQuote = [quotes](const brisel::wallet::Jupiter::Token& from,
                               const brisel::wallet::Jupiter::Token& to, std::uint64_t amount, int bps,
                               std::stop_token stop) { return quotes->quote(from, to, amount, bps, stop); };
    root_ = std::make_unique<brisel::app::AppRoot>(std::move(parts));
    root_->model()->setUser("ada");
    root_->wallets()->refresh();
  }
  // Runs before any member is destroyed, so a route that a test left held does not stay held while
  // root_ is torn down.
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
  // The open review's title ("" for none), and closing it unperformed.
  Q_INVOKABLE QString reviewTitle() const {
    const auto& approval = root_->model()->approval();
    return approval ? QString::fromStdString(approval->title) : QString();
  }
  Q_INVOKABLE void closeReview() { root_->model()->setApproval(std::nullopt); }
  // What an approved buy leaves: the book's trade of the first wallet and its result, as the buy
  // flow reports them once the tokens arrived.
  Q_INVOKABLE void finishBuy(const QString& mint, const QString& symbol, const QString& units, double usd,
                             double got) {
    // The trade belongs to whichever wallet is first at the time of the call, so after
    // switchWallet() it is the other one's. trades_ is raised before it is used: the first trade
    // gets "Sig1", the next "Sig2", and no two share a signature.
    brisel::app::SpotTrade trade{source_->records[0].id.uuidString(),
                                 mint.toStdString(),
                                 symbol.toStdString(),
                                 units.toStdString(),
                                 6,
                                 usd,
                                 false,
                                 brisel::platform::Date::now(),
                                 "Sig" + std::to_string(++trades_)};
    // got and units come from the caller separately and are not compared, so a test has to pass
    // amounts that agree. The text keeps whole dollars only: a usd of 25 gives "≈ $25.00 in USDC".
    brisel::app::SolanaHoldings::Done done{brisel::platform::Uuid::random(),
                                           mint.toStdString(),
                                           symbol.toStdString(),
                                           got,
                                           symbol.toStdString(),
                                           false,
                                           "\u2248 $" + std::to_string(static_cast<int>(usd)) + ".00 in USDC",
                                           brisel::platform::Date::now()};
    root_->spotHoldings()->finished(trade, done);
  }
  // A third wallet comes first, whose Solana balances no read reaches (Solana's reads fail from now).
  Q_INVOKABLE void addUnreadWallet() {
    brisel::wallet::WalletRecord record;
    record.id = *brisel::platform::Uuid::parse("8B9619FF-8B86-D011-B42D-00C04FC964FF");
    record.name = "Unread";
    record.solanaAddress = "Third111111111111111111111111111111111111";
    // The former first wallet moves to records[1], which changes the wallets that finishBuy() and
    // switchWallet() act on.
    source_->records.insert(source_->records.begin(), record);
    // The failure is set for the whole chain, so the other wallets' Solana reads fail too. It has
    // to be in place before refresh() starts reading, and nothing here takes it back.
    source_->failing.insert(brisel::wallet::Chain::solana().id);
    root_->wallets()->refresh();
  }
  // The second wallet comes first.
  Q_INVOKABLE void switchWallet() {
    // Trades the first two places, so a second call puts them back. Balances are filed under the
    // wallet's id, not its place, and need no change.
    std::swap(source_->records[0], source_->records[1]);
    root_->wallets()->reloadLocal();
  }

 private:
  brisel::test::SpotFake fake_;
  std::shared_ptr<brisel::app::FixedWalletSource> source_;
  // Declared after fake_ and source_ and so destroyed before them, while the server and the
  // wallets it uses still exist.
  std::unique_ptr<brisel::app::AppRoot> root_;
  int trades_ = 0;
};
