// What a market logo draws, as the views ask it (MarketLogos.art): the order of the five kinds of
// art, the app's "mk-" pictures, the built-in tiles' symbols and the candidates of network art.

#include "ui/IconProvider.h"
#include "ui/SymbolTable.h"

#include <QColor>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>

namespace brisel::ui::test {
namespace {

// Each origin gets a host of its own, so an address in an expected list shows which origin built
// it.
const app::LogoOrigins origins{.coinIcons = "https://coins.test",
                               .stockLogos = "https://stocks.test",
                               .ipfsGateway = "https://gw1.test",
                               .ipfsGateway2 = "https://gw2.test",
                               .imageProxy = "https://proxy.test"};

std::shared_ptr<IconLoader> loader() { return std::make_shared<IconLoader>(IconLoader::Options{}); }

// Rows without a symbol are skipped because a tile may show a flag instead, as JP225 does further
// down.
TEST(MarketLogoArt, EveryTileSymbolHasAGlyph) {
  for (const auto& row : app::MarketLogo::assetTable()) {
    if (!row.asset.symbol.empty()) {
      EXPECT_TRUE(glyphFor(row.asset.symbol)) << row.asset.symbol;
    }
  }
}

TEST(MarketLogoArt, TheAppsMarketPicturesAreListedAndRead) {
  const auto& names = MarketLogoHelpers::bundledNames();
  EXPECT_GT(names.size(), 400u);
  // The binary searches below give a meaningful answer only on a sorted list, so the order is
  // checked before them.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  for (const auto& name : names) EXPECT_TRUE(name.starts_with("mk-")) << name;
  EXPECT_TRUE(std::binary_search(names.begin(), names.end(), "mk-btc"));
  // Markets drawn as tiles get no coin's picture of the same ticker.
  for (const char* tile : {"mk-gold", "mk-eur", "mk-jpy", "mk-gbp"})
    EXPECT_FALSE(std::binary_search(names.begin(), names.end(), tile)) << tile;
  // Being listed is not enough: the picture must also decode from the resources. QImage takes the
  // ":/" path, while the views get the same file as a "qrc:/" address.
  EXPECT_FALSE(QImage(QStringLiteral(":/brisel/logos/mk-btc.png")).isNull());
}

TEST(MarketLogoArt, TheFirstKindThatAppliesDecides) {
  IconProvider provider(loader(), origins);
  // The helper is given the provider's address, so the provider is declared first and destroyed
  // last.
  const MarketLogoHelpers logos(&provider);
  struct Case {
    const char* key;
    const char* name;
    const char* remote;
    const char* kind;
  };
  // Only the last three columns change between neighbouring rows, which shows the order. BTC alone
  // gives the app's picture, BTC with an address gives network art, and BTC with a remote text
  // that is no address gives the letter, not the picture again.
  const std::vector<Case> cases{
      {"hyperliquid", "GOLD", "https://tokens.test/a.png", "mark"},  // a key wins over everything
      {"", "BTC", "", "resource"},
      {"", "kBTC", "", "resource"},  // the symbol's picture, after the thousand-unit "k"
      {"", "xyz:GOLD", "", "tile"},
      {"", "Gold", "", "tile"},
      {"", "JP225", "", "tile"},
      {"", "kPEPE", "", "network"},
      {"", "F", "", "letter"},
      {"", "ABCDEFGHIJK", "", "letter"},
      {"", "1000", "", "network"},
      {"", "GOLD", "https://tokens.test/gold.png", "network"},  // a known address: no art, no tile
      {"", "BTC", "https://tokens.test/btc.png", "network"},
      {"", "BTC", "not an address", "letter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.remote);
    EXPECT_EQ(logos.art(c.key, c.name, c.remote).value("kind").toString(), QString::fromLatin1(c.kind));
  }

  const QVariantMap resource = logos.art("", "BTC", "");
  EXPECT_EQ(resource.value("source").toString(), "qrc:/brisel/logos/mk-btc.png");
  const QVariantMap gold = logos.art("", "xyz:GOLD", "");
  EXPECT_EQ(gold.value("symbol").toString(), "circle.hexagongrid.fill");
  EXPECT_EQ(gold.value("flag").toString(), "");
  EXPECT_EQ(gold.value("tint").value<QColor>(), QColor(184, 144, 47));
  const QVariantMap japan = logos.art("", "JP225", "");
  // The two code points are the regional indicators J and P, which together draw one flag. A tile
  // carries either a flag or a symbol, and the other stays empty.
  EXPECT_EQ(japan.value("flag").toString(), QString::fromUtf8("\U0001F1EF\U0001F1F5"));
  EXPECT_EQ(japan.value("symbol").toString(), "");
  // The order matters as well as the content: the coin address comes first, with the "k" dropped
  // and the rest in lower case, then the stock address with the whole name in upper case.
  EXPECT_EQ(logos.art("", "kPEPE", "").value("urls").toStringList(),
            (QStringList{"https://coins.test/assets/icons/pepe@2x.png",
                         "https://stocks.test/image-stock/KPEPE.png"}));
  EXPECT_EQ(logos.art("", "GOLD", "https://tokens.test/gold.png").value("urls").toStringList().size(), 2);
  EXPECT_EQ(logos.art("", "1000", "").value("letter").toString(), "");
  // The letter comes from the name as given, so the "k" that the coin address drops still counts
  // here.
  EXPECT_EQ(logos.art("", "kPEPE", "").value("letter").toString(), "K");
}

TEST(MarketLogoArt, WithoutTheLoaderNoLogoFetches) {
  const MarketLogoHelpers logos(nullptr);
  // The same name is "network" when there is a provider; without one it falls to the letter, while
  // BTC's bundled picture needs no provider.
  EXPECT_EQ(logos.art("", "kPEPE", "").value("kind").toString(), "letter");
  EXPECT_EQ(logos.art("", "BTC", "").value("kind").toString(), "resource");
  EXPECT_EQ(logos.loadSource({"https://coins.test/a.png"}), "");
  EXPECT_EQ(logos.memorySource({"https://coins.test/a.png"}), "");
}

TEST(MarketLogoArt, NetworkArtLoadsThroughTheProviderAndShowsFromMemory) {
  IconProvider provider(loader(), origins);
  const MarketLogoHelpers logos(&provider);
  const QStringList urls{"https://coins.test/a.png", "https://stocks.test/b.png"};
  const QString source = logos.loadSource(urls);
  ASSERT_TRUE(source.startsWith("image://icons/"));
  EXPECT_EQ(IconProvider::urlsOf(source.mid(14)),
            (std::vector<std::string>{urls[0].toStdString(), urls[1].toStdString()}));
  EXPECT_EQ(logos.memorySource(urls), "");  // nothing in memory yet
  // No addresses give an empty source, not the bare prefix.
  EXPECT_EQ(logos.loadSource({}), "");
}

}  // namespace
}  // namespace brisel::ui::test
