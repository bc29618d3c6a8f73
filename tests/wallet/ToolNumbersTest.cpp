// The money tools' number texts, whatever the process locale: fixed decimals rounded as printf
// rounds the double's exact value, and the shortest text that reads back as the same double.
#include "wallet/tools/ToolNumbers.h"

#include "support/ProcessLocale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

namespace num = toolnumbers;

std::string printed(const char* format, double value) {
  return brisel::test::printedInCLocale(format, value);
}

TEST(ToolNumbers, WritesFixedDecimalsAsPrintfDoes) {
  const std::vector<double> values = {
      0,  -0.0, 1,    0.125,    2.675, 1.005,     0.004215, 90.909,      94.736842,  104.7619,
      15, 20,   1e20, -3.14159, 0.5,   0.0000005, 123456.5, 99999.99999, 1.23456789, 0.000123456789};
  for (const double value : values) {
    EXPECT_EQ(num::fixed(value, 2), printed("%.2f", value)) << value;
    EXPECT_EQ(num::fixed(value, 6), printed("%.6f", value)) << value;
  }
  EXPECT_EQ(num::fixed(2.675, 2), "2.67");  // the double lies below the half
  EXPECT_EQ(num::fixed(0.004215, 6), "0.004215");
}

TEST(ToolNumbers, WritesTheShortestTextThatReadsBack) {
  struct Row {
    double value;
    std::string shortest, amount;
  };
  const std::vector<Row> rows = {
      {65000, "65000.0", "65000"},
      {0.5, "0.5", "0.5"},
      {25, "25.0", "25"},
      {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
      {0.00001, "0.00001", "0.00001"},
      {1e-8, "0.00000001", "0.00000001"},
      {1e20, "100000000000000000000.0", "100000000000000000000"},
      {-2.5, "-2.5", "-2.5"},
      {-0.0, "0.0", "0"},
      {64999.5, "64999.5", "64999.5"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(num::shortest(row.value), row.shortest) << row.shortest;
    EXPECT_EQ(num::amount(row.value), row.amount) << row.amount;
  }
}

}  // namespace
}  // namespace brisel::wallet
