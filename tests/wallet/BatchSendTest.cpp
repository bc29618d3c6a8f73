// Batch sends through the wallet service against the local node behind the fault proxy: planning
// (row rules, review lines, refusals), the JSON a stored plan keeps, and runs that go to the end, stop
// part-way and resume without paying any row twice.

#include "EvmNodeProxy.h"
#include "platform/Text.h"
#include "wallet/WalletError.h"
#include "wallet/service/BatchPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace brisel::wallet {
namespace {

using Status = BatchRow::Status;

class BatchSend : public EvmNodeTest {
 protected:
  BatchPlan plan(const std::vector<BatchRecipient>& recipients,
                 const std::optional<Token>& asset = std::nullopt, ActionOrigin origin = ActionOrigin::user,
                 bool fromPicture = false) {
    return await<BatchPlan>([&](auto done) {
      service->planBatch(wallet.id, chain, asset, recipients, origin, std::string("list.csv"), fromPicture,
                         done);
    });
  }

  struct Run {
    std::vector<BatchRow> reports;
    std::string error = "(no error)";
  };
  // Runs the plan and writes every reported row back into it, as the batch store does.
  Run run(BatchPlan& plan, const std::optional<Token>& token = std::nullopt) {
    Run out;
    bool finished = false;
    service->runBatch(
        plan, chain, token, [&](const BatchRow& row) { out.reports.push_back(row); },
        [&](WalletService::Outcome<bool>& outcome) {
          if (outcome.error) out.error = failure([&] { std::rethrow_exception(outcome.error); });
          finished = true;
        });
    runUntil([&] { return finished; });
    for (const auto& row : out.reports) {
      for (auto& mine : plan.rows) {
        if (mine.line == row.line) mine = row;
      }
    }
    return out;
  }

  static std::vector<Status> statuses(const BatchPlan& plan) {
    std::vector<Status> out;
    for (const auto& row : plan.rows) out.push_back(row.status);
    return out;
  }
  static std::vector<std::int64_t> lines(const std::vector<BatchRow>& rows) {
    std::vector<std::int64_t> out;
    for (const auto& row : rows) out.push_back(row.line);
    return out;
  }
  // Five fresh recipients of 0.01 to 0.05 ETH.
  std::vector<BatchRecipient> fiveRecipients() {
    std::vector<BatchRecipient> out;
    for (int i = 1; i <= 5; ++i) out.push_back({freshAddress().checksummed(), "0.0" + std::to_string(i)});
    return out;
  }
  // A contract whose every call reverts.
  EVMAddress reverter() { return deploy("0x600580600b6000396000f360006000fd"); }
};

TEST_F(BatchSend, FiveRowsRunToTheEndOnTheLocalNode) {
  const auto recipients = fiveRecipients();
  BatchPlan p = plan(recipients);
  EXPECT_EQ(p.symbol, "ETH");
  EXPECT_EQ(p.decimals, 18);
  EXPECT_FALSE(p.tokenAddress);
  EXPECT_EQ(p.total, "0.15");
  EXPECT_EQ(p.gasLimit, 26250u);  // the node's 21000 and a quarter more
  EXPECT_TRUE(p.feeText.ends_with(" ETH"));
  EXPECT_EQ(p.source, "list.csv");
  EXPECT_EQ(p.checks,
            (std::vector<std::string>{"Every address is valid, no duplicates",
                                      "A transfer simulated and matches the list", "Balance covers the total",
                                      "Signed on this device with one approval for all 5"}));
  EXPECT_EQ(p.warnings, (std::vector<std::string>{
                            "Test coins have no price, so this isn't counted toward your $500 daily limit.",
                            "5 addresses are new to this wallet. Check the list."}));
  EXPECT_TRUE(p.blocks.empty());
  EXPECT_TRUE(p.canSend());

  auth->willAnswer(kPassword);
  const Run r = run(p);
  EXPECT_EQ(r.error, "(no error)");
  EXPECT_EQ(auth->prompts().back(), "Send 0.15 ETH to 5 addresses on Local");
  // Each row twice, in order: on record as sent before it goes out, then confirmed.
  EXPECT_EQ(lines(r.reports), (std::vector<std::int64_t>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5}));
  EXPECT_EQ(r.reports[0].status, Status::sent);
  EXPECT_EQ(statuses(p), std::vector<Status>(5, Status::confirmed));
  EXPECT_TRUE(p.done());
  EXPECT_FALSE(p.canSend());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(node().balance(*EVMAddress::parse(recipients[i].address)), ether(1) / 100 * (i + 1));
    const auto paid = book->entry(recipients[i].address, ChainKind::evm);
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->payments, 1);
  }
  EXPECT_EQ(log->entries().size(), 5u);
  EXPECT_TRUE(service->pendingSends()->entries().empty());

  // Run again: nothing is left, so nothing is read, unlocked or reported.
  const auto prompts = auth->prompts().size();
  const Run again = run(p);
  EXPECT_EQ(again.error, "(no error)");
  EXPECT_TRUE(again.reports.empty());
  EXPECT_EQ(auth->prompts().size(), prompts);
  EXPECT_EQ(proxy_->forwardedBroadcasts(), 5);
}

// Each fault stops or marks one row; a resume then finishes the batch, and every recipient ends up
// paid exactly once (the reverting contract never).
TEST_F(BatchSend, FaultsAndResumeNeverPayARowTwice) {
  struct Row {
    std::string name;
    std::function<void(std::vector<BatchRecipient>&)> arrange;
    std::string error;  // the start of the first run's sentence
    std::vector<Status> afterFirst;
    std::vector<std::int64_t> reported;
    std::vector<Status> afterResume;
  };
  const Status S = Status::sent, C = Status::confirmed, F = Status::failed, R = Status::ready;
  const std::vector<Row> rows = {
      {"the node refuses row 3",
       [&](auto&) { proxy_->set(Fault::refused, 3); },
       "Row 3 didn't go out: Network error: insufficient funds for gas * price + value. The rest weren't "
       "sent; Resume sends them.",
       {C, C, F, R, R},
       {1, 1, 2, 2, 3, 3},  // row 3 on record as sent before it went out, then failed
       {C, C, C, C, C}},
      {"row 1's receipt doesn't come in time",
       [&](auto&) {
         node().rpc().call("miner_stop", {});
         service->setReceiptWait({std::chrono::seconds(1), std::chrono::milliseconds(100)});
       },
       "Row 1 isn't confirmed yet, and the rows after it would wait behind it.",
       {S, R, R, R, R},
       {1, 1},
       {C, C, C, C, C}},
      {"row 2 fails on chain",
       [&](auto& list) { list[1].address = reverter().checksummed(); },
       "(no error)",
       {C, F, C, C, C},
       {1, 1, 2, 2, 3, 3, 4, 4, 5, 5},
       {C, F, C, C, C}},
      {"row 2's answer is lost",
       [&](auto&) { proxy_->set(Fault::answerLost, 2); },
       "Row 2 may have gone out, but the network's answer was lost.",
       {C, S, R, R, R},
       {1, 1, 2, 2},
       {C, C, C, C, C}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    wallet = vault->create(row.name, 12);
    service->reload(wallet.id);
    sender = *EVMAddress::parse(wallet.evmAddress);
    fund(sender, ether(1));
    auto recipients = fiveRecipients();
    row.arrange(recipients);
    BatchPlan p = plan(recipients);
    ASSERT_TRUE(p.canSend()) << (p.blocks.empty() ? "" : p.blocks[0]);

    auth->willAnswer(kPassword);
    const Run first = run(p);
    EXPECT_TRUE(first.error.starts_with(row.error)) << first.error;
    EXPECT_EQ(statuses(p), row.afterFirst);
    EXPECT_EQ(lines(first.reports), row.reported);
    for (const auto& r : p.rows) {
      if (r.status == Status::sent) {
        EXPECT_EQ(r.error, "Not confirmed yet");
        ASSERT_TRUE(r.hash);
        EXPECT_TRUE(service->pendingSends()->contains(*r.hash));
      }
    }

    proxy_->set(Fault::none);
    node().rpc().call("miner_start", {});
    node().rpc().call("evm_mine", {});
    service->setReceiptWait({std::chrono::seconds(30), std::chrono::milliseconds(50)});
    auth->willAnswer(kPassword);
    const Run resume = run(p);
    EXPECT_EQ(resume.error, "(no error)");
    EXPECT_EQ(statuses(p), row.afterResume);
    for (std::size_t i = 0; i < recipients.size(); ++i) {
      const UInt128 expected = p.rows[i].status == Status::confirmed ? ether(1) / 100 * (i + 1) : 0;
      EXPECT_EQ(node().balance(*EVMAddress::parse(recipients[i].address)), expected) << "row " << i + 1;
    }
    // Every confirmed row was settled out of the pending list.
    for (const auto& r : p.rows) {
      if (r.status == Status::confirmed) {
        EXPECT_FALSE(service->pendingSends()->contains(*r.hash));
      }
    }
  }
}

TEST_F(BatchSend, RowsAreJudgedOneByOne) {
  // Row 4 breaks b's checksum by raising one small letter. That leaves a mixed-case address, which
  // is checked, only when b's checksum has another small letter and a capital to begin with: an
  // address all in one case is taken as one written without a checksum.
  const EVMAddress a = freshAddress(), b = freshAddressWithLetters(2, 1);
  const std::string lower = platform::asciiLowercased(a.checksummed());
  std::string badCase = b.checksummed();
  for (char& c : badCase) {
    if (c >= 'a' && c <= 'f') {
      c = static_cast<char>(c - 'a' + 'A');
      break;
    }
  }
  const std::vector<BatchRecipient> list = {
      {" " + lower + "\n", " 1,234.5 "},    // 1: ready, 1234.5 is too much but the row itself is sound
      {a.checksummed(), "1"},               // 2: repeats row 1
      {"vitalik.eth", "1"},                 // 3
      {badCase, "1"},                       // 4
      {"0x123", "1"},                       // 5
      {wallet.evmAddress, "1"},             // 6: own address, not stored for repeats
      {b.checksummed(), "25,5"},            // 7: fails on the amount, stored for repeats
      {b.checksummed(), "0.1"},             // 8: repeats row 7
      {freshAddress().checksummed(), ""},   // 9
      {freshAddress().checksummed(), "0"},  // 10
      {freshAddress().checksummed(), "0.0000000000000000001"},  // 11: 19 fraction digits
  };
  const BatchPlan p = plan(list);
  struct Expect {
    Status status;
    std::string address;
    std::string amount;
    std::optional<std::string> problem;
  };
  const std::vector<Expect> expected = {
      {Status::ready, a.checksummed(), "1234.5", std::nullopt},
      {Status::invalid, a.checksummed(), "1", "Same address as row 1"},
      {Status::invalid, "", "1", "Names aren't looked up in a batch; use the 0x address"},
      {Status::invalid, "", "1", "Checksum doesn't match (a mistyped character?)"},
      {Status::invalid, "", "1", "Not a Local address"},
      {Status::invalid, EVMAddress::parse(wallet.evmAddress)->checksummed(), "1", "That's this wallet"},
      {Status::invalid, b.checksummed(), "", "Unclear amount. Write it with a dot, like 25.5"},
      {Status::invalid, b.checksummed(), "0.1", "Same address as row 7"},
      {Status::invalid, p.rows[8].address, "", "No amount"},
      {Status::invalid, p.rows[9].address, "0", "Amount 0 isn't valid for ETH"},
      {Status::invalid, p.rows[10].address, "0.0000000000000000001",
       "Amount 0.0000000000000000001 isn't valid for ETH"},
  };
  ASSERT_EQ(p.rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    EXPECT_EQ(p.rows[i].line, static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(p.rows[i].status, expected[i].status);
    EXPECT_EQ(p.rows[i].address, expected[i].address);
    EXPECT_EQ(p.rows[i].amount, expected[i].amount);
    EXPECT_EQ(p.rows[i].problem, expected[i].problem);
  }
  EXPECT_EQ(p.rows[0].input, lower);
  EXPECT_EQ(p.total, "1234.5");
  EXPECT_EQ(p.warnings[0], "10 rows left out (listed below with the reason).");
  EXPECT_EQ(p.valid().size(), 1u);
  EXPECT_EQ(p.invalid().size(), 10u);
  // One ether can't cover it: the shortfall is the block, with no simulation line.
  EXPECT_EQ(p.blocks.front(), "Not enough ETH: the list needs 1234.5, this wallet has 1.");
  EXPECT_FALSE(p.canSend());
}

TEST_F(BatchSend, AFailedSimulationBlocksOnlyWhenTheBalanceCoversTheList) {
  const BatchPlan p = plan({{reverter().checksummed(), "0.01"}, {freshAddress().checksummed(), "0.01"}});
  EXPECT_EQ(p.gasLimit, 21000u);  // the estimate failed: the starting figure stays
  ASSERT_EQ(p.blocks.size(), 1u);
  EXPECT_TRUE(p.blocks[0].starts_with("Simulation failed: Network error: VM Exception")) << p.blocks[0];
  EXPECT_EQ(std::count(p.checks.begin(), p.checks.end(), "A transfer simulated and matches the list"), 0);
}

TEST_F(BatchSend, APictureNeedsAChecksumOrAKnownAddress) {
  const EVMAddress unknown = freshAddress(), labelled = freshAddress(), paid = freshAddress(),
                   mixed = freshAddressWithLetters(1, 1);
  book->setLabel("Rent", labelled.checksummed(), ChainKind::evm);
  book->recordPayment(paid.checksummed(), ChainKind::evm, std::nullopt, platform::Date::now());
  const auto lower = [](const EVMAddress& a) { return platform::asciiLowercased(a.checksummed()); };
  const BatchPlan p = plan({{lower(unknown), "0.01"},
                            {lower(labelled), "0.01"},
                            {lower(paid), "0.01"},
                            {mixed.checksummed(), "0.01"}},
                           std::nullopt, ActionOrigin::user, true);
  EXPECT_EQ(p.rows[0].problem, "Read from a picture without a checksum. Paste this address instead.");
  EXPECT_EQ(statuses(p), (std::vector<Status>{Status::invalid, Status::ready, Status::ready, Status::ready}));
  EXPECT_EQ(p.warnings[0], "Read from a picture. Compare every address with the original.");
  EXPECT_EQ(p.warnings[1], "1 row left out (listed below with the reason).");
  // The labelled address was never paid: new; the paid one is not.
  EXPECT_EQ(p.warnings.back(), "2 addresses are new to this wallet. Check the list.");
}

// Each row's spend is written before the row goes out: a row whose spend cannot be written is not
// sent, and what went out still counts after a restart.
TEST_F(BatchSend, ARowWhoseSpendCannotBeWrittenIsNotSent) {
  const Token usdc = deployToken("USDC", 20'000'000);
  const EVMAddress usdcAddress = *EVMAddress::parse(usdc.address);
  auto refuse = std::make_shared<std::atomic<bool>>(false);
  restart(refuse);
  BatchPlan p = plan({{freshAddress().checksummed(), "5"}, {freshAddress().checksummed(), "5"}}, usdc);
  ASSERT_TRUE(p.blocks.empty());
  refuse->store(true);
  auth->willAnswer(kPassword);
  const Run refused = run(p, usdc);
  EXPECT_EQ(refused.error, "Row 1 didn't go out: " + std::string(WalletService::spendNotRecordedText) +
                               " (No space left on device). The rest weren't sent; Resume sends them.");
  EXPECT_EQ(proxy_->forwardedBroadcasts(), 0);
  EXPECT_EQ(node().tokenBalance(usdcAddress, sender), 20'000'000);

  refuse->store(false);
  auth->willAnswer(kPassword);
  EXPECT_EQ(run(p, usdc).error, "(no error)");
  EXPECT_EQ(statuses(p), std::vector<Status>(2, Status::confirmed));
  waitForRefresh();
  restart(refuse);
  EXPECT_EQ(*limit->spentLast24h(platform::Date::now()), Decimal(10));
}

TEST_F(BatchSend, TokenPlansMeetTheBalanceTheFeesAndTheAssistantsCap) {
  const Token usdc = deployToken("USDC", 150'000'000);  // 150 USDC
  const std::vector<BatchRecipient> list = {{freshAddress().checksummed(), "60"},
                                            {freshAddress().checksummed(), "60"}};

  const BatchPlan user = plan(list, usdc);
  EXPECT_EQ(user.tokenAddress, usdc.address);
  EXPECT_EQ(user.decimals, 6);
  EXPECT_EQ(user.unitUSD, "1");
  EXPECT_EQ(user.checks,
            (std::vector<std::string>{"Every address is valid, no duplicates",
                                      "A transfer simulated and matches the list", "Balance covers the total",
                                      "ETH covers 2 network fees", "Within daily limit ($380 left today)",
                                      "Signed on this device with one approval for all 2"}));
  EXPECT_TRUE(user.blocks.empty());

  const BatchPlan agent = plan(list, usdc, ActionOrigin::agent);
  EXPECT_EQ(agent.blocks,
            (std::vector<std::string>{"The assistant can prepare up to $100 per move. Attach the "
                                      "list and ask again, or split it."}));
  BatchPlan refused = agent;
  EXPECT_EQ(run(refused, usdc).error, agent.blocks[0]);

  const BatchPlan tooMuch = plan({{freshAddress().checksummed(), "151"}}, usdc);
  // Its transfer can't simulate, but the shortfall is the one line that says why.
  EXPECT_EQ(tooMuch.blocks,
            (std::vector<std::string>{"Not enough USDC: the list needs 151, this wallet has 150."}));
  EXPECT_EQ(tooMuch.gasLimit, 80000u);

  // Planned, then the stablecoin batch runs and each row counts a dollar a unit.
  BatchPlan p = user;
  auth->willAnswer(kPassword);
  const Run r = run(p, usdc);
  EXPECT_EQ(r.error, "(no error)");
  EXPECT_EQ(auth->prompts().back(), "Send 120 USDC to 2 addresses on Local");
  EXPECT_EQ(statuses(p), std::vector<Status>(2, Status::confirmed));
  EXPECT_EQ(*limit->spentLast24h(platform::Date::now()), Decimal(120));
}

TEST_F(BatchSend, PlanningRefusesBeforeReadingTheChain) {
  Chain elsewhere = chain;
  elsewhere.id = "ganache-elsewhere";
  elsewhere.chainId = 8453;
  std::vector<BatchRecipient> many(201, BatchRecipient{freshAddress().checksummed(), "0.001"});
  struct Row {
    std::string name;
    std::function<void(WalletService::Completion<BatchPlan>)> start;
    std::string error;
  };
  const std::vector<Row> rows = {
      {"Solana, even with no rows",
       [&](auto done) {
         service->planBatch(wallet.id, Chain::solana(), "SOL", {}, ActionOrigin::user, {}, false, done);
       },
       "Batch sends work on EVM networks for now (Base, Ethereum, Arbitrum, BNB Chain, Polygon, Monad). On "
       "Solana, "
       "send one at a time from Wallets."},
      {"no rows",
       [&](auto done) {
         service->planBatch(wallet.id, chain, "ETH", {}, ActionOrigin::user, {}, false, done);
       },
       "No recipients in the list."},
      {"201 rows, before the token",
       [&](auto done) {
         service->planBatch(wallet.id, chain, "NOPE", many, ActionOrigin::user, {}, false, done);
       },
       "That's 201 recipients. A batch takes up to 200; split the list."},
      {"a token the chain doesn't list",
       [&](auto done) {
         service->planBatch(wallet.id, Chain::base(), "NOPE", {many[0]}, ActionOrigin::user, {}, false, done);
       },
       "That token isn't supported on this network."},
      {"a node on another chain",
       [&](auto done) {
         service->planBatch(wallet.id, elsewhere, "eth", {many[0]}, ActionOrigin::user, {}, false, done);
       },
       "Unexpected response: RPC for Local reports chain 1337"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(failure([&] { await<BatchPlan>(row.start); }), row.error);
  }
  service->setAllowMainnetSends(false);
  EXPECT_EQ(failure([&] {
              await<BatchPlan>([&](auto done) {
                service->planBatch(wallet.id, Chain::base(), "ETH", {many[0]}, ActionOrigin::user, {}, false,
                                   done);
              });
            }),
            "Sends on Base are off in this build.");
  service->setAllowMainnetSends(true);

  // Exactly 200 rows are planned (every repeat after the first is left out).
  many.resize(200);
  const BatchPlan p = plan(many);
  EXPECT_EQ(p.rows.size(), 200u);
  EXPECT_EQ(p.valid().size(), 1u);
}

// A stored plan is outside input: what it says is judged again before anything is signed.
TEST_F(BatchSend, AStoredPlanIsJudgedAgainBeforeTheUnlock) {
  const auto recipients = fiveRecipients();
  const BatchPlan planned = plan(recipients);
  ASSERT_TRUE(planned.canSend());
  struct Row {
    std::string name;
    std::function<void(BatchPlan&)> edit;
    std::string error;
  };
  const std::vector<Row> rows = {
      {"a block line",
       [](BatchPlan& p) {
         p.blocks = {"One.", "Two."};
       },
       "One. Two."},
      {"another wallet", [](BatchPlan& p) { p.walletID = platform::Uuid::random(); }, "That wallet is gone."},
      {"a row that pays this wallet", [&](BatchPlan& p) { p.rows[2].address = wallet.evmAddress; },
       "Row 3 can't be sent: That's this wallet. Nothing was sent."},
      {"a repeated address", [&](BatchPlan& p) { p.rows[4].address = p.rows[0].address; },
       "Row 5 can't be sent: Same address as row 1. Nothing was sent."},
      {"a repeat of a row already confirmed",
       [&](BatchPlan& p) {
         p.rows[0].status = Status::confirmed;
         p.rows[1].address = p.rows[0].address;
       },
       "Row 2 can't be sent: Same address as row 1. Nothing was sent."},
      {"Whitelist only, switched on since",
       [&](BatchPlan&) { defaults->set(WalletService::whitelistOnlyKey, true); },
       "Row 1 can't be sent: " + std::string(WalletService::notSavedText) + " Nothing was sent."},
      {"the assistant, with no price", [](BatchPlan& p) { p.origin = ActionOrigin::agent; },
       "The assistant can't send tokens without a price. Send ETH from Wallets yourself."},
      {"a token the plan doesn't name",
       [](BatchPlan& p) { p.tokenAddress = "0x0000000000000000000000000000000000000001"; },
       "That token isn't supported on this network."},
      {"decimals edited", [](BatchPlan& p) { p.decimals = 6; },
       "This batch doesn't match its token any more. Plan it again."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    BatchPlan p = planned;
    row.edit(p);
    const Run r = run(p);
    defaults->set(WalletService::whitelistOnlyKey, false);
    EXPECT_EQ(r.error, row.error);
    EXPECT_TRUE(r.reports.empty());
  }
  EXPECT_EQ(proxy_->forwardedBroadcasts(), 0);
  EXPECT_TRUE(auth->prompts().size() == 1u);  // only the wallet password chosen at the start

  // The run reads the chain before the unlock: fees it can't cover stop it there.
  wallet = vault->create("Poor", 12);
  service->reload(wallet.id);
  fund(*EVMAddress::parse(wallet.evmAddress), ether(1) / 1000);
  BatchPlan poor = planned;
  poor.walletID = wallet.id;
  poor.rows[0].amount = "0.001";  // with its fee, more than the wallet holds
  EXPECT_EQ(run(poor).error, "Not enough ETH on Local for the network fees.");
  EXPECT_EQ(auth->prompts().size(), 1u);
}

TEST(BatchPlanJSON, KeepsEveryFieldAndLeavesOutAbsentOnes) {
  BatchPlan p;
  p.id = "6B29FC40-CA47-1067-B31D-00DD010662DA";
  p.walletID = *platform::Uuid::parse("A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11");
  p.chainID = "base";
  p.symbol = "USDC";
  p.tokenAddress = "0x833589fCD6eDb6E08f4c7C32D4f71b54bdA02913";
  p.decimals = 6;
  BatchRow ready{1, "0xabc", "0xABC", "25", std::nullopt, Status::ready, std::nullopt, std::nullopt};
  BatchRow failed{2, "x", "", "", "No amount", Status::failed, "0x01", "Failed on chain"};
  p.rows = {ready, failed};
  p.total = "25";
  p.feeText = "0.000375 ETH";
  p.gasLimit = 62500;
  p.checks = {"a"};
  p.warnings = {"b"};
  p.origin = ActionOrigin::agent;
  p.created = platform::Date{787000000.5};
  p.unitUSD = "1";

  const nlohmann::json j = p;
  EXPECT_EQ(j.at("walletID"), "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11");
  EXPECT_EQ(j.at("created"), 787000000.5);
  EXPECT_EQ(j.at("origin"), "agent");
  EXPECT_EQ(j.at("rows")[0].at("status"), "ready");
  EXPECT_FALSE(j.at("rows")[0].contains("problem"));
  EXPECT_FALSE(j.contains("source"));
  EXPECT_EQ(j.get<BatchPlan>(), p);

  nlohmann::json bare = j;
  bare.erase("unitUSD");
  bare.erase("tokenAddress");
  bare["source"] = nullptr;
  const BatchPlan read = bare.get<BatchPlan>();
  EXPECT_FALSE(read.unitUSD);
  EXPECT_FALSE(read.tokenAddress);
  EXPECT_FALSE(read.source);

  nlohmann::json unknown = j;
  unknown["rows"][0]["status"] = "pending";
  EXPECT_ANY_THROW(unknown.get<BatchPlan>());
  nlohmann::json missing = j;
  missing.erase("gasLimit");
  EXPECT_ANY_THROW(missing.get<BatchPlan>());

  // What a run or a resume still sends, and when the batch is done.
  EXPECT_EQ(p.remaining().size(), 2u);
  EXPECT_FALSE(p.done());
  p.rows[0].status = Status::confirmed;
  p.rows[1].status = Status::invalid;
  EXPECT_TRUE(p.done());
  EXPECT_FALSE(p.canSend());
  p.rows[0].status = Status::invalid;
  EXPECT_FALSE(p.done());  // no valid row
}

}  // namespace
}  // namespace brisel::wallet

namespace brisel::wallet {
namespace {

// A row whose answer was lost stays sent; looking the plan up afterwards finds it landed by its own
// hash and reports it confirmed, without a password asked or anything broadcast. A plan with no row
// left sent is not looked up at all.
TEST_F(BatchSend, RowsLeftSentAreLookedUpByHashWithoutSigning) {
  const auto recipients = fiveRecipients();
  BatchPlan p = plan(recipients);
  proxy_->set(Fault::answerLost, 2);
  auth->willAnswer(kPassword);
  const Run first = run(p);
  EXPECT_TRUE(first.error.starts_with("Row 2 may have gone out")) << first.error;
  EXPECT_EQ(statuses(p), (std::vector<Status>{Status::confirmed, Status::sent, Status::ready, Status::ready,
                                              Status::ready}));
  proxy_->set(Fault::none);
  const auto prompts = auth->prompts().size();
  const int broadcasts = proxy_->forwardedBroadcasts();

  const auto lookUp = [&](const BatchPlan& plan) {
    std::vector<BatchRow> reports;
    std::optional<bool> changed;
    service->lookUpBatch(
        plan, chain, [&](const BatchRow& row) { reports.push_back(row); },
        [&](WalletService::Outcome<bool>& outcome) { changed = outcome.get(); });
    runUntil([&] { return changed.has_value(); });
    return std::pair(reports, *changed);
  };
  const auto [reports, changed] = lookUp(p);
  EXPECT_TRUE(changed);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].line, 2);
  EXPECT_EQ(reports[0].status, Status::confirmed);
  EXPECT_FALSE(reports[0].error);
  EXPECT_EQ(reports[0].hash, p.rows[1].hash);
  EXPECT_EQ(auth->prompts().size(), prompts);
  EXPECT_EQ(proxy_->forwardedBroadcasts(), broadcasts);
  EXPECT_EQ(node().balance(*EVMAddress::parse(recipients[1].address)), ether(1) / 100 * 2);

  p.rows[1] = reports[0];
  const auto [none, again] = lookUp(p);
  EXPECT_FALSE(again);
  EXPECT_TRUE(none.empty());
}

// Quitting while the node holds a row's answer: the row stays sent under its own hash (on the
// pending book and in the log of what went out), the run ends there, and the run resumed after the
// next start settles it by its hash and sends only the rows after it. No row is paid twice.
TEST_F(BatchSend, QuittingDuringARowsBroadcastKeepsTheRowOnRecord) {
  struct Case {
    const char* name;
    Fault after;  // what the run hears once the quit began
  };
  const Case cases[] = {
      {"the node answers once the quit began", Fault::none},
      {"the answer is lost as the app quits", Fault::lostAfterTake},
  };
  HeldAnswer held(*proxy_, executor);
  const Status C = Status::confirmed, S = Status::sent, R = Status::ready;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    wallet = vault->create(c.name, 12);
    service->reload(wallet.id);
    sender = *EVMAddress::parse(wallet.evmAddress);
    fund(sender, ether(1));
    std::vector<BatchRecipient> recipients;
    for (int i = 1; i <= 3; ++i) recipients.push_back({freshAddress().checksummed(), "0.0" + std::to_string(i)});
    BatchPlan kept = plan(recipients);  // as the batch store keeps it
    ASSERT_TRUE(kept.canSend());
    const int before = proxy_->forwardedBroadcasts();
    held.holdAt(before + 2);  // the second row's
    proxy_->set(c.after, 2);

    auth->willAnswer(kPassword);
    bool finished = false;
    service->runBatch(
        kept, chain, std::nullopt,
        [&](const BatchRow& row) {
          for (auto& mine : kept.rows) {
            if (mine.line == row.line) mine = row;
          }
        },
        [&](WalletService::Outcome<bool>&) { finished = true; });
    runUntil([&] { return held.taken(); });
    held.quit();
    restart();  // the quit (every worker asked to stop, then joined), and the next start
    EXPECT_FALSE(finished);
    EXPECT_EQ(statuses(kept), (std::vector<Status>{C, S, R}));
    ASSERT_TRUE(kept.rows[1].hash);
    const std::string hash = *kept.rows[1].hash;
    EXPECT_TRUE(service->pendingSends()->contains(hash));
    const auto logged = log->entries();
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [&](const auto& e) { return e.hash == hash; }));
    EXPECT_EQ(proxy_->forwardedBroadcasts(), before + 2);

    proxy_->set(Fault::none);
    auth->willAnswer(kPassword);
    const Run resume = run(kept);
    EXPECT_EQ(resume.error, "(no error)");
    EXPECT_EQ(statuses(kept), (std::vector<Status>{C, C, C}));
    EXPECT_EQ(kept.rows[1].hash, hash);
    for (std::size_t i = 0; i < recipients.size(); ++i) {
      EXPECT_EQ(node().balance(*EVMAddress::parse(recipients[i].address)), ether(1) / 100 * (i + 1))
          << "row " << i + 1;
    }
    EXPECT_EQ(node().nonce(sender), 3u);
    EXPECT_EQ(proxy_->forwardedBroadcasts(), before + 3);
    EXPECT_FALSE(service->pendingSends()->contains(hash));
  }
}

}  // namespace
}  // namespace brisel::wallet
