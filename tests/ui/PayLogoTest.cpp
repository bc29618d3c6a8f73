// The payments kit's logos: which tile a name gets, the disc's hash over Unicode scalars, and the
// symbol tiles' names in the icon table.

#include "ui/PayLogo.h"

#include "ui/LogoMark.h"
#include "ui/SymbolTable.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace brisel::ui::test {
namespace {

TEST(PayLogo, HashVectorsAndPaletteIndex) {
  struct Row {
    std::string name;
    std::uint32_t hash;
    int index;
  };
  const std::vector<Row> rows{
      {"abc", 193485963, 3},
      {"a", 177670, 4},
      {"A", 177638, 2},
      {"", 5381, 5},
      // One scalar each, whatever its bytes in UTF-8 or its units in UTF-16.
      {"é", (5381u * 33 + 0xE9) & 0x7FFFFFFF, static_cast<int>(((5381u * 33 + 0xE9) & 0x7FFFFFFF) % 6)},
      {"😀", (5381u * 33 + 0x1F600) & 0x7FFFFFFF, static_cast<int>(((5381u * 33 + 0x1F600) & 0x7FFFFFFF) % 6)},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(PayLogo::hash(row.name), row.hash) << row.name;
    EXPECT_EQ(PayLogo::paletteIndex(row.name), row.index) << row.name;
  }
  // Long names wrap at 2^31 rather than overflowing.
  const std::string longName(200, 'z');
  EXPECT_LT(PayLogo::hash(longName), 1u << 31);
}

TEST(PayLogo, TablesIgnoreLetterCaseAndTheDiscReadsTheName) {
  using Kind = PayLogo::Kind;
  struct Row {
    std::string name;
    Kind kind;
    std::string symbol;
  };
  const std::vector<Row> rows{
      {"brisel", Kind::brisel, ""},
      {"Brisel", Kind::brisel, ""},
      {"BRISEL", Kind::brisel, ""},
      {"Landlord", Kind::symbol, "house.fill"},
      {"MY VAULT", Kind::symbol, "lock.fill"},
      {"Mom", Kind::symbol, "heart.fill"},
      {"my trading", Kind::symbol, "chart.line.uptrend.xyaxis"},
      {"My Main", Kind::symbol, "wallet.bifold.fill"},
      {"Ada Lovelace", Kind::disc, ""},
      {"", Kind::disc, ""},
  };
  for (const auto& row : rows) {
    const auto look = PayLogo::look(row.name);
    EXPECT_EQ(look.kind, row.kind) << row.name;
    EXPECT_EQ(look.symbol, row.symbol) << row.name;
  }
  EXPECT_EQ(PayLogo::look("a").palette, 4);
  EXPECT_EQ(PayLogo::look("A").palette, 2);
  EXPECT_EQ(PayLogo::palette()[3], (std::pair<std::uint32_t, std::uint32_t>{0xCFE3CF, 0x5E9467}));
}

TEST(PayLogo, LogoTableNamesGoToTheirTiles) {
  // Any name of the round and app tables, in any letter case.
  ASSERT_FALSE(LogoMark::round().empty());
  ASSERT_FALSE(LogoMark::apps().empty());
  const std::string round = LogoMark::round().begin()->first;
  const std::string app = LogoMark::apps().begin()->first;
  EXPECT_EQ(PayLogo::look(round).kind, PayLogo::Kind::round) << round;
  std::string upper = round;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(PayLogo::look(upper).kind, PayLogo::Kind::round) << upper;
  EXPECT_EQ(PayLogo::look(app).kind, PayLogo::Kind::app) << app;
}

TEST(PayLogo, EverySymbolTileIsInTheIconTable) {
  for (const auto& [name, symbol] : PayLogo::symbols())
    EXPECT_TRUE(glyphFor(symbol)) << name << " " << symbol;
}

}  // namespace
}  // namespace brisel::ui::test
