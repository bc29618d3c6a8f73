// The Explore directory as data: the dapps, the category filters and each dapp's web app.

#include "app/stores/ExploreData.h"

namespace brisel::app {

namespace ExploreData {

// The list is built on the first call and lives until the program ends, so a reference or pointer
// to an entry stays valid after the call. Concurrent first calls are fine, since C++ lets one
// thread build a local static while the others wait. Names have to stay unique, because id()
// returns the name and url() looks the site up by it.
const std::vector<ExploreDapp>& dapps() {
  // Each row fills the fields by position: name, cat, chain, isNew, desc, llama. Several of them
  // are plain strings, so two swapped values still compile and merely land in the wrong field. A
  // row ending in std::nullopt has no TVL key: ExploreStore::keys() passes over it and no figure
  // is requested for it, as with "Legion", while "Lido" contributes the key "lido".
  static const std::vector<ExploreDapp> list{
      {"Hyperliquid", "Perps", "HyperEVM", false, "Perps", "parent#hyperliquid"},
      {"Aave", "Lending", "Multi-chain", false, "Lending", "parent#aave"},
      {"Pendle", "Yield", "Multi-chain", false, "Fixed yield", "parent#pendle"},
      {"Ethena", "Yield", "Ethereum", false, "Synthetic dollar", "parent#ethena"},
      {"Jupiter", "DEX", "Solana", false, "Swaps", "parent#jupiter"},
      {"Uniswap", "DEX", "Multi-chain", false, "Swaps and LP", "parent#uniswap"},
      {"Lido", "Staking", "Ethereum", false, "ETH staking", "lido"},
      {"pump.fun", "Launchpad", "Solana", false, "Meme launches", std::nullopt},
      {"Morpho", "Lending", "Multi-chain", false, "Lending vaults", "parent#morpho"},
      {"Kamino", "Yield", "Solana", false, "Liquidity vaults", "parent#kamino-finance"},
      {"Polymarket", "Prediction", "Polygon", false, "Predictions", "parent#polymarket"},
      {"Legion", "Presale", "Multi-chain", false, "Token sales", std::nullopt},
      {"Lighter", "Perps", "Ethereum zk", true, "Zero-fee zk perps", "parent#lighter"},
      {"trade.xyz", "Perps", "Hyperliquid", true, "Stock and gold perps", std::nullopt},
      {"Aster", "Perps", "BNB", false, "Multichain perps", "parent#astherus"},
      {"Paradex", "Perps", "Starknet", false, "Private perps", "parent#paradex"},
      {"Extended", "Perps", "Starknet", false, "Starknet perps", "parent#extended"},
      {"Variational", "Perps", "Arbitrum", false, "Zero-fee RFQ perps", std::nullopt},
      {"Kalshi", "Prediction", "Regulated", false, "Regulated predictions", std::nullopt},
      {"predict.fun", "Prediction", "BNB", true, "Yield-bearing bets", "predict-fun"},
      {"Opinion", "Prediction", "BNB", true, "Macro predictions", std::nullopt},
      {"Limitless", "Prediction", "Base", false, "Short-term price markets", std::nullopt},
      {"Coinbase Sales", "Presale", "Multichain", true, "Public token sales", std::nullopt},
      {"MetaDAO", "Presale", "Solana", false, "Futarchy ICOs", std::nullopt},
      {"Echo", "Presale", "Multichain", false, "Token sales", std::nullopt},
      {"Jupiter Lend", "Lending", "Solana", true, "Solana lending", "jupiter-lend"},
      {"Curvance", "Lending", "Monad", true, "Lend yield assets", "curvance"},
      {"Kuru", "DEX", "Monad", true, "Order book DEX", std::nullopt},
      {"Aerodrome", "DEX", "Base", false, "Base swaps and LP", "parent#aero-protocol"},
      {"USD.AI", "Yield", "Arbitrum", true, "Yield from GPU loans", "usd-ai"},
      {"Falcon", "Stablecoin", "Ethereum", false, "Synthetic dollar USDf", "falcon-finance"},
      {"Maple", "Yield", "Multichain", false, "Institutional credit yield", "parent#maple-finance"},
      {"Plasma", "Stablecoin", "Plasma", true, "Zero-fee USDT chain", std::nullopt},
      {"Kinetiq", "Staking", "HyperEVM", true, "HYPE liquid staking", "parent#kinetiq"},
      {"Infrared", "Staking", "Berachain", false, "Berachain staking", "infrared-finance"},
      {"Ondo", "RWA", "Multichain", true, "Tokenized US stocks", std::nullopt},
      {"xStocks", "RWA", "Solana", false, "Tokenized stocks", std::nullopt},
      {"BUIDL", "RWA", "Ethereum", false, "BlackRock treasury fund", std::nullopt},
      {"Virtuals", "AI agents", "Base", false, "AI agent launchpad", std::nullopt},
      {"x402", "AI agents", "Base", true, "Agent payments", std::nullopt},
      {"Infinex", "Wallet", "20+ chains", true, "Passkey wallet app", std::nullopt},
      {"VESK Intents", "DEX", "VESK", false, "Cross-chain swaps", "vesk-intents"},
      {"Rhea Finance", "DEX", "VESK", false, "VESK swaps and lending", "parent#rhea-finance"},
      {"Meta Pool", "Staking", "VESK", false, "VESK liquid staking", "parent#meta-pool"},
  };
  // A dapp added to the list also needs a row in sites() under exactly the same name, or its url()
  // is none. Its cat has to repeat an entry of categories() letter for letter, as the cats above
  // all do.
  return list;
}

// The first two entries are not categories of any dapp: no row of dapps() has "All" or "New" as
// its cat, so comparing cat with them finds nothing. The isNew flag is what marks a dapp as new.
const std::vector<std::string>& categories() {
  // The order is written by hand and follows neither the alphabet nor the first appearance in
  // dapps(). A category used by a new dapp has to be added here as well, since nothing derives
  // this list from the catalogue.
  static const std::vector<std::string> list{"All",     "New",        "Perps",     "DEX",   "Lending",
                                             "Yield",   "Stablecoin", "Staking",   "RWA",   "Prediction",
                                             "Presale", "Launchpad",  "AI agents", "Wallet"};
  return list;
}

// The keys are the display names of dapps(), with case, spaces and dots kept, so renaming a dapp
// means renaming its key here too.
const std::map<std::string, std::string>& sites() {
  static const std::map<std::string, std::string> table{
      {"Hyperliquid", "app.hyperliquid.xyz"},
      {"Aave", "app.aave.com"},
      {"Pendle", "app.pendle.finance"},
      {"Ethena", "app.ethena.fi"},
      {"Jupiter", "jup.ag"},
      {"Uniswap", "app.uniswap.org"},
      {"Lido", "stake.lido.fi"},
      {"pump.fun", "pump.fun"},
      {"Morpho", "app.morpho.org"},
      {"Kamino", "app.kamino.finance"},
      {"Polymarket", "polymarket.com"},
      {"Legion", "legion.cc"},
      {"Lighter", "app.lighter.xyz"},
      {"trade.xyz", "trade.xyz"},
      {"Aster", "www.asterdex.com"},
      {"Paradex", "app.paradex.trade"},
      {"Extended", "app.extended.exchange"},
      {"Variational", "omni.variational.io"},
      {"Kalshi", "kalshi.com"},
      {"predict.fun", "predict.fun"},
      {"Opinion", "app.opinion.trade"},
      {"Limitless", "limitless.exchange"},
      {"Coinbase Sales", "www.coinbase.com"},
      {"MetaDAO", "metadao.fi"},
      {"Echo", "app.echo.xyz"},
      {"Jupiter Lend", "jup.ag/lend"},
      {"Curvance", "app.curvance.com"},
      {"Kuru", "www.kuru.io"},
      {"Aerodrome", "aerodrome.finance"},
      {"USD.AI", "app.usd.ai"},
      {"Falcon", "app.falcon.finance"},
      {"Maple", "app.maple.finance"},
      {"Plasma", "www.plasma.to"},
      {"Kinetiq", "kinetiq.xyz"},
      {"Infrared", "infrared.finance"},
      {"Ondo", "app.ondo.finance"},
      {"xStocks", "xstocks.com"},
      {"BUIDL", "securitize.io"},
      {"Virtuals", "app.virtuals.io"},
      {"x402", "www.x402.org"},
      {"Infinex", "app.infinex.xyz"},
      {"VESK Intents", "intents.vesk.org"},
      {"Rhea Finance", "app.rhea.finance"},
      {"Meta Pool", "www.metapool.app"},
  };
  return table;
}

}  // namespace ExploreData

// The address is put together on each call from the name alone, so a dapp built elsewhere under a
// catalogue name gets the same site.
std::optional<std::string> ExploreDapp::url() const {
  const auto& table = ExploreData::sites();
  // The match is exact: "Aave" is found, "aave" is not. The folding used by the searches plays no
  // part here.
  const auto it = table.find(name);
  if (it == table.end()) return std::nullopt;
  return "https://" + it->second;
}

}  // namespace brisel::app
