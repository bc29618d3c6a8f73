/*
 * Runs tables of typed and numeric amounts through the amount helpers, then pins the fixed token,
 * category and service lists. Typed text goes through two separate calls, one giving the
 * normalised number and the other the message for the user, and each row states both results.
 */
#include "app/stores/PayAmount.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

const char* const kDot = "Use a dot for decimals, like 1.5";
const char* const kEnter = "Enter an amount, like 25 or 1,200.50";

// Neither result set means blank or zero: there is no amount to use, but nothing to complain of
// either.
struct AmountRow {
  std::string typed;
  std::optional<std::string> exact;
  std::optional<std::string> problem;
};

TEST(PayAmount, ChecksAndNormalisesTypedAmounts) {
  // Commas pass as thousands marks when they split the digits into proper threes, so 1,200.50
  // becomes 1200.50. A misplaced comma gets the dot hint, as in 1,5, unless a dot is there too, as
  // in 1,5.5, which gets the general message.
  const std::vector<AmountRow> rows{
      {"  25\t", "25", std::nullopt},
      {"25.", "25", std::nullopt},
      {".5", "0.5", std::nullopt},
      {"1,234,567.891", "1234567.891", std::nullopt},
      {"1,200.50", "1200.50", std::nullopt},
      {"00012", "00012", std::nullopt},
      {"0", std::nullopt, std::nullopt},
      {"0.00", std::nullopt, std::nullopt},
      {"1,5", std::nullopt, kDot},
      {"12,34", std::nullopt, kDot},
      {"1,5.5", std::nullopt, kEnter},
      {"1234,567", std::nullopt, kDot},
      {",123", std::nullopt, kDot},
      {"-5", std::nullopt, kEnter},
      {"1 234", std::nullopt, kEnter},
      {"1.5.2", std::nullopt, kEnter},
      {".", std::nullopt, kEnter},
      {"abc", std::nullopt, kEnter},
      {"25\n", std::nullopt, kEnter},              // line breaks are not trimmed
      {"\xd9\xa2\xd9\xa5", std::nullopt, kEnter},  // Arabic-Indic digits are not digits here
      {"1e5", std::nullopt, kEnter},
      {"   ", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("typed: [" + row.typed + "]");
    EXPECT_EQ(PayAmount::exact(row.typed), row.exact);
    EXPECT_EQ(PayAmount::problem(row.typed), row.problem);
  }
}

TEST(PayAmount, PrintsAmountsBackPlainly) {
  // Nine decimals are the limit, so 1e-10 prints as 0 and not in exponent form.
  const std::vector<std::pair<double, std::string>> rows{
      {1234.5, "1234.5"},         {25, "25"}, {0.5, "0.5"}, {0.1234567891, "0.123456789"}, {1e-10, "0"},
      {1234567.25, "1234567.25"},
  };
  for (const auto& [value, text] : rows) EXPECT_EQ(PayAmount::plain(value), text) << value;
  EXPECT_EQ(PayFormat::usd(1234.5, 2), "$1,234.50");
  // A tie: 1234.5 without decimals gives $1,234, not $1,235.
  EXPECT_EQ(PayFormat::usd(1234.5, 0), "$1,234");
}

TEST(PaymentsData, HoldsTheFixedLists) {
  EXPECT_EQ(PaymentsData::tokens(), (std::vector<std::string>{"USDC", "USDT", "ETH", "SOL", "VESK"}));
  EXPECT_EQ(PaymentsData::apiCategories(),
            (std::vector<std::string>{"All", "AI", "Search", "Data", "Crypto"}));
  EXPECT_TRUE(PaymentsData::isUSD("USDC"));
  EXPECT_TRUE(PaymentsData::isUSD("USDT"));
  EXPECT_FALSE(PaymentsData::isUSD("usdc"));
  EXPECT_FALSE(PaymentsData::isUSD("ETH"));
  const auto& catalog = PaymentsData::apiCatalog();
  ASSERT_EQ(catalog.size(), 8u);
  EXPECT_EQ(catalog[0].id(), "OpenAIGPT-5");
  EXPECT_EQ(catalog[7], (PayCatalogItem{"SQL", "Dune", "$0.01 / query", "Crypto"}));
  const auto more = PaymentsData::moreServices();
  ASSERT_EQ(more.size(), 8u);
  EXPECT_EQ(more[0], (PayMoreItem{"OpenAI GPT-5", "OpenAI", "$20 credits", "AI"}));
  EXPECT_EQ(more[0].id(), "OpenAI GPT-5AI");
  // The two lists run in parallel, so reordering one means reordering the other.
  for (std::size_t i = 0; i < more.size(); ++i) EXPECT_EQ(more[i].logo, catalog[i].by);
}

}  // namespace
}  // namespace brisel::app
