/*
 * Decides how a name is drawn as a logo. tile() lower-cases the name and tries it against the
 * app's own name, the round table and the app table in that order; a name that none of them holds
 * falls back to its first letter through initial(). Both tables start as ordered rows of C
 * strings, which mapOf() copies into the sorted maps that the lookups use. Rows and maps are built
 * on first use, stay unchanged and live until the program ends, so the references handed out
 * remain valid and no call has to come before another.
 */
#include "ui/LogoMark.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <utility>
#include <vector>

namespace brisel::ui {

namespace {

using Rows = std::vector<std::pair<const char*, const char*>>;

// In table order; a row without its own file uses its key. The six dotted keys are the web names
// under which those services appear in replies.
const Rows& roundRowList() {
  // Built once by a lambda called on the spot, so that the null files can be filled in before the
  // list becomes const. Keys must be in lower case and have the exact spaces and dots of the name,
  // since tile() lower-cases what it is given and then compares whole strings; a key with a
  // capital letter would never match. Several keys may share a file, as "sol" and "solana" both
  // give "mk-sol".
  static const Rows rows = [] {
    const std::vector<std::pair<const char*, const char*>> named{{"hyperliquid", nullptr},
                                                                 {"aave", nullptr},
                                                                 {"aave v3", "aave"},
                                                                 {"pendle", nullptr},
                                                                 {"ethena", nullptr},
                                                                 {"jupiter", nullptr},
                                                                 {"uniswap", nullptr},
                                                                 {"lido", nullptr},
                                                                 {"pump.fun", "pumpfun"},
                                                                 {"morpho", nullptr},
                                                                 {"kamino", nullptr},
                                                                 {"polymarket", nullptr},
                                                                 {"legion", nullptr},
                                                                 {"eth", nullptr},
                                                                 {"btc", nullptr},
                                                                 {"sol", "mk-sol"},
                                                                 {"vesk", "mk-vesk"},
                                                                 {"wvesk", "mk-vesk"},
                                                                 {"vesk intents", "mk-vesk"},
                                                                 {"trx", "mk-trx"},
                                                                 {"ton", "mk-ton"},
                                                                 {"zec", "mk-zec"},
                                                                 {"ltc", "mk-ltc"},
                                                                 {"apt", "mk-apt"},
                                                                 {"ada", "mk-ada"},
                                                                 {"usdc", nullptr},
                                                                 {"usde", nullptr},
                                                                 {"hype", nullptr},
                                                                 {"pepe", nullptr},
                                                                 {"wif", nullptr},
                                                                 {"pengu", nullptr},
                                                                 {"monad", nullptr},
                                                                 {"berachain", nullptr},
                                                                 {"megaeth", nullptr},
                                                                 {"ondo", nullptr},
                                                                 {"symbiotic", nullptr},
                                                                 {"derive", nullptr},
                                                                 {"ethereum", "chain-ethereum"},
                                                                 {"base", "chain-base"},
                                                                 {"arbitrum", "chain-arbitrum"},
                                                                 {"polygon", "chain-polygon"},
                                                                 {"solana", "mk-sol"},
                                                                 {"robinhood", "mk-hood"},
                                                                 {"robinhood chain", "mk-hood"},
                                                                 {"hyperevm", "hyperliquid"},
                                                                 {"across", nullptr},
                                                                 {"debridge", nullptr},
                                                                 {"lighter", nullptr},
                                                                 {"aster", nullptr},
                                                                 {"paradex", nullptr},
                                                                 {"extended", nullptr},
                                                                 {"variational", nullptr},
                                                                 {"edgex", nullptr},
                                                                 {"predict.fun", "predict-fun"},
                                                                 {"opinion", nullptr},
                                                                 {"limitless", nullptr},
                                                                 {"metadao", nullptr},
                                                                 {"kalshi", nullptr},
                                                                 {"jupiter lend", "jupiter-lend"},
                                                                 {"curvance", nullptr},
                                                                 {"kuru", nullptr},
                                                                 {"falcon", "falcon-finance"},
                                                                 {"usd.ai", "usd-ai"},
                                                                 {"maple", nullptr},
                                                                 {"plasma", nullptr},
                                                                 {"kinetiq", nullptr},
                                                                 {"xstocks", nullptr},
                                                                 {"buidl", "blackrock-buidl"},
                                                                 {"virtuals", "virtuals-protocol"},
                                                                 {"infinex", nullptr},
                                                                 {"aerodrome", nullptr},
                                                                 {"ether.fi", "etherfi"},
                                                                 {"eigenlayer", nullptr},
                                                                 {"kaito", nullptr},
                                                                 {"immunefi", nullptr},
                                                                 {"trade.xyz", "trade-xyz"},
                                                                 {"tsla", nullptr},
                                                                 {"nvda", nullptr},
                                                                 {"gold", nullptr},
                                                                 {"giga", nullptr},
                                                                 {"brsl", nullptr},
                                                                 {"echo", nullptr},
                                                                 {"infrared", nullptr},
                                                                 {"birdeye", nullptr},
                                                                 {"nansen", nullptr},
                                                                 {"dune", nullptr},
                                                                 {"flap", nullptr},
                                                                 {"flap.sh", "flap"},
                                                                 {"black forest labs", "bfl"},
                                                                 {"elevenlabs", nullptr},
                                                                 {"firecrawl", nullptr},
                                                                 {"coinbase sales", "coinbase"},
                                                                 {"coinbase", nullptr},
                                                                 {"x402", nullptr},
                                                                 {"usdt", nullptr},
                                                                 {"bnb", nullptr},
                                                                 {"binance", "mk-bnb"},
                                                                 {"pol", "mk-pol"},
                                                                 {"usdc.e", "usdc"},
                                                                 {"xrp", nullptr},
                                                                 {"doge", nullptr},
                                                                 {"sui", nullptr},
                                                                 {"tia", nullptr},
                                                                 {"mon", "monad"},
                                                                 {"lit", "lighter"},
                                                                 {"xpl", "plasma"},
                                                                 {"khype", "kinetiq"},
                                                                 {"jup", "jupiter"},
                                                                 {"ena", "ethena"}};
    Rows out;
    // A null file means that the picture is named like the key: {"lido", nullptr} becomes {"lido",
    // "lido"}, while {"aave v3", "aave"} stays as written. The copied pointers point to string
    // literals, so they outlive the local list. The nulls have to be gone here, because mapOf()
    // makes a std::string from each file, which a null pointer does not allow.
    for (const auto& [key, file] : named) out.emplace_back(key, file ? file : key);
    return out;
  }();
  return rows;
}

// These rows spell out each file, even where it equals the key, so there is no null to replace.
// Two spellings of one app take two rows, such as "openai api" and "openai" with the same file. A
// key that also stood in the round table would never be reached here, since tile() looks there
// first.
const Rows& appRowList() {
  static const Rows rows{{"gmail", "gmail"},
                         {"google calendar", "googlecalendar"},
                         {"notion", "notion"},
                         {"x / twitter", "x"},
                         {"x", "x"},
                         {"telegram", "telegram"},
                         {"discord", "discord"},
                         {"openai api", "openai"},
                         {"openai", "openai"},
                         {"perplexity api", "perplexity"},
                         {"perplexity", "perplexity"},
                         {"github", "github"},
                         {"figma", "figma"},
                         {"vercel", "vercel"}};
  return rows;
}

// The comparator std::less<> lets find() take a std::string_view or a C string without building a
// std::string first.
std::map<std::string, std::string, std::less<>> mapOf(const Rows& rows) {
  std::map<std::string, std::string, std::less<>> out;
  // emplace() leaves an existing entry alone, so of two rows with the same key the first would win
  // and the second would vanish without an error.
  for (const auto& [key, file] : rows) out.emplace(key, file);
  return out;
}

}  // namespace

// C++ runs the initialiser of a local static once, even when several threads arrive together;
// later calls return the same map.
const std::map<std::string, std::string, std::less<>>& LogoMark::round() {
  static const auto table = mapOf(roundRowList());
  return table;
}

const std::map<std::string, std::string, std::less<>>& LogoMark::apps() {
  static const auto table = mapOf(appRowList());
  return table;
}

// Counts the rows before they go through mapOf(), so comparing it with round().size() shows
// whether a key was written twice.
std::size_t LogoMark::roundRows() { return roundRowList().size(); }
std::size_t LogoMark::appRows() { return appRowList().size(); }

// Walks the name by grapheme, which is what a reader sees as one character, and returns the first
// one that begins with a letter. "1inch" gives "I", because the digit is passed over; "402" and an
// empty name give an empty string. An accent stored as a separate code point stays with its
// letter. Upper-casing can lengthen the text, as "ß" becomes "SS", so callers must not count on
// one character.
std::string LogoMark::initial(std::string_view name) {
  const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  qsizetype start = 0;
  // The finder stands at 0 at first, so the first boundary it reports is the end of the first
  // grapheme; -1 means that the text is used up. For "7up" the first two ends are 1 and 2, and the
  // second round returns "U".
  for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
    const QString character = text.mid(start, end - start);
    if (!character.isEmpty()) {
      // QString holds UTF-16, where a code point above U+FFFF takes two units. The pair has to be
      // joined before the test, since half of it is not a letter and a name in such a script would
      // lose its initial. The size check keeps at(1) inside the string when a high surrogate
      // stands alone.
      const char32_t first = character.at(0).isHighSurrogate() && character.size() > 1
                                 ? QChar::surrogateToUcs4(character.at(0), character.at(1))
                                 : character.at(0).unicode();
      if (QChar::isLetter(first)) return character.toUpper().toStdString();
    }
    start = end;
  }
  return {};
}

// "Aave V3" becomes "aave v3" and gives a round tile with the file "aave"; "GitHub" misses the
// round table and gives an app tile; "Acme" misses both and gives the initial "A". Spaces are not
// trimmed, so " eth" finds no row and is drawn with the letter "E". An empty name gives an initial
// tile with an empty letter.
LogoMark::Tile LogoMark::tile(std::string_view name) {
  // Qt lowers the case over Unicode and without regard to the system's locale, so a key matches in
  // the same way on every machine.
  const std::string key =
      QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toLower().toStdString();
  if (key == "brisel") return {Kind::brisel, {}, {}};
  if (const auto found = round().find(key); found != round().end()) return {Kind::round, found->second, {}};
  if (const auto found = apps().find(key); found != apps().end()) return {Kind::app, found->second, {}};
  // The name goes in as it came, not the lowered key; initial() upper-cases its own result.
  return {Kind::initial, {}, initial(name)};
}

}  // namespace brisel::ui
