// Logo tiles by name (the app's mark, the two tables, the initial tile) and the mark's geometry as
// data.

#include "ui/LogoHelpers.h"
#include "ui/LogoMark.h"
#include "ui/MarkShape.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace brisel::ui::test {
namespace {

using Kind = LogoMark::Kind;

TEST(LogoMark, TheTablesHoldEveryRowAndNoKeyTwice) {
  EXPECT_EQ(LogoMark::roundRows(), 109u);
  EXPECT_EQ(LogoMark::appRows(), 14u);
  // The row counts are compared with the sizes of the keyed tables: a key entered twice would
  // leave a table smaller than its row count. A new row means changing both numbers.
  EXPECT_EQ(LogoMark::round().size(), 109u);
  EXPECT_EQ(LogoMark::apps().size(), 14u);
  for (const auto& [key, file] : LogoMark::round()) {
    // No key is in both tables, so a name's tile cannot depend on which table is searched first.
    EXPECT_FALSE(LogoMark::apps().count(key)) << key;
    // Keys must be in lower case for a name to match in any case: "Aave V3" is found under "aave
    // v3". An upper-case letter in a key would make its row unreachable for a lower-cased name.
    EXPECT_EQ(key, QString::fromStdString(key).toLower().toStdString()) << key;
  }
  // Gathers the files behind keys with a dot in them. Being a set, it shows a file once even if
  // several dotted keys lead to it. The key "usdc.e" is left out here and has its own case in the
  // next test.
  std::set<std::string> dotted;
  for (const auto& [key, file] : LogoMark::round()) {
    if (key.find('.') != std::string::npos && key != "usdc.e") dotted.insert(file);
  }
  EXPECT_EQ(dotted,
            (std::set<std::string>{"pumpfun", "predict-fun", "usd-ai", "etherfi", "trade-xyz", "flap"}));
}

TEST(LogoMark, NamesFindTheirTileWhateverTheirCase) {
  // A case fills in at most one of the two strings: the file for a tile from a table, the initial
  // for a name found in neither. The app's own mark has both empty.
  struct Case {
    const char* name;
    Kind kind;
    const char* file;
    const char* initial;
  };
  // A name has to match as a whole: "Brisel AI" is not the app's mark and falls back to its
  // initial. That initial is the first letter, not the first character, so "3Com" gives C, and
  // "42" and the empty name give nothing. It is upper-cased as text and can grow: "ß" becomes
  // "SS", so code that uses the initial must not expect a single character.
  const std::vector<Case> cases{
      {"BRISEL", Kind::brisel, "", ""},
      {"brisel", Kind::brisel, "", ""},
      {"Brisel AI", Kind::initial, "", "B"},
      {"Aave V3", Kind::round, "aave", ""},
      {"Solana", Kind::round, "mk-sol", ""},
      {"HyperEVM", Kind::round, "hyperliquid", ""},
      {"USDC.e", Kind::round, "usdc", ""},
      {"Flap", Kind::round, "flap", ""},
      {"Google Calendar", Kind::app, "googlecalendar", ""},
      {"X / Twitter", Kind::app, "x", ""},
      {"Acme", Kind::initial, "", "A"},
      {"3Com", Kind::initial, "", "C"},
      {"42", Kind::initial, "", ""},
      {"", Kind::initial, "", ""},
      {"ßeta", Kind::initial, "", "SS"},
      {"éclair", Kind::initial, "", "É"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tile = LogoMark::tile(c.name);
    EXPECT_EQ(tile.kind, c.kind);
    EXPECT_EQ(tile.file, c.file);
    EXPECT_EQ(tile.initial, c.initial);
  }
  // The shape changes with the size, somewhere above 28 and no later than 32.
  EXPECT_FALSE(LogoMark::roundedSquare(28));
  EXPECT_TRUE(LogoMark::roundedSquare(32));
}

// The names whose tile shows a picture from the shipped sets; every other name of the tables keeps
// its placeholder, and names outside them the initial tile.
TEST(LogoMark, TheseNamesHaveAPicture) {
  // The list is exact in both directions: a listed name that loses its picture fails the test, and
  // so does a table name that gains one without being added here. Keys are listed, not files, so
  // "aave" and "aave v3" each need an entry.
  const std::set<std::string> pictured{"hyperliquid",
                                       "aave",
                                       "aave v3",
                                       "pendle",
                                       "jupiter",
                                       "uniswap",
                                       "lido",
                                       "eth",
                                       "btc",
                                       "sol",
                                       "trx",
                                       "ton",
                                       "zec",
                                       "ltc",
                                       "apt",
                                       "ada",
                                       "usdc",
                                       "usde",
                                       "hype",
                                       "pepe",
                                       "monad",
                                       "berachain",
                                       "ethereum",
                                       "base",
                                       "arbitrum",
                                       "polygon",
                                       "solana",
                                       "robinhood",
                                       "robinhood chain",
                                       "hyperevm",
                                       "across",
                                       "debridge",
                                       "paradex",
                                       "jupiter lend",
                                       "plasma",
                                       "coinbase sales",
                                       "coinbase",
                                       "usdt",
                                       "bnb",
                                       "binance",
                                       "pol",
                                       "usdc.e",
                                       "xrp",
                                       "doge",
                                       "sui",
                                       "tia",
                                       "mon",
                                       "xpl",
                                       "jup"};
  const LogoHelpers helpers;
  std::set<std::string> found;
  // Walks both tables in full and asks the helper for each key's tile, so the result reflects the
  // source handed out and not just the file name in the row.
  for (const auto* table : {&LogoMark::round(), &LogoMark::apps()}) {
    for (const auto& [key, file] : *table) {
      const QString source = helpers.tile(QString::fromStdString(key)).value("source").toString();
      // An empty source means the tile has no picture to show.
      if (source.isEmpty()) continue;
      found.insert(key);
      // A real picture, square, at the size it was drawn.
      const QImage image(source.mid(3));  // "qrc:/..." read as ":/..."
      // An image that cannot be loaded is null and has size 0 × 0, so this also catches a source
      // that points to no readable picture.
      EXPECT_EQ(image.size(), QSize(128, 128)) << key;
    }
  }
  EXPECT_EQ(found, pictured);
  EXPECT_TRUE(helpers.tile("Acme").value("source").toString().isEmpty());
}

TEST(MarkShape, TheFrameLinesAndSpiralOnTheCanvas) {
  // At 1150 × 735 the scale is 1, so the expected points are plain canvas units. The frame is
  // inset by 30 on each side: 1150 - 30 = 1120 and 735 - 30 = 705.
  const auto path = MarkShape::path(QRectF(0, 0, 1150, 735));
  // Asserted because the checks below index the parts by position: the frame first, then the
  // straight lines, and the spiral last.
  ASSERT_EQ(path.size(), 6u);
  EXPECT_TRUE(path[0].closed);
  EXPECT_EQ(path[0].points, (std::vector<QPointF>{{30, 30}, {1120, 30}, {1120, 705}, {30, 705}}));
  EXPECT_EQ(path[1].points, (std::vector<QPointF>{{703, 30}, {703, 705}}));
  EXPECT_EQ(path[4].points, (std::vector<QPointF>{{703, 546}, {863, 546}}));
  const auto& spiral = path[5];
  EXPECT_FALSE(spiral.closed);
  // Five arcs of 25 points each, stored one after another. The loop below reads up to index 4 * 25
  // + 24 = 124, so a shorter list has to stop the test here.
  ASSERT_EQ(spiral.points.size(), 125u);
  // Arc 1 starts at the frame's bottom-left (centre (703, 705), radius 674, 180 degrees).
  EXPECT_NEAR(spiral.points[0].x(), 29, 1e-9);
  EXPECT_NEAR(spiral.points[0].y(), 705, 1e-9);
  // Each arc's first point lies on its circle about the centre the offsets give.
  const std::vector<std::tuple<double, double, double>> centres{
      {703, 705, 674}, {703, 448, 417.5}, {863, 448, 257}, {863, 546, 159.5}, {803, 546, 99}};
  for (std::size_t arc = 0; arc < centres.size(); ++arc) {
    const auto [cx, cy, r] = centres[arc];
    // The first, middle and last point of the arc. The distance to the centre proves the circle
    // but not the angle; only the very first point of the spiral is checked for its exact place.
    for (int k : {0, 12, 24}) {
      const auto p = spiral.points[arc * 25 + k];
      EXPECT_NEAR(std::hypot(p.x() - cx, p.y() - cy), r, 1e-9) << "arc " << arc + 1 << " point " << k;
    }
  }
}

TEST(MarkShape, ItStretchesToAnyRectangleAndTheStrokeHasAFloor) {
  // Each axis has its own scale, 115 / 1150 = 0.1 across and 147 / 735 = 0.2 down, and the
  // rectangle's origin is added after scaling. The frame's corner (30, 30) therefore lands on (13,
  // 26).
  const auto path = MarkShape::path(QRectF(10, 20, 115, 147));
  EXPECT_NEAR(path[0].points[0].x(), 10 + 30 * 0.1, 1e-9);
  EXPECT_NEAR(path[0].points[0].y(), 20 + 30 * 0.2, 1e-9);
  EXPECT_DOUBLE_EQ(MarkShape::lineWidth(15), 1.2);
  // Just below the point where the floor stops mattering: at the rate of the next check, 5.986 for
  // 100, a size of 20 would give about 1.197.
  EXPECT_DOUBLE_EQ(MarkShape::lineWidth(20), 1.2);
  EXPECT_NEAR(MarkShape::lineWidth(100), 5.986, 1e-3);
  // Gives the width that goes with a height in the canvas's own proportions, for callers that do
  // not want the mark stretched.
  EXPECT_NEAR(MarkShape::width(735), 1150, 1e-9);
  // The path text uses absolute coordinates with three decimals. At a tenth of the canvas the
  // frame's top edge runs from 3 to 112.
  EXPECT_TRUE(MarkShape::svg(QRectF(0, 0, 115, 73.5)).startsWith("M3.000 3.000 L112.000 3.000"));
}

}  // namespace
}  // namespace brisel::ui::test
