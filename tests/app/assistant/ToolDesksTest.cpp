// The money tools over the app's wallets view model (a fake wallet source): the tool call runs on a
// worker while the main loop answers it. The assistant's wallet (the selected one, else the first),
// its holdings after the first load, unreachable networks, the wallet named in the answer, the
// "Whitelist only" gate on the address a saved name now resolves to, and a stopped reply.

#include "app/assistant/ToolDesks.h"

#include "app/wallets/AaveWithdrawal.h"

#include "../wallets/WalletSourceFake.h"
#include "core/tools/ToolJson.h"
#include "support/LocalServer.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"
#include "wallet/tools/BriselToolbox.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <future>

namespace brisel::app::test {
namespace {

using nlohmann::json;
using wallet::Chain;

const std::string kBob = "0xB0b0000000000000000000000000000000000b0b";
// The address that "friend.eth" resolves to. The book holds the name but not this address, and the
// whitelist tests rest on that difference.
const std::string kUnsaved = "0x5555555555555555555555555555555555555555";
const platform::Date kNow = platform::Date::fromUnix(1'800'000'000);

// Puts the real toolbox and desks over a fake wallet source. The desks are handed the model and
// the main executor by reference, so those are declared before the toolbox and outlive it. The
// model starts unloaded, and its data arrives only when something calls answerAll() on the source.
class ToolDesks : public testing::Test {
 protected:
  ToolDesks() {
    source->records = {record(1, "0xA11ce00000000000000000000000000000000001"),
                       record(2, "0x2222222222222222222222222222222222222222")};
    // Amounts are in the token's smallest unit with six decimals: wallet 1 holds 5 USDC on
    // Ethereum and wallet 2 holds 7.25 USDC on Base. Keeping the two on different networks lets
    // the network in an answer show which wallet was used.
    source->hold(source->records[0], Chain::ethereum(), 5'000'000, Chain::ethereum().token("USDC"));
    source->hold(source->records[1], Chain::base(), 7'250'000, Chain::base().token("USDC"));
    using E = wallet::AddressBook::Entry;
    source->book = {E{kBob, wallet::ChainKind::evm, "Bob", 3, std::nullopt, kNow.adding(-1e6)},
                    E{"friend.eth", wallet::ChainKind::evm, "Friend", 0, std::nullopt, kNow.adding(-1e6)}};
    source->names = {{"friend.eth", kUnsaved}};
    source->spendPolicy.emplace(std::make_shared<wallet::SpendLimit>(defaults),
                                std::make_shared<wallet::AddressBook>(defaults), defaults);
    model = std::make_unique<WalletsViewModel>(
        WalletsViewModel::Services{.source = source, .now = [] { return kNow; }});
    // Market lookups are pointed at this local server, so the tests need no network and see fixed
    // prices.
    info = brisel::test::LocalServer::plain([](httplib::Server& server) {
      server.Post("/info", [](const httplib::Request&, httplib::Response& response) {
        const json reply = json::array({{{"universe", json::array({{{"name", "ETH"}, {"maxLeverage", 25}}})}},
                                        json::array({{{"markPx", "2000"}, {"prevDayPx", "2000"}}})});
        response.set_content(reply.dump(), "application/json");
      });
    });
    auto markets =
        std::make_shared<wallet::ToolMarkets>(wallet::ToolMarkets::Options{.info = info->origin()});
    toolbox = std::make_unique<wallet::BriselToolbox>(wallet::BriselToolbox::onDeviceLabel, nullptr,
                                                      std::make_shared<wallet::ToolboxContext>(markets));
    toolbox->setSendDesk(std::make_shared<AppSendDesk>(*model, main));
    // Notes the id of each plan handed over to be kept, which lets a test show that a blocked
    // batch left nothing behind.
    toolbox->setMultisendDesk(std::make_shared<AppMultisendDesk>(
        *model, main, [this](const wallet::BatchPlan& plan) { kept.push_back(plan.id); }));
  }

  // Runs the tool on a worker while this thread plays the main loop and the wallet source.
  core::ToolOutcome call(const json& arguments, std::stop_token stop = {},
                         const std::string& tool = "prepare_send") {
    // The tool has to run on a worker: it waits for jobs on the main executor, and those run only
    // when this thread drains them below.
    auto answer = std::async(std::launch::async, [&] { return toolbox->run(tool, arguments.dump(), stop); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
      if (std::chrono::steady_clock::now() > deadline) break;
      // The wait is short because a turn may bring no job at all, and the source and the Qt events
      // still need their turn for the tool to get further.
      main.waitForJob(std::chrono::milliseconds(5));
      main.drain();
      source->answerAll();
      QCoreApplication::processEvents();
    }
    return answer.get();
  }
  // Leaves "chain" out when none is given, so that the tool has to pick the network from the
  // holdings.
  static json send(const std::string& to, const std::string& amount, const std::string& symbol,
                   std::optional<std::string> chain = std::nullopt) {
    json out = {{"to_address", to}, {"amount", amount}, {"symbol", symbol}};
    if (chain) out["chain"] = *chain;
    return out;
  }

  brisel::test::TempHome home;
  std::shared_ptr<platform::UserDefaults> defaults =
      std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
  support::ManualExecutor main;
  std::shared_ptr<WalletSourceFake> source = std::make_shared<WalletSourceFake>();
  std::unique_ptr<WalletsViewModel> model;
  std::unique_ptr<brisel::test::LocalServer> info;
  std::unique_ptr<wallet::BriselToolbox> toolbox;
  std::vector<std::string> kept;
};

TEST_F(ToolDesks, SendsFromTheSelectedWalletAfterTheFirstLoad) {
  source->selected = source->records[1].id;
  // Makes sure that the call itself has to wait for the first load; with a loaded model the test
  // would not cover that.
  ASSERT_FALSE(model->loaded());
  // The symbol is written in lower case on purpose; the answer uses the token's own spelling.
  const auto outcome = call(send(kBob, "2.5", "usdc"));
  EXPECT_TRUE(model->loaded());
  // Held only on Base by the selected wallet; the answer names it, as there are two.
  EXPECT_EQ(
      outcome.content,
      R"({"amount":"2.5 USDC","executed":false,"kind":"send","network":"Base",)"
      R"("note":"Waiting for the user to approve with your wallet password.","status":"review_opened","wallet":"Wallet 2"})");
  ASSERT_TRUE(outcome.action && outcome.action->approval);
  EXPECT_EQ(outcome.action->title, "Review send");
  EXPECT_EQ(source->preparedFor, (std::vector<std::string>{kBob}));

  // A selected wallet the model does not list: the first one, which holds USDC on Ethereum.
  source->selected = platform::Uuid::random();
  EXPECT_EQ(json::parse(call(send(kBob, "1", "USDC")).content)["network"], "Ethereum");
}

TEST_F(ToolDesks, AsksOrTakesTheRequestedNetworkByWhatTheWalletHolds) {
  source->selected = source->records[1].id;
  // The wallet has USDC on Base only, so a request for Ethereum ends in a question that offers
  // both networks, and no review is opened.
  const auto ask = json::parse(call(send(kBob, "1", "USDC", "ethereum")).content);
  EXPECT_EQ(ask["question"], "You hold USDC on Base, not Ethereum. Use Base?");
  EXPECT_EQ(ask["options"], json::array({"base", "ethereum"}));
  // Ethereum's balances could not be read: the requested network is taken.
  source->failing = {"ethereum"};
  model->refresh({});
  // The refresh is finished here, before the call, so the tool meets the failed read and not the
  // balances of the first load.
  source->answerAll();
  main.drain();
  EXPECT_EQ(json::parse(call(send(kBob, "1", "USDC", "ethereum")).content)["network"], "Ethereum");
}

TEST_F(ToolDesks, TheWhitelistGateCoversTheAddressASavedNameResolvesTo) {
  source->selected = source->records[1].id;
  // "friend.eth" is a saved entry, yet it is refused like the bare address: a name can resolve to
  // another address later, so the gate looks at the resolved address and not at the saved name.
  model->setWhitelistOnly(true);
  EXPECT_EQ(
      call(send("friend.eth", "1", "USDC", "base")).content,
      R"({"error":"Whitelist only is on and this address isn't saved. Save it first, or turn off Whitelist only."})");
  EXPECT_EQ(
      call(send(kUnsaved, "1", "USDC", "base")).content,
      R"({"error":"Whitelist only is on and this address isn't saved. Save it first, or turn off Whitelist only."})");
  // A saved address goes through.
  EXPECT_EQ(json::parse(call(send(kBob, "1", "USDC", "base")).content)["status"], "review_opened");
}

TEST_F(ToolDesks, NoWalletAndAStoppedReply) {
  // The model has its own list of wallets, so it must read the source again before the tool can
  // find none.
  source->records.clear();
  model->reloadLocal();
  EXPECT_EQ(call(send(kBob, "1", "USDC")).content, R"({"error":"No wallet on this computer yet"})");
  // Stopped while the main loop is not running: the answer comes at once.
  std::stop_source stop;
  // The stop is set before the call, and run() is called on this very thread. Nothing drains the
  // main executor meanwhile, so a tool that waited for it would not return.
  stop.request_stop();
  EXPECT_EQ(toolbox->run("prepare_send", send(kBob, "1", "USDC").dump(), stop.get_token()).content,
            R"({"error":"The reply was stopped."})");
}

// The batch tool: "Whitelist only" stops it at the first unsaved address; a source that cannot plan
// answers the blocked object with its sentence, and nothing is kept.
TEST_F(ToolDesks, TheBatchToolChecksTheWhitelistThenAsksThePlanner) {
  source->selected = source->records[1].id;
  model->setWhitelistOnly(true);
  // The three recipients are a saved address, a saved name that resolves to an unsaved address,
  // and that unsaved address itself.
  const json batch = {{"symbol", "USDC"},
                      {"recipients", json::array({{{"address", " " + kBob}, {"amount", 1}},
                                                  {{"address", "friend.eth"}, {"amount", 2}},
                                                  {{"address", kUnsaved}, {"amount", 3}}})}};
  EXPECT_EQ(
      call(batch, {}, "prepare_multisend").content,
      R"({"note":"Nothing was prepared. Tell the user why.","prepared":false,)"
      R"("reasons":["Whitelist only is on and this address isn't saved. Save it first, or turn off Whitelist only."],"status":"blocked"})");
  // With the gate off the same batch gets as far as the planner, so this second "blocked" comes
  // from the source and not from the whitelist.
  model->setWhitelistOnly(false);
  const auto planned = json::parse(call(batch, {}, "prepare_multisend").content);
  EXPECT_EQ(planned["status"], "blocked");
  EXPECT_EQ(planned["prepared"], false);
  // Covers both attempts, as neither may hand over a plan.
  EXPECT_TRUE(kept.empty());
}

TEST_F(ToolDesks, DepositsFromTheAssistantsWalletAfterTheFirstLoad) {
  source->selected = source->records[1].id;
  std::vector<std::string> looked;
  toolbox->setDepositDesk(std::make_shared<AppDepositDesk>(
      *model, main,
      [&looked](const Chain& chain, const std::string& symbol,
                std::function<void(std::optional<wallet::EarnData::Pool>)> done) {
        looked.push_back(chain.id + ":" + symbol);
        wallet::EarnData::Pool pool;
        pool.apy = 4.5;
        pool.apyBase = 4.25;
        done(pool);
      }));
  ASSERT_FALSE(model->loaded());
  // 7.25 is the whole balance, so this also covers the upper limit of what can be deposited.
  const auto outcome = call({{"symbol", "usdc"}, {"amount", "7.25"}}, {}, "prepare_deposit");
  EXPECT_TRUE(model->loaded());
  EXPECT_EQ(
      outcome.content,
      R"({"amount":"7.25 USDC","apy_pct":4.25,"executed":false,"kind":"deposit","note":"Waiting for the user )"
      R"(to review the deposit and approve it with your wallet password.","pool":"Aave v3 on Base",)"
      R"("status":"review_opened","wallet":"Wallet 2"})");
  ASSERT_TRUE(outcome.action);
  EXPECT_EQ(outcome.action->open, "earn-deposit:base:USDC:7.25");
  // One lookup, on the network where the selected wallet holds the token, although the call named
  // no network.
  EXPECT_EQ(looked, (std::vector<std::string>{"base:USDC"}));

  // 8 is more than the 7.25 held, so the answer tells what the wallet has and on which network.
  EXPECT_EQ(json::parse(call({{"symbol", "USDC"}, {"amount", 8}}, {}, "prepare_deposit").content)["holding"],
            "7.25 USDC on Base");
}

TEST_F(ToolDesks, WithdrawsFromTheOnePositionReadFreshAndRefreshesAfterTheApproval) {
  const auto pool = *wallet::EVMAddress::parse("0x87870Bca3F3fD6335C3F4ce8392D69350B4fA4E2");
  std::vector<std::vector<wallet::ContractCall>> sent;
  auto withdrawal = std::make_shared<const AaveWithdrawal>(
      *model, main,
      [&sent](const platform::Uuid&, const Chain&, std::vector<wallet::ContractCall> calls,
              const platform::Uuid&, AaveWithdrawal::Sent done, wallet::HandedOver) {
        // Records the calls instead of sending them, then reports two hashes, so the test can tell
        // which of them reaches the caller.
        sent.push_back(calls);
        done({"0x01", "0x02"}, nullptr);
      },
      [&pool](const Chain& chain) -> std::optional<wallet::EVMAddress> {
        // Base stands for a network without a pool; the other networks share one address.
        if (chain.id == "base") return std::nullopt;
        return pool;
      });
  toolbox->setWithdrawDesk(std::make_shared<AppWithdrawDesk>(*model, main, withdrawal));
  source->records[0].evmAddress = "0xa11ce00000000000000000000000000000000001";  // no checksum to check
  const auto usdc = *Chain::ethereum().token("USDC");
  // 5'000'000 is 5 USDC, enough for the 2 asked for below, and the rate 0.041 is a fraction that
  // the review shows as "4.10% APY".
  source->aave.positions = {
      {source->records[0].id, Chain::ethereum(), usdc, 5'000'000, 0.041},
      {source->records[1].id, Chain::base(), *Chain::base().token("USDC"), 1'000'000, {}}};
  // Positions on this network count as unknown, not as absent, which the last "unreachable" check
  // relies on.
  source->aave.failed = {Chain::arbitrum()};

  ASSERT_FALSE(model->loaded());
  auto outcome = call({{"symbol", "usdc"}, {"amount", "2"}, {"chain", "ethereum"}}, {}, "prepare_withdraw");
  ASSERT_TRUE(outcome.action && outcome.action->approval) << outcome.content;
  // A reference into outcome, so outcome must stay alive and unchanged until the approval below
  // has been performed.
  const auto& review = *outcome.action->approval;
  EXPECT_EQ(review.title, "Withdraw 2 USDC from Aave");
  EXPECT_EQ(review.lines, (std::vector<std::vector<std::string>>{
                              {"From", "Aave v3, Ethereum"},
                              {"Amount", "2 USDC"},
                              {"To", "Wallet 1"},
                              {"Earning now", "4.10% APY"},
                              {"Asked for by", "Brisel on this device, from your message"}}));

  // Approving sends the one call to the pool from the worker, then asks the wallets again.
  const int reads = source->aaveReads;
  // perform waits for the main executor, so it too needs a worker while this thread drains. The
  // source is not answered in this loop: the hash has to arrive without waiting for the refresh.
  auto hash = std::async(std::launch::async, [&] { return (*review.perform)(); });
  while (hash.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    main.waitForJob(std::chrono::milliseconds(5));
    main.drain();
  }
  // Of the two hashes reported, the last one is returned.
  EXPECT_EQ(hash.get(), "0x02");
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].size(), 1u);
  EXPECT_EQ(sent[0][0].to, pool);
  // The refresh comes after the hash, so the loop gives it up to 50 short turns and ends as soon
  // as a new read is seen.
  for (int i = 0; i < 50 && source->aaveReads == reads; ++i) {
    main.waitForJob(std::chrono::milliseconds(5));
    main.drain();
    source->answerAll();
  }
  EXPECT_GT(source->aaveReads, reads);

  // A network without the pool fails with the wallet's sentence; one the table lacks is refused.
  EXPECT_EQ(json::parse(call({{"symbol", "USDC"}, {"chain", "base"}}, {}, "prepare_withdraw").content),
            json({{"error", "Brisel doesn't use Aave on Base."}}));
  // A network name that is not known is quoted back as it was written, before any position
  // matters.
  EXPECT_EQ(json::parse(call({{"symbol", "USDC"}, {"chain", "Optimism"}}, {}, "prepare_withdraw").content),
            json({{"error", "Unknown chain Optimism"}}));
  // No USDT position was found, but Arbitrum could not be read, so the answer names it instead of
  // claiming that there is none.
  EXPECT_EQ(json::parse(call({{"symbol", "USDT"}}, {}, "prepare_withdraw").content)["unreachable"],
            json({"arbitrum"}));
  // Still the one approved withdrawal: the three calls above sent nothing.
  EXPECT_EQ(sent.size(), 1u);
}

}  // namespace
}  // namespace brisel::app::test
