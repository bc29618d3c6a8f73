#pragma once

// The Solana tokens section's root for the Qt Quick tests (spotHoldingsFixtures.app): the first
// wallet's token accounts live on the local Solana runtime that scripts/with-services starts
// (BRISEL_TEST_SVM_RPC), made afresh with random mints for each test file: two tokens with a price
// ($30 and $10) and two without (BONK and abc). Jupiter's search, price API and quotes are a local
// stand-in. `missing` names what is not there when the runtime is not running.

#include "app/AppRoot.h"
#include "app/wallets/FixedWalletSource.h"
#include "platform/Random.h"
#include "support/SpotFakes.h"
#include "ui/fixtures/Doubles.h"
#include "wallet/defi/Jupiter.h"
#include "wallet/market/SolanaTokenReads.h"
#include "wallet/rpc/HttpRpcTransport.h"
#include "wallet/service/AddressBook.h"
#include "wallet/service/SpendLimit.h"
#include "wallet/service/SpendPolicy.h"
#include "wallet/solana/SolanaPublicKey.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QObject>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

class SpotHoldingsQuickFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* app READ app CONSTANT)
  Q_PROPERTY(QString missing READ missing CONSTANT)
  Q_PROPERTY(QString thirty READ thirty CONSTANT)
  Q_PROPERTY(QString ten READ ten CONSTANT)
  Q_PROPERTY(QString bonk READ bonk CONSTANT)
  Q_PROPERTY(QString abc READ abc CONSTANT)

 public:
  // Only keeps its arguments, since build() runs later. main and cloud are held by reference and
  // have to outlive the fixture.
  SpotHoldingsQuickFixture(brisel::platform::MainExecutor& main,
                           std::shared_ptr<brisel::platform::UserDefaults> defaults,
                           brisel::cloud::CloudSettings& cloud,
                           std::function<brisel::cloud::VeskAICloud()> client,
                           const std::filesystem::path& folder)
      : main_(main),
        defaults_(std::move(defaults)),
        cloud_(cloud),
        client_(std::move(client)),
        folder_(folder) {}
  ~SpotHoldingsQuickFixture() override { fake_.release(); }

  // Built when a test first asks, so test files that never use it leave the runtime alone.
  QObject* app() {
    build();
    return root_.get();
  }
  // The text is settled by the first build and does not change after it, as a CONSTANT property
  // requires. It is empty when the set-up worked.
  QString missing() {
    build();
    return missing_;
  }
  QString thirty() {
    build();
    return QString::fromStdString(thirty_);
  }
  QString ten() {
    build();
    return QString::fromStdString(ten_);
  }
  QString bonk() {
    build();
    return QString::fromStdString(bonk_);
  }
  QString abc() {
    build();
    return QString::fromStdString(abc_);
  }

  // The open review's title ("" for none), and closing it unperformed.
  Q_INVOKABLE QString reviewTitle() const {
    const auto& approval = root_->model()->approval();
    return approval ? QString::fromStdString(approval->title) : QString();
  }
  Q_INVOKABLE void closeReview() { root_->model()->setApproval(std::nullopt); }
  // The last quote's "amount inputMint>outputMint".
  Q_INVOKABLE QString lastQuote() {
    // Only quotePairs is checked for being empty, so the two lists have to grow together. A quote
    // of 1000000 from A to B reads "1000000 A>B".
    std::lock_guard guard(fake_.lock);
    if (fake_.quotePairs.empty()) return {};
    return QString::fromStdString(fake_.quoteAmounts.back() + " " + fake_.quotePairs.back());
  }
  Q_INVOKABLE int quotes() {
    std::lock_guard guard(fake_.lock);
    return static_cast<int>(fake_.quotePairs.size());
  }

 private:
  void build() {
    if (built_) return;
    // Set before the work, so a failed set-up is not tried again: later reads give the same
    // message and a null app.
    built_ = true;
    using brisel::test::spotToken;
    using nlohmann::json;
    const char* rpc = std::getenv("BRISEL_TEST_SVM_RPC");
    if (!rpc) {
      missing_ = "BRISEL_TEST_SVM_RPC is not set: run the tests under scripts/with-services";
      return;
    }
    rpc_ = rpc;
    owner_ = randomKey();
    const std::string authority = randomKey();
    thirty_ = randomKey();
    ten_ = randomKey();
    bonk_ = randomKey();
    abc_ = randomKey();
    try {
      // Base units at 6 decimals: 30'000'000 is 30 tokens, which at the price of 1 set below makes
      // $30; the others are 10, 7 and 5 tokens. A mint has to exist before tokens of it can be
      // issued.
      for (const auto& [mint, amount] : {std::pair{thirty_, 30'000'000}, std::pair{ten_, 10'000'000},
                                         std::pair{bonk_, 7'000'000}, std::pair{abc_, 5'000'000}}) {
        admin("brisel_createMint", {mint, 6, authority});
        admin("brisel_mintTo", {owner_, mint, amount});
      }
    } catch (const std::exception& e) {
      // Returning here leaves root_ null, although the mint keys are already filled in.
      missing_ = QString::fromStdString(std::string("the Solana runtime refused the set-up: ") + e.what());
      return;
    }
    {
      std::lock_guard guard(fake_.lock);
      // No verified list: every name comes from the search of the held mints, as for tokens off it.
      std::vector<std::string> mints = {thirty_, ten_, bonk_, abc_};
      // The search answers are keyed by the whole query text, so the mints, which are random, have
      // to be put in a fixed order: C, A and B give "A,B,C".
      std::sort(mints.begin(), mints.end());
      std::string joined;
      for (const auto& m : mints) joined += (joined.empty() ? "" : ",") + m;
      fake_.search[joined] =
          json::array({spotToken(thirty_, "RAY", 1, 5e6), spotToken(ten_, "JUP", 1, 5e6),
                       spotToken(bonk_, "BONK", 0, 10), spotToken(abc_, "abc", 0, 10, 0, {}, false)});
      // BONK and abc are left out here and have a price of 0 above, so neither answer gives them
      // one.
      fake_.prices = {{thirty_, 1}, {ten_, 1}};
    }
    auto source = std::make_shared<brisel::app::FixedWalletSource>();
    brisel::wallet::WalletRecord record;
    record.id = *brisel::platform::Uuid::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    record.name = "Main";
    record.solanaAddress = owner_;
    source->records.push_back(record);
    // The sale's checks read the wallet's SOL on Solana: 2 SOL at $150.
    const auto& solana = brisel::wallet::Chain::solana();
    // SOL has 9 decimals, so this is 2 SOL. The nullopt in place of a token means the chain's own
    // coin.
    source->balances[record.id.uuidString()][solana.id] = {
        {solana, std::nullopt, brisel::wallet::UInt128(2'000'000'000)}};
    source->prices["SOL"] = {150, std::nullopt};
    source->spending.emplace(std::make_shared<brisel::wallet::SpendLimit>(defaults_),
                             std::make_shared<brisel::wallet::AddressBook>(defaults_), defaults_);
    auto parts =
        brisel::fixtures::rootParts(main_, defaults_, cloud_, client_,
                                    std::make_shared<brisel::fixtures::SilentAgent>(), source, folder_);
    auto http = std::make_shared<const brisel::wallet::MarketHTTP>(brisel::wallet::MarketHTTP::Options{});
    parts.jupiter = std::make_shared<const brisel::wallet::JupiterTokenAPI>(http, fake_.origin());
    parts.solanaReads =
        std::make_shared<const brisel::wallet::SolanaTokenReads>(brisel::wallet::SolanaTokenReads::Options{
            .rpc = rpc_,
            .transport = std::make_shared<brisel::wallet::HttpRpcTransport>(
                std::make_shared<brisel::platform::HttpSession>()),
            .http = http,
            .priceBase = fake_.origin()});
    auto quotes = std::make_shared<const brisel::wallet::Jupiter::Client>(
        fake_.origin(), std::make_shared<brisel::platform::HttpSession>());
    parts.spotQuote = [quotes](const brisel::wallet::Jupiter::Token& from,
                               const brisel::wallet::Jupiter::Token& to, std::uint64_t amount, int bps,
                               std::stop_token stop) { return quotes->quote(from, to, amount, bps, stop); };
    source_ = source;
    // The parts are moved into the root here, so each replacement above has to be made first.
    root_ = std::make_unique<brisel::app::AppRoot>(std::move(parts));
    root_->model()->setUser("ada");
    root_->wallets()->refresh();
  }

  static std::string randomKey() {
    // Fresh random bytes keep this fixture's mints and balances apart from those that earlier test
    // files left on a runtime that is still up. No private key is made for them.
    brisel::wallet::SolanaPublicKey::Bytes32 bytes;
    brisel::platform::secureRandomBytes(bytes);
    return brisel::wallet::SolanaPublicKey(bytes).description();
  }
  void admin(const std::string& method, const nlohmann::json& params) const {
    httplib::Client http(rpc_);
    const auto answer = http.Post(
        "/", nlohmann::json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}}.dump(),
        "application/json");
    // JSON-RPC can report a refused call in an "error" member with status 200, so both are
    // checked. A body that is not JSON makes parse throw; build() catches that as well.
    if (!answer || answer->status != 200) throw std::runtime_error(method + " failed");
    if (nlohmann::json::parse(answer->body).contains("error"))
      throw std::runtime_error(method + ": " + answer->body);
  }

  brisel::platform::MainExecutor& main_;
  std::shared_ptr<brisel::platform::UserDefaults> defaults_;
  brisel::cloud::CloudSettings& cloud_;
  std::function<brisel::cloud::VeskAICloud()> client_;
  std::filesystem::path folder_;
  bool built_ = false;
  // Declared before root_ and so destroyed after it, which keeps the server there for as long as
  // the app may call it.
  brisel::test::SpotFake fake_;
  std::string rpc_, owner_, thirty_, ten_, bonk_, abc_;
  QString missing_;
  std::shared_ptr<brisel::app::FixedWalletSource> source_;
  std::unique_ptr<brisel::app::AppRoot> root_;
};
