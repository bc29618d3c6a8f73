// The overview's rules: the balance card's status sentence, amount and buttons; the allocation's
// slices, shares and ring; the token list's header, note and rows.

#include "app/wallets/Allocation.h"
#include "app/wallets/BalanceCardRules.h"
#include "app/wallets/TokenRows.h"
#include "platform/DecimalText.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brisel::app {
namespace {

using wallet::Chain;
namespace rules = BalanceCardRules;

// Builds a holding from the values a test cares about. The symbol fills two fields and the amount
// goes in twice, as six-decimal text and as the number, so the two agree as long as the amount
// needs no more than six decimals. No price means the holding has no quote.
Holding holding(const std::string& symbol, const Chain& chain, double amount, std::optional<double> price,
                const std::string& wallet = "W1", std::optional<double> change = std::nullopt) {
  return Holding{wallet, chain, symbol, symbol, platform::fixedDecimal(amount, 6), amount, price, change};
}

// A time of day today in the process's own zone, so the expected text does not hang on the zone.
platform::Date localTime(int hour, int minute) {
  // Without a zone argument QDateTime reads the time as local, which is what makes 14:05 come back
  // as 14:05 wherever the test runs.
  const QDateTime at(QDate(2026, 3, 14), QTime(hour, minute));
  return platform::Date::fromUnix(static_cast<double>(at.toMSecsSinceEpoch()) / 1000.0);
}

TEST(BalanceStatus, TheFirstRuleThatHoldsSpeaks) {
  // One instant serves as the clock and as the time of the last update, so the stale cases below
  // can set exact price ages with now.adding.
  const auto now = localTime(14, 5);
  // The baseline is a finished load with prices and a known total. Cases change only the facts
  // they are about.
  rules::Facts loaded;
  loaded.loaded = true;
  loaded.totalKnown = true;
  loaded.pricesEmpty = false;
  loaded.lastUpdated = now;
  struct Case {
    const char* name;
    rules::Facts facts;
    std::string text;
    bool red;
  };
  // Works on a copy of the baseline, so a change made for one case can't leak into the next.
  auto with = [&](auto change) {
    auto facts = loaded;
    change(facts);
    return facts;
  };
  const Case cases[] = {
      {"first load", with([](auto& f) {
         // The reset must come before the flag is set. It drops the loaded state, and that is the
         // difference from a later refresh, which keeps the ordinary sentence.
         f = {};
         f.refreshing = true;
       }),
       "Loading balances\u2026", false},
      {"nothing yet", rules::Facts{}, "Mainnet value.", false},
      {"a later refresh", with([](auto& f) { f.refreshing = true; }),
       "Mainnet value, updated 2:05 PM. Testnet coins count as $0.", false},
      {"only a testnet", with([](auto& f) { f.unreachable = {Chain::sepolia()}; }),
       "Mainnet value, updated 2:05 PM. Testnet coins count as $0.", false},
      {"two main networks in order", with([](auto& f) {
         // The testnet in the middle is left out of the sentence, and the two main networks are
         // named in the order given here.
         f.unreachable = {Chain::base(), Chain::sepolia(), Chain::ethereum()};
         f.totalKnown = false;
       }),
       "Couldn't reach Base, Ethereum. Total unknown.", true},
      // Unreachable main networks win over missing prices (rule 2 before rule 3).
      {"unreachable and no prices", with([](auto& f) {
         f.unreachable = {Chain::solana()};
         f.totalKnown = false;
         f.pricesEmpty = true;
       }),
       "Couldn't reach Solana. Total unknown.", true},
      {"no prices", with([](auto& f) {
         f.totalKnown = false;
         f.pricesEmpty = true;
       }),
       "Prices unavailable right now.", false},
      // Rule 3 needs an unknown total; with one, stale but empty prices fall through to rule 5.
      {"stale, empty, total known", with([](auto& f) {
         // The prices get a time here, so it is their being empty, not a missing age, that keeps
         // the "Prices from" sentence away.
         f.pricesEmpty = true;
         f.pricesStale = true;
         f.pricesAt = f.lastUpdated;
       }),
       "Mainnet value, updated 2:05 PM. Testnet coins count as $0.", false},
      {"stale 30 s", with([&](auto& f) {
         // 30 s is no full minute, yet the text says 1 min: the age is never shown as 0.
         f.pricesStale = true;
         f.pricesAt = now.adding(-30);
       }),
       "Prices from 1 min ago. Testnet coins count as $0.", false},
      {"stale 59 s", with([&](auto& f) {
         // The last second before a full minute still gives the lower bound of 1.
         f.pricesStale = true;
         f.pricesAt = now.adding(-59);
       }),
       "Prices from 1 min ago. Testnet coins count as $0.", false},
      {"stale 150 s", with([&](auto& f) {
         // 150 s is 2.5 minutes and reads as 2, so minutes are cut off, not rounded.
         f.pricesStale = true;
         f.pricesAt = now.adding(-150);
       }),
       "Prices from 2 min ago. Testnet coins count as $0.", false},
      {"stale 3599 s", with([&](auto& f) {
         // 3599 s is 59.98 minutes. Rounding would give 60, cutting gives 59.
         f.pricesStale = true;
         f.pricesAt = now.adding(-3599);
       }),
       "Prices from 59 min ago. Testnet coins count as $0.", false},
      {"stale without a time", with([](auto& f) { f.pricesStale = true; }),
       "Mainnet value, updated 2:05 PM. Testnet coins count as $0.", false},
      {"stale, no update time", with([](auto& f) {
         // With neither usable prices nor an update time, the sentence shrinks to its first words
         // and the remark on testnet coins goes too.
         f.pricesStale = true;
         f.pricesEmpty = true;
         f.lastUpdated.reset();
       }),
       "Mainnet value.", false},
  };
  for (const auto& c : cases) {
    // The clock and the locale are passed in, so the expected text depends on neither the
    // machine's time nor its language.
    const auto status = rules::status(c.facts, now, "en_US");
    EXPECT_EQ(status.text, c.text) << c.name;
    EXPECT_EQ(status.red, c.red) << c.name;
  }
  // The time of day is the locale's short time.
  EXPECT_EQ(rules::status(loaded, now, "de_DE").text,
            "Mainnet value, updated 14:05. Testnet coins count as $0.");
}

TEST(BalanceAmount, DigitsPlaceholderAndTheOverallGate) {
  // Cents are shown below 100 and dropped from 100 on. 99.99 and 100 sit on either side of that
  // limit.
  EXPECT_EQ(rules::amountText(99.99), "$99.99");
  EXPECT_EQ(rules::amountText(100), "$100");
  EXPECT_EQ(rules::amountText(12600.4), "$12,600");
  // Zero is a known amount and keeps its cents; the dash below is for an amount that is missing or
  // not a number.
  EXPECT_EQ(rules::amountText(0), "$0.00");
  EXPECT_EQ(rules::amountText(std::nullopt), "$\u2014");
  EXPECT_EQ(rules::amountText(std::numeric_limits<double>::quiet_NaN()), "$\u2014");
  // One wallet's amount hides whenever the overall total is unknown.
  EXPECT_EQ(rules::shownUSD(std::nullopt, true, 42), std::nullopt);
  // With the flag set, the third argument is the amount shown and the first only decides whether
  // it may be shown. With the flag off, the first is shown itself.
  EXPECT_EQ(rules::shownUSD(500.0, true, 42), 42);
  EXPECT_EQ(rules::shownUSD(500.0, false, 42), 500);
  // A non-finite wallet amount hides as well, even though the overall total is known.
  EXPECT_EQ(rules::shownUSD(500.0, true, std::numeric_limits<double>::infinity()), std::nullopt);
}

TEST(BalanceActions, ButtonsWithAndWithoutFunds) {
  // Joins word, title and symbol, so one comparison checks the three texts and the order of the
  // buttons.
  auto words = [](const std::vector<rules::Action>& actions) {
    std::vector<std::string> out;
    for (const auto& a : actions) out.push_back(a.word + ":" + a.title + ":" + a.symbol);
    return out;
  };
  EXPECT_EQ(words(rules::actions(false, false)),
            (std::vector<std::string>{"receive:Deposit:arrow.down.to.line", "send:Send:arrow.up.right",
                                      "quote:Try a quote:sparkle.magnifyingglass"}));
  // The first button keeps the word "receive" while its title changes, so the word is the stable
  // key and the title is only for display. "quote" gives way to "swap" and "bridge".
  EXPECT_EQ(words(rules::actions(true, true)),
            (std::vector<std::string>{"receive:Add funds:arrow.down.to.line", "send:Send:arrow.up.right",
                                      "swap:Swap:arrow.triangle.2.circlepath",
                                      "bridge:Bridge:point.3.connected.trianglepath.dotted"}));
  EXPECT_EQ(rules::totalLabel(1), "Total balance, 1 wallet");
  EXPECT_EQ(rules::totalLabel(2), "Total balance, 2 wallets");
  // Only exactly one wallet takes the singular; zero reads as plural.
  EXPECT_EQ(rules::totalLabel(0), "Total balance, 0 wallets");
}

// Keeps the slices' order, so comparing the result checks the sorting as well as the names.
std::vector<std::string> labels(const Allocation& a) {
  std::vector<std::string> out;
  for (const auto& s : a.slices) out.push_back(s.label);
  return out;
}

TEST(Allocation, SlicesFoldAndShare) {
  // A cent on its own counts, less does not, even when several such pieces share a symbol.
  auto cent =
      Allocation::of({holding("A", Chain::base(), 1, 0.009), holding("A", Chain::ethereum(), 1, 0.009),
                      holding("B", Chain::base(), 1, 0.01)});
  // The two A pieces add up to 0.018, which would pass a limit of one cent. They are dropped
  // because the limit is applied to single holdings before they are merged by symbol.
  EXPECT_EQ(labels(cent), std::vector<std::string>{"B"});
  // Dropped pieces leave the total too: it is 0.01, not 0.028.
  EXPECT_DOUBLE_EQ(cent.total, 0.01);
  // USDC on three networks (and two wallets) is one slice.
  auto usdc =
      Allocation::of({holding("USDC", Chain::base(), 10, 1), holding("USDC", Chain::ethereum(), 5, 1, "W2"),
                      holding("USDC", Chain::arbitrum(), 2.5, 1), holding("ETH", Chain::base(), 1, 30)});
  // ETH was given last but comes first, since 30 is more than 17.5: slices run from the largest
  // value down. The assertion stops the test before slices[1] is read from a shorter list.
  ASSERT_EQ(labels(usdc), (std::vector<std::string>{"ETH", "USDC"}));
  EXPECT_DOUBLE_EQ(usdc.slices[1].value, 17.5);
  EXPECT_EQ(Allocation::valueText(17.5), "$17.50");
  EXPECT_EQ(usdc.percentText(0), "63%");  // 30 / 47.5 = 63.2 %
  EXPECT_EQ(usdc.percentText(1), "37%");

  // Unpriced, testnet-style (no price), non-finite and empty holdings give nothing.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // X has no price, Y has an amount that is not a number and Z an infinite price. One such value
  // let through would spoil the total and with it the shares.
  const auto none =
      Allocation::of({holding("X", Chain::base(), 5, std::nullopt), holding("Y", Chain::base(), nan, 2),
                      holding("Z", Chain::base(), 1, std::numeric_limits<double>::infinity())});
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(none.ring().empty());

  // Seven symbols worth 70, 60, 50, 40, 30, 20 and 10, together 280, already in order of value.
  std::vector<Holding> seven;
  for (int i = 0; i < 7; ++i)
    seven.push_back(holding(std::string(1, char('A' + i)), Chain::base(), 1, 70 - 10 * i));
  const auto folded = Allocation::of(seven);
  // Five symbols keep their own slice; F and G go into "Other", which stands last.
  EXPECT_EQ(labels(folded), (std::vector<std::string>{"A", "B", "C", "D", "E", "Other"}));
  EXPECT_DOUBLE_EQ(folded.slices.back().value, 20 + 10);
  EXPECT_DOUBLE_EQ(folded.total, 280);
  // The ring has a part for "Other" as well, in the same last place as its slice.
  EXPECT_EQ(folded.ring().back().colour, "#E4E4E2");
  EXPECT_EQ(folded.ring().front().colour, "#121212");

  // A single leftover is folded too: F alone, worth 20, shows as "Other" and not under its own
  // symbol. Folding thus starts at the sixth symbol.
  const auto six = Allocation::of(std::vector<Holding>(seven.begin(), seven.begin() + 6));
  EXPECT_EQ(labels(six).back(), "Other");
  EXPECT_DOUBLE_EQ(six.slices.back().value, 20);
  const auto five = Allocation::of(std::vector<Holding>(seven.begin(), seven.begin() + 5));
  EXPECT_EQ(labels(five), (std::vector<std::string>{"A", "B", "C", "D", "E"}));

  const auto thirds = Allocation::of({holding("A", Chain::base(), 1, 5), holding("B", Chain::base(), 1, 5),
                                      holding("C", Chain::base(), 1, 5)});
  // Shares are rounded one by one, so they may not add up to 100: three times 33.3 % gives 99.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(thirds.percentText(i), "33%");
  // Halves round away from zero: 1 of 200 is 0.5 %.
  const auto half = Allocation::of({holding("A", Chain::base(), 1, 199), holding("B", Chain::base(), 1, 1)});
  EXPECT_EQ(half.percentText(1), "1%");
  // The two texts add up to 101 %, and a slice can read 100% without being the only one.
  EXPECT_EQ(half.percentText(0), "100%");  // 99.5 % rounds up as well
}

// Whole amounts lose their cents even below 100, so 7 gives "$7" while 42.3 gives "$42.30". The
// digits are chosen before rounding: 99.999 is below 100, gets two decimals and becomes "$100.00",
// not "$100".
TEST(Allocation, LegendValueDigits) {
  const std::pair<double, const char*> cases[] = {
      {2500, "$2,500"}, {150.75, "$151"}, {42.3, "$42.30"}, {7, "$7"}, {99.999, "$100.00"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(Allocation::valueText(value), text) << value;
}

TEST(Allocation, RingTrimRanges) {
  const auto one = Allocation::of({holding("ETH", Chain::base(), 2, 1000)});
  ASSERT_EQ(one.ring().size(), 1u);
  EXPECT_EQ(one.ring()[0].from, 0);  // a single part is the closed circle
  EXPECT_EQ(one.ring()[0].to, 1);
  EXPECT_EQ(one.percentText(0), "100%");

  const auto three = Allocation::of({holding("A", Chain::base(), 1, 50), holding("B", Chain::base(), 1, 30),
                                     holding("C", Chain::base(), 1, 20)});
  const auto ring = three.ring();
  ASSERT_EQ(ring.size(), 3u);
  // Shares of 50, 30 and 20 % end at 0.5, 0.8 and 1. Both ends of a part are drawn in by 0.006, so
  // B runs from 0.5 + 0.006 to 0.8 - 0.006, and neighbours are 0.012 apart.
  const double expected[][2] = {{0.006, 0.494}, {0.506, 0.794}, {0.806, 0.994}};
  for (std::size_t i = 0; i < 3; ++i) {
    // The ends come from sums of fractions that doubles can't hold exactly, hence the tolerance.
    EXPECT_NEAR(ring[i].from, expected[i][0], 1e-12) << i;
    EXPECT_NEAR(ring[i].to, expected[i][1], 1e-12) << i;
    EXPECT_TRUE(ring[i].drawn());
  }
  // A part of 1.2 % or less has nothing left between its blanks, but keeps its legend row.
  const auto tiny =
      Allocation::of({holding("A", Chain::base(), 1, 98.8), holding("B", Chain::base(), 1, 1.2)});
  // B covers 0.988 to 1, a length of 0.012. Two trims of 0.006 use it up, so it is not drawn.
  EXPECT_FALSE(tiny.ring()[1].drawn());
  EXPECT_EQ(tiny.slices.size(), 2u);
}

// Leaving out the limit groups the holdings of every network.
std::vector<TokenGroup> groups(const std::vector<Holding>& holdings, const std::optional<Chain>& limit = {}) {
  return TokenGroup::group(holdings, limit);
}

TEST(TokenRows, HeaderAndNote) {
  EXPECT_EQ(TokenRow::header({}, std::nullopt), "0 tokens on 0 networks");
  // With a limit the header names that network, even when no token is held there.
  EXPECT_EQ(TokenRow::header({}, Chain::base()), "0 tokens on Base");
  // The limit goes to the grouping and to the header alike; the header is given finished groups.
  EXPECT_EQ(TokenRow::header(groups({holding("ETH", Chain::base(), 1, 1)}, Chain::base()), Chain::base()),
            "1 token on Base");
  // The networks' word stays plural for one.
  EXPECT_EQ(TokenRow::header(groups({holding("ETH", Chain::base(), 1, 1)}), std::nullopt),
            "1 token on 1 networks");
  // ETH on two networks is one token, and Base counts once although two tokens are on it.
  EXPECT_EQ(
      TokenRow::header(groups({holding("ETH", Chain::base(), 1, 1), holding("ETH", Chain::ethereum(), 1, 1),
                               holding("USDC", Chain::base(), 1, 1)}),
                       std::nullopt),
      "2 tokens on 2 networks");
  // The flag tells whether a load has finished. Until then the text speaks of loading, so an empty
  // list isn't taken for an empty wallet.
  EXPECT_EQ(TokenRow::emptyText(false, std::nullopt), "Loading balances\u2026");
  EXPECT_EQ(TokenRow::emptyText(true, Chain::base()),
            "No tokens on Base yet. Deposit to your address to get started; on testnets, use a faucet.");
  EXPECT_EQ(
      TokenRow::emptyText(true, std::nullopt),
      "No tokens on any network yet. Deposit to your address to get started; on testnets, use a faucet.");
}

TEST(TokenRows, RowsNetworksValuesAndChanges) {
  // The holdings are out of order on purpose. "eth" and "ETH" differ in case and stay apart, and
  // ETH on Sepolia gets a group of its own, so testnet coins never add to the mainnet amount.
  const auto list = groups({
      holding("ETH", Chain::arbitrum(), 0.5, 3000, "W2", 1.2),
      holding("ETH", Chain::ethereum(), 1, 3000, "W1", 1.2),
      holding("ETH", Chain::base(), 0.5, 3000, "W1", 1.2),
      holding("USDC", Chain::base(), 9.994, 1, "W1", -0.5),
      holding("eth", Chain::base(), 10, std::nullopt),
      holding("ABC", Chain::base(), 10, std::nullopt),
      holding("ETH", Chain::sepolia(), 2, std::nullopt),
      holding("DAI", Chain::base(), 10, 1, "W1", 0.0),
  });
  std::vector<TokenRow> rows;
  for (const auto& g : list) rows.push_back(TokenRow::of(g));
  std::vector<std::string> ids;
  for (const auto& r : rows) ids.push_back(r.id);
  // Value first; without a value, symbols in code-point order (capitals first); testnets last.
  EXPECT_EQ(ids, (std::vector<std::string>{"ETH", "DAI", "USDC", "ABC", "eth", "ETH-test"}));

  const auto& eth = rows[0];
  // 0.5 + 1 + 0.5 across two wallets and three networks, written without trailing zeros.
  EXPECT_EQ(eth.amount, "2");
  // The logos come in the order Ethereum, Base, Arbitrum, although the Arbitrum holding was given
  // first.
  EXPECT_EQ(eth.chainLogos,
            (std::vector<std::string>{Chain::ethereum().logo, Chain::base().logo, Chain::arbitrum().logo}));
  EXPECT_EQ(eth.chainName, "");
  EXPECT_EQ(eth.logoChainID, "");  // several networks: the logo has no badge
  EXPECT_EQ(eth.value, "$6,000");
  EXPECT_EQ(eth.change, "+1.20%");
  EXPECT_EQ(eth.changeSign, 1);

  EXPECT_EQ(rows[1].value, "$10");  // exactly 10 has no cents
  // No change has no plus sign, and its sign is 0, not 1.
  EXPECT_EQ(rows[1].change, "0.00%");
  EXPECT_EQ(rows[1].changeSign, 0);
  const auto& usdc = rows[2];
  EXPECT_EQ(usdc.value, "$9.99");
  // The minus is the character U+2212, not the ASCII hyphen, so a search for "-" won't find it.
  EXPECT_EQ(usdc.change, "\u22120.50%");
  EXPECT_EQ(usdc.changeSign, -1);
  EXPECT_EQ(usdc.chainName, "Base");
  EXPECT_EQ(usdc.logoChainID, "base");
  // A token on one network gives its name and badge id instead of the list of logos.
  EXPECT_TRUE(usdc.chainLogos.empty());

  EXPECT_FALSE(rows[3].priced);
  // A mainnet token without a quote says "No price"; the testnet row below says "No value".
  EXPECT_EQ(rows[3].noPrice, "No price");
  const auto& test = rows.back();
  EXPECT_TRUE(test.testnet);
  EXPECT_FALSE(test.priced);
  EXPECT_EQ(test.noPrice, "No value");
  EXPECT_EQ(test.chainName, "Ethereum Sepolia");
}

TEST(TokenRows, DamagedNumbersNeverReadAsNan) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // One holding has a good price and a broken change, the other a broken price. Both fall into one
  // group, where a single NaN would spread through the sum.
  const auto list =
      groups({holding("ETH", Chain::base(), 1, 3000, "W1", nan), holding("ETH", Chain::ethereum(), 1, nan)});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(std::isfinite(list[0].usd()));
  const auto row = TokenRow::of(list[0]);
  // Only the Base holding counts, 1 times 3000; the one with the broken price adds nothing.
  EXPECT_EQ(row.value, "$3,000");
  // A broken change is left blank, which is not the same as "0.00%".
  EXPECT_EQ(row.change, "");
}

}  // namespace
}  // namespace brisel::app
