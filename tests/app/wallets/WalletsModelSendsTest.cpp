// Sends through the wallets view model over a fake wallet source: the "Whitelist only" gate and the
// reading of typed sends in one table of cases with the sentences the user sees, the gate repeated on
// the recipient a name resolves to, the review cards of a send to an own wallet and to another
// address, the hash handed back before the balances have refreshed, and wallet deletion with its
// site hook.

#include "WalletSourceFake.h"

#include "app/appmodel/AppModel.h"
#include "app/wallets/ApprovalReview.h"
#include "platform/MainActor.h"
#include "platform/TaskGroup.h"
#include "platform/Text.h"
#include "wallet/WalletError.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace brisel::app::test {
namespace {

using wallet::Chain;
using wallet::ChainKind;

const std::string kOwn = "0xA11ce00000000000000000000000000000000001";
const std::string kOther = "0xB0b0000000000000000000000000000000000b0b";
const std::string kFresh = "0xF00d00000000000000000000000000000000f00d";    // saved 86,399 s ago
const std::string kDay = "0xDa7000000000000000000000000000000000da70";      // saved 86,400 s ago
const std::string kPaid = "0xBa1d00000000000000000000000000000000ba1d";     // saved 10 s ago, paid once
const std::string kUndated = "0x0dd0000000000000000000000000000000000dd0";  // no date added
const std::string kUnsaved = "0x5555555555555555555555555555555555555555";
const std::string kSol = "7EcDhSYGxXyscszYEp35KHN8vvw3svAuLKTzXwCFLtV";
const std::string kNotSaved =
    "Whitelist only is on and this address isn't saved. Save it first, or turn off Whitelist only.";
const platform::Date kNow = platform::Date::fromUnix(1'800'000'000);

std::string sentence(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  }
}

class WalletsModelSends : public testing::Test {
 protected:
  WalletsModelSends() {
    source->records = {record(1, kOwn), record(2, "0x2222222222222222222222222222222222222222")};
    using E = wallet::AddressBook::Entry;
    source->book = {E{kOther, ChainKind::evm, "Bob", 3, std::nullopt, kNow.adding(-1e6)},
                    E{kFresh, ChainKind::evm, "Fresh", 0, std::nullopt, kNow.adding(-86399)},
                    E{kDay, ChainKind::evm, "Day", 0, std::nullopt, kNow.adding(-86400)},
                    E{kPaid, ChainKind::evm, "Paid", 1, std::nullopt, kNow.adding(-10)},
                    E{kUndated, ChainKind::evm, "Undated", 0, std::nullopt, std::nullopt},
                    E{kSol, ChainKind::solana, "Sol", 0, std::nullopt, kNow.adding(-1e6)},
                    E{"friend.eth", ChainKind::evm, "Friend", 0, std::nullopt, kNow.adding(-1e6)}};
    source->names = {{"friend.eth", kUnsaved}};
    model = std::make_unique<WalletsViewModel>(WalletsViewModel::Services{
        .source = source,
        .disconnectSites = [this](const std::string& id) { disconnected.push_back(id); },
        .now = [] { return kNow; }});
    model->setWhitelistOnly(true);
  }

  // Prepares and answers the outcome: the send, or the error's sentence.
  struct Prepared {
    std::optional<wallet::PreparedSend> send;
    std::string error;
  };
  Prepared prepare(const std::string& from, const Chain& chain, const std::string& to,
                   const std::string& amount, const std::string& symbol) {
    Prepared out;
    bool called = false;
    model->prepareSend(from, chain, to, amount, symbol,
                       [&](WalletsViewModel::Outcome<wallet::PreparedSend>& o) {
                         called = true;
                         if (o.error) {
                           out.error = sentence(o.error);
                         } else {
                           out.send = std::move(*o.value);
                         }
                       });
    EXPECT_TRUE(called);
    return out;
  }
  std::string own() const { return source->records[0].id.uuidString(); }

  std::shared_ptr<WalletSourceFake> source = std::make_shared<WalletSourceFake>();
  std::vector<std::string> disconnected;
  std::unique_ptr<WalletsViewModel> model;
};

TEST_F(WalletsModelSends, TheWhitelistGateAndTypedSends) {
  // The gate alone.
  const std::vector<std::pair<std::string, std::optional<std::string>>> gate{
      {platform::asciiLowercased(kOwn), std::nullopt},  // an own wallet, never saved
      {kUnsaved, kNotSaved},
      {kFresh, "Fresh unlocks 24 hours after it was saved. Whitelist only is on."},
      {platform::asciiLowercased(kFresh), "Fresh unlocks 24 hours after it was saved. Whitelist only is on."},
      {kDay, std::nullopt},
      {kPaid, std::nullopt},
      {kUndated, std::nullopt},
      {" " + kOther + "\t", std::nullopt},
      {kSol, std::nullopt},
      {platform::asciiLowercased(kSol), kNotSaved},  // Solana letters must match
      {"friend.eth", std::nullopt},                  // a name is tested as typed
  };
  for (const auto& [address, block] : gate) {
    SCOPED_TRACE(address);
    EXPECT_EQ(model->whitelistBlock(address), block);
  }
  model->setWhitelistOnly(false);
  EXPECT_EQ(model->whitelistBlock(kUnsaved), std::nullopt);
  model->setWhitelistOnly(true);

  // Typed sends.
  struct Case {
    const char* name;
    std::string from;
    Chain chain;
    std::string to, amount, symbol;
    std::string error;  // empty: prepared
    wallet::UInt128 value = 0;
    std::optional<std::string> token = std::nullopt;
  };
  const std::vector<Case> cases{
      {"not a wallet id", "wallet-1", Chain::ethereum(), kOther, "1", "ETH", "Pick a wallet."},
      {"unknown token", own(), Chain::base(), kOther, "1", "FOO",
       "That token isn't supported on this network."},
      {"a comma groups", own(), Chain::ethereum(), kOther, "1,5", "ETH", "Not a valid amount: 1,5"},
      {"no amount", own(), Chain::ethereum(), kOther, "", "ETH", "Not a valid amount: "},
      {"too many decimals", own(), Chain::base(), kOther, "1.1234567", "USDC",
       "Not a valid amount: 1.1234567"},
      {"the coin in other letters", own(), Chain::ethereum(), kOther, "1.5", "eth", "",
       1'500'000'000'000'000'000ULL},
      {"a token in other letters", own(), Chain::base(), kOther, "2.5", "usdc", "", 2'500'000, "USDC"},
      {"own wallet, unsaved", own(), Chain::ethereum(), kOwn, "1", "ETH", "", 1'000'000'000'000'000'000ULL},
      {"unsaved", own(), Chain::ethereum(), kUnsaved, "1", "ETH", kNotSaved},
      {"86,399 s", own(), Chain::ethereum(), kFresh, "1", "ETH",
       "Fresh unlocks 24 hours after it was saved. Whitelist only is on."},
      {"86,400 s", own(), Chain::ethereum(), kDay, "1", "ETH", "", 1'000'000'000'000'000'000ULL},
      {"paid once", own(), Chain::ethereum(), kPaid, "1", "ETH", "", 1'000'000'000'000'000'000ULL},
      {"letter case", own(), Chain::ethereum(), platform::asciiUppercased(kDay.substr(2)).insert(0, "0x"),
       "1", "ETH", "", 1'000'000'000'000'000'000ULL},
      {"padded recipient", own(), Chain::ethereum(), "  " + kDay + "\n", "1", "ETH", "",
       1'000'000'000'000'000'000ULL},
      {"a name that resolves to an unsaved address", own(), Chain::ethereum(), "friend.eth", "1", "ETH",
       kNotSaved},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = source->prepared;
    const auto result = prepare(c.from, c.chain, c.to, c.amount, c.symbol);
    EXPECT_EQ(result.error, c.error);
    if (!c.error.empty()) {
      EXPECT_FALSE(result.send);
      continue;
    }
    ASSERT_TRUE(result.send);
    EXPECT_EQ(source->prepared, before + 1);
    EXPECT_EQ(result.send->amount, c.value);
    EXPECT_EQ(result.send->token ? std::optional(result.send->token->symbol) : std::nullopt, c.token);
    // The recipient is trimmed before the gate and the preparation.
    if (c.to.find(' ') != std::string::npos) {
      EXPECT_EQ(source->preparedFor.back(), kDay);
    }
  }
  // The gate on the typed text keeps the wallet service from being asked at all; a name is asked
  // for, and its answer held back.
  EXPECT_EQ(std::count(source->preparedFor.begin(), source->preparedFor.end(), kUnsaved), 0);
  EXPECT_EQ(std::count(source->preparedFor.begin(), source->preparedFor.end(), std::string("friend.eth")), 1);
}

TEST_F(WalletsModelSends, TheCardsOfASendToAnOwnWalletAndToAnotherAddress) {
  const std::string second = source->records[1].evmAddress;
  auto toOwn = *prepare(own(), Chain::ethereum(), second, "1.5", "ETH").send;
  const auto card = model->approval(toOwn);
  EXPECT_EQ(card.kind, "Transfer between your wallets");
  EXPECT_EQ(card.title, "Send 1.5 ETH");
  EXPECT_EQ(card.success, "Sent 1.5 ETH");
  ASSERT_GE(card.lines.size(), 3u);
  EXPECT_EQ(card.lines[0], (std::vector<std::string>{"From", "Wallet 1"}));
  EXPECT_EQ(card.lines[2], (std::vector<std::string>{"To", "Wallet 2 (0x2222…2222)"}));
  EXPECT_EQ(card.checks, (std::vector<std::string>{"Simulation matches summary"}));
  EXPECT_EQ(card.warnings, (std::vector<std::string>{"First payment to this address: Double-check it."}));
  ASSERT_TRUE(card.perform);

  auto toOther = *prepare(own(), Chain::base(), kOther, "12.5", "USDC").send;
  const auto other = model->approval(toOther);
  EXPECT_EQ(other.kind, "Send on Base");
  EXPECT_EQ(other.title, "Send 12.5 USDC");
  EXPECT_EQ(other.lines[2], (std::vector<std::string>{"To", "0xB0b0…0b0b"}));

  // A sender no longer listed, and a failing check.
  toOther.walletID = record(7).id;
  EXPECT_EQ(model->approval(toOther).lines[0], (std::vector<std::string>{"From", "Wallet"}));
  toOther.checks.push_back(
      {"Recipient is a contract", wallet::HazardCheck::Status::fail, "That's a token contract."});
  EXPECT_EQ(sentence([&] {
              try {
                model->approval(toOther);
              } catch (...) {
                return std::current_exception();
              }
              return std::exception_ptr{};
            }()),
            "That's a token contract.");
}

TEST_F(WalletsModelSends, TheHashComesBackOnceSentWhileTheBalancesStillRefresh) {
  auto send = *prepare(own(), Chain::ethereum(), kOther, "1", "ETH").send;
  const auto card = model->approval(send);
  auto hash = std::async(std::launch::async, [&] { return (*card.perform)(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (hash.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
         std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(hash.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(hash.get(), "0xabc123");
  EXPECT_EQ(source->executed, 1);
  // The refresh it started is still waiting for the network.
  EXPECT_TRUE(model->refreshing());
  EXPECT_EQ(source->balanceReads, 1);
  source->answerAll();
  EXPECT_FALSE(model->refreshing());
}

// Quitting while a send's approval waits for the wallet password: the sheet goes with the window,
// and its worker, waiting for the send that the main thread started, is released as cancelled
// instead of being joined forever; the send never completes, so nothing is handed back as sent.
TEST_F(WalletsModelSends, AReviewThatGoesWhileItsSendWaitsReleasesItsWorkerAsCancelled) {
  auto send = *prepare(own(), Chain::ethereum(), kOther, "1", "ETH").send;
  source->holdSends = true;
  auto sheet = std::make_unique<ApprovalReview>();
  sheet->setApproval(model->approval(send));
  sheet->scan();
  sheet->approve();
  ASSERT_EQ(sheet->phaseValue(), ApprovalReview::Phase::signing);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (source->held.empty() && std::chrono::steady_clock::now() < deadline) QCoreApplication::processEvents();
  ASSERT_EQ(source->held.size(), 1u) << "the send did not start on the main thread";
  // The window goes: the main loop runs no more, and the sheet is destroyed.
  sheet.reset();
  EXPECT_EQ(source->executed, 1);
  // The prompt's cancel arrives afterwards and reaches nobody.
  wallet::WalletService::Outcome<wallet::TxReceipt> cancelled;
  cancelled.error = std::make_exception_ptr(wallet::WalletError::cancelled());
  source->held.front()(cancelled);
}

// The phases of the sheet over a send that waits for its block: signing and locked until the send
// says it is on the network, then confirming at once (its hash and explorer link, closable, never
// approvable again), whatever ends the wait after: its receipt, a pending answer, or a wait called
// off, which must never read as if nothing was sent. Closing it while it confirms frees the sheet;
// the send goes on without it.
TEST_F(WalletsModelSends, ASendOnTheNetworkIsConfirmingAtOnceAndClosable) {
  const std::string confirming =
      wallet::WalletError::pending("0xfeed", Chain::ethereum().explorerTxURL("0xfeed")).description();
  struct Case {
    std::string name;
    std::function<void(WalletsViewModel::Completion<wallet::TxReceipt>&)> end;  // none: the sheet is closed first
    ApprovalReview::Outcome outcome;
    std::string text;  // what the sheet says once it has ended
  };
  const auto ending = [](std::function<void(wallet::WalletService::Outcome<wallet::TxReceipt>&)> fill) {
    return [fill](WalletsViewModel::Completion<wallet::TxReceipt>& done) {
      wallet::WalletService::Outcome<wallet::TxReceipt> outcome;
      fill(outcome);
      done(outcome);
    };
  };
  const auto landed = ending([](auto& o) { o.value = wallet::TxReceipt{Chain::ethereum(), "0xfeed", true, 1}; });
  const std::vector<Case> cases = {
      {"its receipt comes", landed, ApprovalReview::Outcome::success, confirming},
      {"its wait runs out", ending([](auto& o) {
         o.error = std::make_exception_ptr(wallet::WalletError::pending("0xfeed", std::nullopt));
       }),
       ApprovalReview::Outcome::pending, wallet::WalletError::pending("0xfeed", std::nullopt).description()},
      {"its wait is called off", ending([](auto& o) {
         o.error = std::make_exception_ptr(wallet::WalletError::cancelled());
       }),
       ApprovalReview::Outcome::pending, confirming},
      {"the sheet is closed at once", {}, ApprovalReview::Outcome::pending, confirming},
  };
  source->holdSends = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto send = *prepare(own(), Chain::ethereum(), kOther, "1", "ETH").send;
    auto sheet = std::make_unique<ApprovalReview>();
    sheet->setApproval(model->approval(send));
    int closed = 0;
    QObject::connect(sheet.get(), &ApprovalReview::closed, [&] { ++closed; });
    sheet->scan();
    const std::size_t before = source->held.size();
    sheet->approve();
    const auto spin = [](const std::function<bool()>& done) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      return done();
    };
    ASSERT_TRUE(spin([&] { return source->held.size() > before; }));
    EXPECT_EQ(sheet->phaseValue(), ApprovalReview::Phase::signing);
    EXPECT_TRUE(sheet->locked());
    sheet->close();
    EXPECT_EQ(closed, 0) << "a signing sheet closed";

    ASSERT_TRUE(source->handedOver.back()) << "the send was given no way to tell its review";
    source->handedOver.back()("0xfeed");  // as the sending thread does, once the node took it
    ASSERT_TRUE(spin([&] { return sheet->phaseValue() == ApprovalReview::Phase::confirming; }));
    EXPECT_FALSE(sheet->locked());
    EXPECT_FALSE(sheet->canApprove());
    EXPECT_EQ(sheet->outcome(), "pending");
    EXPECT_EQ(sheet->txHash(), "0xfeed");
    EXPECT_EQ(sheet->outcomeText().toStdString(), confirming);
    sheet->approve();  // nothing: it went out once
    EXPECT_EQ(source->executed, static_cast<int>(before) + 1);

    if (!c.end) {
      sheet->close();
      EXPECT_EQ(closed, 1);
      sheet.reset();  // its worker is released; the send goes on without it
      landed(source->held.back());  // and lands later, with nobody left to tell
      continue;
    }
    c.end(source->held.back());
    ASSERT_TRUE(spin([&] { return sheet->phaseValue() == ApprovalReview::Phase::done; }));
    EXPECT_EQ(sheet->outcomeValue(), c.outcome);
    if (c.outcome != ApprovalReview::Outcome::success) {
      EXPECT_EQ(sheet->outcomeText().toStdString(), c.text);
      EXPECT_EQ(sheet->txHash(), "0xfeed");
      EXPECT_FALSE(sheet->locked());
      sheet->close();
      EXPECT_EQ(closed, 1);
    } else {
      ASSERT_TRUE(spin([&] { return closed == 1; })) << "a landed send was not handed on";
    }
  }
}

// The operation itself, run by a task whose owner stops it: the wait ends as cancelled.
TEST_F(WalletsModelSends, ASendsWaitForTheMainThreadEndsWhenItsTaskIsStopped) {
  auto send = *prepare(own(), Chain::ethereum(), kOther, "1", "ETH").send;
  source->holdSends = true;
  const auto card = model->approval(send);
  std::promise<std::string> ended;
  auto result = ended.get_future();
  {
    platform::TaskGroup group;
    group.spawn([&](std::stop_token) {
      try {
        ended.set_value((*card.perform)());
      } catch (const platform::MainWaitCancelled& e) {
        ended.set_value(std::string("cancelled: ") + e.what());
      } catch (...) {
        ended.set_value("another error");
      }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (source->held.empty() && std::chrono::steady_clock::now() < deadline) QCoreApplication::processEvents();
    ASSERT_EQ(source->held.size(), 1u);
  }  // stopped, then joined
  EXPECT_EQ(result.get(), "cancelled: Cancelled. Nothing was signed or sent.");
}

TEST_F(WalletsModelSends, DeletingAWalletDisconnectsItsSitesOnlyOnceItIsGone) {
  const std::string id = source->records[1].id.uuidString();
  source->refuseDelete = true;
  EXPECT_THROW(model->deleteWallet(id), wallet::WalletError);
  EXPECT_TRUE(disconnected.empty());
  EXPECT_EQ(model->walletCount(), 2);

  source->refuseDelete = false;
  model->deleteWallet("not an id");
  EXPECT_EQ(source->deleted, 1);
  model->deleteWallet(id);
  EXPECT_EQ(disconnected, (std::vector<std::string>{id}));
  EXPECT_EQ(model->walletCount(), 1);

  model->addAddress("Carol", kUnsaved, ChainKind::evm);
  ASSERT_TRUE(model->saved(kUnsaved));
  model->removeAddress(*model->saved(kUnsaved));
  EXPECT_FALSE(model->saved(kUnsaved));
}

}  // namespace
}  // namespace brisel::app::test
