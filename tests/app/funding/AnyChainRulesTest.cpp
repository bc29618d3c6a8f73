// The any-chain deposit's tables and texts: the source menu's order, token labels and logo keys, the
// wallet's own refund address per chain code, the check of a typed refund address, the amount field's
// trailing text and the amount in base units, the deposit view's Send line, address text and time.

#include "app/funding/AnyChainFundState.h"
#include "app/funding/AnyChainRules.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace brisel::app {
namespace {

using wallet::IntentsToken;
namespace R = AnyChainRules;

// Sets just the fields these rules are tested on; price and contract address stay at their
// defaults. Six decimals suit the USDC rows, and others pass their own.
IntentsToken token(std::string id, std::string chain, std::string symbol, std::int64_t decimals = 6) {
  IntentsToken t;
  t.assetId = std::move(id);
  t.decimals = decimals;
  t.blockchain = std::move(chain);
  t.symbol = std::move(symbol);
  return t;
}

std::vector<std::string> ids(const std::vector<IntentsToken>& list) {
  std::vector<std::string> out;
  for (const auto& t : list) out.push_back(t.assetId);
  return out;
}

// Ten rows go in and eight come out: the hypercore row and the second row with Bitcoin's asset id
// are dropped. Two rows share both symbol and chain code, so the sort has to be stable to keep
// their order.
TEST(AnyChainRules, SourceMenuPutsPopularFirstOnceThenSortsBySymbolAndCode) {
  const std::vector<IntentsToken> list = {
      token("z-usdc-base", "base", "USDC"),
      token("vep141:wrap.vesk", "vesk", "wVESK", 24),
      token("hl-usdc", "hypercore", "USDC"),
      token("a-usdc-arb", "arb", "USDC"),
      token("vep141:sol.brdg.vesk", "sol", "SOL", 9),
      token("vep141:btc.brdg.vesk", "btc", "BTC", 8),
      token("aave-1", "eth", "AAVE", 18),
      token("aave-2", "eth", "AAVE", 18),
      token("lower", "eth", "aave", 18),
      token("vep141:btc.brdg.vesk", "btc", "BTC-again", 8),
  };
  // Bitcoin before SOL before wrapped VESK as the popular list orders them (ETH is missing and
  // skipped), each once; then code-point order ("AAVE" < "USDC" < "aave"), "arb" before "base", and
  // the two equal AAVE rows in list order. Hyperliquid's code never appears.
  EXPECT_EQ(ids(R::options(list)),
            (std::vector<std::string>{"vep141:btc.brdg.vesk", "vep141:sol.brdg.vesk", "vep141:wrap.vesk",
                                      "aave-1", "aave-2", "a-usdc-arb", "z-usdc-base", "lower"}));
  EXPECT_TRUE(R::options({}).empty());
}

TEST(AnyChainRules, LabelsLogosAndChainNames) {
  // The "abs" row has no chain name to draw on, and the two texts fall back differently: the label
  // puts the code in capitals, while the refund name leaves it as it is. Wrapped VESK loses its
  // "w" in the label and takes a logo key of its own.
  struct Case {
    IntentsToken token;
    std::string label, logo, refundName;
  } cases[] = {
      {token("vep141:wrap.vesk", "vesk", "wVESK"), "VESK on VESK", "vesk", "VESK"},
      {token("x", "abs", "PENGU"), "PENGU on ABS", "PENGU", "abs"},
      {token("y", "hood", "TSLA"), "TSLA on Robinhood Chain", "TSLA", "Robinhood Chain"},
      {token("z", "xlayer", "OKB"), "OKB on X Layer", "OKB", "X Layer"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(R::label(c.token), c.label);
    EXPECT_EQ(R::logoKey(c.token), c.logo);
    EXPECT_EQ(R::refundChainName(c.token.blockchain), c.refundName);
  }
  // Pins the size of the table, so adding or removing an EVM code means changing this number too.
  EXPECT_EQ(R::evmCodes().size(), 15u);
  EXPECT_FALSE(R::chainName("abs"));
  EXPECT_EQ(R::qrLogo(std::nullopt), "");
  EXPECT_EQ(R::qrLogo(token("vep141:wrap.vesk", "vesk", "wVESK")), "vesk");
}

TEST(AnyChainRules, OwnRefundAddressFollowsTheSourceChain) {
  wallet::WalletRecord w;
  w.evmAddress = "0xf39Fd6e51aad88F6F4ce6aB8827279cffFb92266";
  w.solanaAddress = "9xQeWvG816bUx9EPjHmaT23yvVM2ZWbrrpZb9PusVFin";
  EXPECT_EQ(R::ownRefund(token("a", "sol", "SOL"), w), w.solanaAddress);
  EXPECT_EQ(R::ownRefund(token("a", "arb", "USDC"), w), w.evmAddress);
  EXPECT_EQ(R::ownRefund(token("a", "abs", "X"), w), w.evmAddress);
  // The record has no VESK account yet, and that counts as having no own address instead of giving
  // an empty one. The same call succeeds below once the account is set.
  EXPECT_EQ(R::ownRefund(token("a", "vesk", "wVESK"), w), std::nullopt);
  // The wallet record offers no address for Bitcoin or Tron, so the form has to ask for one.
  EXPECT_EQ(R::ownRefund(token("a", "btc", "BTC"), w), std::nullopt);
  EXPECT_EQ(R::ownRefund(token("a", "tron", "USDT"), w), std::nullopt);
  w.veskAccount = "alice.vesk";
  EXPECT_EQ(R::ownRefund(token("a", "vesk", "wVESK"), w), "alice.vesk");

  // The limit lies between these two: 14 characters are shown whole, while 15 are cut to the first
  // six and the last four.
  EXPECT_EQ(R::ownRefundLine("abcdefghijklmn"), "This wallet, abcdefghijklmn");
  EXPECT_EQ(R::ownRefundLine("abcdefghijklmno"), "This wallet, abcdef\u2026lmno");
}

TEST(AnyChainRules, TypedRefundAddressesAreCheckedWhereTheWalletCan) {
  // Most bad rows are near misses of a good one, so each trips one check: a changed letter case, a
  // hex digit too few, a last bech32 character that is off by one, a capital in an account name.
  // The Solana row decodes to 31 bytes where a key has 32.
  struct Case {
    std::string code, address;
    bool good;
  } cases[] = {
      {"eth", "0xf39Fd6e51aad88F6F4ce6aB8827279cffFb92266", true},
      {"base", "0xf39fd6e51aad88f6f4ce6ab8827279cfffb92266", true},  // one case: no checksum to check
      {"arb", "0xF39Fd6e51aad88F6F4ce6aB8827279cffFb92266", false},  // mixed case, bad checksum
      {"bsc", "0xf39Fd6e51aad88F6F4ce6aB8827279cffFb9226", false},
      {"sol", "9xQeWvG816bUx9EPjHmaT23yvVM2ZWbrrpZb9PusVFin", true},
      {"sol", "1111111111111111111111111111111", false},  // 31 zero bytes
      {"btc", "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq", true},
      {"btc", "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdr", false},  // bad bech32 checksum
      {"vesk", "alice.vesk", true},
      {"vesk", "Alice.vesk", false},
  };
  for (const auto& c : cases) {
    const auto problem = R::refundProblem(token("t", c.code, "T"), c.address);
    // The result is the sentence to show, so an empty one means the address passed.
    EXPECT_EQ(!problem, c.good) << c.code << " " << c.address;
    // Tells whether the chain has a check at all, so it is true for the rows with bad addresses as
    // well.
    EXPECT_TRUE(R::refundCheckable(c.code));
  }
  EXPECT_EQ(R::refundProblem(token("t", "sol", "SOL"), "nope"),
            "That isn't a Solana address. Check the refund address and try again.");
  // Chains the wallet can't check are sent as typed (and shown back whole).
  EXPECT_FALSE(R::refundCheckable("tron"));
  // No problem here means that nothing was checked, not that the address is a good one.
  EXPECT_FALSE(R::refundProblem(token("t", "tron", "USDT"), "anything"));
}

TEST(AnyChainRules, AmountTrailingText) {
  // An amount of zero stands for an empty field and gives the price of one token; any other amount
  // here gives its worth, price times amount, always with cents.
  EXPECT_EQ(R::amountTrailing(90000.0, 0.5), "\u2248 $45,000.00");
  EXPECT_EQ(R::amountTrailing(90000.0, 0), "1 = $90,000");
  EXPECT_EQ(R::amountTrailing(1.0, 0), "1 = $1");
  EXPECT_EQ(R::amountTrailing(0.42, 0), "1 = $0.42");
  // Prices of a dollar and more are rounded to whole dollars in these rows, so 250.75 reads $251.
  // The 0.42 above keeps its cents, as rounding would leave nothing.
  EXPECT_EQ(R::amountTrailing(250.75, 0), "1 = $251");
  // Without a price, or with a price of zero, there is nothing to multiply, and the text stays
  // empty even though an amount is given.
  EXPECT_EQ(R::amountTrailing(std::nullopt, 3), "");
  EXPECT_EQ(R::amountTrailing(0.0, 3), "");
}

TEST(AnyChainRules, AmountInBaseUnitsCutsTheFraction) {
  // The row "0.29" guards against floating point: 0.29 times 100 is slightly below 29 as a double,
  // and cutting it would give 28. With 24 decimals the fraction is still cut after ten digits, so
  // 1.123456789999 becomes 11234567899 times 10^14.
  struct Case {
    std::string plain;
    std::int64_t decimals;
    std::optional<wallet::UInt128> units;
  } cases[] = {
      {"1.5", 6, 1'500'000},
      {".5", 6, 500'000},
      {"5.", 2, 500},
      {"0.29", 2, 29},
      {"1.123456789123", 8, 112'345'678},  // cut, not rounded
      {"1.123456789999", 24,
       wallet::UInt128(11234567899) * wallet::UInt128(100'000'000'000'000ULL)},  // ten digits
      {"0.000000001", 8, std::nullopt},                                          // nothing left
      {"0", 6, std::nullopt},
      {"", 6, std::nullopt},
      {".", 6, std::nullopt},
  };
  // Anything that comes to zero units gives no value at all, so 0.000000001 with 8 decimals, a
  // tenth of a unit, is treated like an empty field.
  for (const auto& c : cases) EXPECT_EQ(R::baseUnits(c.plain, c.decimals), c.units) << c.plain;
}

TEST(AnyChainRules, SendLineAddressTextAndTime) {
  wallet::JSON raw = wallet::JSON::object();
  raw["quote"] = {{"amountIn", "1500000"}, {"amountOut", "990000"}};
  wallet::IntentsQuote quote(wallet::IntentsQuoteRequest{}, raw, "");
  // The minimum is in base units, so its text depends on the token's decimals: 1500000 reads 0.015
  // with 8 decimals and 1.5 with 6.
  quote.minAmountIn = 1'500'000;
  quote.amountInFormatted = "0.015";
  quote.request.swapType = wallet::IntentsQuoteRequest::SwapType::flexInput;
  const auto btc = token("vep141:btc.brdg.vesk", "btc", "BTC", 8);
  EXPECT_EQ(R::sendLine(quote, btc), "from 0.015 BTC on Bitcoin");
  EXPECT_EQ(R::sendLine(quote, token("u", "base", "USDC", 6)), "from 1.5 USDC on Base");
  // Without a token the decimals are unknown, so the quote's own formatted amount is used. The
  // label stays empty and the space before it remains.
  EXPECT_EQ(R::sendLine(quote, std::nullopt), "from 0.015 ");
  quote.request.swapType = wallet::IntentsQuoteRequest::SwapType::exactInput;
  EXPECT_EQ(R::sendLine(quote, btc), "exactly 0.015 BTC on Bitcoin");

  // Twenty characters are still shown whole; from 21 on the text is cut to the first nine and the
  // last seven.
  EXPECT_EQ(R::addressText("01234567890123456789"), "01234567890123456789");
  EXPECT_EQ(R::addressText("012345678901234567890"), "012345678\u20264567890");

  const auto at = platform::Date::fromUnix(1'800'000'000 + 240);  // 2027-01-15 08:04 UTC
  EXPECT_EQ(AnyChainFundState::shortTime(at, "de_DE", QTimeZone::utc()), "08:04");
  // A zone of a fixed 3600 seconds east of UTC moves the time by one hour and needs no time zone
  // data from the machine.
  EXPECT_EQ(AnyChainFundState::shortTime(at, "de_DE", QTimeZone(3600)), "09:04");
}

TEST(AnyChainRules, DestinationFollowsTheGoal) {
  // Targets are picked by position, here and through setTarget() on the sheet, so a change in the
  // table's order changes what an index pays out.
  const auto base = R::targets()[1];
  EXPECT_EQ(base.symbol, "USDC");
  EXPECT_EQ(base.chain.id, "base");
  const auto wallet = R::destination(FundGoal::wallet, R::targets()[7]);
  EXPECT_EQ(R::placeName(wallet.place), "Solana");
  EXPECT_EQ(wallet.symbol, "SOL");
  // The Hyperliquid goal brings its own place and ignores the target passed in.
  const auto hl = R::destination(FundGoal::hyperliquid, base);
  EXPECT_EQ(R::placeName(hl.place), "Hyperliquid");
  EXPECT_EQ(hl.symbol, "USDC");
  // A token goal also overrides the target: chain and symbol come from the goal, so Base and USDC
  // appear nowhere in the result.
  const auto goal = R::destination(FundGoal::token("arbitrum", "ETH"), base);
  EXPECT_EQ(R::placeName(goal.place), "Arbitrum");
  EXPECT_EQ(goal.symbol, "ETH");
}

}  // namespace
}  // namespace brisel::app
