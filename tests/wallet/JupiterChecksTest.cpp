// What the wallet requires of a Jupiter swap transaction before signing: every instruction read (on
// small hand-built messages, one fault each), and the test run's balance changes held against the
// quote at the edges of every bound.

#include "platform/crypto/Digest.h"
#include "wallet/WalletError.h"
#include "wallet/defi/JupiterChecks.h"
#include "wallet/solana/SolanaMessage.h"
#include "wallet/solana/SolanaTransaction.h"
#include "wallet/solana/SolanaWireTransaction.h"

#include <gtest/gtest.h>

namespace brisel::wallet {
namespace {

using platform::Bytes;

SolanaPublicKey key(std::uint8_t fill) {
  SolanaPublicKey::Bytes32 b{};
  b.fill(fill);
  return SolanaPublicKey(b);
}
SolanaPublicKey program(std::string_view base58) { return *SolanaPublicKey::parse(base58); }

const SolanaPublicKey wallet = key(0x11);
const SolanaPublicKey stranger = key(0x22);
const SolanaPublicKey account = key(0x33);
const SolanaPublicKey jup = program(Jupiter::aggregatorProgram);
const SolanaPublicKey tokenProgram = program("TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA");
const SolanaPublicKey token2022 = program("TokenzQdBNbLqP5VEhdkAS6EPFLC1PHnBqCXEpPxuEb");
const SolanaPublicKey ataProgram = program("ATokenGPvbdGVxr1b2hvZbsiqW5xWH25efTNsLJA8knL");
const SolanaPublicKey systemProgram = program("11111111111111111111111111111111");
const std::string bonkMint = "DezXAZ8z7PnrnRJjz3wXBoRgixCa6xjnB7YaB1pPB263";

SolanaInstruction swap() { return {jup, {{wallet, true, true}, {account, false, true}}, {0xE5, 1, 2}}; }
SolanaInstruction raw(const SolanaPublicKey& p, Bytes data, std::vector<SolanaAccountMeta> accounts = {}) {
  return {p, std::move(accounts), std::move(data)};
}
// SPL Token instruction 9 closes an account; the second account receives its lamports, and the
// wallet signs as owner. The destination is the part the check has to judge.
SolanaInstruction closeInto(const SolanaPublicKey& to) {
  return raw(tokenProgram, {9}, {{account, false, true}, {to, false, true}, {wallet, true, false}});
}

// Serializes the message and parses it back, so the checks see what the wire decoder yields and
// not the objects built here. The payer is a separate argument so that a case can have someone
// else pay.
SolanaWireMessage legacy(std::vector<SolanaInstruction> instructions, const SolanaPublicKey& payer = wallet) {
  const SolanaTransaction tx(SolanaMessage(payer, std::move(instructions), Bytes(32, 7)));
  return SolanaWireTransaction::parse(tx.serialized()).message;
}

// A v1 message from the wallet with one instruction to the compute budget program (a price of 10^12
// micro-lamports), with or without a priority fee in its config.
SolanaWireMessage v1(std::optional<std::uint64_t> priorityFee) {
  // The high bit marks a versioned message, here version 1. The header then counts one signer, no
  // read-only signer and one read-only key that doesn't sign, which fits the wallet followed by
  // the program.
  Bytes m{0x81, 1, 0, 1};
  // Both low bits go with the one eight-byte fee. The mask stands ahead of the keys and the value
  // after them, so the two must be set together, or the parser would look for the instruction at
  // the wrong place.
  const std::uint32_t mask = priorityFee ? 3 : 0;
  for (int i = 0; i < 4; ++i) m.push_back(static_cast<std::uint8_t>(mask >> (8 * i)));
  m.insert(m.end(), 32, 7);
  m.push_back(1);  // instructions
  m.push_back(2);  // keys
  m.insert(m.end(), wallet.bytes().begin(), wallet.bytes().end());
  const auto& budget = SolanaPublicKey::computeBudgetProgram().bytes();
  m.insert(m.end(), budget.begin(), budget.end());
  if (priorityFee) {
    for (int i = 0; i < 8; ++i) m.push_back(static_cast<std::uint8_t>(*priorityFee >> (8 * i)));
  }
  // The price is in each message built here, yet a missing config passes and the fee cases turn on
  // the config's figure: 10'000'000 passes and 10'000'001 is refused.
  const Bytes data = SolanaInstruction::setComputeUnitPrice(1'000'000'000'000ULL).data;
  // Instruction header: key 1 is the program, no accounts, then the data length in two bytes, low
  // byte first. The high byte can be 0 because the data is a few bytes long.
  m.insert(m.end(), {1, 0, static_cast<std::uint8_t>(data.size()), 0});
  m.insert(m.end(), data.begin(), data.end());
  m.insert(m.end(), 64, 0);  // the signature
  return SolanaWireTransaction::parse(m).message;
}

Jupiter::Token bonk() { return {bonkMint, "BONK", "Bonk", 5, true}; }

Jupiter::Quote quote(const Jupiter::Token& in, const Jupiter::Token& out, std::uint64_t inAmount,
                     std::uint64_t outAmount, int slippage = 50) {
  Jupiter::Quote q;
  q.input = in;
  q.output = out;
  q.inAmount = inAmount;
  q.outAmount = outAmount;
  q.slippageBps = slippage;
  return q;
}

// Returns the refusal's text, or an empty string when the check passes, which lets a table row
// hold both outcomes. A refusal must be of the blocked kind; an exception of another type isn't
// caught and fails the test.
std::string refusal(const std::function<void()>& check) {
  try {
    check();
  } catch (const WalletError& e) {
    EXPECT_EQ(e.kind(), WalletError::Kind::blocked);
    return e.description();
  }
  return "";
}

std::string txText(const std::string& reason) {
  return "Jupiter's transaction doesn't match this swap: " + reason + ". Nothing was signed.";
}

// Instructions are judged by program and then by number. System instructions carry the number in
// four bytes, low byte first, token instructions in one. When those bytes are missing the refusal
// shows a question mark; {2, 0, 0, 0, 1} has a readable number but a cut-off amount, so it is
// refused by its number.
TEST(JupiterChecks, TheTransactionMayDoNoMoreThanASwap) {
  // Paying with SOL allows transfers of the input plus 0.01 SOL: 1'000'000'000 + 10'000'000 =
  // 1'010'000'000 lamports over the whole transaction. The limit is on the sum, so 1'000'000'000
  // and 10'000'001 in two transfers are one lamport too many.
  const auto buy = quote(Jupiter::sol(), bonk(), 1'000'000'000, 5'000'000);
  const auto sell = quote(Jupiter::usdc(), bonk(), 25'000'000, 5'000'000);
  const std::string unknown = key(0x99).description();
  // The fee cap is 10'000'000 lamports; units times price gives millionths of a lamport, rounded
  // up. 1'000'000 units at 10'000'000 hit it exactly. With no limit set, each instruction outside
  // the compute budget counts 200'000 units: two at 50'000'000 make 20'000'000 lamports, where one
  // would still pass. Eight swaps stop at 1'400'000 units instead of 1'600'000, so a price of
  // 7'142'857 comes to 9'999'999.8 lamports and passes.
  const struct Case {
    const char* name;
    SolanaWireMessage message;
    Jupiter::Quote quote;
    std::string reason;  // empty: passes
  } cases[] = {
      {"a plain swap",
       legacy({SolanaInstruction::setComputeUnitLimit(300'000), SolanaInstruction::setComputeUnitPrice(1000),
               swap()}),
       buy, ""},
      {"another fee payer", legacy({swap()}, stranger), buy, "another account pays its fee"},
      {"another signer", legacy({raw(jup, {1}, {{wallet, true, true}, {stranger, true, false}})}), buy,
       "it needs another signer"},
      {"an unknown program", legacy({swap(), raw(key(0x99), {1})}), buy,
       "it calls a program a swap doesn't use (" + unknown.substr(0, 4) + "\u2026" +
           unknown.substr(unknown.size() - 4) + ")"},
      {"SOL input: the allowance to the lamport",
       legacy({SolanaInstruction::transfer(wallet, stranger, 1'010'000'000), swap()}), buy, ""},
      {"SOL input: one lamport over",
       legacy({SolanaInstruction::transfer(wallet, stranger, 1'010'000'001), swap()}), buy,
       "it sends more SOL than the swap needs"},
      {"split transfers add up",
       legacy({SolanaInstruction::transfer(wallet, account, 1'000'000'000),
               SolanaInstruction::transfer(wallet, stranger, 10'000'001)}),
       buy, "it sends more SOL than the swap needs"},
      {"token input: 0.01 SOL in all",
       legacy({SolanaInstruction::transfer(wallet, stranger, 10'000'000), swap()}), sell, ""},
      {"token input: one lamport over",
       legacy({SolanaInstruction::transfer(wallet, stranger, 10'000'001), swap()}), sell,
       "it sends more SOL than the swap needs"},
      {"System assign",
       legacy({raw(systemProgram, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {{wallet, true, true}})}), buy,
       "it does more than a swap (System instruction 1)"},
      {"System data too short to read", legacy({raw(systemProgram, {2, 0, 0}, {{wallet, true, true}})}), buy,
       "it does more than a swap (System instruction ?)"},
      {"System transfer without its amount",
       legacy({raw(systemProgram, {2, 0, 0, 0, 1}, {{wallet, true, true}})}), buy,
       "it does more than a swap (System instruction 2)"},
      {"closing into the wallet", legacy({swap(), closeInto(wallet)}), buy, ""},
      {"closing into a stranger", legacy({swap(), closeInto(stranger)}), buy,
       "it closes a token account into another wallet"},
      {"a token transfer to a stranger",
       legacy({raw(tokenProgram, {3, 64, 66, 15, 0, 0, 0, 0, 0},
                   {{account, false, true}, {stranger, false, true}, {wallet, true, false}})}),
       buy, "it does more than a swap (SPL Token instruction 3)"},
      {"token instruction without data", legacy({raw(token2022, {}, {{account, false, true}})}), buy,
       "it does more than a swap (SPL Token instruction ?)"},
      {"sync native", legacy({raw(token2022, {17}, {{account, false, true}}), swap()}), buy, ""},
      {"token account created idempotently", legacy({raw(ataProgram, {1}, {{wallet, true, true}}), swap()}),
       buy, ""},
      {"token account recovered", legacy({raw(ataProgram, {2}, {{wallet, true, true}})}), buy,
       "it does more than a swap (token account instruction)"},
      {"fee of exactly 0.01 SOL",
       legacy({SolanaInstruction::setComputeUnitLimit(1'000'000),
               SolanaInstruction::setComputeUnitPrice(10'000'000), swap()}),
       buy, ""},
      {"fee one micro-lamport per unit over",
       legacy({SolanaInstruction::setComputeUnitLimit(1'000'000),
               SolanaInstruction::setComputeUnitPrice(10'000'001), swap()}),
       buy, "its priority fee is over 0.01 SOL"},
      {"fractions of a lamport round up",
       legacy({SolanaInstruction::setComputeUnitLimit(200'000), SolanaInstruction::setComputeUnitPrice(1),
               swap()}),
       buy, ""},
      {"the default limit counts the other instructions",
       legacy({SolanaInstruction::setComputeUnitPrice(50'000'000), swap(), closeInto(wallet)}), buy,
       "its priority fee is over 0.01 SOL"},
      {"the default limit is capped",
       legacy({SolanaInstruction::setComputeUnitPrice(7'142'857), swap(), swap(), swap(), swap(), swap(),
               swap(), swap(), swap()}),
       buy, ""},
      {"a v1 message without config", v1(std::nullopt), buy, ""},
      {"a v1 fee at the cap", v1(10'000'000), buy, ""},
      {"a v1 fee over the cap", v1(10'000'001), buy, "its priority fee is over 0.01 SOL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = refusal([&] { Jupiter::checkTransaction(c.message, wallet, c.quote); });
    EXPECT_EQ(got, c.reason.empty() ? "" : txText(c.reason));
  }
}

struct Balances {
  std::int64_t sol = 0;                                                    // the wallet's lamport change
  std::vector<std::tuple<std::string, std::string, std::int64_t>> tokens;  // owner, mint, change
};

// Starts the wallet at 5 SOL and each token account at 10^10 base units, so that the negative
// changes in the tables don't wrap below zero when cast to unsigned.
SolanaSimResult simulated(const Balances& b) {
  SolanaSimResult r;
  r.preBalances = {5'000'000'000, 1};
  r.postBalances = {static_cast<std::uint64_t>(5'000'000'000 + b.sol), 1};
  // Indexes 0 and 1 belong to the two accounts with lamport balances, so token accounts count from
  // 2, and each keeps its index in both lists.
  int index = 2;
  for (const auto& [owner, mint, change] : b.tokens) {
    const std::uint64_t before = 10'000'000'000ULL;
    r.preTokenBalances.push_back({index, mint, owner, before, 5});
    r.postTokenBalances.push_back({index, mint, owner, static_cast<std::uint64_t>(before + change), 5});
    ++index;
  }
  return r;
}

TEST(JupiterChecks, TheTestRunMustMatchTheQuote) {
  const std::string me = wallet.description();
  const std::string sol(Jupiter::solMint);
  const std::string other = "OtherMint1111111111111111111111111111111111";
  // SOL spent may exceed the quoted input by 0.015 SOL: 1'000'000'000 + 15'000'000 = 1'015'000'000
  // lamports. Native and wrapped SOL are added before comparing, so the case with no native change
  // is refused for its wrapped part.
  const auto buy = quote(Jupiter::sol(), bonk(), 1'000'000'000, 1'000'000);        // minOut 995000
  // The same 0.015 SOL is let off the proceeds: 1'980'000'000 - 15'000'000 = 1'965'000'000 is the
  // least that passes. The token being sold has no such margin: one unit over 1'000'000 is
  // refused.
  const auto sell = quote(bonk(), Jupiter::sol(), 1'000'000, 2'000'000'000, 100);  // minOut 1.98 SOL
  const std::string mismatch = "A test run of Jupiter's transaction doesn't match the quote: ";
  // In the last case, slippage of 10'001 basis points exceeds the whole amount. The minimum has to
  // stop at zero, since 1'000'000 * (10'000 - 10'001) would go negative, or wrap when unsigned.
  const struct Case {
    const char* name;
    Jupiter::Quote quote;
    Balances balances;
    std::string refusal;  // empty: passes
  } cases[] = {
      {"a buy as quoted", buy, {-1'000'005'000, {{me, bonkMint, 1'000'000}}}, ""},
      {"the least output", buy, {-1'000'005'000, {{me, bonkMint, 995'000}}}, ""},
      {"one unit below it",
       buy,
       {-1'000'005'000, {{me, bonkMint, 994'999}}},
       "you'd get less BONK than quoted"},
      {"the output lands in a stranger's account",
       buy,
       {-1'000'005'000, {{stranger.description(), bonkMint, 1'000'000}}},
       "you'd get less BONK than quoted"},
      {"SOL spent to the tolerance", buy, {-1'015'000'000, {{me, bonkMint, 995'000}}}, ""},
      {"one lamport more", buy, {-1'015'000'001, {{me, bonkMint, 995'000}}}, "it takes more SOL than quoted"},
      {"wrapped SOL counts as SOL",
       buy,
       {0, {{me, sol, -1'015'000'001}, {me, bonkMint, 995'000}}},
       "it takes more SOL than quoted"},
      {"another token leaves",
       buy,
       {-1'000'005'000, {{me, bonkMint, 995'000}, {me, other, -1}}},
       "another token would leave your wallet"},
      {"another token arrives", buy, {-1'000'005'000, {{me, bonkMint, 995'000}, {me, other, 7}}}, ""},
      {"a sell as quoted", sell, {1'980'000'000 - 15'000'000, {{me, bonkMint, -1'000'000}}}, ""},
      {"a sell paying too little SOL",
       sell,
       {1'980'000'000 - 15'000'001, {{me, bonkMint, -1'000'000}}},
       "you'd get less SOL than quoted"},
      {"a sell taking more of the token",
       sell,
       {1'980'000'000, {{me, bonkMint, -1'000'001}}},
       "it takes more BONK than quoted"},
      {"full slippage allows no output",
       quote(Jupiter::sol(), bonk(), 1'000'000'000, 1'000'000, 10'001),
       {-1'000'005'000, {}},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // True means the balances were really compared. Passing without an exception isn't enough,
    // because a result that can't be compared also returns quietly, with false.
    bool compared = false;
    const std::string got = refusal([&] {
      compared = Jupiter::checkSimulation(simulated(c.balances), {wallet, account}, wallet, c.quote);
    });
    EXPECT_EQ(got, c.refusal.empty() ? "" : mismatch + c.refusal + ". Nothing was signed.");
    if (c.refusal.empty()) {
      EXPECT_TRUE(compared);
    }
  }
}

TEST(JupiterChecks, AFailingOrEmptyTestRunIsNotAMatch) {
  const auto buy = quote(Jupiter::sol(), bonk(), 1'000'000'000, 1'000'000);
  // 0x1771 is 6001, the same code as in the JSON form, so both spellings get the slippage
  // sentence. Code 6000 has no sentence of its own and is shown as received.
  const struct Case {
    std::string error;
    std::string shown;
  } errors[] = {
      {R"({"InstructionError":[3,{"Custom":6001}]})", "the price moved past the slippage limit, try again"},
      {"custom program error: 0x1771", "the price moved past the slippage limit, try again"},
      {R"({"InstructionError":[3,{"Custom":6000}]})", R"({"InstructionError":[3,{"Custom":6000}]})"},
  };
  for (const auto& e : errors) {
    // These balances would pass on their own, so the refusal can come from nothing but the error.
    SolanaSimResult r = simulated({-1'000'005'000, {{wallet.description(), bonkMint, 1'000'000}}});
    r.error = e.error;
    EXPECT_EQ(refusal([&] { Jupiter::checkSimulation(r, {wallet}, wallet, buy); }),
              "The swap would fail on Solana: " + e.shown + ". Nothing was signed.");
  }
  SolanaSimResult none;
  // No balances, or lists of different length, give false and no exception; a caller must not take
  // a quiet return for a match.
  EXPECT_FALSE(Jupiter::checkSimulation(none, {wallet}, wallet, buy));
  SolanaSimResult uneven = simulated({0, {}});
  uneven.postBalances.pop_back();
  EXPECT_FALSE(Jupiter::checkSimulation(uneven, {wallet}, wallet, buy));
}

TEST(JupiterChecks, ThePromptSaysBuyOrSell) {
  // In these cases the wording follows what is paid with: SOL or USDC as input makes it a purchase
  // of the output, and BONK as input a sale of BONK, whichever of the two it is sold for.
  EXPECT_EQ(Jupiter::reason(quote(Jupiter::usdc(), bonk(), 1, 1)), "Buy BONK on Solana");
  EXPECT_EQ(Jupiter::reason(quote(bonk(), Jupiter::usdc(), 1, 1)), "Sell BONK on Solana");
  EXPECT_EQ(Jupiter::reason(quote(bonk(), Jupiter::sol(), 1, 1)), "Sell BONK on Solana");
  EXPECT_EQ(Jupiter::reason(quote(Jupiter::sol(), Jupiter::usdc(), 1, 1)), "Buy USDC on Solana");
  EXPECT_EQ(Jupiter::shortForm("123456789012"), "123456789012");
  EXPECT_EQ(Jupiter::shortForm("1234567890123"), "1234\u20260123");
}

TEST(SolanaDecoder, TheWalletsChangesNativeFirstThenByMint) {
  const std::string me = wallet.description();
  const std::string usdc(Jupiter::usdcMint);
  SolanaSimResult r;
  r.preBalances = {1000, 50};
  r.postBalances = {400, 650};
  // The wallet's two USDC accounts add up: 7 + 1 before and 2 after, as account 4 is gone from the
  // later list, which makes -6. The stranger's loss of 100 is left out.
  r.preTokenBalances = {{2, bonkMint, me, 10, 5},
                        {3, usdc, me, 7, 6},
                        {4, usdc, me, 1, 6},
                        {5, usdc, stranger.description(), 100, 6}};
  r.postTokenBalances = {
      {3, usdc, me, 2, 6}, {2, bonkMint, me, 30, 5}, {5, usdc, stranger.description(), 0, 6}};
  const auto changes = SolanaDecoder::changes(r, {wallet, stranger}, wallet, Chain::solana());
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0], (SolanaBalanceChange{"SOL", std::nullopt, 9, -600}));
  EXPECT_EQ(changes[1], (SolanaBalanceChange{"token DezX\u2026B263", bonkMint, 5, 20}));
  EXPECT_EQ(changes[2], (SolanaBalanceChange{"USDC", usdc, 6, -6}));  // an account closed counts as emptied

  // No native entry for a wallet outside the keys, for uneven lists, or for no change.
  EXPECT_EQ(SolanaDecoder::changes(r, {stranger}, wallet, Chain::solana()).size(), 2u);
  SolanaSimResult uneven = r;
  uneven.postBalances.pop_back();
  EXPECT_EQ(SolanaDecoder::changes(uneven, {wallet, stranger}, wallet, Chain::solana()).size(), 2u);
  SolanaSimResult still = r;
  still.postBalances[0] = 1000;
  EXPECT_EQ(SolanaDecoder::changes(still, {wallet, stranger}, wallet, Chain::solana()).front().mint,
            bonkMint);

  // Both readers take the low byte first and return nothing when too few bytes follow the offset:
  // offset 1 leaves 3 of the 4 needed, or 7 of 8. The last case sets the top bit to show that the
  // value stays unsigned.
  EXPECT_EQ(SolanaDecoder::u32(platform::Bytes{1, 2, 3, 4}, 0), 0x04030201u);
  EXPECT_FALSE(SolanaDecoder::u32(platform::Bytes{1, 2, 3, 4}, 1));
  EXPECT_FALSE(SolanaDecoder::u64(platform::Bytes(8, 0), 1));
  EXPECT_EQ(SolanaDecoder::u64(platform::Bytes{0, 1, 0, 0, 0, 0, 0, 0, 0x80}, 1), 0x8000000000000001ULL);
}

}  // namespace
}  // namespace brisel::wallet
