/*
 * Chooses the status line by exact match on the tool's name and, for some tools, fills in details
 * from the call's arguments. The argument helpers give nothing when a value is absent or has the
 * wrong kind, and the label then uses wording without that detail. Every path therefore returns a
 * full sentence, whatever the model sent.
 */
#include "core/tools/ToolStatus.h"

#include "core/text/Graphemes.h"
#include "core/text/TextPattern.h"
#include "platform/PlatformWords.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace brisel::core {

namespace {

// A text argument: a string, trimmed, cut to 24 characters; empty counts as absent.
std::optional<std::string> textArgument(const JSONValue& arguments, std::string_view key) {
  const auto value = arguments[key];
  if (!value) return std::nullopt;
  const auto string = value->string();
  if (!string) return std::nullopt;
  // Trimming comes first so that leading blanks don't use up the 24 places, and the cut is made in
  // graphemes so that no character is split.
  auto cut = graphemePrefix(text::trimmed(*string), 24);
  if (cut.empty()) return std::nullopt;
  return cut;
}

// A text argument in upper case, so "btc" is shown as "BTC"; it has the same limit and the same
// empty result.
std::optional<std::string> symbolArgument(const JSONValue& arguments, std::string_view key) {
  auto value = textArgument(arguments, key);
  if (!value) return std::nullopt;
  return text::uppercased(*value);
}

// A number as plain decimal text: 25 gives "25", 0.5 gives "0.5", 1e3 gives "1000".
std::optional<std::string> plainDecimal(const std::string& literal) {
  double value = 0;
  const auto* begin = literal.data();
  const auto* end = literal.data() + literal.size();
  if (begin != end && *begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // A literal that can't be read in full, or is out of range such as "1e999", is shown as it was
  // written.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return literal;
  // Fixed notation spells out every zero: the largest double takes 309 digits and the tiniest ones
  // somewhat over 320 characters, so 400 is enough.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return literal;
  return std::string(buffer, result.ptr);
}

// The amount may arrive as a JSON number or as a string. A number is rewritten in plain decimals;
// a string keeps its own notation, so "1e3" in quotes stays "1e3", and is only trimmed and cut.
std::optional<std::string> amountArgument(const JSONValue& arguments) {
  const auto value = arguments["amount"];
  if (value) {
    if (const auto number = value->numberText()) return plainDecimal(*number);
  }
  return textArgument(arguments, "amount");
}

}  // namespace

std::string ToolStatus::label(std::string_view name, const JSONValue& arguments) {
  if (name == "calculator") return "Calculating";
  if (name == "get_price") {
    if (const auto symbol = symbolArgument(arguments, "symbol")) return "Checking the " + *symbol + " price";
    return "Checking the price";
  }
  if (name == "get_balances")
    return "Reading your balances on " + std::string(platform::PlatformWords::thisDevice);
  if (name == "hyperliquid_account") return "Reading your Hyperliquid account";
  if (name == "position_math") return "Working out the position";
  if (name == "search_markets") {
    if (const auto query = textArgument(arguments, "query")) return "Searching markets for " + *query;
    return "Searching markets";
  }
  if (name == "get_yields") return "Looking up yields";
  if (name == "get_quote") {
    const auto amount = amountArgument(arguments);
    const auto from = symbolArgument(arguments, "from_symbol");
    const auto to = symbolArgument(arguments, "to_symbol");
    // The detailed line needs all three parts; with any of them absent the general line is used
    // instead of a sentence with a gap.
    if (amount && from && to)
      return "Getting a VESK Intents quote for " + *amount + " " + *from + " to " + *to;
    return "Getting a VESK Intents quote";
  }
  if (name == "prepare_trade") return "Preparing the order for your review";
  if (name == "prepare_swap") return "Preparing the swap for your review";
  if (name == "prepare_send") return "Preparing the transfer for your review";
  if (name == "open_add_funds") return "Opening Add funds";
  if (name == "prepare_multisend") {
    const auto recipients = arguments["recipients"];
    const auto* list = recipients ? recipients->arrayElements() : nullptr;
    // An absent or empty list falls through to the batch wording, so "0 recipients" is never
    // shown. One entry gives "Checking 1 recipient for your review", three give "Checking 3
    // recipients for your review".
    if (list && !list->empty()) {
      const auto n = list->size();
      return "Checking " + std::to_string(n) + " recipient" + (n == 1 ? "" : "s") + " for your review";
    }
    return "Preparing the batch send for your review";
  }
  if (name == "prepare_deposit") {
    if (const auto symbol = symbolArgument(arguments, "symbol"))
      return "Preparing the " + *symbol + " deposit for your review";
    return "Preparing the deposit for your review";
  }
  if (name == "prepare_withdraw") return "Preparing the withdrawal for your review";
  // A name with no branch above is shown unchanged, so a tool called "get_news" would read
  // "Running get_news".
  return "Running " + std::string(name);
}

}  // namespace brisel::core
