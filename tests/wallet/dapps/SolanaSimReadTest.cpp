// A node's simulation answer as the site review reads it, the wallet's balance changes from it, their
// dollar value and that of the decoder's direct transfers, and the Sign In With Solana text.

#include "wallet/WalletError.h"
#include "wallet/dapps/SolanaReview.h"
#include "wallet/defi/SolanaSimResult.h"
#include "wallet/solana/SolanaPublicKey.h"

#include <gtest/gtest.h>

namespace brisel::wallet {
namespace {

// The mint the changes below name "USDC" and count at one dollar a token: 2'500'000 units at 6
// decimals add 2.5 to an outflow.
const std::string usdc = "EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v";

// Fills the whole key with one byte, so different numbers give different keys and the same number
// gives the same key again.
SolanaPublicKey keyOf(std::uint8_t b) {
  SolanaPublicKey::Bytes32 bytes{};
  bytes.fill(b);
  return SolanaPublicKey(bytes);
}

// The amount is JSON rather than a string so that a test can also pass a bare number or badly
// formed text in its place.
JSON tokenEntry(int index, const std::string& mint, const std::string& owner, const JSON& amount,
                int decimals) {
  return JSON{{"accountIndex", index},
              {"mint", mint},
              {"owner", owner},
              {"programId", "TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA"},
              {"uiTokenAmount", {{"amount", amount}, {"decimals", decimals}}}};
}

// One answer that mixes good fields with odd ones. The error object comes back as compact JSON
// text, the number among the logs is dropped, 1234.9 units are cut to 1234, and a leading plus in
// a token amount is accepted.
TEST(SolanaSimRead, ReadsTheValueObject) {
  const auto r = SolanaSimResult::read(JSON::parse(R"({
    "err": {"InstructionError": [0, "Custom"]}, "logs": ["a", 3, "b"], "unitsConsumed": 1234.9, "fee": 5000,
    "preBalances": [10, 20], "postBalances": [5, 25],
    "preTokenBalances": [{"accountIndex": 1, "mint": "M", "owner": "O", "programId": "P",
                          "uiTokenAmount": {"amount": "+42", "decimals": 6}}],
    "postTokenBalances": []})"));
  EXPECT_EQ(r.error, R"({"InstructionError":[0,"Custom"]})");
  EXPECT_EQ(r.logs, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(r.unitsConsumed, 1234u);
  EXPECT_EQ(r.fee, 5000u);
  EXPECT_EQ(r.preBalances, (std::vector<std::uint64_t>{10, 20}));
  EXPECT_TRUE(r.hasBalances());
  ASSERT_EQ(r.preTokenBalances.size(), 1u);
  EXPECT_EQ(r.preTokenBalances[0].amount, 42u);
  EXPECT_EQ(r.preTokenBalances[0].programId, "P");
  EXPECT_FALSE(r.outOfRange);
  EXPECT_FALSE(r.tokenListsUnreadable);

  // A null error means the simulation succeeded, so it must not turn into the text "null". A value
  // that is no object reads the same as an empty one: a default result, with no exception.
  EXPECT_FALSE(SolanaSimResult::read(JSON::parse(R"({"err": null})")).error);
  EXPECT_EQ(SolanaSimResult::read(JSON::array()), SolanaSimResult());
  EXPECT_EQ(SolanaSimResult::read(JSON::object()), SolanaSimResult());
}

// In each case hasBalances() must be false, since before and after can't be paired by account
// index. A bad item in one list empties both, while lists that differ only in length, or a list
// without its partner, keep what was read. outOfRange is set for a number that doesn't fit 64
// unsigned bits, not for a wrong type.
TEST(SolanaSimRead, BalanceListsAreWholeOrNothing) {
  struct Case {
    const char* name;
    const char* value;
    std::size_t pre, post;
    bool outOfRange;
  } cases[] = {
      {"uneven", R"({"preBalances": [1, 2, 3], "postBalances": [1, 2]})", 3, 2, false},
      // Skipping the text would move every later balance onto another account.
      {"a text inside", R"({"preBalances": [1, "2", 3], "postBalances": [1, 2, 3]})", 0, 0, false},
      {"negative", R"({"preBalances": [1, -2], "postBalances": [1, 2]})", 0, 0, true},
      {"past 64 bits", R"({"preBalances": [1, 2], "postBalances": [1, 1e30]})", 0, 0, true},
      {"no list", R"({"postBalances": [1, 2]})", 0, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = SolanaSimResult::read(JSON::parse(c.value));
    EXPECT_EQ(r.preBalances.size(), c.pre);
    EXPECT_EQ(r.postBalances.size(), c.post);
    EXPECT_FALSE(r.hasBalances());
    EXPECT_EQ(r.outOfRange, c.outOfRange);
  }
  // The fee and the compute units raise the same flag as the balances.
  EXPECT_TRUE(SolanaSimResult::read(JSON::parse(R"({"fee": -1})")).outOfRange);
  EXPECT_TRUE(SolanaSimResult::read(JSON::parse(R"({"unitsConsumed": 1e300})")).outOfRange);
}

// An amount has to be text holding a whole, non-negative number, so even the bare number 42 is
// refused. One bad entry sets the flag and leaves the list empty, because a partial list would
// show wrong changes.
TEST(SolanaSimRead, AnUnreadableTokenEntrySpoilsTheLists) {
  for (const char* amount : {R"("4.2")", R"("-5")", R"(42)", R"("")"}) {
    SCOPED_TRACE(amount);
    JSON value = {{"preTokenBalances", JSON::array({tokenEntry(1, "M", "O", JSON::parse(amount), 6)})},
                  {"postTokenBalances", JSON::array()}};
    const auto r = SolanaSimResult::read(value);
    EXPECT_TRUE(r.tokenListsUnreadable);
    EXPECT_TRUE(r.preTokenBalances.empty());
  }
  JSON noDecimals = {{"preTokenBalances", JSON::array({tokenEntry(1, "M", "O", "5", 6)})},
                     {"postTokenBalances", JSON::array()}};
  // tokenEntry always writes the decimals, so they are taken out afterwards.
  noDecimals["preTokenBalances"][0]["uiTokenAmount"].erase("decimals");
  EXPECT_TRUE(SolanaSimResult::read(noDecimals).tokenListsUnreadable);
}

TEST(SolanaSimRead, TheWalletsChanges) {
  const SolanaPublicKey wallet = keyOf(1);
  const std::string me = wallet.description();
  // Both mints have 44 characters; in a symbol only the first and last four remain.
  const std::string mintA = "AAAA" + std::string(40, 'a');
  const std::string mintB = "BBBB" + std::string(40, 'b');
  SolanaSimResult r;
  r.preBalances = {1'000'000'000, 5};
  r.postBalances = {990'000'000, 5};
  // Entries are matched by owner and mint, not by position. The entry owned by "other" must not
  // count: with it, mint A would go from 16 to 9 instead of from 7 to 9. The account indexes lie
  // past the two keys passed below, which does not matter here.
  r.preTokenBalances = {
      {3, mintB, me, 10, 2}, {4, usdc, me, 0, 6}, {5, mintA, "other", 9, 0}, {6, mintA, me, 7, 1}};
  r.postTokenBalances = {{4, usdc, me, 5'000'000, 6}, {3, mintB, me, 10, 3}, {6, mintA, me, 9, 4}};
  // The wallet is the first key, so its lamports are item 0 of both lists: 990'000'000 -
  // 1'000'000'000 = -10'000'000, or -0.01 SOL at 9 decimals.
  const auto changes = SolanaDecoder::changes(r, {wallet, keyOf(2)}, wallet, Chain::solana());
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0], (SolanaBalanceChange{"SOL", std::nullopt, 9, -10'000'000}));
  EXPECT_EQ(changes[0].text(), "\u22120.01 SOL");
  // By mint text; decimals of the last "after" entry; an unchanged mint (B) is left out.
  EXPECT_EQ(changes[1], (SolanaBalanceChange{"token AAAA\u2026aaaa", mintA, 4, 2}));
  EXPECT_EQ(changes[2], (SolanaBalanceChange{"USDC", usdc, 6, 5'000'000}));
  EXPECT_EQ(changes[2].text(), "+5 USDC");

  // Only losses count: 0.01 SOL at 150 dollars is 1.5, and the 5 USDC coming in are not set
  // against it.
  EXPECT_EQ(SolanaDecoder::outflowUSD(changes, Chain::solana(), 150), Decimal::parse("1.5"));
  // Without a price the loss on mainnet is unknown, which must stay distinct from zero. On devnet
  // it is zero, price or not.
  EXPECT_EQ(SolanaDecoder::outflowUSD(changes, Chain::solana(), std::nullopt), std::nullopt);
  EXPECT_EQ(SolanaDecoder::outflowUSD(changes, Chain::solanaDevnet(), std::nullopt), Decimal(0));
  std::vector<SolanaBalanceChange> spent = changes;
  spent[1].delta = -2;
  EXPECT_EQ(SolanaDecoder::outflowUSD(spent, Chain::solana(), 150),
            std::nullopt);  // an unknown token goes out
  spent[1] = {"USDC", usdc, 6, -2'500'000};
  // 1.5 for the SOL plus 2.5 for the USDC. The +5 USDC entry is still in the list and does not
  // offset the loss.
  EXPECT_EQ(SolanaDecoder::outflowUSD(spent, Chain::solana(), 150), Decimal::parse("4"));

  // Lists of 3 and 2: no SOL change.
  SolanaSimResult uneven = r;
  uneven.preBalances.push_back(1);
  EXPECT_EQ(SolanaDecoder::changes(uneven, {wallet}, wallet, Chain::solana()).front().symbol,
            "token AAAA\u2026aaaa");
  // Totals past the signed 128-bit range are no node's answer.
  SolanaSimResult huge;
  // All bits set is 2^128 - 1, above the signed maximum of 2^127 - 1, so the difference has no
  // valid value and the call has to throw.
  huge.postTokenBalances = {{1, usdc, me, ~UInt128(0), 6}};
  EXPECT_THROW(SolanaDecoder::changes(huge, {wallet}, wallet, Chain::solana()), WalletError);
}

// The direct transfers add up as 2 SOL at 100 dollars = 200, then 205 with 5 dollars of
// stablecoins. Once directUnpriced is set there is no total at all, since the known part alone
// would understate the loss.
TEST(SolanaSimRead, DirectOutflow) {
  SolanaReview review;
  review.directLamports = 2'000'000'000;
  EXPECT_EQ(review.directOutflowUSD(Chain::solana(), 100), Decimal(200));
  EXPECT_EQ(review.directOutflowUSD(Chain::solana(), std::nullopt), std::nullopt);
  EXPECT_EQ(review.directOutflowUSD(Chain::solanaDevnet(), std::nullopt), Decimal(0));
  review.directStableUSD = Decimal(5);
  EXPECT_EQ(review.directOutflowUSD(Chain::solana(), 100), Decimal(205));
  review.directUnpriced = true;
  EXPECT_EQ(review.directOutflowUSD(Chain::solana(), 100), std::nullopt);
}

TEST(SolanaSimRead, SignInMessage) {
  // Domain and address come from the arguments; the "domain" inside one of the inputs below must
  // not replace them.
  const std::string head = "example.com wants you to sign in with your Solana account:\nADDR";
  // The text is compared in full because a signature covers its exact bytes. Fields keep a fixed
  // order whatever the input holds. An empty statement adds no paragraph, yet an empty "uri" keeps
  // its line, and the "Resources:" heading stays even when none of its items is text.
  struct Case {
    const char* name;
    const char* input;
    std::string text;
  } cases[] = {
      {"no input", "null", head},
      {"empty", "{}", head},
      {"empty statement and a nonce", R"({"statement": "", "nonce": "abc", "domain": "evil.com"})",
       head + "\n\nNonce: abc"},
      {"resources without texts", R"({"resources": [1, 2]})", head + "\n\nResources:"},
      {"everything",
       R"({"statement": "Hello", "uri": "https://example.com", "version": "1", "chainId": "mainnet", "nonce": "n",
           "issuedAt": "t1", "expirationTime": "t2", "notBefore": "t3", "requestId": "r", "resources": ["a", 3, "b"]})",
       head +
           "\n\nHello\n\nURI: https://example.com\nVersion: 1\nChain ID: mainnet\nNonce: n\nIssued At: t1\n"
           "Expiration Time: t2\nNot Before: t3\nRequest ID: r\nResources:\n- a\n- b"},
      {"empty texts still give their line", R"({"uri": ""})", head + "\n\nURI: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SolanaDecoder::signInMessage("example.com", "ADDR", JSON::parse(c.input)), c.text);
  }
}

}  // namespace
}  // namespace brisel::wallet
