// A move's wait called off while its transaction may be out (the app quits, the sheet goes), for the
// reviews whose move is carried out on the main thread: the Wallets page's send, the Intents swap
// deposit and the Aave withdrawal. A transaction on the pending book under the move's review ends the
// wait as pending under its hash, never as "Cancelled. Nothing was signed or sent."; with nothing on
// the book it ends as cancelled, as nothing went out.

#include "WalletSourceFake.h"

#include "app/swap/SwapClients.h"
#include "app/swap/SwapRoutes.h"
#include "app/wallets/AaveWithdrawal.h"
#include "app/wallets/WalletsViewModel.h"
#include "platform/MainActor.h"
#include "platform/TaskGroup.h"
#include "platform/UserDefaults.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"
#include "app/swap/SwapTestSupport.h"
#include "wallet/WalletError.h"
#include "wallet/service/PendingSends.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace brisel::app::test {
namespace {

using wallet::Chain;

const std::string kOwn = "0xa11ce00000000000000000000000000000000001";

// Intents routes whose deposit never answers: it stays out, as one whose broadcast waits.
class HeldDeposit final : public NoSwapRoutes {
 public:
  explicit HeldDeposit(std::shared_ptr<wallet::PendingSends> book) : book_(std::move(book)) {}
  void executeIntentsDeposit(const wallet::PreparedSend&, const wallet::IntentsQuote&, std::string,
                             std::string, const wallet::IntentsPlace&,
                             wallet::WalletService::Completion<std::string> done, wallet::HandedOver) override {
    held.push_back(std::move(done));
  }
  std::shared_ptr<const wallet::PendingSends> pendingBook() override { return book_; }
  std::vector<wallet::WalletService::Completion<std::string>> held;

 private:
  std::shared_ptr<wallet::PendingSends> book_;
};

class CalledOffMove : public testing::Test {
 protected:
  void SetUp() override {
    vm->refresh();
    source->answerAll();
    ASSERT_TRUE(spinUntil([&] { return vm->loaded(); }, &main));
  }

  // A move under way on the main thread, held there.
  struct Move {
    decltype(core::Approval::perform) perform;
    std::function<bool()> started;  // the main thread took it
    platform::Uuid review;          // what its transaction goes on the book under
    Chain chain;
  };

  Move walletsSend() {
    source->holdSends = true;
    std::optional<wallet::PreparedSend> send;
    vm->prepareSend(source->records[0].id.uuidString(), Chain::ethereum(),
                    "0xB0b0000000000000000000000000000000000b0b", "1", "ETH",
                    [&](WalletsViewModel::Outcome<wallet::PreparedSend>& o) {
                      if (o.value) send = std::move(*o.value);
                    });
    EXPECT_TRUE(send);
    const std::size_t before = source->held.size();
    return {vm->approval(*send).perform, [this, before] { return source->held.size() > before; }, send->id,
            send->chain};
  }

  Move intentsDeposit() {
    wallet::PreparedSend send;
    send.walletID = source->records[0].id;
    send.chain = Chain::base();
    const std::size_t before = routes->held.size();
    return {std::make_shared<const core::Approval::Operation>(
                swaps.intentsDeposit(send, intentsQuote("1"), "1 USDC on Base", "about 0.99 BTC on Bitcoin",
                                     wallet::IntentsPlace::bitcoin())),
            [this, before] { return routes->held.size() > before; }, send.id, send.chain};
  }

  Move aaveWithdrawal() {
    const Chain chain = Chain::base();
    const wallet::AavePosition position{source->records[0].id, chain, *chain.token("USDC"), 5'000'000, 4.0};
    const std::size_t before = withdrawals.size();
    auto card = withdrawal.approval(position, std::nullopt, std::nullopt);
    // Its review is the one the send hears; known once the main thread took the calls.
    return {card.perform, [this, before] { return withdrawals.size() > before; }, platform::Uuid(), chain};
  }

  brisel::test::TempHome home;
  std::shared_ptr<wallet::PendingSends> book = std::make_shared<wallet::PendingSends>(
      std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json"));
  support::ManualExecutor main;
  std::shared_ptr<WalletSourceFake> source = [this] {
    auto fake = std::make_shared<WalletSourceFake>();
    fake->records = {record(1, kOwn)};
    fake->pendingSendBook = book;
    return fake;
  }();
  std::unique_ptr<WalletsViewModel> vm =
      std::make_unique<WalletsViewModel>(WalletsViewModel::Services{.source = source});
  std::shared_ptr<HeldDeposit> routes = std::make_shared<HeldDeposit>(book);
  SwapWakeups wakeups;
  SwapClients swaps{routes, wakeups};
  // The withdrawals' sends, held: the review each was booked under.
  std::vector<std::pair<platform::Uuid, AaveWithdrawal::Sent>> withdrawals;
  AaveWithdrawal withdrawal{
      *vm, main,
      [this](const platform::Uuid&, const Chain&, std::vector<wallet::ContractCall>, const platform::Uuid& review,
             AaveWithdrawal::Sent done, wallet::HandedOver) { withdrawals.emplace_back(review, std::move(done)); },
      [](const Chain&) { return wallet::EVMAddress::parse("0x87870Bca3F3fD6335C3F4ce8392D69350B4fA4E2"); }};
};

TEST_F(CalledOffMove, AWaitCalledOffAfterItsTransactionWentOnRecordReadsAsPending) {
  struct Case {
    std::string name;
    std::function<Move()> start;
  };
  const std::vector<Case> cases = {{"the Wallets page's send", [this] { return walletsSend(); }},
                                   {"the Intents swap deposit", [this] { return intentsDeposit(); }},
                                   {"the Aave withdrawal", [this] { return aaveWithdrawal(); }}};
  for (const Case& c : cases) {
    for (const bool onRecord : {true, false}) {
      SCOPED_TRACE(c.name + (onRecord ? ", a transaction on record" : ", nothing on record"));
      Move move = c.start();
      ASSERT_TRUE(move.perform);
      std::string sentence;
      bool pending = false;
      {
        platform::TaskGroup group;
        group.spawn([&](std::stop_token) {
          try {
            (void)(*move.perform)();
            sentence = "it ended as sent";
          } catch (const wallet::WalletError& e) {
            pending = e.kind() == wallet::WalletError::Kind::pending;
            sentence = e.description();
          } catch (const std::exception& e) {
            sentence = e.what();
          }
        });
        ASSERT_TRUE(spinUntil(move.started, &main)) << "the move never reached the main thread";
        if (!withdrawals.empty() && move.review == platform::Uuid()) move.review = withdrawals.back().first;
        if (onRecord) {
          book->add(wallet::PendingSends::Entry{"0xfeed", move.chain.id, source->records[0].id, "",
                                                std::nullopt, platform::Date::now(), std::nullopt,
                                                std::nullopt, std::nullopt, move.review});
        }
      }  // stopped, then joined: the app quits
      if (onRecord) {
        EXPECT_TRUE(pending);
        EXPECT_EQ(sentence, wallet::WalletError::pending("0xfeed", move.chain.explorerTxURL("0xfeed")).description());
        book->remove("0xfeed");
      } else {
        EXPECT_FALSE(pending);
        EXPECT_EQ(sentence, platform::MainWaitCancelled().what());
      }
    }
  }
}

}  // namespace
}  // namespace brisel::app::test
