/*
 * Turns the any-chain form's values and a service quote into the choices, checks and texts the
 * add-funds sheet shows, and into the ledger record of an issued address. Functions take what they
 * need as arguments and hold no state beyond constant tables built on first use, so no call order
 * is required. The tables drive the rest: the preferred asset ids shape the source menu, and the
 * chain codes decide how a source is named, which wallet address can take a refund and how a typed
 * one is checked. Input that can't be used comes back as an empty optional or as the original
 * text, not as an exception.
 */
#include "app/funding/AnyChainRules.h"

#include "app/kit/MoneyFmt.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/intents/BitcoinAddress.h"
#include "wallet/intents/IntentsAssets.h"
#include "wallet/solana/SolanaPublicKey.h"
#include "wallet/vesk/VeskAccount.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace brisel::app::AnyChainRules {

namespace {

using wallet::IntentsPlace;
using wallet::IntentsToken;

// Byte offsets where characters begin. UTF-8 continuation bytes have the form 10xxxxxx and are
// skipped, so "a…b" (five bytes) gives 0, 1 and 4. Cutting only at these offsets keeps a
// multi-byte character whole.
std::vector<std::size_t> characterStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  return starts;
}

// The first `head` and last `tail` characters around "…" once the text has more than `whole`.
std::string shortened(std::string_view text, std::size_t whole, std::size_t head, std::size_t tail) {
  const auto starts = characterStarts(text);
  if (starts.size() <= whole) return std::string(text);
  // Both indexes are in range as long as head and tail are no larger than `whole`, since the text
  // has more characters than that here. With 14, 6 and 4, a 42-character address keeps characters
  // 0 to 5 and 38 to 41.
  return std::string(text.substr(0, starts[head])) + "\u2026" +
         std::string(text.substr(starts[starts.size() - tail]));
}

// Only a to z change, whatever the process locale; other bytes, UTF-8 sequences included, pass
// through.
std::string upper(std::string_view text) {
  std::string out(text);
  for (auto& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Folds an empty address into none, so callers of recipient() have a single case to test for "no
// address there".
std::optional<std::string> nonEmpty(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

}  // namespace

// The order is part of the contract: AnyChainFundState keeps its choice as an index into this list
// and starts at 1, USDC on Base. Inserting or moving an entry changes what a stored index means.
const std::vector<Target>& targets() {
  static const std::vector<Target> list = {
      {wallet::Chain::vesk(), "VESK"},     {wallet::Chain::base(), "USDC"},
      {wallet::Chain::arbitrum(), "USDC"}, {wallet::Chain::solana(), "USDC"},
      {wallet::Chain::base(), "ETH"},      {wallet::Chain::arbitrum(), "ETH"},
      {wallet::Chain::ethereum(), "ETH"},  {wallet::Chain::solana(), "SOL"},
  };
  return list;
}

// options() matches these ids to the service's asset ids by exact text, so an id that differs in
// one character drops out of the front group without an error.
const std::vector<std::string>& popular() {
  static const std::vector<std::string> list = {
      std::string(wallet::IntentsAssets::bitcoin),
      "vep141:eth.brdg.vesk",
      "vep141:sol.brdg.vesk",
      "vep141:eth-0xa0b86991c6218b36c1d19d4a2e9eb0ce3606eb48.brdg.vesk",
      "vep141:sol-5ce3bf3a31af18be40ba30f721101b4341690186.brdg.vesk",
      "vep141:arb-0xaf88d065e77c8cc2239327c5edb3a432268e5831.brdg.vesk",
      "vep141:tron-d28a265909efecdcee7c5028585214ea0b96f015.brdg.vesk",
      std::string(wallet::IntentsAssets::wrappedVesk),
  };
  return list;
}

// Adding a code here has three effects at once: the wallet's EVM address becomes its own refund
// address on that chain, typed refund addresses are parsed as EVM ones, and the chain counts as
// checkable.
const std::set<std::string>& evmCodes() {
  static const std::set<std::string> codes = {"eth",    "base", "arb",    "bsc",    "pol",
                                              "op",     "avax", "gnosis", "monad",  "bera",
                                              "scroll", "hood", "xlayer", "plasma", "abs"};
  return codes;
}

// The transparent comparator std::less<> lets a string_view be looked up without building a
// string. A code may be missing here and still be usable: "abs" is an EVM code without a name, so
// label() shows "ABS" and refundChainName() gives "abs".
std::optional<std::string> chainName(std::string_view code) {
  static const std::map<std::string, std::string, std::less<>> names = {
      {"eth", "Ethereum"},
      {"base", "Base"},
      {"arb", "Arbitrum"},
      {"bsc", "BNB Chain"},
      {"pol", "Polygon"},
      {"op", "Optimism"},
      {"avax", "Avalanche"},
      {"gnosis", "Gnosis"},
      {"sol", "Solana"},
      {"vesk", "VESK"},
      {"btc", "Bitcoin"},
      {"tron", "Tron"},
      {"ton", "TON"},
      {"sui", "Sui"},
      {"aptos", "Aptos"},
      {"doge", "Dogecoin"},
      {"xrp", "XRP Ledger"},
      {"ltc", "Litecoin"},
      {"bch", "Bitcoin Cash"},
      {"zec", "Zcash"},
      {"stellar", "Stellar"},
      {"cardano", "Cardano"},
      {"monad", "Monad"},
      {"bera", "Berachain"},
      {"scroll", "Scroll"},
      {"hood", "Robinhood Chain"},
      {"starknet", "Starknet"},
      {"dash", "Dash"},
      {"hypercore", "Hyperliquid"},
      {"plasma", "Plasma"},
      {"xlayer", "X Layer"},
  };
  const auto found = names.find(code);
  if (found == names.end()) return std::nullopt;
  return found->second;
}

Destination destination(const FundGoal& goal, const Target& target) {
  switch (goal.kind) {
    case FundGoal::Kind::token:
      // A token goal keeps its own symbol in either case; only when no chain is found for the goal
      // does the picked target supply one.
      if (const auto* chain = fundGoalChain(goal)) return {IntentsPlace::chain(*chain), goal.symbol};
      return {IntentsPlace::chain(target.chain), goal.symbol};
    case FundGoal::Kind::hyperliquid:
      return {IntentsPlace::hyperliquid(), "USDC"};
    case FundGoal::Kind::wallet:
      break;
  }
  return {IntentsPlace::chain(target.chain), target.symbol};
}

std::string placeName(const IntentsPlace& place) {
  switch (place.kind()) {
    case IntentsPlace::Kind::chain:
      // The chain is read only under this kind, since the other places have none to name.
      return place.chain()->name;
    case IntentsPlace::Kind::bitcoin:
      return "Bitcoin";
    case IntentsPlace::Kind::hyperliquid:
      return "Hyperliquid";
  }
  return {};
}

std::vector<IntentsToken> options(const std::vector<IntentsToken>& tokens) {
  const auto& first = popular();
  std::vector<IntentsToken> rest;
  for (const auto& token : tokens) {
    // Popular tokens are left out here and added from the full list below, which keeps them from
    // appearing twice. As this test comes first, the "hypercore" exclusion touches only the
    // remaining tokens.
    if (std::find(first.begin(), first.end(), token.assetId) != first.end()) continue;
    if (token.blockchain == "hypercore") continue;
    rest.push_back(token);
  }
  // UTF-8 bytes compare in code-point order.
  std::stable_sort(rest.begin(), rest.end(), [](const IntentsToken& a, const IntentsToken& b) {
    // Comparison is case-sensitive, so "USDC" sorts before "cbBTC". Tokens equal in both symbol
    // and chain keep the order of the incoming list.
    if (a.symbol != b.symbol) return a.symbol < b.symbol;
    return a.blockchain < b.blockchain;
  });
  std::vector<IntentsToken> out;
  for (const auto& id : first) {
    const auto found =
        std::find_if(tokens.begin(), tokens.end(), [&](const IntentsToken& t) { return t.assetId == id; });
    // The first token with the id is taken, so a repeated popular id still yields one entry, and
    // an id the list lacks leaves no gap.
    if (found != tokens.end()) out.push_back(*found);
  }
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

std::string label(const IntentsToken& token) {
  const std::string symbol = token.assetId == wallet::IntentsAssets::wrappedVesk ? "VESK" : token.symbol;
  return symbol + " on " + chainName(token.blockchain).value_or(upper(token.blockchain));
}

std::string logoKey(const IntentsToken& token) {
  return token.assetId == wallet::IntentsAssets::wrappedVesk ? "vesk" : token.symbol;
}

std::string refundChainName(std::string_view code) { return chainName(code).value_or(std::string(code)); }

// The result depends on the source token's chain, because a refund goes back where the deposit
// came from; recipient() answers the same question for the paying-out side.
std::optional<std::string> ownRefund(const IntentsToken& token, const wallet::WalletRecord& wallet) {
  if (token.blockchain == "sol") return wallet.solanaAddress;
  if (token.blockchain == "vesk") return wallet.veskAccount;
  if (evmCodes().count(token.blockchain)) return wallet.evmAddress;
  return std::nullopt;
}

std::string ownRefundLine(std::string_view address) { return "This wallet, " + shortened(address, 14, 6, 4); }

// Must name the same chains as the branches of refundProblem(). A code accepted here without a
// branch there would be reported as checkable while any text passed.
bool refundCheckable(std::string_view code) {
  return evmCodes().count(std::string(code)) || code == "sol" || code == "btc" || code == "vesk";
}

std::optional<std::string> refundProblem(const IntentsToken& token, std::string_view address) {
  const std::string& code = token.blockchain;
  // Starts as true so that a chain without a parser, such as "doge", accepts whatever was typed;
  // only a parser that rejects the text produces the sentence.
  bool good = true;
  if (evmCodes().count(code)) {
    good = wallet::EVMAddress::parse(address).has_value();
  } else if (code == "sol") {
    good = wallet::SolanaPublicKey::parse(address).has_value();
  } else if (code == "btc") {
    good = wallet::BitcoinAddress::isValid(address);
  } else if (code == "vesk") {
    good = wallet::VeskAccount::isValid(address);
  }
  if (good) return std::nullopt;
  return "That isn't a " + refundChainName(code) + " address. Check the refund address and try again.";
}

std::optional<std::string> recipient(const IntentsPlace& place, const wallet::WalletRecord& wallet) {
  switch (place.kind()) {
    // Hyperliquid accounts are identified by EVM addresses, so the wallet's EVM address serves
    // there too.
    case IntentsPlace::Kind::hyperliquid:
      return nonEmpty(wallet.evmAddress);
    case IntentsPlace::Kind::bitcoin:
      return std::nullopt;
    case IntentsPlace::Kind::chain:
      break;
  }
  switch (place.chain()->kind) {
    case wallet::ChainKind::evm:
      return nonEmpty(wallet.evmAddress);
    case wallet::ChainKind::solana:
      return nonEmpty(wallet.solanaAddress);
    case wallet::ChainKind::vesk:
      return nonEmpty(wallet.veskAccount);
  }
  return std::nullopt;
}

std::string amountTrailing(const std::optional<double>& price, double value) {
  // Written as a negated comparison so that a NaN price is refused along with zero and negative
  // ones.
  if (!price || !(*price > 0)) return {};
  if (value > 0) return "\u2248 " + MoneyFmt::usd(*price * value, 2);
  // Cents are dropped for whole prices and from 100 up: 3 and 150.75 are formatted with no
  // decimals, 2.5 with two.
  const bool whole = std::floor(*price) == *price || std::fabs(*price) >= 100;
  return "1 = " + MoneyFmt::usd(*price, whole ? 0 : 2);
}

std::optional<wallet::UInt128> baseUnits(std::string_view plain, std::int64_t decimals) {
  // 38 is the largest power of ten that fits in 128 bits, so a token with more decimals could not
  // express even one whole unit.
  if (decimals < 0 || decimals > 38 || plain.empty() || plain == ".") return std::nullopt;
  std::string whole(plain);
  std::string fraction;
  if (const auto point = whole.find('.'); point != std::string::npos) {
    fraction = whole.substr(point + 1);
    whole.resize(point);
  }
  // Text such as ".5" has nothing before the point and is read as "0.5".
  if (whole.empty()) whole = "0";
  // Digits past the limit are cut, not rounded, so the result never exceeds what was typed:
  // "1.23456789" at 6 decimals becomes "1.234567", or 1234567 units.
  fraction.resize(std::min(fraction.size(), static_cast<std::size_t>(std::min<std::int64_t>(decimals, 10))));
  try {
    const auto units =
        wallet::Units::parse(fraction.empty() ? whole : whole + "." + fraction, static_cast<int>(decimals));
    // The cut can leave nothing: "0.0000001" at 6 decimals becomes "0.000000", which counts as no
    // amount.
    if (units == 0) return std::nullopt;
    return units;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A flexible input is described by its minimum, which arrives in base units and needs the token's
// decimals; an exact input uses the service's own formatted text.
std::string sendLine(const wallet::IntentsQuote& quote, const std::optional<IntentsToken>& token) {
  std::string amount =
      quote.request.swapType == wallet::IntentsQuoteRequest::SwapType::flexInput
          ? "from " + wallet::Units::format(quote.minAmountIn, token ? static_cast<int>(token->decimals) : 8)
          : "exactly " + quote.amountInFormatted;
  return amount + " " + (token ? label(*token) : std::string());
}

std::string serviceAmount(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The number must use up the whole text, so "1.5 BTC" stays as it is, as does a value too large
  // for a double. from_chars ignores the locale, so the point is always the decimal separator.
  if (text.empty() || error != std::errc() || stop != end) return std::string(text);
  return MoneyFmt::amount(value);
}

std::string addressText(std::string_view address) { return shortened(address, 20, 9, 7); }

std::string qrLogo(const std::optional<IntentsToken>& token) {
  return token ? logoKey(*token) : std::string();
}

// Does no saving itself, and takes the time as an argument so that the same input gives the same
// record. The texts are fixed at this moment, for example "0.01 BTC on Bitcoin" as the source, so
// the entry reads the same without the token list.
wallet::TrackedSwap record(const wallet::IntentsQuote& quote, const IntentsToken& source,
                           const Destination& dest, const platform::Uuid& walletID, platform::Date now) {
  wallet::TrackedSwap swap;
  swap.depositAddress = quote.depositAddress.value_or("");
  swap.depositMemo = quote.depositMemo;
  swap.walletID = walletID;
  swap.from = quote.amountInFormatted + " " + label(source);
  swap.to = "about " + serviceAmount(quote.amountOutFormatted) + " " + dest.symbol;
  swap.toPlaceName = placeName(dest.place);
  swap.created = now;
  swap.deadline = quote.deadline;
  swap.status = wallet::IntentsStatus::pendingDeposit;
  // Together with the pending status this marks a deposit the user sends from elsewhere.
  swap.external = true;
  return swap;
}

}  // namespace brisel::app::AnyChainRules
