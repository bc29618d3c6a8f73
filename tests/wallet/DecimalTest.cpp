// The decimal type of dollar sums and the money text every review shows, the latter checked against
// the platform's own Intl currency format under Node.
#include "support/NodePeer.h"
#include "wallet/service/Decimal.h"
#include "wallet/service/SpendPolicy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brisel::wallet {
namespace {

// Unwraps a literal the test takes to be valid. A refused one throws with its text, so gtest
// reports which literal was wrong; dereferencing the empty optional would be undefined behavior.
Decimal dec(std::string_view text) {
  auto d = Decimal::parse(text);
  if (!d) throw std::invalid_argument("bad decimal in test: " + std::string(text));
  return *d;
}

// A row whose text is nullopt is one that parse must refuse. Refused are an exponent, a plus sign,
// digit grouping, surrounding spaces, a second point or minus, and digits outside ASCII. A point
// needs a digit on at least one side: ".5" and "5." read, "." does not.
TEST(Decimal, ReadsPlainTextAndWritesItBackWithoutTrailingZeros) {
  const struct {
    std::string_view in;
    std::optional<std::string_view> text;
  } cases[] = {
      {"500", "500"},
      {"12.50", "12.5"},
      {"-0.25", "-0.25"},
      {".5", "0.5"},
      {"5.", "5"},
      {"000123.4500", "123.45"},
      {"0", "0"},
      {"-0", "0"},
      {"0.000000000000000001", "0.000000000000000001"},
      {"99999999999999999999999999999999999999", "99999999999999999999999999999999999999"},
      {"100000000000000000000000000000000000000", std::nullopt},  // 10^38: beyond the precision
      {"", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"+5", std::nullopt},
      {"1,000", std::nullopt},
      {"1e3", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"1.2.3", std::nullopt},
      {"--1", std::nullopt},
      {"abc", std::nullopt},
      {"٣", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto d = Decimal::parse(c.in);
    // Stops the test at the first disagreement, because the text check below dereferences c.text
    // whenever parse gave a value.
    ASSERT_EQ(d.has_value(), c.text.has_value()) << c.in;
    if (d) {
      EXPECT_EQ(d->text(), *c.text) << c.in;
    }
  }
}

TEST(Decimal, MoreDigitsThanThePrecisionRoundTheLastOne) {
  // The input has 39 significant digits, one too many. The dropped 9 rounds the 38th digit up, so
  // the tail "...56789" becomes "...5679".
  EXPECT_EQ(dec("0.123456789012345678901234567890123456789").text(),
            "0.12345678901234567890123456789012345679");
  // The carry runs through all the nines into the whole part, and the zeros it leaves are not
  // written.
  EXPECT_EQ(dec("1.99999999999999999999999999999999999999999").text(), "2");
}

TEST(Decimal, SumsOfStoredTextAreExact) {
  // 0.1 + 0.2 is not 0.3 in binary floating point; here it is.
  EXPECT_EQ(dec("0.1") + dec("0.2"), dec("0.3"));
  EXPECT_EQ((dec("500") - dec("499.99")).text(), "0.01");
  // The exact product is 10.00; text() drops the zeros the scale would bring.
  EXPECT_EQ((dec("12.5") * dec("0.8")).text(), "10");
  EXPECT_EQ((dec("-3") - dec("2.25")).text(), "-5.25");
  // A default Decimal counts as zero, so a thousand steps of 0.001 must land on exactly 1. The
  // same loop over doubles would drift.
  Decimal sum;
  for (int i = 0; i < 1000; ++i) sum += dec("0.001");
  EXPECT_EQ(sum, Decimal(1));
  // A sum whose exact digits need more than 38 loses only its last digits.
  EXPECT_EQ((dec("10000000000000000000") + dec("0.0000000000000000000000000001")).text(),
            "10000000000000000000");
}

TEST(Decimal, OrdersByValueWhateverTheScale) {
  // The index order is the expected result, so the list must stay strictly ascending and without
  // equal values. "1.5" and "1.50" can't both stand here, which is why their equality has its own
  // check below the loops.
  const std::vector<std::string_view> ascending = {"-1000",
                                                   "-1.5",
                                                   "-1.25",
                                                   "-1",
                                                   "-0.001",
                                                   "0",
                                                   "0.000000000000000000000000000000000001",
                                                   "0.5",
                                                   "0.50001",
                                                   "1",
                                                   "1.0000001",
                                                   "99999999999999999999"};
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      // Each pair is compared in both directions, and each value with itself, where i <=> j gives
      // equal.
      EXPECT_EQ(dec(ascending[i]) <=> dec(ascending[j]), i <=> j) << ascending[i] << " vs " << ascending[j];
    }
  }
  EXPECT_EQ(dec("1.50"), dec("1.5"));
}

TEST(Decimal, TakesTheShortestDecimalOfADouble) {
  // The double nearest to 0.1 is really 0.1000000000000000055..., so the digits must come from the
  // shortest text that reads back to the same double, not from its exact expansion.
  EXPECT_EQ(Decimal::fromDouble(0.1)->text(), "0.1");
  EXPECT_EQ(Decimal::fromDouble(81.0)->text(), "81");
  EXPECT_EQ(Decimal::fromDouble(-2.5)->text(), "-2.5");
  EXPECT_EQ(Decimal::fromDouble(1e-7)->text(), "0.0000001");
  EXPECT_FALSE(Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(Decimal::fromDouble(std::numeric_limits<double>::infinity()));
  // A finite double can fail too: 1e40 needs 41 whole digits, more than the 38 available.
  EXPECT_FALSE(Decimal::fromDouble(1e40));
  EXPECT_EQ(dec("1234.5").toDouble(), 1234.5);
}

TEST(Decimal, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(dec("0.125").rounded(2).text(), "0.13");
  EXPECT_EQ(dec("-0.125").rounded(2).text(), "-0.13");
  EXPECT_EQ(dec("0.124999").rounded(2).text(), "0.12");
  // Rounding up carries through both nines to 10.00. The result is still a Decimal, so text()
  // gives "10"; fixed cents are the business of money().
  EXPECT_EQ(dec("9.995").rounded(2).text(), "10");
  EXPECT_EQ(dec("7").rounded(2).text(), "7");
}

TEST(Money, FollowsTheFixedExamples) {
  // Whole sums show no cents and others show exactly two. The choice looks at the sum before
  // rounding: 999.999 rounds to a whole thousand and still reads "$1,000.00".
  const struct {
    std::string_view usd;
    std::string_view text;
  } cases[] = {{"500", "$500"},           {"1250", "$1,250"}, {"12.5", "$12.50"},        {"0.123", "$0.12"},
               {"1234.5", "$1,234.50"},   {"0", "$0"},        {"1000000", "$1,000,000"}, {"-3", "$-3"},
               {"-1234.5", "$-1,234.50"}, {"0.005", "$0.01"}, {"999.999", "$1,000.00"}};
  for (const auto& c : cases) EXPECT_EQ(SpendPolicy::money(dec(c.usd)), c.text) << c.usd;
}

TEST(Money, MatchesTheIntlCurrencyFormat) {
  // Whole and fractional figures, halves at the cent (exact in binary and not), large and tiny ones.
  const std::vector<std::string_view> figures = {
      "0",      "1",       "7",        "999",    "1000",         "1234.5",       "12.5",
      "0.5",    "0.01",    "0.015",    "0.125",  "0.375",        "1.005",        "2.675",
      "1.115",  "999.995", "0.004",    "0.0049", "123456789.99", "1000000.1",    "42.4242",
      "-5",     "-0.125",  "-1234.56", "-0.001", "99999999999",  "0.3333333333", "100000.005",
      "16.245", "8.675",
  };
  nlohmann::json input = nlohmann::json::array();
  // The peer gets doubles while money() gets the exact decimal. For 1.005 the double lies slightly
  // below the half cent, yet both sides have to end on the same cents.
  for (const auto f : figures) input.push_back(dec(f).toDouble());
  const auto reference = test::runNodePeer("money-format.mjs", input);
  // Answers are matched to figures by position, so a short reply must stop the test before it is
  // indexed.
  ASSERT_EQ(reference.size(), figures.size());
  for (std::size_t i = 0; i < figures.size(); ++i) {
    const auto ours = SpendPolicy::money(dec(figures[i]));
    // The number's own minus sign stands after the "$" here ("$-5"); Intl puts it first ("-$5").
    const std::string expected = dec(figures[i]).toDouble() < 0
                                     ? "$-" + reference[i]["magnitudeText"].get<std::string>().substr(1)
                                     : reference[i]["text"].get<std::string>();
    EXPECT_EQ(ours, expected) << figures[i];
  }
}

}  // namespace
}  // namespace brisel::wallet
