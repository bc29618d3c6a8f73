// The Aave deposit's review end to end against the local EVM node (ganache, started by
// scripts/with-services) with a small Aave-like pool whose reserve answer the test sets and a test
// token listed as USDC: the review refuses each crafted reserve with its sentence and nothing is
// raised; a listed, active reserve becomes a card of one or two calls by the allowance; the approved
// card goes out with the wallet password, lands in the pool, and books its dollars; an approved
// withdrawal takes part and then the rest back; the deposits tab reads two wallets' positions and
// withdraws from the tab and from chat.

#include "app/AppModelFixture.h"
#include "app/activity/ActivityLedger.h"
#include "app/stores/LocalJSON.h"
#include "core/records/HandOver.h"
#include "app/NodeWallets.h"
#include "app/earn/EarnDepositState.h"
#include "app/earn/EarnPositionsState.h"
#include "app/earn/EarnViewModel.h"
#include "app/earn/ServiceEarnWallet.h"
#include "app/kit/ApprovalHost.h"
#include "app/kit/RecordListModel.h"
#include "app/stores/YieldsFeed.h"
#include "app/wallets/AaveWithdrawal.h"
#include "app/wallets/ApprovalReview.h"
#include "platform/Hex.h"
#include "platform/Random.h"
#include "wallet/evm/ERC20.h"
#include "wallet/evm/EVMClient.h"
#include "platform/TaskGroup.h"
#include "support/ScopedEnv.h"
#include "wallet/EvmNodeProxy.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <future>
#include <sstream>

namespace brisel::app::test {
namespace {

using wallet::Chain;
using wallet::EVMAddress;
using wallet::UInt128;
constexpr const char* kPassword = NodeWallets::password;

// A 32-byte big-endian word.
platform::Bytes word(UInt128 value) {
  platform::Bytes out(32, 0);
  for (int i = 31; i >= 16 && value > 0; --i, value >>= 8) out[static_cast<std::size_t>(i)] = value & 0xff;
  return out;
}

// The test contracts are the wallet tests' (tests/wallet/data).
std::string code(const std::string& name) {
  std::ifstream in(std::string(BRISEL_TEST_DATA_DIR) + "/../../wallet/data/" + name + ".bin");
  std::stringstream text;
  text << in.rdbuf();
  std::string hex = text.str();
  while (!hex.empty() && std::isspace(static_cast<unsigned char>(hex.back()))) hex.pop_back();
  return hex;
}

// The wallet service on the node, with the test pool and token as the route of every pool.
class NodeEarnWallet final : public EarnWallet {
 public:
  NodeEarnWallet(platform::MainExecutor& main, wallet::WalletService& service)
      : inner_(main, [&service]() -> wallet::WalletService& { return service; }) {}
  std::shared_ptr<const wallet::EVMClient> evm(const Chain& chain) override { return inner_.evm(chain); }
  void executeCalls(const platform::Uuid& id, const Chain& chain, std::vector<wallet::ContractCall> calls,
                    const wallet::ReviewedSpend& spend, Sent done, wallet::HandedOver handed) override {
    inner_.executeCalls(id, chain, std::move(calls), spend, std::move(done), std::move(handed));
  }
  void setSentRecord(wallet::WalletCalls::SentRecord record) override { inner_.setSentRecord(std::move(record)); }
  std::optional<wallet::SpendPolicy> policy() override { return inner_.policy(); }
  std::shared_ptr<const wallet::PendingSends> pendingSends() override { return inner_.pendingSends(); }
  std::optional<EarnRoute::Route> route(const EarnPool&) override { return EarnRoute::Route{chain, token}; }
  std::optional<EVMAddress> aavePool(const Chain&) override { return pool; }
  // The deposits tab reads the node and, when a test adds it, a network that cannot be reached.
  std::vector<Chain> aaveChains() override { return chains.empty() ? std::vector<Chain>{chain} : chains; }
  std::vector<wallet::Token> aaveTokens(const Chain& on) override {
    auto listed = token;
    listed.chainID = on.id;
    return {listed};
  }

  Chain chain;
  std::vector<Chain> chains;
  wallet::Token token;
  std::optional<EVMAddress> pool;

 private:
  ServiceEarnWallet inner_;
};

class EarnDepositNode : public AppModelTest {
 protected:
  // Rates are shown in the user's locale; the expected texts are written in English.
  brisel::test::UserLocale english_{"en_US.UTF-8"};
  void SetUp() override {
    nodes_.open(main, defaults, {"Saver"});
    if (HasFatalFailure()) return;
    chain_ = nodes_.chain;
    saver_ = nodes_.records[0];
    owner_ = *EVMAddress::parse(saver_.evmAddress);
    vm_ = nodes_.vm.get();
    nodes_.fund(saver_.evmAddress, UInt128(1) << 60);

    // The token (all of its supply to the node's account), 50 of it to the saver, and the pool.
    const EVMAddress token = deploy("TestToken", platform::hexEncode(word(UInt128(1) << 100)));
    nodeSend({{"from", wallet::test::kFunder},
              {"to", token.checksummed()},
              {"data", platform::hexEncode0x(wallet::ERC20::transfer(owner_, 50'000'000))}});
    pool_ = deploy("ReservePool");
    earnWallet_ = std::make_shared<NodeEarnWallet>(main, *nodes_.service);
    earnWallet_->chain = chain_;
    earnWallet_->token = wallet::Token{chain_.id, "USDC", "USD Coin", token.checksummed(), 6};
    earnWallet_->pool = pool_;

    yields_ = std::make_unique<YieldsFeed>(YieldsFeed::Services{main, nullptr});
    withdrawal_ = std::make_shared<const AaveWithdrawal>(
        *vm_, main,
        [this](const platform::Uuid& id, const Chain& chain, std::vector<wallet::ContractCall> calls,
               const platform::Uuid& review, AaveWithdrawal::Sent done, wallet::HandedOver handed) {
          earnWallet_->executeCalls(id, chain, std::move(calls), {review}, std::move(done), std::move(handed));
        },
        [this](const Chain& chain) { return earnWallet_->aavePool(chain); });
    earn_ = std::make_unique<EarnViewModel>(EarnViewModel::Services{.main = main,
                                                                    .yields = *yields_,
                                                                    .toasts = toasts,
                                                                    .wallet = earnWallet_,
                                                                    .wallets = vm_,
                                                                    .withdrawal = withdrawal_});
    model_ = make(false);
    earn_->setModel(model_.get());
    host_.setModel(model_.get());
    // As the page does: the host closes the deposit sheet before the approval.
    QObject::connect(&host_, &ApprovalHost::closeSheets, earn_.get(), &EarnViewModel::closeDeposit);
    vm_->refresh();
    runUntil([&] { return vm_->loaded() && !vm_->refreshing(); });

    wallet::EarnData::Pool pool;
    pool.pool = "aave-v3-local-USDC";
    pool.chain = "Local";
    pool.project = "aave-v3";
    pool.symbol = "USDC";
    pool.apy = 5;
    pool.apyReward = 0.35;
    pool.stablecoin = true;
    deposit_ = pool;
  }
  void TearDown() override {
    review_.reset();
    tab_.reset();
    earn_.reset();
    if (nodes_.node) nodes_.node->rpc().call("miner_start", {});  // a test that stopped it leaves it running
    if (ledger_) nodes_.service->pendingSends()->setSettled({});  // before the ledger goes
  }

  // As the program runs them: the pending book's own poll, and the activity list kept beside it.
  void waitingBooks() {
    nodes_.service->startPendingPoll(std::vector<Chain>{chain_}, {.every = std::chrono::milliseconds(20)});
    ledger_ = std::make_unique<ActivityLedger>(files_, nullptr);
    nodes_.service->pendingSends()->setSettled(ledger_->settledListener());
    earnWallet_->setSentRecord(ServiceEarnWallet::activityRecord(*ledger_));
  }
  // The node's miner stops at the password prompt whose reason starts with `reason`: that call and
  // the ones after it wait for their block.
  void stopMinerAt(const std::string& reason) {
    nodes_.auth->onPrompt([this, reason](const std::string& asked) {
      if (asked.starts_with(reason)) nodes_.node->rpc().call("miner_stop", {});
    });
  }
  // The miner goes again and mines the waiting `hash`: the book settles it by itself, and its
  // activity row reads confirmed.
  void blockSettles(const std::string& hash) {
    nodes_.node->rpc().call("miner_start", {});
    nodes_.node->rpc().call("evm_mine", {});
    runUntil([&] { return book().empty(); });
    EXPECT_TRUE(book().empty());
    const auto settled = row(hash);
    ASSERT_TRUE(settled);
    EXPECT_EQ(settled->status, ActivityLedger::confirmedText);
  }
  std::vector<wallet::PendingSends::Entry> book() const { return nodes_.service->pendingSends()->entries(); }
  // The activity row of `hash`; none while there is none.
  std::optional<ActivityItem> row(const std::string& hash) const {
    for (const auto& item : ledger_->items())
      if (item.id == hash) return item;
    return std::nullopt;
  }

  std::string nodeSend(const nlohmann::json& tx) {
    return wallet::test::sendFromNodeAccount(*nodes_.node, tx);
  }
  EVMAddress deploy(const std::string& name, const std::string& arguments = "") {
    const std::string hash = nodeSend(
        {{"from", wallet::test::kFunder}, {"data", "0x" + code(name) + arguments}, {"gas", "0x300000"}});
    const auto raw = nodes_.node->rpc().call("eth_getTransactionReceipt", {hash});
    return *EVMAddress::parse(raw.value("contractAddress", ""));
  }
  // The pool's next getReserveData answer.
  void reply(const platform::Bytes& data) {
    platform::Bytes call = wallet::ERC20::selector("setReply(bytes)");
    for (const auto& w : {word(32), word(data.size())}) call.insert(call.end(), w.begin(), w.end());
    platform::Bytes padded = data;
    padded.resize((data.size() + 31) / 32 * 32, 0);
    call.insert(call.end(), padded.begin(), padded.end());
    nodeSend({{"from", wallet::test::kFunder},
              {"to", pool_.checksummed()},
              {"data", platform::hexEncode0x(call)}});
  }
  // A reserve answer of 15 words: the configuration's byte 24, the rate and the aToken.
  platform::Bytes reserve(std::uint8_t flags, UInt128 rate, bool aToken = true,
                          bool rateTooLarge = false) const {
    platform::Bytes data(15 * 32, 0);
    data[24] = flags;
    const auto r = word(rate);
    std::copy(r.begin(), r.end(), data.begin() + 64);
    if (rateTooLarge) data[79] = 1;  // 2^128
    if (aToken) {
      const auto& bytes = pool_.bytes();
      std::copy(bytes.begin(), bytes.end(), data.begin() + 268);
    }
    return data;
  }

  void runUntil(const std::function<bool()>& finished) { runLoopsUntil(main, finished); }
  std::unique_ptr<EarnDepositState> sheet(const std::string& amount) {
    // The sheet takes the page's deposit as it is made; a review's approval closes it again.
    earn_->setDeposit(deposit_);
    auto state = std::make_unique<EarnDepositState>();
    state->setEarn(earn_.get());
    state->setWallets(vm_);
    state->setHost(&host_);
    state->setModel(model_.get());
    state->start();
    state->setAmount(amount);
    return state;
  }
  // Reviews `amount` and waits until the approval is up or the sheet says why not.
  std::unique_ptr<EarnDepositState> review(const std::string& amount) {
    auto state = sheet(amount);
    state->review();
    runUntil([&] { return model_->hasApproval() || state->error(); });
    return state;
  }
  void approve() {
    review_ = std::make_unique<ApprovalReview>();
    review_->setApp(model_.get());
    review_->scan();
    ASSERT_TRUE(review_->canApprove());
    review_->approve();
    runUntil([&] { return !model_->hasApproval() || !review_->failure().isEmpty(); });
    ASSERT_TRUE(review_->failure().isEmpty()) << review_->failure().toStdString();
  }
  std::string line(const std::string& label) const {
    for (const auto& row : model_->approval()->lines)
      if (row.at(0) == label) return row.at(1);
    return "(none)";
  }

  NodeWallets nodes_;
  Chain chain_;
  wallet::WalletRecord saver_;
  EVMAddress owner_{EVMAddress::Bytes20{}};
  EVMAddress pool_{EVMAddress::Bytes20{}};
  WalletsViewModel* vm_ = nullptr;
  std::shared_ptr<NodeEarnWallet> earnWallet_;
  std::shared_ptr<const AaveWithdrawal> withdrawal_;
  std::unique_ptr<YieldsFeed> yields_;
  std::unique_ptr<EarnViewModel> earn_;
  std::unique_ptr<AppModel> model_;
  ApprovalHost host_;
  std::unique_ptr<ApprovalReview> review_;
  std::unique_ptr<EarnPositionsState> tab_;
  wallet::EarnData::Pool deposit_;
  LocalJSON files_{std::nullopt, toasts, main};
  std::unique_ptr<ActivityLedger> ledger_;
};

TEST_F(EarnDepositNode, CraftedReservesAreRefusedWithTheirSentences) {
  const UInt128 rate = UInt128(50'000'000) * 1'000'000'000'000'000'000ull;  // 5e25: 5 % in ray
  struct Case {
    const char* what;
    platform::Bytes data;
    std::string sentence;  // empty: the review goes through
  };
  const std::string notTaking = "Aave isn't taking USDC deposits on Local right now. Nothing was sent.";
  const std::string notListed = "Aave doesn't list USDC on Local. Nothing was sent.";
  platform::Bytes short287 = reserve(0x01, rate);
  short287.resize(287);
  const std::vector<Case> cases{
      {"active", reserve(0x01, rate), ""},
      {"frozen", reserve(0x03, rate), notTaking},
      {"inactive", reserve(0x00, rate), notTaking},
      {"paused", reserve(0x11, rate), "Aave has paused USDC on Local. Nothing was sent."},
      {"287 bytes", short287, notListed},
      {"rate of 2^128", reserve(0x01, 0, true, true),
       "Unexpected response: Aave's rate for USDC didn't read right."},
      {"zero aToken", reserve(0x01, rate, false), notListed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reply(c.data);
    auto state = review("20");
    EXPECT_FALSE(state->busy());
    if (c.sentence.empty()) {
      ASSERT_FALSE(state->error()) << *state->error();
      ASSERT_TRUE(model_->hasApproval());
      EXPECT_EQ(line("Rate now").substr(0, 5), "5.13%");
      model_->setApproval(std::nullopt);
    } else {
      ASSERT_TRUE(state->error());
      EXPECT_EQ(*state->error(), c.sentence);
      EXPECT_FALSE(model_->hasApproval());
    }
  }
  // No code where the pool should be.
  platform::Bytes empty(20);
  platform::secureRandomBytes(empty);
  earnWallet_->pool = EVMAddress(empty);
  auto state = review("20");
  ASSERT_TRUE(state->error());
  EXPECT_EQ(*state->error(), "Aave pool not found on this network.");
  EXPECT_FALSE(model_->hasApproval());
}

TEST_F(EarnDepositNode, TheAllowanceDecidesTheStepsAndTheApprovedDepositLandsAndBooksItsDollars) {
  // No allowance yet: allow, then deposit.
  auto first = review("20");
  ASSERT_FALSE(first->error()) << *first->error();
  ASSERT_TRUE(model_->hasApproval());
  EXPECT_FALSE(earn_->depositing()) << "the host closed the sheet before the approval";
  EXPECT_EQ(model_->approval()->kind, "Deposit on Local");
  EXPECT_EQ(model_->approval()->title, "Deposit 20 USDC into Aave");
  EXPECT_EQ(line("Steps"), "Allow, then deposit (two wallet password prompts)");
  EXPECT_EQ(line("Rewards"), "0.35% extra, not collected by Brisel");
  EXPECT_EQ(line("Contract"), pool_.checksummed().substr(0, 6) + "…" + pool_.checksummed().substr(38));
  EXPECT_EQ(model_->approval()->checks.back(), "Signed on this computer with your wallet's key");

  nodes_.auth->willAnswer(kPassword);
  nodes_.auth->willAnswer(kPassword);
  approve();
  EXPECT_EQ(nodes_.node->tokenBalance(pool_, owner_), 20'000'000u);  // the pool is its own aToken
  EXPECT_EQ(nodes_.node->tokenBalance(*EVMAddress::parse(earnWallet_->token.address), owner_), 30'000'000u);
  const auto prompts = nodes_.auth->prompts();
  EXPECT_EQ(std::vector<std::string>(prompts.end() - 2, prompts.end()),
            (std::vector<std::string>{"Allow Aave to use 20 USDC", "Deposit 20 USDC into Aave"}));
  // A stablecoin's deposit counts at a dollar a token.
  const auto spends = nodes_.limit->spends();
  ASSERT_EQ(spends.size(), 1u);
  EXPECT_EQ(spends.back().usd, wallet::Decimal(20));

  // The approval left nothing over; an allowance of the whole amount gives one call.
  const auto token = *EVMAddress::parse(earnWallet_->token.address);
  platform::Bytes approveData = wallet::ERC20::selector("approve(address,uint256)");
  for (const auto& w : {wallet::addressWord(pool_), word(5'500'000)})
    approveData.insert(approveData.end(), w.begin(), w.end());
  nodes_.auth->willAnswer(kPassword);
  std::optional<bool> sent;
  earnWallet_->executeCalls(saver_.id, chain_, {{token, approveData, 0, "Allow"}}, {platform::Uuid::random()},
                            [&](std::vector<std::string>, std::exception_ptr error) { sent = !error; }, {});
  runUntil([&] { return sent.has_value(); });
  ASSERT_TRUE(*sent);
  // "5,5" in a comma locale is 5.5 tokens, and the card says so from the parsed amount.
  auto second = [&] {
    brisel::test::UserLocale german{"de_DE.UTF-8"};
    return review("5,5");
  }();
  ASSERT_FALSE(second->error()) << *second->error();
  ASSERT_TRUE(model_->hasApproval());
  EXPECT_EQ(model_->approval()->title, "Deposit 5.5 USDC into Aave");
  EXPECT_EQ(line("Amount"), "5.5 USDC");
  EXPECT_EQ(line("Steps"), "Deposit");
  nodes_.auth->willAnswer(kPassword);
  approve();
  EXPECT_EQ(nodes_.node->tokenBalance(pool_, owner_), 25'500'000u);
  EXPECT_EQ(nodes_.limit->spends().back().usd, *wallet::Decimal::parse("5.5"));
}

// A deposit of two calls whose deposit waits for its block (the node's miner is stopped at the
// deposit's own password prompt, after the allowance landed): the sheet hands over only once the
// deposit is on the network, as the allowance's wait still needs the sheet for that prompt; it is
// then confirming under the deposit's hash and closable, and the pending book's own poll settles it
// after its block, whether the sheet stayed open or was closed at once.
TEST_F(EarnDepositNode, ADepositIsConfirmingOnceItsLastCallIsOutAndSettlesByItself) {
  waitingBooks();
  stopMinerAt("Deposit ");
  struct Case {
    std::string name;
    bool closeAtOnce;
  };
  for (const Case& c : {Case{"the sheet stays open", false}, Case{"the sheet is closed at once", true}}) {
    SCOPED_TRACE(c.name);
    auto state = review("20");
    ASSERT_FALSE(state->error()) << *state->error();
    ASSERT_EQ(line("Steps"), "Allow, then deposit (two wallet password prompts)");
    const UInt128 supplied = nodes_.node->tokenBalance(pool_, owner_);
    const auto spends = nodes_.limit->spends().size();
    const auto prompts = nodes_.auth->prompts().size();

    auto sheet = std::make_unique<ApprovalReview>();
    sheet->setApp(model_.get());
    QSignalSpy closed(sheet.get(), &ApprovalReview::closed);
    // The hash the sheet first confirms under, and whether the deposit's prompt came before it.
    std::optional<std::pair<std::string, std::size_t>> first;
    QObject::connect(sheet.get(), &ApprovalReview::stateChanged, sheet.get(), [&] {
      if (!first && sheet->phaseValue() == ApprovalReview::Phase::confirming)
        first.emplace(sheet->txHash().toStdString(), nodes_.auth->prompts().size() - prompts);
    });
    sheet->scan();
    ASSERT_TRUE(sheet->canApprove());
    nodes_.auth->willAnswer(kPassword);
    nodes_.auth->willAnswer(kPassword);
    sheet->approve();

    runUntil([&] { return sheet->phaseValue() != ApprovalReview::Phase::signing; });
    ASSERT_EQ(sheet->phaseValue(), ApprovalReview::Phase::confirming) << sheet->failure().toStdString();
    const std::string hash = sheet->txHash().toStdString();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->first, hash);
    EXPECT_EQ(first->second, 2u) << "handed over before the deposit was signed";
    const auto waiting = book();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].hash, hash) << "the deposit, on the book under the card's review";
    EXPECT_TRUE(waiting[0].review);
    EXPECT_FALSE(sheet->locked());
    EXPECT_FALSE(sheet->canApprove());
    EXPECT_EQ(sheet->outcome(), "pending");
    EXPECT_EQ(sheet->outcomeText().toStdString(),
              wallet::WalletError::pending(hash, chain_.explorerTxURL(hash)).description());
    EXPECT_EQ(nodes_.node->tokenBalance(pool_, owner_), supplied);
    // On the activity list: the deposit confirming, the allowance before it landed.
    ASSERT_TRUE(row(hash));
    EXPECT_EQ(row(hash)->status, ActivityLedger::confirmingText);
    EXPECT_EQ(row(hash)->what, "Deposit 20 USDC into Aave");
    EXPECT_EQ(row(hash)->link, chain_.explorerTxURL(hash));
    const auto items = ledger_->items();
    const auto allowance = std::find_if(items.begin(), items.end(), [](const ActivityItem& item) {
      return item.what == "Allow Aave to use 20 USDC";
    });
    ASSERT_NE(allowance, items.end());
    EXPECT_EQ(allowance->status, ActivityLedger::confirmedText);

    if (c.closeAtOnce) {
      sheet->close();
      EXPECT_EQ(closed.count(), 1);
      EXPECT_FALSE(model_->hasApproval()) << "the closed sheet's move was not handed to the app";
      sheet.reset();  // its worker is stopped and joined; the deposit goes on without it
    }

    blockSettles(hash);
    EXPECT_EQ(nodes_.node->tokenBalance(pool_, owner_), supplied + 20'000'000u);
    ASSERT_EQ(nodes_.limit->spends().size(), spends + 1) << "counted once";
    EXPECT_EQ(nodes_.limit->spends().back().usd, wallet::Decimal(20));

    if (!c.closeAtOnce) {
      // The open sheet hears the receipt through its own operation, and hands the move on.
      runUntil([&] { return closed.count() == 1; });
      EXPECT_EQ(sheet->outcomeValue(), ApprovalReview::Outcome::success);
      EXPECT_FALSE(model_->hasApproval());
    }
  }
}

// The app quits while a withdrawal waits for its block: its review heard it was on the network, and
// the called-off wait reads as sent and pending under that hash, never as nothing sent; it stays on
// the book and the activity list as confirming until its block, and then settles by itself.
TEST_F(EarnDepositNode, AQuitWhileAWithdrawalWaitsForItsBlockReadsPendingUnderItsHash) {
  nodes_.auth->willAnswer(kPassword);
  nodes_.auth->willAnswer(kPassword);
  review("20");
  approve();
  ASSERT_EQ(nodes_.node->tokenBalance(pool_, owner_), 20'000'000u);
  waitingBooks();
  stopMinerAt("Withdraw ");

  const wallet::AavePosition position{saver_.id, chain_, earnWallet_->token, 20'000'000, std::nullopt};
  const auto card = withdrawal_->approval(position, UInt128(5'000'000), std::nullopt);
  nodes_.auth->willAnswer(kPassword);
  std::mutex lock;
  std::optional<core::HandedOver> handed;
  std::string sentence;
  {
    platform::TaskGroup sheet;  // as the approval sheet runs its operation
    sheet.spawn([&](std::stop_token) {
      const core::HandOverScope heard([&](const core::HandedOver& h) {
        std::lock_guard guard(lock);
        handed = h;
      });
      try {
        (void)(*card.perform)();
        sentence = "(no error)";
      } catch (const std::exception& e) {
        sentence = e.what();
      }
    });
    runUntil([&] {
      std::lock_guard guard(lock);
      return handed.has_value();
    });
  }  // the app quits: the sheet's worker is stopped and joined while the withdrawal waits
  ASSERT_TRUE(handed);
  const std::string hash = handed->hash;
  EXPECT_EQ(handed->explorer, chain_.explorerTxURL(hash));
  // (From the pending book, which names the hash alone.)
  EXPECT_EQ(sentence, wallet::WalletError::pending(hash, std::nullopt).description());
  ASSERT_EQ(book().size(), 1u);
  EXPECT_EQ(book()[0].hash, hash);
  ASSERT_TRUE(row(hash));
  EXPECT_EQ(row(hash)->status, ActivityLedger::confirmingText);
  EXPECT_EQ(row(hash)->what, "Withdraw 5 USDC from Aave");

  blockSettles(hash);
  EXPECT_EQ(nodes_.node->tokenBalance(pool_, owner_), 15'000'000u);
}

// The app quits, or is killed, while the node holds the answer to the deposit's broadcast. Its dollars
// were booked under the card's review before it went out and the deposit was on the pending book, so
// a process killed then leaves both on disk; a quit's called-off wait reads as sent and pending under
// the deposit's hash, never as "nothing was sent". The next start's look-up finds it landed, and it
// counts once.
TEST_F(EarnDepositNode, ADepositQuitOrKilledDuringItsBroadcastCountsOnceAndReadsAsSent) {
  wallet::FaultProxy proxy(wallet::test::nodeURL());
  wallet::HeldAnswer held(proxy, main);
  // The deposit goes to the node through the proxy, on a row of its own.
  Chain proxied = chain_;
  proxied.id = "ganache-held";
  proxied.rpc = proxy.url();
  earnWallet_->chain = proxied;
  held.holdAt(2);  // the supply, after the allowance

  auto state = review("20");
  ASSERT_FALSE(state->error()) << *state->error();
  ASSERT_TRUE(model_->hasApproval());
  const core::Approval card = *model_->approval();
  nodes_.auth->willAnswer(kPassword);
  nodes_.auth->willAnswer(kPassword);
  const auto settings = defaults->file();
  const auto killed = home.configHome() / "killed" / "defaults.json";
  std::string sentence;
  struct OnDisk {
    std::optional<wallet::Decimal> spent;
    std::vector<wallet::PendingSends::Entry> pending;
  } atBroadcast;
  {
    platform::TaskGroup sheet;  // as the approval sheet runs its operation
    sheet.spawn([&](std::stop_token) {
      try {
        (void)(*card.perform)();
        sentence = "(no error)";
      } catch (const std::exception& e) {
        sentence = e.what();
      }
    });
    runUntil([&] { return held.taken(); });
    // What a process killed right now leaves on disk.
    std::filesystem::create_directories(killed.parent_path());
    std::filesystem::copy_file(settings, killed);
    const auto written = std::make_shared<platform::UserDefaults>(killed);
    atBroadcast = {wallet::SpendLimit(written).spentLast24h(platform::Date::now()),
                   wallet::PendingSends(written).entries()};
  }  // the app quits: the sheet's worker is stopped and joined while the answer is held
  held.quit();
  EXPECT_EQ(atBroadcast.spent, wallet::Decimal(20));
  ASSERT_EQ(atBroadcast.pending.size(), 1u);
  const std::string hash = atBroadcast.pending[0].hash;
  EXPECT_TRUE(atBroadcast.pending[0].review) << "on the book under the card's review";
  // (A network outside the chain table has no explorer link.)
  EXPECT_EQ(sentence, wallet::WalletError::pending(hash, std::nullopt).description());

  // The quit's own broadcast hears its answer and its receipt settles it: counted once.
  runUntil([&] { return nodes_.service->pendingSends()->entries().empty(); });
  EXPECT_EQ(nodes_.node->tokenBalance(pool_, owner_), 20'000'000u);
  const auto spends = nodes_.limit->spends();
  ASSERT_EQ(spends.size(), 1u);
  EXPECT_EQ(spends[0].usd, wallet::Decimal(20));
  EXPECT_EQ(spends[0].review, atBroadcast.pending[0].review);

  // The start after a kill, from what that left on disk: its look-up finds the deposit landed, and
  // it counts once.
  const auto books = std::make_shared<platform::UserDefaults>(killed);
  wallet::WalletService next(main, nodes_.vault, std::make_shared<wallet::AddressBook>(books),
                             std::make_shared<wallet::SpendLimit>(books),
                             std::make_shared<wallet::SendLog>(books), books, wallet::test::testTransport());
  bool settled = false;
  next.settlePendingSends(std::vector<Chain>{proxied}, [&] { settled = true; });
  runUntil([&] { return settled; });
  EXPECT_TRUE(next.pendingSends()->entries().empty()) << "it landed";
  const auto afterKill = next.spendLimit()->spends();
  ASSERT_EQ(afterKill.size(), 1u);
  EXPECT_EQ(afterKill[0].usd, wallet::Decimal(20));
  EXPECT_EQ(afterKill[0].review, atBroadcast.pending[0].review);
}

TEST_F(EarnDepositNode, TheSpendingPolicyBlocksADepositOverTheDailyLimit) {
  nodes_.limit->setDailyLimitUSD(10);
  auto state = review("20");
  ASSERT_TRUE(state->error());
  EXPECT_NE(state->error()->find("daily"), std::string::npos) << *state->error();
  EXPECT_FALSE(model_->hasApproval());
}

TEST_F(EarnDepositNode, AnAmountThatDoesNotReadIsShownUnderTheForm) {
  auto state = review("1.1234567");  // seven decimals of a six-decimal token
  ASSERT_TRUE(state->error());
  EXPECT_FALSE(model_->hasApproval());
  // A wallet id that matches no wallet does nothing at all.
  auto other = sheet("1");
  other->setWalletID("not a wallet");
  other->review();
  EXPECT_FALSE(other->busy());
  EXPECT_FALSE(other->error());
}

TEST_F(EarnDepositNode, AnApprovedWithdrawalFromChatTakesThatMuchBackWithThePassword) {
  nodes_.auth->willAnswer(kPassword);
  nodes_.auth->willAnswer(kPassword);
  review("20");
  approve();
  ASSERT_EQ(nodes_.node->tokenBalance(pool_, owner_), 20'000'000u);

  const AaveWithdrawal withdrawal(
      *vm_, main,
      [this](const platform::Uuid& id, const Chain& chain, std::vector<wallet::ContractCall> calls,
             const platform::Uuid& review, AaveWithdrawal::Sent done, wallet::HandedOver handed) {
        earnWallet_->executeCalls(id, chain, std::move(calls), {review}, std::move(done), std::move(handed));
      },
      [this](const Chain& chain) { return earnWallet_->aavePool(chain); });
  const wallet::AavePosition position{saver_.id, chain_, earnWallet_->token, 20'000'000, std::nullopt};
  const auto review = withdrawal.approval(position, UInt128(5'000'000), std::string("Brisel on this device"));
  EXPECT_EQ(review.title, "Withdraw 5 USDC from Aave");
  EXPECT_EQ(review.lines.at(2), (std::vector<std::string>{"To", "Saver"}));

  nodes_.auth->willAnswer(kPassword);
  auto hash = std::async(std::launch::async, [&] { return (*review.perform)(); });
  runUntil([&] { return hash.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
  EXPECT_EQ(hash.get().size(), 66u);
  EXPECT_EQ(nodes_.node->tokenBalance(pool_, owner_), 15'000'000u);
  EXPECT_EQ(nodes_.node->tokenBalance(*EVMAddress::parse(earnWallet_->token.address), owner_), 35'000'000u);

  // Everything: the rest comes back.
  nodes_.auth->willAnswer(kPassword);
  const auto all = withdrawal.approval(position, std::nullopt, std::nullopt);
  EXPECT_EQ(all.title, "Withdraw all USDC from Aave");
  auto rest = std::async(std::launch::async, [&] { return (*all.perform)(); });
  runUntil([&] { return rest.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
  rest.get();
  EXPECT_EQ(nodes_.node->tokenBalance(pool_, owner_), 0u);
  EXPECT_EQ(nodes_.node->tokenBalance(*EVMAddress::parse(earnWallet_->token.address), owner_), 50'000'000u);
}

// Two wallets' deposits (supplied for them by the node's account) read with a second network that
// cannot be reached; Saver's withdrawn from the tab, part of Travel's from chat, each after the
// password, and the tab reads again after each.
TEST_F(EarnDepositNode, TheDepositsTabReadsTwoWalletsWithOneNetworkDownAndWithdrawsFromTheTabAndFromChat) {
  nodes_.auth->willAnswer(kPassword);
  const auto travel = nodes_.vault->create("Travel", 12);
  nodeSend({{"from", wallet::test::kFunder},
            {"to", travel.evmAddress},
            {"value", wallet::quantityText(UInt128(1) << 60)}});
  const auto token = *EVMAddress::parse(earnWallet_->token.address);
  // The node's account supplies `amount` of the test token to the pool for `owner`.
  const auto supplyFor = [&](const EVMAddress& owner, UInt128 amount) {
    platform::Bytes allow = wallet::ERC20::selector("approve(address,uint256)");
    for (const auto& w : {wallet::addressWord(pool_), word(amount)})
      allow.insert(allow.end(), w.begin(), w.end());
    nodeSend({{"from", wallet::test::kFunder},
              {"to", token.checksummed()},
              {"data", platform::hexEncode0x(allow)}});
    platform::Bytes supply = wallet::ERC20::selector("supply(address,uint256,address,uint16)");
    for (const auto& w : {wallet::addressWord(token), word(amount), wallet::addressWord(owner), word(0)})
      supply.insert(supply.end(), w.begin(), w.end());
    nodeSend({{"from", wallet::test::kFunder},
              {"to", pool_.checksummed()},
              {"data", platform::hexEncode0x(supply)},
              {"gas", "0x100000"}});
  };
  supplyFor(owner_, 20'000'000);
  supplyFor(*EVMAddress::parse(travel.evmAddress), 7'000'000);
  Chain offline = chain_;
  offline.id = "offline";
  offline.name = "Offline";
  offline.rpc = "http://127.0.0.1:9";
  // A network whose endpoint setting is refused: read nowhere, and named with its setting.
  Chain refused = chain_;
  refused.id = "refused";
  refused.name = "Refused";
  defaults->set(Chain::rpcSettingKey(refused.id), "localhost 8545");
  earnWallet_->chains = {chain_, offline, refused};
  vm_->refresh();
  runUntil([&] { return vm_->wallets().size() == 2 && !vm_->refreshing(); });

  tab_ = std::make_unique<EarnPositionsState>();
  tab_->setEarn(earn_.get());
  tab_->setHost(&host_);
  tab_->setActive(true);
  runUntil([&] { return tab_->loaded(); });
  const auto& rows = tab_->rowList();
  ASSERT_EQ(rows.count(), 2);
  EXPECT_EQ(rows.get(0).value("place").toString(), "Local, Saver");
  EXPECT_EQ(rows.get(0).value("amount").toString(), "20 USDC");
  EXPECT_EQ(rows.get(0).value("rate").toString(), "5.13% APY");
  EXPECT_EQ(rows.get(1).value("place").toString(), "Local, Travel");
  EXPECT_EQ(rows.get(1).value("amount").toString(), "7 USDC");
  EXPECT_EQ(tab_->unreachable(),
            "Couldn't reach Offline, Refused, so deposits there aren't shown. The setting brisel.rpc.refused isn't "
            "an http or https address. Correct it in the settings file and start Brisel again.");

  // Withdraw on the tab: the whole of Saver's deposit, with the password; the tab reads again.
  tab_->withdraw(rows.get(0).value("id").toString());
  ASSERT_TRUE(tab_->error().isEmpty()) << tab_->error().toStdString();
  runUntil([&] { return model_->hasApproval(); });
  EXPECT_EQ(model_->approval()->title, "Withdraw all USDC from Aave");
  const int finished = tab_->finished();
  nodes_.auth->willAnswer(kPassword);
  approve();
  runUntil([&] { return tab_->finished() >= finished + 2 && rows.count() == 1; });
  EXPECT_EQ(nodes_.node->tokenBalance(pool_, owner_), 0u);
  EXPECT_EQ(nodes_.node->tokenBalance(token, owner_), 70'000'000u);  // its own 50, and the 20 supplied for it
  EXPECT_EQ(rows.get(0).value("place").toString(), "Local, Travel");

  // From chat: 2 of Travel's 7, raised as the reply's card raises it; the approval reads the tab again.
  const wallet::AavePosition position{travel.id, chain_, earnWallet_->token, 7'000'000, std::nullopt};
  model_->setApproval(
      withdrawal_->approval(position, UInt128(2'000'000), std::string("Brisel on this device")));
  const int before = tab_->finished();
  nodes_.auth->willAnswer(kPassword);
  approve();
  runUntil([&] { return tab_->finished() > before && rows.get(0).value("amount").toString() == "5 USDC"; });
  EXPECT_EQ(nodes_.node->tokenBalance(pool_, *EVMAddress::parse(travel.evmAddress)), 5'000'000u);
}

}  // namespace
}  // namespace brisel::app::test
