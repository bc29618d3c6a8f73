/*
 * Builds the wallet's compiled-in table of networks and answers lookups on it. A row goes from an
 * Endpoints constant through row(), which checks the RPC address, into a static behind its own
 * accessor. all() copies those rows into one ordered list, which the main and test lists and the
 * lookups by id or chain id read. Explorer links are put together per chain family and pass
 * through url(), which turns an invalid result into nothing. The tables are built on first use and
 * stay constant afterwards, so the references and pointers handed out last as long as the program
 * runs.
 */
#include "wallet/Chain.h"
#include "platform/EndpointSetting.h"
#include "platform/Text.h"
#include "platform/Url.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace brisel::wallet {

namespace {

// Endpoint settings: each network's public JSON-RPC endpoint and block-explorer base.
struct Endpoints {
  std::string_view rpc;
  std::string_view explorer;
};
constexpr Endpoints kEthereum{"https://ethereum-rpc.publicnode.com", "https://etherscan.io"};
constexpr Endpoints kBase{"https://mainnet.base.org", "https://basescan.org"};
constexpr Endpoints kBnb{"https://bsc-dataseed.bnbchain.org", "https://bscscan.com"};
constexpr Endpoints kMonad{"https://rpc.monad.xyz", "https://monadscan.com"};
constexpr Endpoints kArbitrum{"https://arb1.arbitrum.io/rpc", "https://arbiscan.io"};
constexpr Endpoints kPolygon{"https://polygon-rpc.com", "https://polygonscan.com"};
constexpr Endpoints kRobinhood{"https://rpc.chain.robinhood.com", "https://explorer.chain.robinhood.com"};
// The explorer is empty because Solana links are built from kSolanaExplorer, with the cluster
// given in the query.
constexpr Endpoints kSolana{"https://api.mainnet-beta.solana.com", ""};
constexpr Endpoints kVesk{"https://rpc.mainnet.vesk.org", "https://explorer.vesk.org"};
constexpr Endpoints kSepolia{"https://ethereum-sepolia-rpc.publicnode.com", "https://sepolia.etherscan.io"};
constexpr Endpoints kBaseSepolia{"https://sepolia.base.org", "https://sepolia.basescan.org"};
constexpr Endpoints kBnbTestnet{"https://bsc-testnet-dataseed.bnbchain.org", "https://testnet.bscscan.com"};
constexpr Endpoints kMonadTestnet{"https://testnet-rpc.monad.xyz", "https://testnet.monadscan.com"};
constexpr Endpoints kArbitrumSepolia{"https://sepolia-rollup.arbitrum.io/rpc", "https://sepolia.arbiscan.io"};
constexpr Endpoints kRobinhoodTestnet{"https://rpc.testnet.chain.robinhood.com",
                                      "https://explorer.testnet.chain.robinhood.com"};
constexpr Endpoints kSolanaDevnet{"https://api.devnet.solana.com", ""};
constexpr std::string_view kSolanaExplorer = "https://explorer.solana.com";

// What a URL parser accepts: RFC 3986 characters only, every "%" followed by two hex digits.
bool isValidURL(std::string_view text) {
  static constexpr std::string_view allowed =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=";
  if (text.empty()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // The length test comes first so that both reads stay inside the text. In "a%4" the "%" is
      // at 1, and 1 + 2 reaches the size 3, so the text is refused. The two digits need no
      // skipping, as they are allowed characters themselves.
      if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
        return false;
      }
      continue;
    }
    if (allowed.find(c) == std::string_view::npos) return false;
  }
  return true;
}

// An absolute http(s) URL with a host: the only form an endpoint may take.
bool isEndpoint(std::string_view text) {
  const auto url = platform::Url::tryParse(text);
  // isValidURL looks at characters and not at structure, so "abc" would pass it alone. The parse
  // supplies the scheme, and the text as written must begin with it and "://".
  return url && url->isHttp() && text.starts_with(url->scheme() + "://") && isValidURL(text);
}

Chain row(std::string id, std::string name, ChainKind kind, std::optional<std::uint64_t> chainId,
          std::string symbol, int decimals, std::string logo, const Endpoints& endpoints,
          std::optional<std::string> mainnetID) {
  // A bad compiled-in address is a programming error, so it ends the program with the row's id on
  // stderr. This happens when the row is first built, not at start-up.
  if (!isEndpoint(endpoints.rpc)) {
    std::fprintf(stderr, "The RPC endpoint of %s is not a URL\n", id.c_str());
    std::abort();
  }
  // Taken before mainnetID is moved from below. Naming a main network is what makes a row a test
  // row, so the flag and the id agree in each row built here.
  const bool isTestnet = mainnetID.has_value();
  return Chain{std::move(id),
               std::move(name),
               kind,
               chainId,
               std::move(symbol),
               decimals,
               std::move(logo),
               std::string(endpoints.rpc),
               std::string(endpoints.explorer),
               isTestnet,
               std::move(mainnetID)};
}

std::optional<std::string> url(std::string text) {
  if (!isValidURL(text)) return std::nullopt;
  return text;
}

}  // namespace

// The names come from the EnumNames table beside ChainKind in the header, so a new kind needs an
// entry there too.
std::string_view rawValue(ChainKind kind) { return core::enumName(kind); }

std::optional<ChainKind> chainKindFromRawValue(std::string_view raw) {
  return core::enumFromName<ChainKind>(raw);
}

std::string_view solanaExplorerBase() { return kSolanaExplorer; }

// Built from the table id, as in "brisel.rpc.base-sepolia". Changing an id would leave a stored
// setting under the old key unread.
std::string Chain::rpcSettingKey(std::string_view id) { return "brisel.rpc." + std::string(id); }

std::string Chain::rpcEndpoint(const platform::UserDefaults& settings) const {
  return platform::endpointSetting(settings, rpcSettingKey(id), rpc);
}

// Defines one accessor whose static row is built on the first call and returned by reference
// afterwards. The function name and the id are given separately because an id such as
// "base-sepolia" is not a C++ identifier.
#define BRISEL_CHAIN_ROW(fn, ...)            \
  const Chain& Chain::fn() {                 \
    static const Chain c = row(__VA_ARGS__); \
    return c;                                \
  }

BRISEL_CHAIN_ROW(ethereum, "ethereum", "Ethereum", ChainKind::evm, 1, "ETH", 18, "ethereum", kEthereum,
                 std::nullopt)
BRISEL_CHAIN_ROW(base, "base", "Base", ChainKind::evm, 8453, "ETH", 18, "base", kBase, std::nullopt)
BRISEL_CHAIN_ROW(bnb, "bnb", "BNB Chain", ChainKind::evm, 56, "BNB", 18, "bnb", kBnb, std::nullopt)
BRISEL_CHAIN_ROW(monad, "monad", "Monad", ChainKind::evm, 143, "MON", 18, "monad", kMonad, std::nullopt)
BRISEL_CHAIN_ROW(arbitrum, "arbitrum", "Arbitrum", ChainKind::evm, 42161, "ETH", 18, "arbitrum", kArbitrum,
                 std::nullopt)
BRISEL_CHAIN_ROW(polygon, "polygon", "Polygon", ChainKind::evm, 137, "POL", 18, "polygon", kPolygon,
                 std::nullopt)
BRISEL_CHAIN_ROW(robinhood, "robinhood", "Robinhood Chain", ChainKind::evm, 4663, "ETH", 18, "robinhood",
                 kRobinhood, std::nullopt)
BRISEL_CHAIN_ROW(solana, "solana", "Solana", ChainKind::solana, std::nullopt, "SOL", 9, "solana", kSolana,
                 std::nullopt)
BRISEL_CHAIN_ROW(vesk, "vesk", "VESK", ChainKind::vesk, std::nullopt, "VESK", 24, "vesk", kVesk, std::nullopt)
BRISEL_CHAIN_ROW(sepolia, "sepolia", "Ethereum Sepolia", ChainKind::evm, 11155111, "ETH", 18, "ethereum",
                 kSepolia, "ethereum")
BRISEL_CHAIN_ROW(baseSepolia, "base-sepolia", "Base Sepolia", ChainKind::evm, 84532, "ETH", 18, "base",
                 kBaseSepolia, "base")
BRISEL_CHAIN_ROW(bnbTestnet, "bnb-testnet", "BNB Chain Testnet", ChainKind::evm, 97, "tBNB", 18, "bnb",
                 kBnbTestnet, "bnb")
BRISEL_CHAIN_ROW(monadTestnet, "monad-testnet", "Monad Testnet", ChainKind::evm, 10143, "MON", 18, "monad",
                 kMonadTestnet, "monad")
BRISEL_CHAIN_ROW(arbitrumSepolia, "arbitrum-sepolia", "Arbitrum Sepolia", ChainKind::evm, 421614, "ETH", 18,
                 "arbitrum", kArbitrumSepolia, "arbitrum")
BRISEL_CHAIN_ROW(robinhoodTestnet, "robinhood-testnet", "Robinhood Chain Testnet", ChainKind::evm, 46630,
                 "ETH", 18, "robinhood", kRobinhoodTestnet, "robinhood")
BRISEL_CHAIN_ROW(solanaDevnet, "solana-devnet", "Solana Devnet", ChainKind::solana, std::nullopt, "SOL", 9,
                 "solana", kSolanaDevnet, "solana")

#undef BRISEL_CHAIN_ROW

const std::vector<Chain>& Chain::all() {
  // This order is the table order that the lookups and filtered lists follow. A row with an
  // accessor but no entry here is not found by withId or withChainId. The entries are copies, so
  // the same chain has a different address here than behind its accessor: compare with ==, not by
  // pointer.
  static const std::vector<Chain> rows = {ethereum(),
                                          base(),
                                          bnb(),
                                          monad(),
                                          arbitrum(),
                                          polygon(),
                                          robinhood(),
                                          solana(),
                                          vesk(),
                                          sepolia(),
                                          baseSepolia(),
                                          bnbTestnet(),
                                          monadTestnet(),
                                          arbitrumSepolia(),
                                          robinhoodTestnet(),
                                          solanaDevnet()};
  return rows;
}

const std::vector<Chain>& Chain::mainnets() {
  static const std::vector<Chain> rows = [] {
    std::vector<Chain> out;
    for (const auto& c : all()) {
      if (!c.isTestnet) out.push_back(c);
    }
    return out;
  }();
  return rows;
}

const std::vector<Chain>& Chain::testnets() {
  static const std::vector<Chain> rows = [] {
    std::vector<Chain> out;
    for (const auto& c : all()) {
      if (c.isTestnet) out.push_back(c);
    }
    return out;
  }();
  return rows;
}

const Chain& Chain::defaultSend() { return base(); }

const Chain* Chain::withId(std::string_view id) {
  for (const auto& c : all()) {
    // The pointer leads into the static table, so the caller must not delete it.
    if (c.id == id) return &c;
  }
  return nullptr;
}

const Chain* Chain::withChainId(std::uint64_t chainId) {
  for (const auto& c : all()) {
    // Solana and VESK rows have no chain id, and the first test keeps the empty optional from
    // being read. 8453 finds Base; 0 finds nothing.
    if (c.chainId && *c.chainId == chainId) return &c;
  }
  return nullptr;
}

std::vector<Token> Chain::tokens() const {
  std::vector<Token> out;
  for (const auto& t : TokenTable::all()) {
    // Tokens are tied to a chain by its id text, so an id must be spelled the same in both tables.
    // A chain without tokens gives an empty list.
    if (t.chainID == id) out.push_back(t);
  }
  return out;
}

std::optional<Token> Chain::token(std::string_view symbol) const {
  for (const auto& t : TokenTable::all()) {
    if (t.chainID == id && platform::equalsIgnoringAsciiCase(t.symbol, symbol)) return t;
  }
  return std::nullopt;
}

std::optional<std::string> Chain::explorerTxURL(std::string_view tx) const {
  switch (kind) {
    case ChainKind::evm:
      return url(explorer + "/tx/" + std::string(tx));
    case ChainKind::vesk:
      return url(explorer + "/txns/" + std::string(tx));
    case ChainKind::solana:
      return url(std::string(kSolanaExplorer) + "/tx/" + std::string(tx) +
                 (isTestnet ? "?cluster=devnet" : ""));
  }
  // Reached only by a kind outside the enumerators, as each of them returns above.
  return std::nullopt;
}

std::optional<std::string> Chain::explorerAddressURL(std::string_view address) const {
  switch (kind) {
    // Unlike transactions, addresses have the same path in both families, so the cases are joined.
    case ChainKind::evm:
    case ChainKind::vesk:
      return url(explorer + "/address/" + std::string(address));
    case ChainKind::solana:
      return url(std::string(kSolanaExplorer) + "/address/" + std::string(address) +
                 (isTestnet ? "?cluster=devnet" : ""));
  }
  return std::nullopt;
}

}  // namespace brisel::wallet
