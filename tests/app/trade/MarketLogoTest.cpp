// The market logo's rules: the symbol, the coin icon, the candidate addresses (names, and addresses
// a token list gave, with the IPFS gateways and the image proxy), the built-in tiles and the letter.

#include "app/trade/MarketLogo.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brisel::app::test {
namespace {

// Each origin has its own host, so an expected address shows which setting it came from. None ends
// in a slash, because the paths joined to them start with one. Tests that need an origin missing
// clear it in a copy and leave this shared value alone.
const LogoOrigins origins{.coinIcons = "https://coins.test",
                          .stockLogos = "https://stocks.test",
                          .ipfsGateway = "https://gw1.test",
                          .ipfsGateway2 = "https://gw2.test",
                          .imageProxy = "https://proxy.test"};

// The expected address is spelled out here and not taken from MarketLogo, so a change to the
// path's shape fails the tests. The ticker must already be in its final case: lower for coins,
// upper for stocks.
std::string coin(const std::string& ticker) {
  return "https://coins.test/assets/icons/" + ticker + "@2x.png";
}
std::string stock(const std::string& ticker) { return "https://stocks.test/image-stock/" + ticker + ".png"; }
// Takes text that is already percent-encoded, so the tests write the escapes out by hand. "-" and
// "." must be escaped too, as %2D and %2E, although URLs allow them bare.
std::string proxied(const std::string& encoded) {
  return "https://proxy.test/?url=" + encoded + "&w=96&h=96&fit=cover&output=png";
}

TEST(MarketLogo, NamesGiveTheirSymbolCoinIconAndCandidates) {
  struct Case {
    const char* name;
    const char* symbol;
    std::optional<std::string> coinTicker;  // none: no coin icon and no candidates at all
    // Left empty in rows without a coin ticker, where the loop moves on before reading it.
    const char* stockTicker;
  };
  // The three results follow separate rules. "kPEPE" loses its "k" for the symbol and the coin
  // ticker, but the stock ticker keeps it as "KPEPE". The "k" goes only when what follows is long
  // enough and not lower case, so "keth" stays whole. Cleaned tickers need 2 to 10 characters: "F"
  // and the eleven-letter name get no address, the ten-letter one does.
  const std::vector<Case> cases{
      {"kPEPE", "PEPE", "pepe", "KPEPE"},
      {"kBONK", "BONK", "bonk", "KBONK"},
      {"k100", "100", "k100", "K100"},  // a digit after the "k" counts for the symbol only
      {"ke", "ke", "ke", "KE"},         // too short to lose its "k"
      {"kA", "kA", "ka", "KA"},
      {"keth", "keth", "keth", "KETH"},
      {"F", "F", std::nullopt, ""},
      {"ABCDEFGHIJ", "ABCDEFGHIJ", "abcdefghij", "ABCDEFGHIJ"},
      {"ABCDEFGHIJK", "ABCDEFGHIJK", std::nullopt, ""},
      {"Apple Inc", "Apple", "apple", "APPLE"},    // the first word only
      {"xyz:GOLD", "GOLD", "xyzgold", "XYZGOLD"},  // the ":" counts for the symbol only
      {"Gold", "Gold", "gold", "GOLD"},
      {"  BTC-PERP  2x", "BTCPERP", "btcperp", "BTCPERP"},
      {"1000", "1000", "1000", "1000"},
      {"", "", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MarketLogo::symbol(c.name), c.symbol);
    const auto icon = MarketLogo::coinIcon(c.name, origins);
    const auto candidates = MarketLogo::iconCandidates(c.name, origins);
    // The early continue also protects the lines below, since dereferencing an empty optional is
    // undefined.
    if (!c.coinTicker) {
      EXPECT_EQ(icon, std::nullopt);
      EXPECT_TRUE(candidates.empty());
      continue;
    }
    EXPECT_EQ(icon, coin(*c.coinTicker));
    // The vector comparison fixes the order as well as the contents: coin icon first, stock logo
    // second.
    EXPECT_EQ(candidates, (std::vector<std::string>{coin(*c.coinTicker), stock(c.stockTicker)}));
  }
}

TEST(MarketLogo, AnEmptyOriginLeavesItsAddressesOut) {
  LogoOrigins noStocks = origins;
  noStocks.stockLogos.clear();
  EXPECT_EQ(MarketLogo::iconCandidates("kPEPE", noStocks), std::vector<std::string>{coin("pepe")});
  LogoOrigins noCoins = origins;
  noCoins.coinIcons.clear();
  // The stock origin is still set here, yet the list is empty: without a coin icon address, no
  // stock address is offered either.
  EXPECT_TRUE(MarketLogo::iconCandidates("kPEPE", noCoins).empty());
}

TEST(MarketLogo, AKnownAddressIsProxiedFirstAndIpfsGoesThroughBothGateways) {
  const std::string plain = "https://tokens.test/logos/ab-1.png";
  // The proxied form comes first and the direct address second, as the fallback for when the proxy
  // does not deliver.
  EXPECT_EQ(MarketLogo::withFallbacks(plain, origins),
            (std::vector<std::string>{proxied("https%3A%2F%2Ftokens%2Etest%2Flogos%2Fab%2D1%2Epng"), plain}));

  // The given address keeps its query; the gateways' addresses do not carry it.
  const std::string ipfs = "https://cdn.test/ipfs/QmHash/ab-1.png?size=large";
  // Three addresses, each proxied and then direct, make six entries: first gateway, second
  // gateway, then the given address. Only the last pair has "size=large", and inside the proxy's
  // parameter its "?" and "=" are escaped so that they stay part of the inner address.
  EXPECT_EQ(MarketLogo::withFallbacks(ipfs, origins),
            (std::vector<std::string>{
                proxied("https%3A%2F%2Fgw1%2Etest%2Fipfs%2FQmHash%2Fab%2D1%2Epng"),
                "https://gw1.test/ipfs/QmHash/ab-1.png",
                proxied("https%3A%2F%2Fgw2%2Etest%2Fipfs%2FQmHash%2Fab%2D1%2Epng"),
                "https://gw2.test/ipfs/QmHash/ab-1.png",
                proxied("https%3A%2F%2Fcdn%2Etest%2Fipfs%2FQmHash%2Fab%2D1%2Epng%3Fsize%3Dlarge"),
                ipfs,
            }));

  // An address already on a gateway comes out twice; the list is not folded.
  const auto onGateway = MarketLogo::withFallbacks("https://gw1.test/ipfs/QmHash", origins);
  // An assertion and not an expectation, because reading index 5 of a shorter list would be
  // undefined.
  ASSERT_EQ(onGateway.size(), 6u);
  EXPECT_EQ(onGateway[1], "https://gw1.test/ipfs/QmHash");
  // Index 1 is the direct address built for the first gateway and index 5 is the given address
  // itself, which here are the same text.
  EXPECT_EQ(onGateway[5], "https://gw1.test/ipfs/QmHash");

  // The content path is looked for in the decoded path, and written back as a path.
  const auto encoded = MarketLogo::withFallbacks("https://cdn.test/x%2Fipfs%2FQm%3Fa", origins);
  ASSERT_EQ(encoded.size(), 6u);
  // Decoding turns "x%2Fipfs%2FQm%3Fa" into "x/ipfs/Qm?a", which is where the content path is
  // found. The "?" must be escaped again on the way out, or "a" would become a query.
  EXPECT_EQ(encoded[1], "https://gw1.test/ipfs/Qm%3Fa");

  // "/ipfs/" is matched with its case, and only in the path.
  EXPECT_EQ(MarketLogo::withFallbacks("https://cdn.test/IPFS/Qm", origins).size(), 2u);
  // Two entries are the proxied and direct forms of the given address; a recognised content path
  // would have given six.
  EXPECT_EQ(MarketLogo::withFallbacks("https://cdn.test/a?p=/ipfs/Qm", origins).size(), 2u);
}

TEST(MarketLogo, WithoutAProxyOnlyTheDirectAddressesAreAsked) {
  LogoOrigins direct = origins;
  // An empty proxy removes the proxied half of the list and keeps the order of the rest: two
  // entries become one, and six become three.
  direct.imageProxy.clear();
  EXPECT_EQ(MarketLogo::withFallbacks("https://tokens.test/a.png", direct),
            std::vector<std::string>{"https://tokens.test/a.png"});
  EXPECT_EQ(MarketLogo::withFallbacks("https://cdn.test/ipfs/Qm", direct),
            (std::vector<std::string>{"https://gw1.test/ipfs/Qm", "https://gw2.test/ipfs/Qm",
                                      "https://cdn.test/ipfs/Qm"}));
}

TEST(MarketLogo, TextThatIsNoWebAddressGivesNoCandidates) {
  // Having a scheme is not enough: the ftp and data addresses are refused just like the empty text
  // and the plain words.
  for (const char* text : {"", "not a url", "ftp://files.test/a.png", "data:image/png;base64,AAAA"})
    EXPECT_TRUE(MarketLogo::withFallbacks(text, origins).empty()) << text;
}

TEST(MarketLogo, EveryKeyOfTheTileTableHasItsRow) {
  using Asset = MarketLogo::Asset;
  // A tile shows either a symbol or a flag. This helper leaves the flag unset, and flagRow leaves
  // the symbol empty.
  const auto symbolRow = [](const char* symbol, std::array<std::uint8_t, 3> tint) {
    return Asset{std::nullopt, symbol, tint};
  };
  const auto flagRow = [](const char* flag, std::array<std::uint8_t, 3> tint) {
    return Asset{flag, "", tint};
  };
  // The order counts, since rows are compared with assetTable() by index. A new tile has to be
  // added at the same place in both lists.
  const std::vector<std::pair<std::string, Asset>> expected{
      {"GOLD", symbolRow("circle.hexagongrid.fill", {184, 144, 47})},
      {"SILVER", symbolRow("circle.hexagongrid.fill", {138, 143, 152})},
      {"PLATINUM", symbolRow("circle.hexagongrid.fill", {138, 143, 152})},
      {"PALLADIUM", symbolRow("circle.hexagongrid.fill", {138, 143, 152})},
      {"ALUMINIUM", symbolRow("circle.hexagongrid.fill", {138, 143, 152})},
      {"COPPER", symbolRow("circle.hexagongrid.fill", {184, 107, 60})},
      {"CL", symbolRow("drop.fill", {43, 43, 43})},
      {"BRENTOIL", symbolRow("drop.fill", {43, 43, 43})},
      {"HO", symbolRow("drop.fill", {43, 43, 43})},
      {"NATGAS", symbolRow("flame.fill", {47, 111, 219})},
      {"TTF", symbolRow("flame.fill", {47, 111, 219})},
      {"CORN", symbolRow("leaf.fill", {78, 138, 46})},
      {"WHEAT", symbolRow("leaf.fill", {78, 138, 46})},
      {"URANIUM", symbolRow("atom", {60, 141, 90})},
      {"VIX", symbolRow("waveform.path.ecg", {197, 48, 48})},
      {"VOL", symbolRow("waveform.path.ecg", {197, 48, 48})},
      {"DXY", flagRow("\U0001F4B5", {78, 138, 46})},
      {"SP500", flagRow("\U0001F1FA\U0001F1F8", {47, 111, 219})},
      {"XYZ100", flagRow("\U0001F1FA\U0001F1F8", {47, 111, 219})},
      {"JPY", flagRow("\U0001F1EF\U0001F1F5", {197, 48, 48})},
      {"JP225", flagRow("\U0001F1EF\U0001F1F5", {197, 48, 48})},
      {"EUR", flagRow("\U0001F1EA\U0001F1FA", {47, 111, 219})},
      {"GBP", flagRow("\U0001F1EC\U0001F1E7", {47, 111, 219})},
      {"KRW", flagRow("\U0001F1F0\U0001F1F7", {47, 111, 219})},
      {"KR200", flagRow("\U0001F1F0\U0001F1F7", {47, 111, 219})},
      {"NIFTY", flagRow("\U0001F1EE\U0001F1F3", {184, 144, 47})},
      {"IBOV", flagRow("\U0001F1E7\U0001F1F7", {78, 138, 46})},
  };
  // Catches a row added on one side only, and stops the test before the loop could index past the
  // shorter list.
  ASSERT_EQ(MarketLogo::assetTable().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(MarketLogo::assetTable()[i].key, expected[i].first);
    // The lookup is checked as well as the row's key, so a key that asset() could not reach would
    // fail here.
    EXPECT_EQ(MarketLogo::asset(expected[i].first), expected[i].second);
  }
  // The key is the symbol upper-cased: a dex prefix, a lower-case name and a second word do not
  // hide it; a name that only contains a key does not match.
  EXPECT_EQ(MarketLogo::asset("xyz:GOLD"), expected[0].second);
  EXPECT_EQ(MarketLogo::asset("Gold"), expected[0].second);
  EXPECT_EQ(MarketLogo::asset("gold futures"), expected[0].second);
  EXPECT_EQ(MarketLogo::asset("GOLDEN"), std::nullopt);
  EXPECT_EQ(MarketLogo::asset("BTC"), std::nullopt);
}

TEST(MarketLogo, TheLetterTileShowsTheFirstLetterUpperCased) {
  // Characters before the first letter are skipped, so "$eth" gives "E", and a name with no letter
  // gives empty text. "éclair" needs Unicode upper-casing, because "é" takes more than one byte in
  // UTF-8.
  EXPECT_EQ(MarketLogo::letter("bitcoin"), "B");
  EXPECT_EQ(MarketLogo::letter("$eth"), "E");
  EXPECT_EQ(MarketLogo::letter("1000"), "");
  EXPECT_EQ(MarketLogo::letter("éclair"), "É");
  EXPECT_EQ(MarketLogo::letter(""), "");
}

TEST(MarketLogo, TheOriginsAreSettings) {
  // Declared before the settings so that it is destroyed after them, as their file lies inside it.
  brisel::test::TempHome home;
  platform::UserDefaults settings(home.configHome() / "defaults.json");
  EXPECT_EQ(LogoOrigins::fromSettings(settings), LogoOrigins::defaults());
  for (const auto& origin : {LogoOrigins::defaults().coinIcons, LogoOrigins::defaults().stockLogos,
                             LogoOrigins::defaults().ipfsGateway, LogoOrigins::defaults().ipfsGateway2,
                             LogoOrigins::defaults().imageProxy})
    EXPECT_TRUE(origin.starts_with("https://")) << origin;
  // The trailing slash has to go when read, since the icon path begins with its own.
  settings.set(LogoOrigins::coinIconsKey, "https://icons.example/");
  settings.set(LogoOrigins::imageProxyKey, "");
  settings.set(LogoOrigins::stockLogosKey, 12);  // not text: the shipped value
  const LogoOrigins read = LogoOrigins::fromSettings(settings);
  EXPECT_EQ(read.coinIcons, "https://icons.example");
  // An empty text is a valid setting and is not replaced by the default, which is how the proxy is
  // switched off. The single candidate below shows the effect.
  EXPECT_EQ(read.imageProxy, "");
  EXPECT_EQ(read.stockLogos, LogoOrigins::defaults().stockLogos);
  EXPECT_EQ(MarketLogo::withFallbacks("https://tokens.test/a.png", read).size(), 1u);
}

}  // namespace
}  // namespace brisel::app::test
