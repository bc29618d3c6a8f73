// The wallets view model over the real wallet service against the local EVM node (ganache, started
// by scripts/with-services): refreshes asked for during a load fold into one more, and a send
// prepared through the model (or by the assistant's send tool), approved with the wallet password,
// lands on the node; an exchange order books on the same daily limit as the sends.

#include "wallet/LocalEvmNode.h"
#include "wallet/EvmNodeProxy.h"

#include "app/assistant/ToolDesks.h"
#include "app/appmodel/AppModel.h"
#include "app/cards/BatchRuns.h"
#include "app/cards/BatchSendState.h"
#include "app/cards/BatchStore.h"
#include "app/connectors/BinanceOrder.h"
#include "app/shell/Toasts.h"
#include "app/stores/ExchangeAccount.h"
#include "app/NodeWallets.h"
#include "app/wallets/ApprovalReview.h"
#include "app/wallets/WalletServiceSource.h"
#include "app/wallets/WalletsViewModel.h"
#include "core/exchange/Binance.h"
#include "platform/Random.h"
#include "platform/UserDefaults.h"
#include "support/LocalServer.h"
#include "support/ManualExecutor.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/evm/EVMClient.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/rpc/HttpRpcTransport.h"
#include "wallet/service/SpendRule.h"
#include "wallet/tools/BriselToolbox.h"

#include <QCoreApplication>

#include "support/SelfProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <signal.h>
#include <sys/wait.h>

namespace brisel::app::test {
namespace {

using wallet::Chain;
using wallet::UInt128;
constexpr const char* kPassword = NodeWallets::password;
constexpr UInt128 kEther = NodeWallets::ether;

// Base, with its endpoint on the local node (or a proxy in front of it) and test coins.
Chain localBase(const std::string& rpc) {
  Chain base = Chain::base();
  base.rpc = rpc;
  base.chainId = 1337;
  base.explorer = "https://explorer.test";
  base.isTestnet = true;  // test coins: no price needed for the user's own batch
  return base;
}

// The batch store's list as the app keeps it: one text in the user defaults.
BatchStore::Storage storedIn(std::shared_ptr<platform::UserDefaults> defaults) {
  return {.read = [defaults] { return defaults->string(BatchStore::key); },
          .write = [defaults](const std::string& text) { defaults->set(BatchStore::key, text); }};
}

struct NoToasts final : Toasts {
  void show(const std::string&, std::optional<Kind>) override {}
};

// The program's source, with its balance reads counted.
class CountingSource final : public WalletsViewModel::Source {
 public:
  explicit CountingSource(std::shared_ptr<WalletServiceSource> inner) : inner_(std::move(inner)) {}
  int balanceReads = 0;
  std::vector<wallet::WalletRecord> wallets() override { return inner_->wallets(); }
  void fetchBalances(const wallet::WalletRecord& w, const std::vector<Chain>& chains,
                     std::function<void(wallet::WalletService::FetchedBalances)> done) override {
    ++balanceReads;
    inner_->fetchBalances(w, chains, std::move(done));
  }
  void quotes(std::function<void(std::map<std::string, wallet::PriceQuote>)> done) override {
    inner_->quotes(std::move(done));
  }
  void aavePositions(std::vector<wallet::WalletRecord> w,
                     std::function<void(wallet::AavePositions)> done) override {
    inner_->aavePositions(std::move(w), std::move(done));
  }
  std::vector<wallet::AddressBook::Entry> addressBook() override { return inner_->addressBook(); }
  void prepareSend(const platform::Uuid& id, const Chain& chain, const std::string& to, UInt128 value,
                   const std::optional<wallet::Token>& token,
                   Completion<wallet::PreparedSend> done) override {
    inner_->prepareSend(id, chain, to, value, token, std::move(done));
  }
  void execute(const wallet::PreparedSend& send, Completion<wallet::TxReceipt> done,
               wallet::HandedOver handed) override {
    inner_->execute(send, std::move(done), std::move(handed));
  }

 private:
  std::shared_ptr<WalletServiceSource> inner_;
};

class WalletsModelNode : public testing::Test {
 protected:
  void SetUp() override {
    defaults_ = std::make_shared<platform::UserDefaults>(home_.configHome() / "Brisel" / "defaults.json");
    nodes_.open(main_, defaults_, {"Sender"}, std::nullopt,
                [this](std::shared_ptr<WalletServiceSource> inner) {
                  source_ = std::make_shared<CountingSource>(std::move(inner));
                  return source_;
                });
    if (testing::Test::HasFatalFailure()) return;
    chain_ = nodes_.chain;
    wallet_ = nodes_.records[0];
    model_ = nodes_.vm.get();
    nodes_.fund(wallet_.evmAddress, kEther);
  }

  // Runs both loops (the wallet service's and the model's) until `finished`.
  void runUntil(const std::function<bool()>& finished) { runLoopsUntil(main_, finished); }
  // Puts a wallet list over `services` in place of the fixture's.
  void remodel(WalletsViewModel::Services services) {
    nodes_.vm = std::make_unique<WalletsViewModel>(std::move(services));
    model_ = nodes_.vm.get();
  }
  static wallet::EVMAddress freshAddress() { return NodeWallets::freshAddress(); }

  // A wallet list over the wallet service whose Base row's endpoint is the local node (networks as
  // the assistant names them); gives that row.
  Chain remodelOnBase() {
    Chain base = Chain::base();
    base.rpc = wallet::test::nodeURL();
    base.chainId = 1337;
    base.explorer = "https://explorer.test";
    auto inner = std::make_shared<WalletServiceSource>(
        main_, [this]() -> wallet::WalletService& { return *nodes_.service; }, nullptr);
    inner->setAaveChains({});
    remodel(WalletsViewModel::Services{.source = inner, .defaults = defaults_, .chains = {base}});
    return base;
  }
  // The assistant's send tool over that list. Ether is worth 2000 to the exchange's info endpoint
  // (the tool's own check) and to the wallet's price service, which is down while `pricesDown_` is
  // set.
  struct Assistant {
    Chain base;
    std::unique_ptr<brisel::test::LocalServer> info;
    std::unique_ptr<brisel::test::LocalServer> prices;
    std::unique_ptr<wallet::BriselToolbox> tools;
  };
  Assistant assistantOnBase() {
    Assistant out;
    out.base = remodelOnBase();
    out.info = brisel::test::LocalServer::plain([](httplib::Server& server) {
      server.Post("/info", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(
            R"([{"universe":[{"name":"ETH","maxLeverage":25}]},[{"markPx":"2000","prevDayPx":"2000"}]])",
            "application/json");
      });
    });
    out.prices = brisel::test::LocalServer::plain([this](httplib::Server& server) {
      server.Get("/api/v3/simple/price", [this](const httplib::Request&, httplib::Response& response) {
        if (pricesDown_) {
          response.status = 503;
          return;
        }
        response.set_content(R"({"ethereum":{"usd":2000,"usd_24h_change":0}})", "application/json");
      });
    });
    nodes_.service->setPriceFeed(std::make_shared<wallet::PriceFeed>(
        std::make_shared<platform::HttpSession>(), out.prices->origin(), 0.0));
    out.tools = std::make_unique<wallet::BriselToolbox>(
        wallet::BriselToolbox::cloudLabel, nullptr,
        std::make_shared<wallet::ToolboxContext>(
            std::make_shared<wallet::ToolMarkets>(wallet::ToolMarkets::Options{.info = out.info->origin()})));
    out.tools->setSendDesk(std::make_shared<AppSendDesk>(*model_, main_));
    return out;
  }
  // The user's send of 0.01 ETH on `chain` to `to` (as typed), prepared through the model; none,
  // with the failure added, when it couldn't be.
  std::optional<wallet::PreparedSend> prepareSend(const Chain& chain, const std::string& to) {
    std::optional<wallet::PreparedSend> send;
    bool prepared = false;
    model_->prepareSend(wallet_.id.uuidString(), chain, to, "0.01", "eth",
                        [&](WalletsViewModel::Outcome<wallet::PreparedSend>& outcome) {
                          if (outcome.error) ADD_FAILURE() << "the send wasn't prepared";
                          if (outcome.value) send = std::move(*outcome.value);
                          prepared = true;
                        });
    runUntil([&] { return prepared; });
    return send;
  }
  // The tool's answer to sending 0.01 ETH on Base to `to`, asked on a worker while the loops run.
  core::ToolOutcome askToSend(wallet::BriselToolbox& tools, const wallet::EVMAddress& to) {
    const std::string arguments =
        R"({"to_address":")" + to.checksummed() + R"(","amount":0.01,"symbol":"eth","chain":"Base"})";
    auto call = std::async(std::launch::async, [&] { return tools.run("prepare_send", arguments, {}); });
    runUntil([&] { return call.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return call.get();
  }

  brisel::test::TempHome home_;
  support::ManualExecutor main_;
  std::shared_ptr<platform::UserDefaults> defaults_;
  std::shared_ptr<CountingSource> source_;
  NodeWallets nodes_;
  Chain chain_;
  wallet::WalletRecord wallet_;
  WalletsViewModel* model_ = nullptr;
  std::atomic<bool> pricesDown_{false};
};

TEST_F(WalletsModelNode, RefreshesDuringALoadFoldIntoOneMoreAndEveryCallerReturnsAfterIt) {
  std::vector<int> done;
  model_->refresh([&] { done.push_back(1); });
  model_->refresh([&] { done.push_back(2); });
  model_->refresh([&] { done.push_back(3); });
  runUntil([&] { return done.size() == 3; });
  EXPECT_EQ(source_->balanceReads, 2) << "one load, and one more for the two calls during it";
  EXPECT_EQ(done, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(model_->refreshing());
  const auto rows = model_->holdings(wallet_.id.uuidString(), chain_);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].symbol, "ETH");
  EXPECT_EQ(rows[0].exact, "1");
  EXPECT_FALSE(rows[0].price) << "a test network is never priced";
  ASSERT_TRUE(model_->totalUSD());
  EXPECT_EQ(*model_->totalUSD(), 0);
}

TEST_F(WalletsModelNode, ASendPreparedThroughTheModelIsApprovedWithThePasswordAndLands) {
  const auto to = freshAddress();
  const auto send = prepareSend(chain_, "  " + to.checksummed() + "\n");
  ASSERT_TRUE(send);
  EXPECT_EQ(send->recipient, to.checksummed());

  const core::Approval card = model_->approval(*send);
  EXPECT_EQ(card.kind, "Send on Local");
  EXPECT_EQ(card.title, "Send 0.01 ETH");
  EXPECT_EQ(card.lines.at(0), (std::vector<std::string>{"From", "Sender"}));

  nodes_.auth->willAnswer(kPassword);
  auto hash = std::async(std::launch::async, [&] { return (*card.perform)(); });
  runUntil([&] { return hash.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  const std::string id = hash.get();
  EXPECT_EQ(id.substr(0, 2), "0x");
  EXPECT_EQ(nodes_.auth->prompts().back(), "Send 0.01 ETH on Local");
  EXPECT_EQ(nodes_.node->balance(to), kEther / 100);
  const auto receipt = nodes_.node->rpc().call("eth_getTransactionReceipt", {id});
  EXPECT_EQ(receipt.value("status", ""), "0x1");

  // The refresh the send started shows the new balance.
  runUntil([&] { return !model_->refreshing() && model_->loaded(); });
  const auto rows = model_->holdings(wallet_.id.uuidString(), chain_);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_LT(rows[0].amount, 0.99);
}

// The assistant's send tool prepares it (networks as the assistant names them: a Base row whose
// endpoint is the local node), the approval sheet runs it once the wallet password is given.
TEST_F(WalletsModelNode, ASendTheAssistantPreparesIsApprovedOnTheSheetAndLands) {
  auto assistant = assistantOnBase();
  const auto to = freshAddress();
  const auto outcome = askToSend(*assistant.tools, to);
  EXPECT_EQ(
      outcome.content,
      R"({"amount":"0.01 ETH","executed":false,"kind":"send","network":"Base",)"
      R"("note":"Waiting for the user to approve with your wallet password.","status":"review_opened"})");
  ASSERT_TRUE(outcome.action && outcome.action->approval);

  ApprovalReview sheet;
  sheet.setApproval(*outcome.action->approval);
  EXPECT_EQ(sheet.title().toStdString(), "Send 0.01 ETH");
  sheet.scan();
  ASSERT_TRUE(sheet.canApprove());
  nodes_.auth->willAnswer(kPassword);
  sheet.approve();
  runUntil([&] { return sheet.phaseValue() == ApprovalReview::Phase::done; });
  EXPECT_EQ(sheet.outcomeValue(), ApprovalReview::Outcome::success) << sheet.failure().toStdString();
  EXPECT_EQ(nodes_.auth->prompts().back(), "Send 0.01 ETH on Base");
  EXPECT_EQ(nodes_.node->balance(to), kEther / 100);
}

// With the price service down the wallet has only an older price of ether, which counts toward the
// daily limit but can't hold a send to the assistant's per-move cap. The assistant's send tool says so
// at once, with the sentence its approval would give, and opens no review that can only be refused.
TEST_F(WalletsModelNode, WithThePriceServiceDownTheAssistantsSendOpensNoReview) {
  auto assistant = assistantOnBase();
  pricesDown_ = true;
  // Seen an hour ago, in an earlier start.
  nodes_.limit->notePrices({{"ETH", 2000}}, platform::Date::now().adding(-3600));

  const auto refused = askToSend(*assistant.tools, freshAddress());
  EXPECT_EQ(
      refused.content,
      R"({"note":"Nothing was prepared. Tell the user why.","reasons":["The assistant can't send tokens )"
      R"(without a price. Open Send yourself."],"status":"blocked"})");
  EXPECT_FALSE(refused.action);
  EXPECT_EQ(nodes_.limit->spends().size(), 0u);

  // With a price of now the same ask opens its review.
  pricesDown_ = false;
  const auto opened = askToSend(*assistant.tools, freshAddress());
  EXPECT_EQ(nlohmann::json::parse(opened.content)["status"], "review_opened") << opened.content;
  EXPECT_TRUE(opened.action && opened.action->approval);
}

// An exchange order books through the wallet service's own rule, so it and the wallet's sends draw on
// one daily limit: a send reviewed while the whole limit was left is refused at its approval once an
// order approved meanwhile took most of it, and nothing reaches the node; the order the exchange
// refuses gives its dollars back, and the same send then goes through.
TEST_F(WalletsModelNode, AnExchangeOrderAndASendOnTheNodeDrawOnOneDailyLimit) {
  // Fills every buy for what it was to spend, or refuses it, as the exchange would.
  struct Exchange final : ExchangeAccountReader {
    std::atomic<bool> refuse{false};
    std::atomic<int> orders{0};
    ExchangeAccount account(const platform::SecretBytes&, const platform::SecretBytes&,
                            std::stop_token) override {
      return {};
    }
    ExchangeFill market(const platform::SecretBytes&, const platform::SecretBytes&, const std::string&, bool,
                        std::optional<double> quote, std::optional<double>, std::stop_token) override {
      ++orders;
      if (refuse) throw core::BinanceError::api("Account has insufficient balance.", 400, -2010);
      return {"FILLED", quote.value_or(0) / 60000, quote.value_or(0)};
    }
  };
  auto assistant = assistantOnBase();
  nodes_.limit->setDailyLimitUSD(wallet::Decimal(100));
  const auto to = freshAddress();
  const auto send = prepareSend(assistant.base, to.checksummed());
  ASSERT_TRUE(send);
  ASSERT_EQ(send->usdValue(), wallet::Decimal(20)) << "0.01 ether at 2000";
  const core::Approval sendCard = model_->approval(*send);

  auto exchange = std::make_shared<Exchange>();
  const auto secret = [](std::string_view text) {
    return std::make_shared<const platform::SecretBytes>(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  };
  const auto order = [&] {
    return BinanceOrder::approval({.buy = true, .asset = "BTC", .amount = 90, .price = 60000}, {},
                                  {.exchange = exchange,
                                   .key = secret("key"),
                                   .secret = secret("secret"),
                                   .checkOwner = [](std::string_view) { return wallet::OwnerCheck::passed; },
                                   .rule = model_->spendRule(),
                                   .locale = "en_US"});
  };
  const auto approve = [&](const core::Approval& card) -> std::string {
    auto run = std::async(std::launch::async, [&] { return (*card.perform)(); });
    runUntil([&] { return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    try {
      return run.get();
    } catch (const std::exception& e) {
      return std::string("refused: ") + e.what();
    }
  };

  const auto spent = [&] { return nodes_.limit->spentLast24h(platform::Date::now()); };
  // An order the exchange refused placed nothing: its dollars go back at once.
  exchange->refuse = true;
  EXPECT_EQ(approve(order()), "refused: Account has insufficient balance.");
  EXPECT_EQ(spent(), wallet::Decimal(0));
  exchange->refuse = false;
  EXPECT_EQ(approve(order()), "Bought 0.0015 BTC for 90 USDT");
  EXPECT_EQ(exchange->orders, 2);

  nodes_.auth->willAnswer(kPassword);
  EXPECT_EQ(approve(sendCard), "refused: Only $10 of your $100 daily limit is left.");
  EXPECT_EQ(nodes_.node->balance(to), 0u) << "nothing reached the node";
  EXPECT_EQ(spent(), wallet::Decimal(90));

  // With room for it the same review goes through, counted on the same ledger.
  nodes_.limit->setDailyLimitUSD(wallet::Decimal(110));
  nodes_.auth->willAnswer(kPassword);
  EXPECT_EQ(approve(sendCard).substr(0, 2), "0x");
  EXPECT_EQ(nodes_.node->balance(to), kEther / 100);
  EXPECT_EQ(spent(), wallet::Decimal(110));
}

// A batch the assistant asks for through its tool is kept in the batch store, reviewed, approved with
// one password and followed row by row to done over the model's own row of the network; the node
// holds every payment once, and approving again sends nothing.
TEST_F(WalletsModelNode, ABatchTheAssistantAsksForIsApprovedOnceAndFollowedToDone) {
  remodelOnBase();
  auto prices = brisel::test::LocalServer::plain([](httplib::Server& server) {
    server.Get("/api/v3/simple/price", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(R"({"ethereum":{"usd":2000,"usd_24h_change":0}})", "application/json");
    });
  });
  nodes_.service->setPriceFeed(
      std::make_shared<wallet::PriceFeed>(std::make_shared<platform::HttpSession>(), prices->origin()));

  struct NoToasts final : Toasts {
    void show(const std::string& text, std::optional<Kind>) override { shown.push_back(text); }
    std::vector<std::string> shown;
  } toasts;
  std::optional<std::string> stored;
  BatchStore store({.read = [&] { return stored; }, .write = [&](const std::string& text) { stored = text; }},
                   toasts, batchRunner(*model_), batchAfter(*model_));
  store.setLookUp(batchLookUp(*model_));
  wallet::BriselToolbox tools(wallet::BriselToolbox::cloudLabel, nullptr,
                              std::make_shared<wallet::ToolboxContext>(
                                  std::make_shared<wallet::ToolMarkets>(wallet::ToolMarkets::Options{})));
  tools.setMultisendDesk(std::make_shared<AppMultisendDesk>(
      *model_, main_, [&](const wallet::BatchPlan& plan) { store.add(plan); }));

  std::vector<wallet::EVMAddress> to;
  std::string recipients;
  for (int i = 1; i <= 5; ++i) {
    to.push_back(freshAddress());
    recipients += std::string(i > 1 ? "," : "") + R"({"address":")" + to.back().checksummed() +
                  R"(","amount":"0.00)" + std::to_string(i) + R"("})";
  }
  const std::string arguments = R"({"symbol":"ETH","chain":"Base","recipients":[)" + recipients + "]}";
  auto call = std::async(std::launch::async, [&] { return tools.run("prepare_multisend", arguments, {}); });
  runUntil([&] { return call.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  const auto outcome = call.get();
  ASSERT_TRUE(outcome.action) << outcome.content;
  EXPECT_EQ(outcome.action->title, "Review batch send");
  ASSERT_TRUE(outcome.action->open && outcome.action->open->starts_with("batch:"));
  const std::string id = outcome.action->open->substr(6);
  ASSERT_TRUE(store.plans().contains(id));

  // The review.
  store.review(id);
  BatchSendState sheet;
  sheet.setBatches(&store);
  sheet.setWallets(model_);
  sheet.setPlanId(QString::fromStdString(id));
  sheet.setActive(true);
  EXPECT_EQ(sheet.title(), "Send 0.015 ETH to 5 addresses");
  EXPECT_EQ(sheet.summary().back().toStringList(),
            (QStringList{"Asked for by", "Brisel, from your message"}));
  ASSERT_TRUE(sheet.sheetEnabled()) << (sheet.blocks().isEmpty() ? "" : sheet.blocks()[0].toStdString());
  EXPECT_EQ(sheet.sheetButton(), "Approve and send");

  // Approved with one password, followed row by row.
  std::vector<std::string> seen;
  QObject::connect(&sheet, &BatchSendState::changed, [&] {
    if (seen.empty() || seen.back() != sheet.sheetButton().toStdString())
      seen.push_back(sheet.sheetButton().toStdString());
  });
  const auto prompts = nodes_.auth->prompts().size();
  nodes_.auth->willAnswer(kPassword);
  sheet.start(nullptr);
  runUntil([&] { return !store.running().contains(id); });
  EXPECT_EQ(nodes_.auth->prompts().size(), prompts + 1);
  EXPECT_EQ(nodes_.auth->prompts().back(), "Send 0.015 ETH to 5 addresses on Base");
  EXPECT_FALSE(store.errors().contains(id)) << store.errors().at(id);
  EXPECT_TRUE(sheet.done());
  EXPECT_EQ(sheet.sheetButton(), "Done");
  EXPECT_EQ(sheet.statusText(), "All sent");
  EXPECT_EQ(seen.front(), "Sending 1 of 5");
  EXPECT_NE(std::find(seen.begin(), seen.end(), "Sending 5 of 5"), seen.end());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(nodes_.node->balance(to[i]), kEther / 1000 * (i + 1));
  // The stored list already holds the finished rows.
  ASSERT_TRUE(stored);
  EXPECT_NE(stored->find("\"confirmed\""), std::string::npos);

  // Nothing is left: another approval pays no one twice.
  sheet.start(nullptr);
  runUntil([&] { return !store.running().contains(id); });
  for (int i = 0; i < 5; ++i) EXPECT_EQ(nodes_.node->balance(to[i]), kEther / 1000 * (i + 1));
  EXPECT_EQ(nodes_.auth->prompts().size(), prompts + 1);
}

// Over a proxy that refuses row 3's broadcast: the run stops there with the wallet's sentence, and
// Resume sends rows 3-5 only. Then a run whose row 2 went out unheard (its answer lost) is cut short
// as a quit would: a store made again from what was written finds row 2 sent under its hash, and
// the next run looks it up and sends rows 3-5 only. The node pays every row once.
TEST_F(WalletsModelNode, ABatchStoppedAtRowThreeResumesWithTheRestAndARestartPaysNoRowTwice) {
  wallet::FaultProxy proxy(wallet::test::nodeURL());
  Chain base = Chain::base();
  base.rpc = proxy.url();
  base.chainId = 1337;
  base.explorer = "https://explorer.test";
  base.isTestnet = true;  // test coins: no price needed for the user's own batch
  auto inner = std::make_shared<WalletServiceSource>(
      main_, [this]() -> wallet::WalletService& { return *nodes_.service; }, nullptr);
  inner->setAaveChains({});
  remodel(WalletsViewModel::Services{.source = inner, .defaults = defaults_, .chains = {base}});
  struct NoToasts final : Toasts {
    void show(const std::string&, std::optional<Kind>) override {}
  } toasts;
  std::optional<std::string> stored;
  const auto makeStore = [&] {
    auto store = std::make_unique<BatchStore>(
        BatchStore::Storage{.read = [&] { return stored; },
                            .write = [&](const std::string& text) { stored = text; }},
        toasts, batchRunner(*model_), batchAfter(*model_));
    store->setLookUp(batchLookUp(*model_));
    return store;
  };
  const auto planFive = [&](std::vector<wallet::EVMAddress>& to) {
    std::vector<wallet::BatchRecipient> recipients;
    for (int i = 1; i <= 5; ++i) {
      to.push_back(freshAddress());
      recipients.push_back({to.back().checksummed(), "0.00" + std::to_string(i)});
    }
    std::optional<wallet::BatchPlan> plan;
    inner->planBatch(wallet_.id, base, "ETH", recipients, wallet::ActionOrigin::user, std::string("list.csv"),
                     false,
                     [&](WalletsViewModel::Outcome<wallet::BatchPlan>& outcome) { plan = outcome.get(); });
    runUntil([&] { return plan.has_value(); });
    return *plan;
  };
  const auto paidOnce = [&](const std::vector<wallet::EVMAddress>& to) {
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(nodes_.node->balance(to[i]), kEther / 1000 * (i + 1)) << "row " << i + 1;
  };

  {
    auto store = makeStore();
    std::vector<wallet::EVMAddress> to;
    const auto plan = planFive(to);
    ASSERT_TRUE(plan.canSend()) << (plan.blocks.empty() ? "" : plan.blocks[0]);
    store->add(plan);
    BatchSendState sheet;
    sheet.setBatches(store.get());
    sheet.setPlanId(QString::fromStdString(plan.id));
    proxy.set(wallet::Fault::refused, 3);
    nodes_.auth->willAnswer(kPassword);
    sheet.start(nullptr);
    runUntil([&] { return !sheet.running(); });
    EXPECT_TRUE(sheet.error().startsWith("Row 3 didn't go out: ")) << sheet.error().toStdString();
    EXPECT_EQ(sheet.statusText(), "1 failed");
    EXPECT_EQ(sheet.cardButton(), "Resume");
    EXPECT_EQ(sheet.sheetButton(), "Resume, 3 left");
    EXPECT_EQ(proxy.forwardedBroadcasts(), 2);
    proxy.set(wallet::Fault::none);
    nodes_.auth->willAnswer(kPassword);
    sheet.start(nullptr);
    runUntil([&] { return !sheet.running(); });
    EXPECT_TRUE(sheet.error().isEmpty()) << sheet.error().toStdString();
    EXPECT_TRUE(sheet.done());
    EXPECT_EQ(proxy.forwardedBroadcasts(), 5);  // rows 3, 4 and 5 only
    paidOnce(to);
  }

  std::vector<wallet::EVMAddress> to;
  std::string id;
  {
    auto store = makeStore();
    const auto plan = planFive(to);
    id = plan.id;
    store->add(plan);
    proxy.set(wallet::Fault::answerLost, 2);
    nodes_.auth->willAnswer(kPassword);
    store->run(id);
    runUntil([&] { return !store->running().contains(id); });
    EXPECT_EQ(store->plans().at(id).rows[1].status, wallet::BatchRow::Status::sent);
  }
  // The store the next launch makes reads what was written row by row.
  auto store = makeStore();
  ASSERT_TRUE(store->plans().contains(id));
  const auto& row2 = store->plans().at(id).rows[1];
  EXPECT_EQ(row2.status, wallet::BatchRow::Status::sent);
  ASSERT_TRUE(row2.hash);
  proxy.set(wallet::Fault::none);
  const int before = proxy.forwardedBroadcasts();
  nodes_.auth->willAnswer(kPassword);
  store->run(id);
  runUntil([&] { return !store->running().contains(id); });
  EXPECT_TRUE(store->plans().at(id).done());
  EXPECT_EQ(proxy.forwardedBroadcasts(), before + 3);  // row 2 was looked up, never signed again
  paidOnce(to);
}

// This test program again, as another process over the same data folder and keyring session, running
// the stored batch `id` through the endpoint `rpc` (the test below in its child role). Its output goes
// to `log`.
pid_t startBatchProcess(const std::string& id, const std::string& rpc, const std::filesystem::path& log) {
  return brisel::test::startSelf("WalletsModelNodeProcess.RunsTheStoredBatch",
                                 {"BRISEL_BATCH_CHILD=" + id, "BRISEL_BATCH_RPC=" + rpc}, log);
}

using brisel::test::textOf;

// A run whose process is killed outright the moment the node took row 2, before the process heard
// back (as a crash or a power cut would); a new process over the same data folder and keyring
// resumes it. The node pays each row exactly once.
TEST_F(WalletsModelNode, ABatchWhoseProcessIsKilledAsRowTwoGoesOutResumesInANewProcessAndPaysEachRowOnce) {
  wallet::FaultProxy proxy(wallet::test::nodeURL());
  const Chain base = localBase(proxy.url());
  auto inner = std::make_shared<WalletServiceSource>(
      main_, [this]() -> wallet::WalletService& { return *nodes_.service; }, nullptr);
  inner->setAaveChains({});
  remodel(WalletsViewModel::Services{.source = inner, .defaults = defaults_, .chains = {base}});
  std::vector<wallet::EVMAddress> to;
  std::vector<wallet::BatchRecipient> recipients;
  for (int i = 1; i <= 5; ++i) {
    to.push_back(freshAddress());
    recipients.push_back({to.back().checksummed(), "0.00" + std::to_string(i)});
  }
  std::optional<wallet::BatchPlan> plan;
  inner->planBatch(wallet_.id, base, "ETH", recipients, wallet::ActionOrigin::user, std::string("list.csv"),
                   false,
                   [&](WalletsViewModel::Outcome<wallet::BatchPlan>& outcome) { plan = outcome.get(); });
  runUntil([&] { return plan.has_value(); });
  ASSERT_TRUE(plan->canSend()) << (plan->blocks.empty() ? "" : plan->blocks[0]);
  {
    NoToasts toasts;
    BatchStore store(storedIn(defaults_), toasts, batchRunner(*model_));
    store.add(*plan);
  }

  std::atomic<pid_t> running{-1};
  proxy.afterBroadcast([&](int forwarded) {
    if (forwarded == 2 && running > 0) kill(running, SIGKILL);
  });
  const auto log = home_.root() / "batch-process.log";
  running = startBatchProcess(plan->id, proxy.url(), log);
  ASSERT_GT(running, 0);
  int status = 0;
  ASSERT_EQ(waitpid(running, &status, 0), running);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << textOf(log);
  EXPECT_EQ(proxy.forwardedBroadcasts(), 2);

  running = startBatchProcess(plan->id, proxy.url(), log);
  ASSERT_GT(running, 0);
  ASSERT_EQ(waitpid(running, &status, 0), running);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << textOf(log);
  EXPECT_EQ(proxy.forwardedBroadcasts(), 5) << "rows 3, 4 and 5 only";
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(nodes_.node->balance(to[i]), kEther / 1000 * (i + 1)) << "row " << i + 1;
  // Every row is in the log of what went out (and so in the activity feed) and paid its recipient
  // once, row 2 too, whose process died before its books were written.
  auto books = std::make_shared<platform::UserDefaults>(home_.configHome() / "Brisel" / "defaults.json");
  const auto logged = wallet::SendLog(books).entries();
  const wallet::AddressBook book(books);
  ASSERT_EQ(logged.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    const auto rows = std::count_if(logged.begin(), logged.end(), [&](const wallet::SendLog::Entry& e) {
      return e.recipient == to[i].checksummed() && e.amount == "0.00" + std::to_string(i + 1);
    });
    EXPECT_EQ(rows, 1) << "row " << i + 1;
    const auto paid = book.entry(to[i].checksummed(), wallet::ChainKind::evm);
    ASSERT_TRUE(paid.has_value()) << "row " << i + 1;
    EXPECT_EQ(paid->payments, 1) << "row " << i + 1;
  }
  EXPECT_TRUE(wallet::PendingSends(books).entries().empty());
}

// The process the test above starts: the app's wallet service and batch store over the data folder it
// was given, running one stored batch until it is done or the process is killed.
TEST(WalletsModelNodeProcess, RunsTheStoredBatch) {
  const char* id = std::getenv("BRISEL_BATCH_CHILD");
  const char* rpcURL = std::getenv("BRISEL_BATCH_RPC");
  if (!id || !rpcURL) GTEST_SKIP() << "runs only as a process that another test starts";
  support::ManualExecutor main;
  auto auth = std::make_shared<support::ScriptedAuthenticator>();
  auth->willAnswer(kPassword);
  auto defaults = std::make_shared<platform::UserDefaults>(
      std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Brisel" / "defaults.json");
  auto rpc = std::make_shared<wallet::HttpRpcTransport>(std::make_shared<platform::HttpSession>());
  auto vault = std::make_shared<wallet::KeyVault>(std::make_shared<wallet::SecureEnclaveFileStore>(
      wallet::SecureEnclaveFileStore::defaultDirectory(), auth));
  wallet::WalletService service(main, vault, std::make_shared<wallet::AddressBook>(defaults),
                                std::make_shared<wallet::SpendLimit>(defaults),
                                std::make_shared<wallet::SendLog>(defaults), defaults, rpc);
  service.setReceiptWait({std::chrono::seconds(30), std::chrono::milliseconds(50)});
  auto source = std::make_shared<WalletServiceSource>(
      main, [&]() -> wallet::WalletService& { return service; }, nullptr);
  source->setAaveChains({});
  WalletsViewModel model(
      WalletsViewModel::Services{.source = source, .defaults = defaults, .chains = {localBase(rpcURL)}});
  NoToasts toasts;
  BatchStore store(storedIn(defaults), toasts, batchRunner(model));
  store.setLookUp(batchLookUp(model));
  ASSERT_TRUE(store.plans().contains(id));
  store.run(std::string(id));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (store.running().contains(id)) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "nothing came back";
    main.waitForJob(std::chrono::milliseconds(10));
    main.drain();
    QCoreApplication::processEvents();
  }
  EXPECT_FALSE(store.errors().contains(id)) << store.errors().at(id);
  EXPECT_TRUE(store.plans().at(id).done());
}

}  // namespace
}  // namespace brisel::app::test
