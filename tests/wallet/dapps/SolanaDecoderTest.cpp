// The review of a site's Solana transaction read from its instructions: rows, titles, warnings, the
// priority fee and what the wallet sends directly; the mint-extension warnings on mints the real
// Token-2022 program made (@solana/spl-token in LiteSVM).

#include "platform/Base64.h"
#include "support/NodePeer.h"
#include "wallet/Chain.h"
#include "wallet/dapps/SolanaPrograms.h"
#include "wallet/dapps/SolanaReview.h"
#include "wallet/dapps/SolanaWireFixture.h"
#include "wallet/solana/Base58.h"
#include "wallet/solana/SolanaWireTransaction.h"

#include <gtest/gtest.h>

#include <limits>

namespace brisel::wallet {
namespace {

using test::cat;
using test::Ix;
using test::keyOf;
using test::le;
using test::WireBuilder;

// The filler keys are one byte repeated 32 times: TokenInstructions builds a 32-byte field of 0xCC
// by hand and expects it to read back as `third`. Distinct bytes keep the shortened addresses in
// the expected rows apart.
const SolanaPublicKey wallet = keyOf(0xAA);
const SolanaPublicKey other = keyOf(0xBB);
const SolanaPublicKey third = keyOf(0xCC);
const SolanaPublicKey systemKey = SolanaPublicKey::systemProgram();
// The parsed keys below are dereferenced without a check while the program starts, before a test
// runs, so each text has to be a valid base58 key of 32 bytes.
const SolanaPublicKey tokenKey = *SolanaPublicKey::parse(SolanaPrograms::token);
const SolanaPublicKey budgetKey = *SolanaPublicKey::parse(SolanaPrograms::computeBudget);
const SolanaPublicKey jupiterKey = *SolanaPublicKey::parse("JUP6LkbZbjS1jKKwapdHNy74zcZ3tLUZoi5QNyVTaV4");
const SolanaPublicKey usdcMint = *SolanaPublicKey::parse("EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v");
// The largest u64 serves two ends: as an amount or price it pushes sums past the range, and as an
// approved token amount it is the value shown as "Unlimited".
const std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Keys: 0 wallet (fee payer), 1 other, 2 third, 3 system, 4 token, 5 compute budget, 6 Jupiter,
// 7 USDC mint, then unknown programs 8 and 9.
WireBuilder builder(std::vector<Ix> instructions) {
  // Instructions name their program and accounts by position in this table, so the literals in the
  // tests, such as {4, {1, 2, 0}, ...}, depend on its order. Inserting a key shifts what they
  // mean; append new ones instead and adjust the read-only count. Some tests overwrite slots 4, 8
  // or 9 afterwards to stand another program in the same place.
  WireBuilder b;
  b.keys = {wallet,    other,      third,    systemKey,   tokenKey,
            budgetKey, jupiterKey, usdcMint, keyOf(0x08), keyOf(0x09)};
  // In a Solana message header this counts keys from the end of the table. With ten keys, 7 makes
  // indexes 3 to 9 read-only, which leaves the wallet, `other` and `third` writable.
  b.readonlyUnsigned = 7;
  b.instructions = std::move(instructions);
  return b;
}

// The one path from a builder to a review for most tests. `info` maps an account index to its
// simulated token balance; left empty, the review has to manage with what the instructions
// themselves say. The message is built here, so changes a test makes to the builder beforehand
// take effect.
SolanaReview reviewOf(const WireBuilder& b, std::map<int, SolanaTokenBalance> info = {},
                      const Chain& chain = Chain::solana()) {
  const auto tx = b.transaction();
  // The builder's keys are passed as the full account list, separately from the message.
  // UnknownProgramsAreNamedOnceEach calls the decoder itself because it needs a list shorter than
  // the one the message was built with.
  return SolanaDecoder::review(tx.message, b.keys, wallet, chain, info);
}

// Twelve bytes of data: the System instruction number 2 as a little-endian u32, then the lamports
// as a u64. The accounts are sender then recipient, so transfer(0, 1, 500'000'000) pays 0.5 SOL
// from the wallet to `other`.
Ix transfer(int from, int to, std::uint64_t lamports) {
  return {3, {from, to}, cat({le(2, 4), le(lamports, 8)})};
}
// Compute Budget data starts with a one-byte number, unlike the four-byte one of the System
// program. The price is a u64 in millionths of a lamport per compute unit, so price(1'000'000) is
// one lamport per unit.
Ix price(std::uint64_t micro) { return {5, {}, cat({{3}, le(micro, 8)})}; }
// The unit limit is a u32, four bytes after the tag. The fee tests cut this payload short to check
// that a malformed limit is not half read.
Ix limit(std::uint32_t units) { return {5, {}, cat({{2}, le(units, 4)})}; }
Ix memo() { return {3, {1}, cat({le(8, 4), le(0, 8)})}; }  // a System instruction of no interest

std::string b58(const SolanaPublicKey& k) { return k.description(); }
// Expected rows and warnings use the decoder's own shortening, so a change to the short form shows
// up in ShortFormAndSymbols, where the result is spelled out, and not in each of the other tests.
std::string shortOf(const SolanaPublicKey& k) { return SolanaDecoder::shortened(b58(k)); }

// A simulated token balance: the account at `index` holds `mint` for `owner`.
SolanaTokenBalance balance(int index, const SolanaPublicKey& mint, const SolanaPublicKey& owner,
                           int decimals) {
  // The amount is left at its default, since these tests need the balance for the mint, owner and
  // decimals that a plain token transfer doesn't carry. The index given here should equal the key
  // the entry is stored under in the map.
  SolanaTokenBalance out;
  out.accountIndex = index;
  out.mint = b58(mint);
  out.owner = b58(owner);
  out.decimals = decimals;
  return out;
}

// The baseline for the other tests: with no instructions the title falls back to the generic one
// and each total is zero, so whatever a later test sees comes from the instructions it added.
TEST(SolanaDecoder, AnEmptyMessageIsAPlainTransaction) {
  const auto r = reviewOf(builder({}));
  EXPECT_EQ(r.title, "Solana transaction");
  EXPECT_TRUE(r.lines.empty());
  EXPECT_TRUE(r.warnings.empty());
  EXPECT_EQ(r.priorityFeeLamports, 0u);
  EXPECT_EQ(r.outflowUSD, Decimal(0));
  EXPECT_FALSE(r.movesFunds);
}

TEST(SolanaDecoder, PriorityFeeFromTheComputeBudget) {
  struct Case {
    const char* name;
    std::vector<Ix> instructions;
    // Expected lamports. A malformed instruction undoes the earlier valid one of its kind: after
    // limit(10) and a two-byte limit, the single memo brings back the default 200,000 units, where
    // keeping the 10 would have given a fee of 10.
    std::uint64_t fee;
  } cases[] = {
      {"no price", {limit(300'000), memo()}, 0},
      {"three others, default limit", {price(1'000'000), memo(), memo(), memo()}, 600'000},
      {"eight others, capped limit",
       {price(1'000'000), memo(), memo(), memo(), memo(), memo(), memo(), memo(), memo()},
       1'400'000},
      {"rounded up", {price(1), limit(200'000), memo()}, 1},
      {"no other instruction counts as one", {price(1'000'000)}, 200'000},
      {"a later price replaces", {price(5), price(1'000'000), memo()}, 200'000},
      {"a short price clears it", {price(1'000'000), {5, {}, {3, 1, 2}}, memo()}, 0},
      {"a short limit clears it", {limit(10), {5, {}, {2, 1}}, price(1'000'000), memo()}, 200'000},
      {"the set limit is not capped", {limit(2'000'000), price(1'000'000), memo()}, 2'000'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = reviewOf(builder(c.instructions));
    EXPECT_EQ(r.priorityFeeLamports, c.fee);
    // None of these products comes near the u64 range, so a flag here would mean the check fires
    // on ordinary fees.
    EXPECT_FALSE(r.overflowed);
    // Compute Budget instructions add no row.
    for (const auto& line : r.lines) EXPECT_NE(line[0], "Compute Budget");
  }
}

TEST(SolanaDecoder, HostileFeesAreFlaggedNotWrapped) {
  // About 4.29 billion units at the largest price is still some 7.9e22 lamports after dividing by
  // a million, far over the u64 maximum of about 1.8e19. The fee stops at that maximum and the
  // flag is raised.
  auto r = reviewOf(builder({limit(std::numeric_limits<std::uint32_t>::max()), price(kMax), memo()}));
  EXPECT_TRUE(r.overflowed);
  EXPECT_EQ(r.priorityFeeLamports, kMax);
  // Here the sum of the sends overflows, not the fee: the maximum plus 2 would wrap round to 1
  // lamport, a harmless looking amount.
  r = reviewOf(builder({transfer(0, 1, kMax), transfer(0, 2, 2)}));
  EXPECT_TRUE(r.overflowed);
}

// In a v1 transaction the fee stands in the message's config. Read the older way, these
// instructions would give 5 units at one lamport each, so a fee of 777, and later 0, shows that
// they play no part.
TEST(SolanaDecoder, V1TakesItsFeeFromTheConfigAndWarnsOfComputeBudget) {
  WireBuilder b = builder({price(1'000'000), memo(), limit(5)});
  b.version = WireBuilder::Version::v1;
  b.v1Fee = 777;
  const auto r = reviewOf(b);
  EXPECT_EQ(r.priorityFeeLamports, 777u);
  const std::string warning =
      "This v1 transaction carries Compute Budget instructions; they do nothing in v1.";
  // One warning for each of the two Compute Budget instructions, price and limit. Unlike the
  // warning for unreadable instructions, this one is not merged when it repeats.
  EXPECT_EQ(std::count(r.warnings.begin(), r.warnings.end(), warning), 2);
  // Without a configured fee the answer is zero, with no fallback to the price instruction still
  // in the message.
  b.v1Fee.reset();
  EXPECT_EQ(reviewOf(b).priorityFeeLamports, 0u);
}

// Solana treats a transaction as using a durable nonce when advancing the nonce is its first
// instruction. Anywhere else the same instruction changes nothing about expiry, so it keeps its
// row but must not raise the warning.
TEST(SolanaDecoder, DurableNonceWarnsOnlyAsTheFirstInstruction) {
  // System instruction 4 with no further data. Its first account, index 1, is the nonce account,
  // which is why the row names `other`.
  const Ix nonce{3, {1, 2}, le(4, 4)};
  const std::string warning =
      "This transaction uses a durable nonce: it doesn't expire, so it can be sent much later.";
  auto r = reviewOf(builder({nonce, memo()}));
  EXPECT_EQ(r.lines.front(), (std::vector<std::string>{"Durable nonce", shortOf(other)}));
  // Comparing the whole list also shows that the filler instruction after the nonce adds no
  // warning of its own.
  EXPECT_EQ(r.warnings, std::vector<std::string>{warning});
  r = reviewOf(builder({memo(), nonce}));
  EXPECT_EQ(r.lines.back(), (std::vector<std::string>{"Durable nonce", shortOf(other)}));
  EXPECT_TRUE(r.warnings.empty());
}

TEST(SolanaDecoder, UnknownProgramsAreNamedOnceEach) {
  // The same program is called three times with different data, which must not matter: a program
  // is listed by its key, giving one row and one warning.
  auto r = reviewOf(builder({{8, {}, {1}}, {8, {}, {2}}, {8, {}, {}}}));
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0], (std::vector<std::string>{"Program", shortOf(keyOf(0x08)) + " (unknown)"}));
  EXPECT_EQ(r.warnings.back(), "Brisel doesn't know this program: " + shortOf(keyOf(0x08)) +
                                   ". Only approve if you trust the site.");
  EXPECT_EQ(r.title, "Unknown Solana transaction");
  // Rows and warnings show the short form, but this list keeps the full address, so callers can
  // tell apart programs whose shortened forms look alike.
  EXPECT_EQ(r.unknownPrograms, std::vector<std::string>{b58(keyOf(0x08))});

  // With two programs the warning turns plural and lists them in order of first use; the second
  // call to program 8 adds nothing.
  r = reviewOf(builder({{8, {}, {}}, {9, {}, {}}, {8, {}, {}}}));
  EXPECT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.warnings.back(), "Brisel doesn't know these programs: " + shortOf(keyOf(0x08)) + ", " +
                                   shortOf(keyOf(0x09)) + ". Only approve if you trust the site.");

  // Keys that don't reach the program (a lookup table's addresses missing): it reads as "?".
  const WireBuilder b = builder({{9, {0, 9}, {}}});
  const auto tx = b.transaction();
  // The message still refers to index 9 while the list ends at 7. The review must check each index
  // against the list it is given and go on with "?", not read past the end.
  const std::vector<SolanaPublicKey> fewer(b.keys.begin(), b.keys.begin() + 8);
  r = SolanaDecoder::review(tx.message, fewer, wallet, Chain::solana(), {});
  EXPECT_EQ(r.lines[0], (std::vector<std::string>{"Program", "? (unknown)"}));
  EXPECT_EQ(r.warnings.back(), "Brisel doesn't know this program: ?. Only approve if you trust the site.");
}

TEST(SolanaDecoder, AppsAndActionsMakeTheTitle) {
  // The app is called twice but gets one row, and its name goes before the action in the title.
  // The transfer supplies the action, since the app's own data is not turned into one.
  auto r = reviewOf(builder({{6, {}, {1, 2}}, {6, {}, {}}, transfer(0, 1, 500'000'000)}));
  EXPECT_EQ(r.title, "Jupiter: Send 0.5 SOL");
  EXPECT_EQ(r.lines[0], (std::vector<std::string>{"App", "Jupiter"}));
  EXPECT_EQ(r.lines[1], (std::vector<std::string>{"Send", "0.5 SOL to " + shortOf(other)}));
  EXPECT_EQ(r.lines.size(), 2u);
  EXPECT_TRUE(r.movesFunds);
  EXPECT_EQ(r.payee, b58(other));
  EXPECT_EQ(r.directLamports, 500'000'000u);

  r = reviewOf(builder({transfer(0, 1, 1'000'000'000), transfer(0, 2, 250'000'000)}));
  EXPECT_EQ(r.title, "Send 1.25 SOL");
  EXPECT_EQ(r.directLamports, 1'250'000'000u);
  EXPECT_EQ(r.payee, b58(other));  // the first recipient, then the others
  EXPECT_EQ(r.otherPayees, std::vector<std::string>{b58(third)});

  // To itself, and from someone else: nothing leaves the wallet.
  r = reviewOf(builder({transfer(0, 0, 7), transfer(1, 0, 9)}));
  // A transfer to oneself still gets a row, down to the ninth decimal as 7 lamports are
  // 0.000000007 SOL, but it sets no payee and adds nothing to the total.
  EXPECT_EQ(r.lines[0][1], "0.000000007 SOL to you");
  EXPECT_FALSE(r.movesFunds);
  EXPECT_FALSE(r.payee);
  EXPECT_EQ(r.directLamports, 0u);
}

// Instructions of the System program as rows, with what leaves the wallet; one the review can't read
// says so, and counts as moving funds when it touches the wallet.
TEST(SolanaDecoder, SystemInstructions) {
  const platform::Bytes program(32, 0x77);
  // The number in the text is the instruction's own index in the program, not its place in the
  // transaction, so two cases with different accounts share this wording.
  const std::string unreadable3 =
      "Brisel can't read instruction 3 of the System program, so it can't tell what it moves. Only approve "
      "if you "
      "trust the site.";
  // Each case is reviewed alone. An instruction that can't be read is judged by its accounts: if
  // the wallet is among them it counts as moving funds with an unknown amount, otherwise it
  // changes neither flag. The second account creation carries lamports but no size or program, and
  // still gets its full row.
  struct Case {
    const char* name;
    Ix ix;
    std::vector<std::string> row;
    bool movesFunds;
    // Lamports that leave the wallet itself. This stays 0 for unreadable instructions, even where
    // movesFunds is true, because no amount could be read.
    std::uint64_t lamports;
    // Marks that something may leave the wallet whose value is unknown, so a zero in `lamports` is
    // not mistaken for nothing being sent.
    bool unpriced;
    // At most one warning is expected, and the comparison below is with the whole list, so an
    // extra one fails the case too.
    std::optional<std::string> warning;
  } cases[] = {
      {"create account funded by the wallet",
       {3, {0, 1}, cat({le(0, 4), le(2'039'280, 8), le(165, 8), program})},
       {"Create account", shortOf(other) + ", funded with 0.00203928 SOL"},
       true,
       2'039'280,
       false,
       std::nullopt},
      {"create account funded by another",
       {3, {1, 2}, cat({le(0, 4), le(10, 8)})},
       {"Create account", shortOf(third) + ", funded with 0.00000001 SOL"},
       false,
       0,
       false,
       std::nullopt},
      {"assign the wallet",
       {3, {0}, cat({le(1, 4), program})},
       {"Assign", "you to program " + SolanaDecoder::shortened(Base58::encode(program))},
       false,
       0,
       false,
       "This hands control of your wallet account to another program. Only a scam asks for this."},
      {"create with seed cut short, from the wallet",
       {3, {0, 1, 0}, cat({le(3, 4), le(5, 8)})},
       {"System", "instruction 3"},
       true,
       0,
       true,
       unreadable3},
      {"create with seed cut short, of others",
       {3, {1, 2, 1}, cat({le(3, 4), le(5, 8)})},
       {"System", "instruction 3"},
       false,
       0,
       false,
       unreadable3},
      {"an instruction past the program's",
       {3, {0}, cat({le(40, 4), le(5, 8)})},
       {"System", "instruction 40"},
       true,
       0,
       true,
       "Brisel can't read instruction 40 of the System program, so it can't tell what it moves. Only approve "
       "if "
       "you trust the site."},
      {"short data",
       {3, {0}, {1, 2}},
       {"System", "instruction ?"},
       true,
       0,
       true,
       "Brisel can't read an instruction of the System program, so it can't tell what it moves. Only approve "
       "if "
       "you trust the site."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = reviewOf(builder({c.ix}));
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0], c.row);
    EXPECT_EQ(r.movesFunds, c.movesFunds);
    EXPECT_EQ(r.directLamports, c.lamports);
    EXPECT_EQ(r.directUnpriced, c.unpriced);
    EXPECT_EQ(r.warnings, c.warning ? std::vector<std::string>{*c.warning} : std::vector<std::string>{});
  }
  // Created account rent counts when the simulation can't tell.
  const auto r = reviewOf(builder({{3, {0, 1}, cat({le(0, 4), le(2'000'000'000, 8), le(0, 8), program})}}));
  // 2,000,000,000 lamports are 2 SOL, at a price of 100 dollars each: 200.
  EXPECT_EQ(r.directOutflowUSD(Chain::solana(), 100), Decimal(200));
  // The same unreadable instruction twice is warned of once.
  const auto twice = reviewOf(builder({{3, {1}, le(40, 4)}, {3, {2}, le(40, 4)}}));
  EXPECT_EQ(twice.lines.size(), 2u);
  EXPECT_EQ(twice.warnings.size(), 1u);
}

// What the wallet sends, summed per asset over every recipient, is the title; each recipient is a
// payee once, in order.
TEST(SolanaDecoder, TheTitleSumsEverySendPerAsset) {
  // A plain token transfer names token accounts, not people or mints. These entries let the review
  // turn account 8 into the wallet's USDC and account 9 into `third`, who then appears as the
  // payee in place of the token account.
  const std::map<int, SolanaTokenBalance> info{{8, balance(8, usdcMint, wallet, 6)},
                                               {9, balance(9, usdcMint, third, 6)}};
  // Token instruction 3 takes source, destination and authority, with a raw u64 amount. The 6
  // decimals come from the simulated balance: 2,500,000 units are 2.5 USDC.
  const Ix usdcToThird{4, {8, 9, 0}, cat({{3}, le(2'500'000, 8)})};
  // Instruction 12 puts the mint between source and destination and ends with the decimals, so it
  // can be read without a simulated balance. Its 0.5 USDC must join the 2.5 above under one asset,
  // giving "3 USDC" in the title.
  const Ix checkedToThird{4, {8, 7, 9, 0}, cat({{12}, le(500'000, 8), {6}})};
  // Assets stand in the title in order of first appearance, and so do the payees. The first case
  // is the reason for summing: 1,000 lamports followed by 5 SOL has to read 5.000001 SOL, not the
  // tiny amount that comes first.
  struct Case {
    const char* name;
    std::vector<Ix> instructions;
    std::string title;
    std::optional<std::string> payee;
    std::vector<std::string> others;
    // Stablecoins sent, counted at one dollar each. SOL is not part of it, so cases that send
    // nothing but SOL expect zero.
    Decimal stable;
  } cases[] = {
      {"a small send before a large one",
       {transfer(0, 1, 1'000), transfer(0, 2, 5'000'000'000)},
       "Send 5.000001 SOL",
       b58(other),
       {b58(third)},
       Decimal(0)},
      {"one recipient paid twice",
       {transfer(0, 1, 2'000'000'000), transfer(0, 1, 500'000'000)},
       "Send 2.5 SOL",
       b58(other),
       {},
       Decimal(0)},
      {"what comes back to the wallet is no send",
       {transfer(0, 0, 3'000'000'000), transfer(0, 1, 1'000)},
       "Send 0.000001 SOL",
       b58(other),
       {},
       Decimal(0)},
      {"two assets",
       {transfer(0, 1, 1'000'000'000), usdcToThird},
       "Send 1 SOL and 2.5 USDC",
       b58(other),
       {b58(third)},
       Decimal::parse("2.5").value()},
      {"a token in two kinds of send",
       {usdcToThird, transfer(0, 1, 7), checkedToThird},
       "Send 3 USDC and 0.000000007 SOL",
       b58(third),
       {b58(other)},
       Decimal(3)},
      {"behind an app",
       {{6, {}, {}}, transfer(0, 1, 1'000), transfer(0, 2, 1'000)},
       "Jupiter: Send 0.000002 SOL",
       b58(other),
       {b58(third)},
       Decimal(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = reviewOf(builder(c.instructions), info);
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(r.payee, c.payee);
    EXPECT_EQ(r.otherPayees, c.others);
    EXPECT_EQ(r.directStableUSD, c.stable);
    EXPECT_TRUE(r.movesFunds);
  }
  // Three assets: a list.
  std::map<int, SolanaTokenBalance> three = info;
  // The added entry makes account 2 a token account of the wallet, for a mint without a known
  // symbol and with no decimals. 40 raw units therefore read as 40, and the mint's short address
  // takes the place of a symbol.
  three.emplace(2, balance(2, keyOf(0x44), wallet, 0));
  const auto r = reviewOf(
      builder({transfer(0, 1, 1'000'000'000), usdcToThird, {4, {2, 1, 0}, cat({{3}, le(40, 8)})}}), three);
  EXPECT_EQ(r.title, "Send 1 SOL, 2.5 USDC and 40 token " + shortOf(keyOf(0x44)));
}

// Instructions of the System and Stake programs as @solana/web3.js builds them: what leaves the
// wallet or an account it controls (a nonce or stake account it is the authority of, an account
// derived from its key), every recipient, and every authority handed over, each named.
TEST(SolanaDecoder, NonceStakeAndSeedInstructionsAsWeb3BuildsThem) {
  // These keys don't come from the builder's table; the Node script receives them as text and
  // places them in the transactions it builds.
  const SolanaPublicKey nonce = keyOf(0xD1), stake = keyOf(0xD2), program = keyOf(0xD3);
  // The answer holds one base64 transaction per case, under the case's `kind`, plus the two
  // derived addresses. Building them with the JavaScript library checks the decoder against a
  // layout that its own test helpers didn't produce.
  const auto made = brisel::test::runNodePeer("solana-instructions.mjs", {{"blockhash", b58(keyOf(0x01))},
                                                                          {"wallet", b58(wallet)},
                                                                          {"other", b58(other)},
                                                                          {"third", b58(third)},
                                                                          {"nonce", b58(nonce)},
                                                                          {"stake", b58(stake)},
                                                                          {"program", b58(program)}});
  // Addresses made from the wallet's key and a seed are taken from the script, so the decoder's
  // own derivation is compared with an independent result.
  const std::string derived = SolanaDecoder::shortened(made["derived"].get<std::string>());
  const std::string stakeDerived = SolanaDecoder::shortened(made["stakeDerived"].get<std::string>());
  const std::string o = shortOf(other), t = shortOf(third), n = shortOf(nonce), s = shortOf(stake);
  const std::uint64_t sol = 1'000'000'000;
  using Rows = std::vector<std::vector<std::string>>;
  struct Case {
    // Also the key of the transaction in the script's answer, so a case can't be renamed on one
    // side alone.
    const char* kind;
    std::string title;
    Rows lines;
    std::vector<std::string> warnings;
    std::vector<std::string> payees;  // the payee, then the others
    std::uint64_t lamports;           // sent directly
    // A withdrawal of 50 SOL from the wallet's nonce account counts 50 SOL both here and in
    // `lamports`. Funding a nonce account for someone else counts 2 SOL in `lamports` and 0 here,
    // as that money comes out of the wallet's own balance.
    std::uint64_t controlled;         // of that, from accounts the wallet controls
  };
  const std::string nonceHandedOver =
      "This gives control of your nonce account " + n + " to " + o + ": they could then take all of its SOL.";
  const std::string withdrawHandedOver = "This gives the withdraw authority of your stake account " + s +
                                         " to " + o + ": they could then take all of its SOL.";
  const std::string derivedToProgram = "This hands an account derived from your wallet to program " +
                                       shortOf(program) + ", which then controls its SOL.";
  // Many cases come in pairs that differ in who holds the authority or who receives. A withdrawal
  // to `other` is a send when the wallet is the authority, but a plain "Withdraw" with no payee
  // when somebody else is. Creating an account becomes a send once the setup that follows names
  // another person as its controller, which is why the two instructions have to be read together.
  const std::vector<Case> cases = {
      {"twoPayees",
       "Send 5.001 SOL",
       {{"Send", "5 SOL to " + o}, {"Send", "0.001 SOL to " + t}},
       {},
       {b58(other), b58(third)},
       5 * sol + 1'000'000,
       0},
      {"payTwice",
       "Send 5 SOL",
       {{"Send", "2 SOL to " + o}, {"Send", "3 SOL to " + o}},
       {},
       {b58(other)},
       5 * sol,
       0},
      {"nonceWithdraw",
       "Send 50 SOL",
       {{"Withdraw nonce account", "50 SOL from " + n + " to " + o}},
       {},
       {b58(other)},
       50 * sol,
       50 * sol},
      {"nonceWithdrawHome",
       "Withdraw 50 SOL",
       {{"Withdraw nonce account", "50 SOL from " + n + " to you"}},
       {},
       {},
       0,
       0},
      {"nonceWithdrawOfOthers",
       "Withdraw 50 SOL",
       {{"Withdraw nonce account", "50 SOL from " + n + " to " + o}},
       {},
       {},
       0,
       0},
      {"nonceAuthorize",
       "Solana transaction",
       {{"Nonce authority", n + " to " + o}},
       {nonceHandedOver},
       {},
       0,
       0},
      {"nonceAuthorizeOfOthers", "Solana transaction", {{"Nonce authority", n + " to " + o}}, {}, {}, 0, 0},
      {"nonceCreateForOther",
       "Send 2 SOL",
       {{"Create account", n + ", funded with 2 SOL"}, {"Nonce account", "set up " + n + " for " + o}},
       {"The nonce account you fund here is controlled by " + o + ", not you: they can take its SOL."},
       {b58(other)},
       2 * sol,
       0},
      {"nonceCreateForWallet",
       "Solana transaction",
       {{"Create account", n + ", funded with 2 SOL"}, {"Nonce account", "set up " + n + " for you"}},
       {},
       {},
       2 * sol,
       0},
      {"transferWithSeed",
       "Send 4 SOL",
       {{"Send", "4 SOL to " + o + " from " + derived}},
       {},
       {b58(other)},
       4 * sol,
       4 * sol},
      {"createWithSeed",
       "Solana transaction",
       {{"Create account", derived + ", funded with 1 SOL"}},
       {},
       {},
       sol,
       0},
      {"assignWithSeed",
       "Solana transaction",
       {{"Assign", derived + " to program " + shortOf(program)}},
       {derivedToProgram},
       {},
       0,
       0},
      {"allocateWithSeed",
       "Solana transaction",
       {{"Assign", derived + " to program " + shortOf(program)}},
       {derivedToProgram},
       {},
       0,
       0},
      {"allocate", "Solana transaction", {{"Allocate", "you, 100 bytes"}}, {}, {}, 0, 0},
      {"stakeWithdraw",
       "Send 7 SOL",
       {{"Withdraw stake", "7 SOL from " + s + " to " + o}},
       {},
       {b58(other)},
       7 * sol,
       7 * sol},
      {"stakeWithdrawOfOthers",
       "Withdraw 7 SOL",
       {{"Withdraw stake", "7 SOL from " + s + " to " + o}},
       {},
       {},
       0,
       0},
      {"stakeAuthorizeWithdrawer",
       "Solana transaction",
       {{"Stake authority", "withdraw of " + s + " to " + o}},
       {withdrawHandedOver},
       {},
       0,
       0},
      {"stakeAuthorizeStaker",
       "Solana transaction",
       {{"Stake authority", "staker of " + s + " to " + o}},
       {"This gives the staker authority of your stake account " + s + " to " + o + "."},
       {},
       0,
       0},
      {"stakeAuthorizeWithSeed",
       "Solana transaction",
       {{"Stake authority", "withdraw of " + s + " to " + o}},
       {withdrawHandedOver},
       {},
       0,
       0},
      {"stakeCreateForOther",
       "Send 3 SOL",
       {{"Create account", s + ", funded with 3 SOL"},
        {"Stake account", "set up " + s + ", withdrawn by " + o}},
       {"The stake account you fund here is controlled by " + o + ", not you: they can take its SOL."},
       {b58(other)},
       3 * sol,
       0},
      {"stakeCreateWithSeed",
       "Solana transaction",
       {{"Create account", stakeDerived + ", funded with 3 SOL"},
        {"Stake account", "set up " + stakeDerived + ", withdrawn by you"}},
       {},
       {},
       3 * sol,
       0},
      {"stakeDelegate", "Delegate stake", {{"Delegate stake", s + " to validator " + t}}, {}, {}, 0, 0},
      {"stakeDeactivate", "Solana transaction", {{"Deactivate stake", s}}, {}, {}, 0, 0},
      {"stakeMerge", "Solana transaction", {{"Merge stake", t + " into " + s}}, {}, {}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto bytes = platform::base64Decode(made[c.kind].get<std::string>());
    ASSERT_TRUE(bytes);
    const auto tx = SolanaWireTransaction::parse(*bytes);
    // The account list is the parsed message's own, in the order the JavaScript library chose. The
    // expected rows therefore depend on resolving indexes properly and not on the positions used
    // in builder().
    const auto r = SolanaDecoder::review(tx.message, tx.message.staticKeys(), wallet, Chain::solana(), {});
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.warnings, c.warnings);
    // Joined into one list so that the order across the first payee and the rest is checked as
    // well.
    std::vector<std::string> payees;
    if (r.payee) payees.push_back(*r.payee);
    payees.insert(payees.end(), r.otherPayees.begin(), r.otherPayees.end());
    EXPECT_EQ(payees, c.payees);
    // Either sign is enough. Creating a nonce account for the wallet has no payee but spends 2
    // SOL, so it moves funds; handing over a nonce authority has neither, and its danger is
    // carried by the warning alone.
    EXPECT_EQ(r.movesFunds, !c.payees.empty() || c.lamports != 0);
    EXPECT_EQ(r.directLamports, c.lamports);
    EXPECT_EQ(r.controlledLamports, c.controlled);
    EXPECT_FALSE(r.directUnpriced);
  }
  // A controlled account's SOL counts at the SOL price on top of what the wallet's own balance shows.
  const auto tx =
      SolanaWireTransaction::parse(*platform::base64Decode(made["nonceWithdraw"].get<std::string>()));
  const auto r = SolanaDecoder::review(tx.message, tx.message.staticKeys(), wallet, Chain::solana(), {});
  // 50 SOL at 100 dollars. Without a price the answer on mainnet is empty, not zero, so a caller
  // can tell an unknown value from none; on devnet it is zero even with no price.
  EXPECT_EQ(r.controlledOutflowUSD(Chain::solana(), 100), Decimal(5000));
  EXPECT_EQ(r.controlledOutflowUSD(Chain::solana(), std::nullopt), std::nullopt);
  EXPECT_EQ(r.controlledOutflowUSD(Chain::solanaDevnet(), std::nullopt), Decimal(0));
}

TEST(SolanaDecoder, TokenInstructions) {
  // Account 1 is the wallet's USDC account and account 2 belongs to `third`. Rows about an owner
  // use these entries, while rows about the account itself, such as closing it, show the short
  // form of its own key.
  const std::map<int, SolanaTokenBalance> info{{1, balance(1, usdcMint, wallet, 6)},
                                               {2, balance(2, usdcMint, third, 6)}};
  const std::string owner = "delegate on " + shortOf(other);
  // The account order differs by instruction: the checked forms insert the mint, so the authority
  // moves from the third place to the fourth for a transfer or approval. It is the authority,
  // index 0 in most cases, that makes a transfer or burn the wallet's own.
  struct Case {
    const char* name;
    Ix ix;
    std::vector<std::string> row;
    // Authority changes show how the data steers the text: {6, 2, 0} is kind 2 with no new holder,
    // hence "nobody", while {6, 3, 1} is followed by the 32 bytes of the new one. The warning
    // appears when the wallet is the authority giving it away.
    std::vector<std::string> warnings;
    bool movesFunds;
    // Set when something leaves that has no dollar value to add. A transfer of an unknown mint has
    // a readable amount but no price, and closing an account to another person gives away a
    // deposit whose size the instruction doesn't state.
    bool unpriced;
    // Burned USDC counts as well as sent USDC, as both are lost to the wallet: 3,000,000 units
    // with 6 decimals add 3. The same burn under someone else's authority adds nothing.
    Decimal stable;
    // Sending to oneself still reads "Send 0.001 USDC" when it is the sole action, although
    // nothing leaves. Burning or closing an account gives no action for the title and keeps the
    // generic one, so the row and warning have to tell the user.
    std::string title;
  } cases[] = {
      {"transfer of the wallet's USDC",
       {4, {1, 2, 0}, cat({{3}, le(2'500'000, 8)})},
       {"Send", "2.5 USDC to " + shortOf(third)},
       {},
       true,
       false,
       Decimal::parse("2.5").value(),
       "Send 2.5 USDC"},
      {"transfer without a simulated balance",
       {4, {8, 9, 0}, cat({{3}, le(42, 8)})},
       {"Send", "42 units to " + SolanaDecoder::shortened(b58(keyOf(0x09)))},
       {},
       true,
       true,
       Decimal(0),
       "Send 42 units"},
      {"checked transfer of an unknown mint",
       {4, {1, 2, 2, 0}, cat({{12}, le(1'000, 8), {3}})},
       {"Send", "1 token " + shortOf(third) + " to " + shortOf(third)},
       {},
       true,
       true,
       Decimal(0),
       "Send 1 token " + shortOf(third)},
      {"checked transfer to the wallet itself",
       {4, {2, 7, 0, 0}, cat({{12}, le(1'000, 8), {6}})},
       {"Send", "0.001 USDC to you"},
       {},
       false,
       false,
       Decimal(0),
       "Send 0.001 USDC"},
      {"unlimited approval",
       {4, {8, 2, 0}, cat({{4}, le(kMax, 8)})},
       {"Approve", shortOf(third) + " may spend Unlimited tokens"},
       {"Unlimited delegate: " + shortOf(third) +
        " could move this whole token balance, now and later, until you "
        "revoke it."},
       false,
       false,
       Decimal(0),
       "Approve unlimited spending"},
      {"limited checked approval",
       {4, {1, 7, 2, 0}, cat({{13}, le(1'500'000, 8), {6}})},
       {"Approve", shortOf(third) + " may spend 1.5 USDC"},
       {shortOf(third) +
        " becomes a delegate and can move up to 1.5 USDC from this account without asking again."},
       false,
       false,
       Decimal(0),
       "Approve 1.5 USDC"},
      {"revoke", {4, {1, 0}, {5}}, {"Revoke", owner}, {}, false, false, Decimal(0), "Solana transaction"},
      {"owner handed to nobody",
       {4, {1, 0}, {6, 2, 0}},
       {"Set authority", "account owner of " + shortOf(other) + " to nobody"},
       {"This gives the account owner authority of one of your token accounts to nobody. You can't undo it."},
       false,
       false,
       Decimal(0),
       "Solana transaction"},
      {"close authority to another",
       {4, {1, 0}, cat({{6, 3, 1}, platform::Bytes(32, 0xCC)})},
       {"Set authority", "close account of " + shortOf(other) + " to " + shortOf(third)},
       {"This gives the close account authority of one of your token accounts to " + shortOf(third) +
        ". You can't undo it."},
       false,
       false,
       Decimal(0),
       "Solana transaction"},
      {"an authority kind past the table",
       {4, {1, 2}, {6, 9}},
       {"Set authority", "authority 9 of " + shortOf(other) + " to nobody"},
       {},
       false,
       false,
       Decimal(0),
       "Solana transaction"},
      {"close to another",
       {4, {1, 2, 0}, {9}},
       {"Close account", shortOf(other) + ", rent to " + shortOf(third)},
       {"This closes one of your token accounts and sends its SOL deposit to " + shortOf(third) +
        ", not you."},
       true,
       true,
       Decimal(0),
       "Solana transaction"},
      {"close to the wallet",
       {4, {1, 0, 0}, {9}},
       {"Close account", shortOf(other) + ", rent to you"},
       {},
       false,
       false,
       Decimal(0),
       "Solana transaction"},
      {"burn checked of the wallet's",
       {4, {1, 7, 0}, cat({{15}, le(3'000'000, 8), {6}})},
       {"Burn", "3 USDC"},
       {"This burns 3 USDC from one of your token accounts: they are gone for good."},
       true,
       false,
       Decimal(3),
       "Solana transaction"},
      {"burn of another's",
       {4, {1, 7, 2}, cat({{15}, le(3'000'000, 8), {6}})},
       {"Burn", "3 USDC"},
       {},
       false,
       false,
       Decimal(0),
       "Solana transaction"},
      {"mint checked to the wallet",
       {4, {7, 1, 2}, cat({{14}, le(1'000'000, 8), {6}})},
       {"Mint", "1 USDC to you"},
       {},
       false,
       false,
       Decimal(0),
       "Solana transaction"},
      {"open an account",
       {4, {2, 7, 0}, {18}},
       {"Open token account", shortOf(third)},
       {},
       false,
       false,
       Decimal(0),
       "Solana transaction"},
      {"sync wrapped SOL",
       {4, {}, {17}},
       {"Sync wrapped SOL", "?"},
       {},
       false,
       false,
       Decimal(0),
       "Solana transaction"},
      {"an instruction the review can't read, on the wallet's account",
       {4, {1, 0}, {27, 1}},
       {"Token", "instruction 27"},
       {"Brisel can't read instruction 27 of the Token program, so it can't tell what it moves. Only approve "
        "if "
        "you trust the site."},
       true,
       true,
       Decimal(0),
       "Solana transaction"},
      {"transfer with fee on the classic program",
       {4, {1}, {26, 1}},
       {"Token", "instruction 26"},
       {"Brisel can't read instruction 26 of the Token program, so it can't tell what it moves. Only approve "
        "if "
        "you trust the site."},
       false,
       false,
       Decimal(0),
       "Solana transaction"},
      {"no data",
       {4, {1}, {}},
       {"Token", "instruction ?"},
       {"Brisel can't read an instruction of the Token program, so it can't tell what it moves. Only approve "
        "if "
        "you trust the site."},
       false,
       false,
       Decimal(0),
       "Solana transaction"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = reviewOf(builder({c.ix}), info);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0], c.row);
    EXPECT_EQ(r.warnings, c.warnings);
    EXPECT_EQ(r.movesFunds, c.movesFunds);
    EXPECT_EQ(r.directUnpriced, c.unpriced);
    EXPECT_EQ(r.directStableUSD, c.stable);
    EXPECT_EQ(r.title, c.title);
  }
}

// Instruction 26 is read under the Token-2022 program and refused under the classic one, as the
// previous test shows, so the decoder must look at which program is called before it trusts the
// number.
TEST(SolanaDecoder, Token2022TransferWithFee) {
  // After the two tag bytes come the amount, the decimals and the fee: 2,000,000 and 20,000 units
  // with 6 decimals are 2 and 0.02 USDC. No simulated balance is given, so the symbol comes from
  // the mint at index 7.
  WireBuilder b = builder({{4, {1, 7, 2, 0}, cat({{26, 1}, le(2'000'000, 8), {6}, le(20'000, 8)})}});
  b.keys[4] = *SolanaPublicKey::parse(SolanaPrograms::token2022);
  const auto r = reviewOf(b);
  EXPECT_EQ(r.lines[0],
            (std::vector<std::string>{"Send", "2 USDC to " + shortOf(third) + ", fee 0.02 USDC"}));
  EXPECT_TRUE(r.movesFunds);
  // The fee is withheld from the amount on arrival, so what the wallet loses is 2 USDC, not 2.02.
  EXPECT_EQ(r.directStableUSD, Decimal(2));
  EXPECT_EQ(r.title, "Send 2 USDC");
}

TEST(SolanaDecoder, AssociatedAccountsAndMemos) {
  // 0xFF can't occur in UTF-8. A memo is free text chosen by the site, so the bad byte is shown as
  // the replacement character and the rest is kept.
  const platform::Bytes text = {'h', 'i', 0xFF, '!'};
  // The associated account call lists payer, new account, owner, mint and the two programs; empty
  // data means create. Index 0 in the third place is what makes the row say "for you".
  WireBuilder b = builder({{8, {0, 1, 0, 7, 3, 4}, {}}, {9, {}, text}, {9, {}, platform::Bytes(200, 'a')}});
  b.keys[8] = *SolanaPublicKey::parse(SolanaPrograms::ata);
  b.keys[9] = *SolanaPublicKey::parse(SolanaPrograms::memo);
  const auto read = reviewOf(b);
  ASSERT_EQ(read.lines.size(), 3u);
  EXPECT_EQ(read.lines[0], (std::vector<std::string>{"Token account", "create for you, USDC"}));
  EXPECT_EQ(read.lines[1], (std::vector<std::string>{"Memo", "hi\uFFFD!"}));
  // The 200 letters are cut to 120, so a long memo can't crowd the other rows out of the review.
  EXPECT_EQ(read.lines[2][1], std::string(120, 'a'));
  EXPECT_TRUE(read.unknownPrograms.empty());
}

TEST(SolanaDecoder, ShortFormAndSymbols) {
  // The limit lies between these two: 12 characters stay whole, 13 become the first four, an
  // ellipsis and the last four.
  EXPECT_EQ(SolanaDecoder::shortened("123456789012"), "123456789012");
  EXPECT_EQ(SolanaDecoder::shortened("1234567890123"), "1234\u20260123");
  EXPECT_EQ(SolanaDecoder::symbol(SolanaPrograms::wsol, Chain::solana()),
            (SolanaDecoder::Symbol{"wSOL", true}));
  EXPECT_EQ(SolanaDecoder::symbol(b58(usdcMint), Chain::solana()), (SolanaDecoder::Symbol{"USDC", true}));
  // The devnet rows answer for a testnet.
  EXPECT_FALSE(SolanaDecoder::symbol(b58(usdcMint), Chain::solanaDevnet()).known);
  EXPECT_EQ(SolanaDecoder::symbol("4zMMC9srt5Ri5X14GAgXhaHii3GnPAEERYPJgZJDncDU", Chain::solanaDevnet()).text,
            "USDC");
  // Pins the size of the program table, so adding or dropping a program has to be matched here.
  EXPECT_EQ(SolanaPrograms::known().size(), 22u);
  EXPECT_EQ(SolanaPrograms::name(SolanaPrograms::memo), "Memo");
  EXPECT_EQ(SolanaPrograms::name("Stake11111111111111111111111111111111111111"), "Stake");
  EXPECT_FALSE(SolanaPrograms::name(b58(other)));
}

// The warnings come from the raw bytes of the mint account. The script makes one account per
// extension, and the lists are compared whole, so each mint must give its own warning and no
// other.
TEST(SolanaDecoder, MintExtensionsOfRealToken2022Mints) {
  const SolanaPublicKey hook = keyOf(0x51);
  const SolanaPublicKey delegate = keyOf(0x52);
  const auto made =
      brisel::test::runNodePeer("token2022-mints.mjs", {{"hook", b58(hook)}, {"delegate", b58(delegate)}});
  // The result is dereferenced at once, so a name missing from the script's answer breaks the test
  // itself instead of failing one expectation.
  const auto data = [&](const char* name) { return *platform::base64Decode(made[name].get<std::string>()); };
  const auto warn = [&](const char* name) { return SolanaDecoder::mintExtensionWarnings(data(name), "XYZ"); };
  EXPECT_EQ(warn("transferFee"),
            std::vector<std::string>{
                "XYZ is a Token-2022 token with a 1.0% transfer fee, withheld from every transfer."});
  EXPECT_EQ(warn("transferHook"),
            std::vector<std::string>{"XYZ runs a transfer hook program (" + shortOf(hook) +
                                     ") on every transfer, which can block it."});
  EXPECT_EQ(warn("permanentDelegate"),
            std::vector<std::string>{"XYZ has a permanent delegate (" + shortOf(delegate) +
                                     ") that can move or burn anyone's balance at any time."});
  EXPECT_EQ(warn("nonTransferable"),
            std::vector<std::string>{"XYZ can't be transferred (non-transferable)."});
  EXPECT_EQ(warn("pausable"),
            std::vector<std::string>{"XYZ is pausable: its issuer can freeze all transfers."});
  EXPECT_TRUE(warn("plain").empty());
  EXPECT_TRUE(warn("account").empty());  // a token account (type 2), not a mint

  // 166 bytes: the account type and no room for an entry; a cut entry ends the walk.
  platform::Bytes bare(166, 0);
  // Token-2022 pads a mint to the length of a token account, 165 bytes, and puts the account type
  // next; 1 means a mint. Extension entries begin at offset 166.
  bare[165] = 1;
  EXPECT_TRUE(SolanaDecoder::mintExtensionWarnings(bare, "XYZ").empty());
  platform::Bytes twoEntries = bare;
  // Each entry is a type and a length, both little-endian u16, then that many bytes. Types 9 and
  // 26 have length 0 and still warn, as their presence is enough. The third claims 9 bytes when
  // none are left, so it is dropped while the two before it stand.
  for (std::uint8_t b : {9, 0, 0, 0, 26, 0, 0, 0, 1, 0, 9, 0})
    twoEntries.push_back(b);  // the last runs past the end
  EXPECT_EQ(SolanaDecoder::mintExtensionWarnings(twoEntries, "XYZ").size(), 2u);
  // Fees in basis points as a shortest decimal.
  platform::Bytes fee = bare;
  // Type 1 with a length of 108, the full size of the transfer fee entry, so this one passes the
  // length check that stopped the cut entry above.
  for (std::uint8_t b : {1, 0, 108, 0}) fee.push_back(b);
  fee.resize(fee.size() + 108, 0);
  // The entry ends with the basis points of the newer of its two fees, low byte first. Setting the
  // second to last byte gives 250, or 2.5%. The older fee stays 0, so the warning also shows which
  // of the two is read.
  fee[fee.size() - 2] = 250;
  EXPECT_EQ(SolanaDecoder::mintExtensionWarnings(fee, "F"),
            std::vector<std::string>{
                "F is a Token-2022 token with a 2.5% transfer fee, withheld from every transfer."});
}

}  // namespace
}  // namespace brisel::wallet
