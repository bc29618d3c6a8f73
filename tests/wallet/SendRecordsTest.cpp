// The values that carry money through the service: balances, prepared sends with their review texts,
// hazard checks and receipts.
#include "wallet/service/Balance.h"
#include "wallet/service/PreparedSend.h"
#include "wallet/service/TxReceipt.h"

#include <gtest/gtest.h>

namespace brisel::wallet {
namespace {

using Status = HazardCheck::Status;

// At 42 characters this is too long for the review's To line, so the tests expect it there as its
// first six and last four characters around an ellipsis.
const std::string kAddress = "0x52908400098527886E0F7030069857D2E4169EE7";

// Builds the base send that the tests then alter. Typed input and resolved recipient are the same
// text, so the To line has no second form to show in brackets. Checks, network fee and dollar
// estimate are left at their defaults, and a test that needs one sets it afterwards.
PreparedSend send(const Chain& chain, std::optional<Token> token, UInt128 amount) {
  PreparedSend s;
  s.walletID = platform::Uuid::random();
  s.chain = chain;
  s.token = std::move(token);
  s.amount = amount;
  s.recipientInput = kAddress;
  s.recipient = kAddress;
  s.payload = PreparedSend::Evm{};
  return s;
}

TEST(SendRecords, BalancesNameAndFormatTheirHolding) {
  const Balance usdc{Chain::base(), Chain::base().token("USDC"), 1'500'000};
  EXPECT_EQ(usdc.id(), "base:USDC");
  EXPECT_EQ(usdc.logo(), "usdc");
  EXPECT_EQ(usdc.decimals(), 6);
  EXPECT_EQ(usdc.formatted(), "1.5");
  // Without a token the balance is the chain's native coin: the id ends in that coin's symbol, and
  // logo and decimals come from the chain. A zero amount is written as a bare "0", with no
  // fraction.
  const Balance sol{Chain::solana(), std::nullopt, 0};
  EXPECT_EQ(sol.id(), "solana:SOL");
  EXPECT_EQ(sol.logo(), Chain::solana().logo);
  EXPECT_EQ(sol.decimals(), 9);
  EXPECT_EQ(sol.formatted(), "0");

  // The first row is 1.2345678 in full. Display stops at six fraction digits and cuts rather than
  // rounds, giving 1.234567 and not 1.234568. Trailing zeros and a bare decimal point are dropped,
  // so 1'000'000 at six decimals reads "1".
  const struct {
    UInt128 amount;
    int decimals;
    std::string text;
  } formats[] = {{1'234'567'800'000'000'000, 18, "1.234567"}, {1'000'000, 6, "1"}, {0, 18, "0"}};
  for (const auto& f : formats) {
    Token t{"base", "T", "T", "0x1", f.decimals};
    EXPECT_EQ((Balance{Chain::base(), t, f.amount}.formatted()), f.text);
  }

  // Chains compare by id alone; tokens by all their fields.
  Chain renamed = Chain::base();
  renamed.name = "Renamed";
  EXPECT_EQ((Balance{renamed, std::nullopt, 1}), (Balance{Chain::base(), std::nullopt, 1}));
  Token other = *Chain::base().token("USDC");
  other.address = "0x0000000000000000000000000000000000000001";
  EXPECT_NE((Balance{Chain::base(), other, 1}), (Balance{Chain::base(), Chain::base().token("USDC"), 1}));
}

TEST(SendRecords, PreparedSendsWriteTheirReview) {
  auto s = send(Chain::base(), Chain::base().token("USDC"), 1'500'000);
  // 21000 * 30'000'000'000 is 630'000'000'000'000 wei, or 0.00063 ETH. The fee is in the chain's
  // native coin even though the amount sent is in USDC.
  s.networkFee = UInt128(21000) * 30'000'000'000;
  EXPECT_EQ(s.amountText(), "1.5");
  EXPECT_EQ(s.feeText(), "0.00063 ETH");
  // The order matters as well as the text: other tests here pick the To line as index 1 and the
  // Network line as index 2.
  const std::vector<std::array<std::string, 2>> lines = {{"Amount", "1.5 USDC"},
                                                         {"To", "0x5290\u20269EE7"},
                                                         {"Network", "Base"},
                                                         {"Network fee", "up to 0.00063 ETH"}};
  EXPECT_EQ(s.lines(), lines);

  // A single wei shows that the two texts differ in precision: the amount keeps all 18 fraction
  // digits, because it is what the user agrees to send.
  auto tiny = send(Chain::baseSepolia(), std::nullopt, 1);
  tiny.networkFee = 1;
  EXPECT_EQ(tiny.amountText(), "0.000000000000000001");
  EXPECT_EQ(tiny.feeText(), "0 ETH");  // eight fraction digits cut a single wei away
  EXPECT_EQ(tiny.lines()[2][1], "Base Sepolia (testnet)");
  // The helper never sets an id, so two sends with identical contents must still get different
  // ones by themselves.
  EXPECT_NE(send(Chain::base(), std::nullopt, 1).id, send(Chain::base(), std::nullopt, 1).id);
}

TEST(SendRecords, TheToLineShortensLongRecipientsAndShowsResolvedNames) {
  // The limit is 14 characters: "fourteen-chars" is exactly that and stays whole, while the 15 of
  // "fifteen-chars!!" are shortened. When input and recipient differ, the input is shown in full
  // with the shortened recipient in brackets. The last row differs from its recipient in letter
  // case alone, and that already counts as different.
  const struct {
    std::string input;
    std::string recipient;
    std::string line;
  } cases[] = {
      {kAddress, kAddress, "0x5290\u20269EE7"},
      {"fourteen-chars", "fourteen-chars", "fourteen-chars"},
      {"fifteen-chars!!", "fifteen-chars!!", "fiftee\u2026rs!!"},
      // Characters are what a reader sees: fourteen flags of two code points each stay whole.
      {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7\U0001F1EE\U0001F1F9\U0001F1EA\U0001F1F8\U0001F1EC\U0001F1E7"
       "\U0001F1FA\U0001F1F8\U0001F1EF\U0001F1F5\U0001F1E8\U0001F1E6\U0001F1E7\U0001F1F7\U0001F1F2\U0001F1FD"
       "\U0001F1EE\U0001F1F3\U0001F1E8\U0001F1F3\U0001F1F0\U0001F1F7\U0001F1E6\U0001F1FA",
       "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7\U0001F1EE\U0001F1F9\U0001F1EA\U0001F1F8\U0001F1EC\U0001F1E7"
       "\U0001F1FA\U0001F1F8\U0001F1EF\U0001F1F5\U0001F1E8\U0001F1E6\U0001F1E7\U0001F1F7\U0001F1F2\U0001F1FD"
       "\U0001F1EE\U0001F1F3\U0001F1E8\U0001F1F3\U0001F1F0\U0001F1F7\U0001F1E6\U0001F1FA",
       "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7\U0001F1EE\U0001F1F9\U0001F1EA\U0001F1F8\U0001F1EC\U0001F1E7"
       "\U0001F1FA\U0001F1F8\U0001F1EF\U0001F1F5\U0001F1E8\U0001F1E6\U0001F1E7\U0001F1F7\U0001F1F2\U0001F1FD"
       "\U0001F1EE\U0001F1F3\U0001F1E8\U0001F1F3\U0001F1F0\U0001F1F7\U0001F1E6\U0001F1FA"},
      {"alice.eth", kAddress, "alice.eth (0x5290\u20269EE7)"},
      {"0x52908400098527886e0f7030069857d2e4169ee7", kAddress,
       "0x52908400098527886e0f7030069857d2e4169ee7 (0x5290\u20269EE7)"},
  };
  for (const auto& c : cases) {
    auto s = send(Chain::base(), std::nullopt, 1);
    s.recipientInput = c.input;
    s.recipient = c.recipient;
    EXPECT_EQ(s.lines()[1][1], c.line) << c.input;
  }
}

TEST(SendRecords, OnlyAFailingCheckStopsASend) {
  auto s = send(Chain::base(), std::nullopt, 1);
  // An empty list of checks does not block a send.
  EXPECT_TRUE(s.canSend());
  EXPECT_FALSE(s.blockingReason());
  s.checks = {{"Address", Status::pass, "ok"}, {"New payee", Status::warn, "first time"}};
  EXPECT_TRUE(s.canSend());
  EXPECT_FALSE(s.blockingReason());
  // With two failures the reason is the one that comes first in the list, so the order in which
  // checks are added decides what the user reads.
  s.checks.push_back({"Within daily limit", Status::fail, "Over your limit."});
  s.checks.push_back({"Balance", Status::fail, "Not enough ETH."});
  EXPECT_FALSE(s.canSend());
  EXPECT_EQ(s.blockingReason(), "Over your limit.");
}

TEST(SendRecords, CountsStablecoinsAtADollarAndNothingElseWithoutAPrice) {
  const Token usdc = *Chain::base().token("USDC");
  Token lower = usdc;
  lower.symbol = "usdc";
  // A stablecoin amount is scaled by its own decimals and taken as dollars: 2'500'000 at six
  // decimals is 2.5, and one base unit stays 0.000001 instead of being rounded to cents. The
  // result is empty, not zero, when no value is known.
  const struct {
    std::optional<Token> token;
    UInt128 amount;
    std::optional<std::string> estimate;
    std::optional<std::string> usd;
  } cases[] = {
      {usdc, 2'500'000, std::nullopt, "2.5"},
      {usdc, 1, std::nullopt, "0.000001"},
      {lower, 2'500'000, std::nullopt, std::nullopt},  // the stablecoin list is case-sensitive
      {std::nullopt, 1, std::nullopt, std::nullopt},   // a native coin without a price
      {usdc, 2'500'000, "2.49", "2.49"},               // an estimate wins
      {std::nullopt, 1, "1234.5", "1234.5"},
  };
  for (const auto& c : cases) {
    auto s = send(Chain::base(), c.token, c.amount);
    if (c.estimate) s.usdEstimate = Decimal::parse(*c.estimate);
    const auto usd = s.usdValue();
    // Stops the test on a mismatch, so the text below is compared only when both sides hold a
    // value; rows that expect none end here.
    ASSERT_EQ(usd.has_value(), c.usd.has_value());
    if (usd) {
      EXPECT_EQ(usd->text(), *c.usd);
    }
  }
}

TEST(SendRecords, ReceiptsLinkToTheirExplorer) {
  const TxReceipt devnet{Chain::solanaDevnet(), "5sig", true, 9};
  // Must hold before the link is dereferenced on the next line.
  ASSERT_TRUE(devnet.explorerURL());
  EXPECT_NE(devnet.explorerURL()->find("cluster=devnet"), std::string::npos);
  EXPECT_EQ((TxReceipt{Chain::base(), "0xab", true, 1}.explorerURL()), "https://basescan.org/tx/0xab");
  // A hash containing a space yields no link at all, rather than a broken one.
  EXPECT_FALSE((TxReceipt{Chain::base(), "bad hash", true, 1}.explorerURL()));
  // Receipts that differ in the boolean alone are not equal, even with the same chain and hash.
  EXPECT_NE((TxReceipt{Chain::base(), "0xab", true, 1}), (TxReceipt{Chain::base(), "0xab", false, 1}));
}

}  // namespace
}  // namespace brisel::wallet
