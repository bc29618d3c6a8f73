// The looks' figures over perps written as plain values, as a picture of a look gives them: entries
// read as numbers, an entry without a price skipped, only the majors kept, and a write that changes
// nothing the looks draw notifies nobody.

#include "app/home/HomeMarketsFigures.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace brisel::app {
namespace {

QVariantMap perp(QVariant px, QVariant prev) { return {{"px", px}, {"prev", prev}}; }

TEST(HomeMarketsFigures, PlainPerpsGiveTheLooksTheirTexts) {
  HomeMarketsFigures figures;
  QSignalSpy changed(&figures, &HomeMarketsFigures::changed);
  // Nothing yet: every figure is a dash, in the up colour.
  EXPECT_EQ(figures.moodWord(), "Loading prices");
  EXPECT_EQ(figures.moodText(), QString::fromUtf8("\u2014"));
  EXPECT_TRUE(figures.moodUp());
  EXPECT_EQ(figures.moodBarLit(), 6);
  for (const QVariant& coin : figures.coins()) {
    EXPECT_EQ(coin.toMap().value("price").toString(), QString::fromUtf8("\u2014"));
    EXPECT_TRUE(coin.toMap().value("up").toBool());
  }

  figures.setPerpMap({{"BTC", perp(99, 100)},
                      {"ETH", perp("2020", 2000)},  // a number in a text reads as the number
                      {"SOL", perp("soon", 10)},    // no price: no market
                      {"DOGE", perp(1, 2)}});       // not a major: not kept
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(figures.perps().size(), 2u);
  const QVariantList coins = figures.coins();
  EXPECT_EQ(coins[0].toMap().value("change").toString(), QString::fromUtf8("\u22121.00%"));
  EXPECT_FALSE(coins[0].toMap().value("up").toBool());
  EXPECT_EQ(coins[1].toMap().value("change").toString(), "+1.00%");
  EXPECT_EQ(coins[2].toMap().value("price").toString(), QString::fromUtf8("\u2014"));
  EXPECT_EQ(figures.moodText(), "+0.00%");  // (−1 + 1) / 2: SOL and HYPE don't pull it to 0
  EXPECT_EQ(figures.moodWord(), "Quiet, barely moving");
  EXPECT_EQ(figures.perpMap().value("ETH").toMap().value("px").toDouble(), 2020);

  // The same majors again, and a change of a coin no look draws: no redraw.
  figures.setPerpMap({{"BTC", perp(99, 100)}, {"ETH", perp(2020, 2000)}, {"DOGE", perp(5, 2)}});
  EXPECT_EQ(changed.count(), 1);
  figures.setPerpMap({});
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(figures.moodWord(), "Loading prices");
}

TEST(HomeMarketsFigures, RingColoursAndTheHeadlineAsStyledText) {
  HomeMarketsFigures figures;
  const QVariantList coins = figures.coins();
  const QStringList expected{"#f7931a", "#627eea", "#14c88a", "#3fbfae"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(coins[i].toMap().value("ringColour").toString(), expected[i]);
  EXPECT_FALSE(HomeMarkets::ringColour("DOGE"));
  // No data: BTC up 0.00 %, all four green, led by BTC; the direction in the italic face.
  const QString markup = figures.headlineMarkup();
  EXPECT_TRUE(
      markup.startsWith("Bitcoin is <font face=\"NewsreaderDisplay-LightItalic\">up</font> 0.00% at "))
      << markup.toStdString();
  EXPECT_TRUE(markup.endsWith(", and 4 of 4 majors are green, led by BTC.")) << markup.toStdString();
  figures.setPerpMap({{"BTC", perp(98, 100)}, {"SOL", perp(12, 10)}});
  const QString down = figures.headlineMarkup();
  EXPECT_TRUE(down.contains(">down</font> 2.00% at $")) << down.toStdString();
  EXPECT_TRUE(down.endsWith(", and 3 of 4 majors are green, led by SOL.")) << down.toStdString();
}

}  // namespace
}  // namespace brisel::app
