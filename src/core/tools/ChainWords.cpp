/*
 * Recognises networks in two ways over one table. id() resolves a whole field to one network,
 * while mentions() and mentioned() search running text for the table's words, after wordText() has
 * reduced it to plain words between spaces.
 */
#include "core/tools/ChainWords.h"

#include "platform/Text.h"
#include "platform/Utf8.h"
#include "core/text/TextPattern.h"

#include <array>

namespace brisel::core {

// Ids and words must be lower case, as they are compared with lowered text. The text search reads
// only `words`, so an id has to be repeated there to be found.
const std::vector<ChainWords::Entry>& ChainWords::names() {
  static const std::vector<Entry> table{
      {"ethereum", {"ethereum", "mainnet", "eth mainnet", "on eth", "erc20", "erc-20", "l1"}},
      {"base", {"base"}},
      {"arbitrum", {"arbitrum", "arb", "arbitrum one"}},
      {"bnb", {"bnb chain", "bnb", "bsc", "bep20", "bep-20", "binance smart chain"}},
      {"polygon", {"polygon", "matic", "pol"}},
      {"monad", {"monad"}},
      {"robinhood", {"robinhood"}},
      {"solana", {"solana", "sol", "spl"}},
      {"vesk", {"vesk"}},
  };
  return table;
}

std::optional<std::string> ChainWords::id(std::string_view text) {
  const auto folded = text::trimmed(text::lowercased(text));
  if (folded.empty()) return std::nullopt;
  for (const auto& entry : names()) {
    if (entry.id == folded) return std::string(entry.id);
    for (const auto word : entry.words) {
      if (word == folded) return std::string(entry.id);
    }
  }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> aliases{
      {{"eth", "ethereum"}, {"binance", "bnb"}, {"bnbchain", "bnb"}, {"arb1", "arbitrum"}}};
  // "Arb 1" becomes "arb1" here and resolves to arbitrum.
  const auto compact = text::replacingAll(folded, " ", "");
  for (const auto& [alias, chain] : aliases) {
    if (alias == compact) return std::string(chain);
  }
  // Tried last, so exact words and aliases win. Only ids count as prefixes: "arb network" gives
  // none.
  for (const auto& entry : names()) {
    if (folded.starts_with(entry.id)) return std::string(entry.id);
  }
  return std::nullopt;
}

namespace {

// Lower-cased, every scalar outside [a-z0-9- ] turned into a space, padded with one space.
std::string wordText(std::string_view text) {
  const auto lower = text::lowercased(text);
  std::string out = " ";
  for (std::size_t i = 0; i < lower.size();) {
    const char32_t c = platform::utf8::next(lower, i);
    // The hyphen stays so that "erc-20" survives as one word; as a result "base-layer" does not
    // name base.
    const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == ' ';
    out += kept ? static_cast<char>(c) : ' ';
  }
  out += ' ';
  return out;
}

// The spaces around the word demand whole words, and the padding lets the first and last word of
// the text match too.
bool mentionsIn(const ChainWords::Entry& entry, const std::string& padded) {
  for (const auto word : entry.words) {
    if (padded.find(" " + std::string(word) + " ") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

// `id` must equal a table id exactly; an unknown one gives false.
bool ChainWords::mentions(std::string_view id, std::string_view text) {
  for (const auto& entry : names()) {
    if (entry.id == id) return mentionsIn(entry, wordText(text));
  }
  return false;
}

std::vector<std::string> ChainWords::mentioned(std::string_view text) {
  // Prepared once and shared by all entries.
  const auto padded = wordText(text);
  std::vector<std::string> out;
  for (const auto& entry : names()) {
    if (mentionsIn(entry, padded)) out.emplace_back(entry.id);
  }
  return out;
}

}  // namespace brisel::core
