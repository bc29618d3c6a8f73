/*
 * Checks how a payment request becomes a prefilled send, and which finished send then counts as
 * that payment. A table drives SendMatcher on its own; the fixture drives payViaWallet and reads
 * the outcome from wallets.sendPrefill, the model's route and tab request, and the toasts. The two
 * halves meet in prefill.onSent, which has to match sends by the same rules as the table. A
 * refused payment must leave the model and the prefill alone and speak through a toast.
 */
#include "app/payments/PayViaWallet.h"

#include "app/AppModelFixture.h"
#include "app/payments/PayAddress.h"
#include "app/shell/ToastCenter.h"
#include "app/wallets/WalletsViewModel.h"
#include "app/wallets/WalletSourceFake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::app {
namespace {

// The mixed case matters: the tests below set it against an all upper-case and an all lower-case
// spelling, and both must count as the same recipient.
const std::string kEvm = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
// Base58 gives upper and lower case different values, so this address in another case is not the
// same address.
const std::string kSolana = "EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v";

TEST(SendMatcher, CountsOnlyTheSendThatWasAskedFor) {
  struct Row {
    std::string prefilled;
    std::string amount;
    std::string sentTo;
    std::string sentAmount;
    std::string sentToken;
    bool counts;
  };
  // As doubles, 0.1 and 0.10000000000000001 are one and the same value, so that row would wrongly
  // count if amounts were compared in floating point. The token asked for is USDC in every row, so
  // "USDT" and "usdc" both fail on the token alone.
  const std::vector<Row> rows{
      {kEvm, "1200.5", kEvm, "1200.5", "USDC", true},
      {kEvm, "1200.5", kEvm, "1200.50", "USDC", true},  // equal decimals
      {kEvm, "1200.50", kEvm, "1200.5", "USDC", true},
      {kEvm, "25", "0x5AAEB6053F3E94C9B9A09F33669435E7EF1BEAED", "25", "USDC", true},  // "0x": any case
      {kEvm, "25", " \n" + kEvm + "\t", "25", "USDC", true},                           // trimmed
      {kEvm, "25", kEvm, "25.0000001", "USDC", false},
      {kEvm, "0.1", kEvm, "0.10000000000000001", "USDC", false},  // exact, not as doubles
      {kEvm, "25", kEvm, "25", "USDT", false},
      {kEvm, "25", kEvm, "25", "usdc", false},
      {kEvm, "25", "0x8ba1f109551bD432803012645Ac136ddd64DBA72", "25", "USDC", false},
      {kEvm, "25", kEvm, "", "USDC", false},
      {kEvm, "25", kEvm, "twenty", "USDC", false},
      {kEvm, "abc", kEvm, "abc", "USDC", false},  // no decimal asked for: nothing ever counts
      {kSolana, "5", kSolana, "5", "USDC", true},
      {kSolana, "5", "epjfwdd5aufqssqem2qn1xzybapc8g4weggkzwytdt1v", "5", "USDC", false},  // exact case
      {"alice.vesk", "5", "alice.vesk", "5", "USDC", true},
      {"alice.vesk", "5", "Alice.vesk", "5", "USDC", false},
  };
  for (const auto& row : rows) {
    int ran = 0;
    // The action holds ran by reference, so ran is declared first and starts at zero for each row.
    const SendMatcher matcher{row.prefilled, "USDC", payDecimal(row.amount), [&ran] { ++ran; }};
    matcher(row.sentTo, row.sentAmount, row.sentToken);
    // Counting the runs, where a flag would do for yes or no, also catches an action that runs
    // twice for one send.
    EXPECT_EQ(ran, row.counts ? 1 : 0) << row.prefilled << " " << row.amount << " / " << row.sentTo << " "
                                       << row.sentAmount << " " << row.sentToken;
  }
}

class PayViaWalletTest : public test::AppModelTest {
 protected:
  std::unique_ptr<AppModel> model = make(false);
  std::shared_ptr<test::WalletSourceFake> source = std::make_shared<test::WalletSourceFake>();
  // Members are initialised in declaration order, so source has to stand above this line.
  WalletsViewModel wallets{source};
  // A fixed time, so the moment stamped on the prefill can be compared exactly.
  platform::Date now{800000000};
};

TEST_F(PayViaWalletTest, LeavesThePrefillAndOpensSend) {
  int paid = 0;
  // The address goes in with spaces and a newline around it, and the prefill must hold it trimmed.
  ASSERT_TRUE(payViaWallet(
      *model, wallets, "  " + kEvm + "\n", "1200.5", "USDC", [&paid] { ++paid; }, now));
  ASSERT_TRUE(wallets.sendPrefill);
  const auto& prefill = *wallets.sendPrefill;
  EXPECT_EQ(prefill.address, kEvm);
  EXPECT_EQ(prefill.amount, "1200.5");  // as given, not reformatted
  EXPECT_EQ(prefill.token, "USDC");
  ASSERT_TRUE(prefill.chain);
  EXPECT_EQ(prefill.chain->id, "base");
  EXPECT_EQ(prefill.chains, payChains(kEvm, "USDC")) << "the sheet starts where the USDC is held";
  EXPECT_EQ(prefill.label, std::nullopt);
  EXPECT_EQ(prefill.made, now);
  EXPECT_EQ(model->route(), Route::wallets);
  EXPECT_EQ(model->tabRequest(), "send");
  EXPECT_TRUE(toasts.shown.empty());

  // Asserted, since the next lines call it and an empty callback cannot be called.
  ASSERT_TRUE(prefill.onSent);
  prefill.onSent(kEvm, "1200.50", "USDT");  // another token: not this payment
  EXPECT_EQ(paid, 0);
  // Lower-case address and 1200.50 for 1200.5: neither difference in spelling stops the send from
  // counting.
  prefill.onSent("0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed", "1200.50", "USDC");
  EXPECT_EQ(paid, 1);
}

TEST_F(PayViaWalletTest, WithoutAnActionThePrefillHasNoCallback) {
  // An empty action must not be wrapped in a matcher: onSent stays empty, so whoever holds the
  // prefill can test it before calling.
  ASSERT_TRUE(payViaWallet(*model, wallets, kEvm, "25", "USDT", {}, now));
  ASSERT_TRUE(wallets.sendPrefill);
  EXPECT_FALSE(wallets.sendPrefill->onSent);
  EXPECT_EQ(wallets.sendPrefill->chain->id, "ethereum");
}

TEST_F(PayViaWalletTest, ASecondPaymentReplacesTheWaitingOne) {
  ASSERT_TRUE(payViaWallet(*model, wallets, kEvm, "25", "USDC", {}, now));
  // There is one prefill slot and no queue, so the later payment overwrites address and chain
  // together.
  ASSERT_TRUE(payViaWallet(*model, wallets, kSolana, "5", "SOL", {}, now));
  EXPECT_EQ(wallets.sendPrefill->address, kSolana);
  EXPECT_EQ(wallets.sendPrefill->chain->id, "solana");
}

TEST_F(PayViaWalletTest, AnImpossibleRouteIsAnErrorToastAndNothingElse) {
  // Starts from a route and an empty tab request that success would change to wallets and "send",
  // so a half-done refusal would show.
  model->open(Route::payments, std::string("transfer"));
  model->setTabRequest(std::nullopt);
  EXPECT_FALSE(payViaWallet(
      *model, wallets, kSolana, "5", "ETH", [] {}, now));
  EXPECT_FALSE(wallets.sendPrefill);
  EXPECT_EQ(model->route(), Route::payments);
  EXPECT_EQ(model->tabRequest(), std::nullopt);
  ASSERT_EQ(toasts.shown.size(), 1u);
  EXPECT_EQ(toasts.shown[0].first, "ETH can't be sent to that address. Pick another token.");
  EXPECT_EQ(toasts.shown[0].second, std::nullopt);  // the toast centre files it as an error by its text
  EXPECT_EQ(ToastCenter::guess(toasts.shown[0].first), Toasts::Kind::error);

  // USDC went through for another recipient above, so here it is the recipient that makes the
  // payment impossible.
  EXPECT_FALSE(payViaWallet(*model, wallets, "nobody", "5", "USDC", {}, now));
  EXPECT_FALSE(wallets.sendPrefill);
}

}  // namespace
}  // namespace brisel::app
