// The Earn pages' tables as data, and the pool names made from them.

#include "app/stores/EarnTables.h"

#include "platform/Url.h"

#include <algorithm>
#include <array>

namespace brisel::app::EarnData {

namespace {

// Changes only the bytes A to Z, whatever the locale, so the bytes of a multi-byte UTF-8 character
// pass through untouched and the length stays the same. title() lowers both the name and the
// symbol with it to compare them without regard to case.
std::string asciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}
// Builds the lookup key for symbolCase(): "wstETH" becomes "WSTETH", and "USDC.e" becomes "USDC.E"
// because the dot is outside the changed range.
std::string asciiUpper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

// A vector, because the order of the rows matters to callers and a map would sort it away. A row
// with std::nullopt still supplies a display name, but logo() then returns none. Several slugs may
// share one name, as both Aerodrome rows do, but each slug must appear only once because
// projects() uses it as a key.
const std::vector<std::pair<std::string, Project>>& projectRows() {
  static const std::vector<std::pair<std::string, Project>> rows{
      {"aave-v3", {"Aave V3", "Aave"}},
      {"aave-v4", {"Aave V4", "Aave"}},
      {"morpho-blue", {"Morpho", "Morpho"}},
      {"pendle-v2", {"Pendle", "Pendle"}},
      {"ethena-usde", {"Ethena", "Ethena"}},
      {"lido", {"Lido", "Lido"}},
      {"jupiter-lend", {"Jupiter Lend", "Jupiter Lend"}},
      {"jupiter-staked-sol", {"Jupiter", "Jupiter"}},
      {"kamino-lend", {"Kamino", "Kamino"}},
      {"maple", {"Maple", "Maple"}},
      {"falcon-finance", {"Falcon", "Falcon"}},
      {"usd-ai", {"USD.AI", "USD.AI"}},
      {"ether.fi-stake", {"ether.fi", "ether.fi"}},
      {"ether.fi-liquid", {"ether.fi Liquid", "ether.fi"}},
      {"blackrock-buidl", {"BlackRock BUIDL", "BUIDL"}},
      {"symbiotic", {"Symbiotic", "Symbiotic"}},
      {"ondo-yield-assets", {"Ondo", "Ondo"}},
      {"coinbase-wrapped-staked-eth", {"Coinbase cbETH", "Coinbase"}},
      {"uniswap-v3", {"Uniswap V3", "Uniswap"}},
      {"aerodrome-slipstream", {"Aerodrome", "Aerodrome"}},
      {"aerodrome-v1", {"Aerodrome", "Aerodrome"}},
      {"sky-lending", {"Sky", std::nullopt}},
      {"spark-savings", {"Spark Savings", std::nullopt}},
      {"sparklend", {"SparkLend", std::nullopt}},
      {"compound-v3", {"Compound V3", std::nullopt}},
      {"rocket-pool", {"Rocket Pool", std::nullopt}},
      {"jito-liquid-staking", {"Jito", std::nullopt}},
      {"binance-staked-eth", {"Binance wBETH", std::nullopt}},
      {"binance-staked-sol", {"Binance BNSOL", std::nullopt}},
      {"marinade-liquid-staking", {"Marinade", std::nullopt}},
      {"euler-v2", {"Euler", std::nullopt}},
      {"fluid-lending", {"Fluid", std::nullopt}},
      {"kelp", {"Kelp", std::nullopt}},
      {"renzo", {"Renzo", std::nullopt}},
      {"venus-core-pool", {"Venus", std::nullopt}},
      {"lista-lending", {"Lista", std::nullopt}},
      {"lista-liquid-staking", {"Lista", std::nullopt}},
      {"yearn-finance", {"Yearn", std::nullopt}},
      {"meth-protocol", {"Mantle mETH", std::nullopt}},
      {"usual-usd0", {"Usual", std::nullopt}},
      {"midas-rwa", {"Midas", std::nullopt}},
      {"frax-ether", {"Frax", std::nullopt}},
      {"frax", {"Frax", std::nullopt}},
      {"stader", {"Stader", std::nullopt}},
      {"liquid-collective", {"Liquid Collective", std::nullopt}},
      {"lombard-lbtc", {"Lombard", std::nullopt}},
      {"curve-llamalend", {"Curve LlamaLend", std::nullopt}},
  };
  return rows;
}

// The same rows copied into a map for lookup by slug. Both projectRows() calls return the same
// static vector, so the two iterators form a valid range. The map holds one entry per slug, so a
// repeated slug would silently lose a row.
const std::map<std::string, Project, std::less<>>& projects() {
  static const std::map<std::string, Project, std::less<>> table(projectRows().begin(), projectRows().end());
  return table;
}

// Keys must be fully upper-case: title() upper-cases the pool's symbol before looking it up, so a
// key with a lower-case letter would never match. The whole symbol has to match, so a combined one
// such as "STETH-WETH" is not found and keeps the spelling it came with. "INF" maps to itself so
// that "inf" is also shown as "INF".
const std::map<std::string, std::string, std::less<>>& symbolCase() {
  static const std::map<std::string, std::string, std::less<>> table{
      {"STETH", "stETH"},         {"WSTETH", "wstETH"},       {"WEETH", "weETH"},     {"EETH", "eETH"},
      {"WBETH", "wBETH"},         {"CBETH", "cbETH"},         {"RETH", "rETH"},       {"METH", "mETH"},
      {"EZETH", "ezETH"},         {"RSETH", "rsETH"},         {"OSETH", "osETH"},     {"SFRXETH", "sfrxETH"},
      {"FRXETH", "frxETH"},       {"LSETH", "LsETH"},         {"ETHX", "ETHx"},       {"CBBTC", "cbBTC"},
      {"SAVUSD", "savUSD"},       {"TBTC", "tBTC"},           {"SOLVBTC", "SolvBTC"}, {"JITOSOL", "JitoSOL"},
      {"MSOL", "mSOL"},           {"JUPSOL", "jupSOL"},       {"BBSOL", "bbSOL"},     {"INF", "INF"},
      {"SUSDE", "sUSDe"},         {"USDE", "USDe"},           {"SUSDS", "sUSDS"},     {"SDAI", "sDAI"},
      {"SYRUPUSDC", "syrupUSDC"}, {"SYRUPUSDT", "syrupUSDT"}, {"SLISBNB", "slisBNB"}, {"ASBNB", "asBNB"},
      {"USDC.E", "USDC.e"},       {"SUSDA", "sUSDa"},
  };
  return table;
}

const std::map<std::string, std::string, std::less<>>& projectSites() {
  static const std::map<std::string, std::string, std::less<>> table{
      {"aave-v3", "app.aave.com"},
      {"aave-v4", "app.aave.com"},
      {"morpho-blue", "app.morpho.org"},
      {"pendle-v2", "app.pendle.finance"},
      {"ethena-usde", "app.ethena.fi"},
      {"lido", "stake.lido.fi"},
      {"jupiter-lend", "jup.ag/lend"},
      {"jupiter-staked-sol", "jup.ag/swap/SOL-JupSOL"},
      {"kamino-lend", "app.kamino.finance"},
      {"maple", "app.maple.finance"},
      {"falcon-finance", "app.falcon.finance"},
      {"ether.fi-stake", "app.ether.fi/eeth"},
      {"ether.fi-liquid", "app.ether.fi/liquid"},
      {"symbiotic", "app.symbiotic.fi"},
      {"ondo-yield-assets", "app.ondo.finance"},
      {"uniswap-v3", "app.uniswap.org/positions"},
      {"aerodrome-slipstream", "aerodrome.finance/liquidity"},
      {"aerodrome-v1", "aerodrome.finance/liquidity"},
      {"sky-lending", "app.sky.money"},
      {"spark-savings", "app.spark.fi"},
      {"sparklend", "app.spark.fi"},
      {"compound-v3", "app.compound.finance"},
      {"rocket-pool", "stake.rocketpool.net"},
      {"jito-liquid-staking", "www.jito.network/staking"},
      {"marinade-liquid-staking", "app.marinade.finance"},
      {"euler-v2", "app.euler.finance"},
      {"fluid-lending", "fluid.io/lending"},
      {"kelp", "kelpdao.xyz/restake"},
      {"renzo", "app.renzoprotocol.com"},
      {"venus-core-pool", "app.venus.io"},
      {"lista-lending", "lista.org"},
      {"lista-liquid-staking", "lista.org"},
      {"yearn-finance", "yearn.fi"},
      {"meth-protocol", "www.methprotocol.xyz"},
      {"usual-usd0", "app.usual.money"},
      {"midas-rwa", "midas.app"},
      {"frax-ether", "frax.com"},
      {"frax", "frax.com"},
      {"stader", "www.staderlabs.com"},
      {"liquid-collective", "liquidcollective.io"},
      {"lombard-lbtc", "www.lombard.finance"},
      {"curve-llamalend", "www.curve.finance/lend"},
  };
  return table;
}

const std::vector<CatalogItem>& catalog() {
  // The lambda runs once, while the static is initialised, and flattens the groups into one list.
  // Group holds plain pointers to string literals; CatalogItem copies them into strings, so
  // nothing in the result refers to the local groups.
  static const std::vector<CatalogItem> items = [] {
    struct Group {
      const char* tag;
      std::vector<std::array<const char*, 3>> rows;  // name, sub, logo
    };
    const std::vector<Group> groups{
        {"Yield",
         {{"Stablecoin savings", "Sky sUSDS, Spark", "USDC"},
          {"Stablecoin lending", "Aave, Morpho, Compound", "Aave"},
          {"Tokenized treasuries", "Ondo USDY, BlackRock BUIDL", "Ondo"},
          {"Liquid staking", "Lido, Jito", "Lido"},
          {"Synthetic dollar", "Ethena sUSDe", "Ethena"},
          {"Restaking", "EigenLayer, ether.fi", "EigenLayer"},
          {"Fixed yield", "Pendle PT", "Pendle"},
          {"Perp LP vaults", "Hyperliquid HLP, GMX", "Hyperliquid"},
          {"Concentrated LP", "Uniswap, Aerodrome, Meteora", "Uniswap"},
          {"Options vaults", "Derive", "Derive"},
          {"Lending loops", "Morpho + Pendle loops", "Morpho"},
          {"Validator nodes", "ETH validators, DePIN", "ETH"}}},
        {"Trading",
         {{"Perps", "Hyperliquid, GMX, Jupiter", "Hyperliquid"},
          {"Spot DCA", "Jupiter, CoW Swap", "Jupiter"},
          {"Copy trading", "Hyperliquid vaults", "Hyperliquid"},
          {"Prediction markets", "Polymarket, Kalshi", "Polymarket"},
          {"Rate trading", "Pendle Boros", "Pendle"},
          {"Meme launches", "pump.fun, LetsBonk, Zora", "pump.fun"}}},
        {"Arbitrage",
         {{"Cash and carry", "Long spot, short perp", "HYPE"},
          {"Cross-venue funding", "Hyperliquid vs Binance", "Hyperliquid"},
          {"DEX price gaps", "Uniswap, Aerodrome, Jupiter", "Uniswap"},
          {"Stablecoin depeg", "Curve, issuer redemptions", "USDC"},
          {"Prediction market gaps", "Polymarket vs Kalshi", "Polymarket"},
          {"Liquidations", "Aave, Morpho", "Aave"}}},
        {"Airdrops",
         {{"Points programs", "Symbiotic, ether.fi", "Symbiotic"},
          {"Retro farming", "New chains and bridges", "Monad"},
          {"Token sales", "Legion, Echo, MetaDAO", "Legion"},
          {"Launchpad whitelists", "Legion Score, Kaito", "Kaito"},
          {"Attention mining", "Kaito, Galxe", "Kaito"},
          {"Bug bounties", "Immunefi, Code4rena", "Immunefi"}}},
    };
    std::vector<CatalogItem> out;
    // Groups and their rows are walked in written order, which becomes the catalogue's order: 12
    // Yield items, then 6 each for Trading, Arbitrage and Airdrops.
    for (const Group& group : groups) {
      // The initialiser fills CatalogItem by position (name, sub, logo, tag). All four are
      // strings, so reordering the struct's fields would still compile and put texts in the wrong
      // places.
      for (const auto& [name, sub, logo] : group.rows) out.push_back({name, sub, logo, group.tag});
    }
    return out;
  }();
  return items;
}

// The comparison is case-sensitive, so "bsc" comes back unchanged. The result is a string of its
// own and does not depend on the view's lifetime.
std::string chainName(std::string_view chain) {
  if (chain == "BSC") return "BNB Chain";
  return std::string(chain);
}

std::optional<std::string> site(std::string_view project) {
  const auto& table = projectSites();
  // The map's std::less<> lets the string_view be compared directly, with no temporary string
  // built for the key.
  const auto it = table.find(project);
  if (it == table.end()) return std::nullopt;
  const std::string url = "https://" + it->second;
  if (!platform::Url::tryParse(url)) return std::nullopt;
  return url;
}

std::string name(const Pool& pool) {
  // A table row wins over the derived name. Without one, the slug is split below: "gmx-v2-perps"
  // becomes "Gmx V2 Perps".
  if (const auto it = projects().find(pool.project); it != projects().end()) return it->second.name;
  std::string out;
  std::size_t start = 0;
  // start may equal the size, for an empty slug or one ending in "-"; find and substr accept that
  // position and give an empty last piece. An empty slug therefore yields an empty name.
  while (start <= pool.project.size()) {
    std::size_t end = pool.project.find('-', start);
    // Needed for the loop to end: with end at the size, the next start lies past it. If end stayed
    // npos, end + 1 would wrap to 0 and the scan would begin again.
    if (end == std::string::npos) end = pool.project.size();
    std::string piece = pool.project.substr(start, end - start);
    // Leading, doubled and trailing dashes produce empty pieces; skipping them keeps stray spaces
    // out, so "a--b" gives "A B".
    if (!piece.empty()) {
      // The first character upper-cased; a slug is ASCII, other first bytes stay as they are.
      if (piece[0] >= 'a' && piece[0] <= 'z') piece[0] = static_cast<char>(piece[0] - 'a' + 'A');
      if (!out.empty()) out += ' ';
      out += piece;
    }
    start = end + 1;
  }
  return out;
}

std::string title(const Pool& pool) {
  const std::string n = name(pool);
  // The symbol may match anywhere in the name, in any case: "BlackRock BUIDL" with symbol "buidl"
  // stays as it is. An empty symbol is found in every name, so the name is returned without a
  // trailing space.
  if (asciiLower(n).find(asciiLower(pool.symbol)) != std::string::npos) return n;
  const auto& spellings = symbolCase();
  const auto it = spellings.find(asciiUpper(pool.symbol));
  // For project "lido" and symbol "STETH" this gives "Lido stETH"; a symbol without an entry is
  // appended exactly as the pool has it.
  return n + " " + (it == spellings.end() ? pool.symbol : it->second);
}

// None has two causes the caller cannot tell apart: the slug has no row, or its row has no logo.
// Unlike name(), nothing is derived from the slug.
std::optional<std::string> logo(const Pool& pool) {
  const auto it = projects().find(pool.project);
  if (it == projects().end()) return std::nullopt;
  return it->second.logo;
}

}  // namespace brisel::app::EarnData
