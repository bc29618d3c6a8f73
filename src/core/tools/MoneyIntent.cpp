#include "core/tools/MoneyIntent.h"

#include "core/tools/ChainWords.h"
#include "core/json/JSONValue.h"
#include "core/tools/RecipientTable.h"
#include "core/text/TextPattern.h"
#include "core/tools/ToolChat.h"

#include <algorithm>

namespace brisel::core {

namespace {

// The user's own words: files stripped, lower-cased, trimmed.
std::string ownWords(std::string_view message) {
  return text::trimmed(text::lowercased(ToolChat::withoutFiles(message)));
}

bool isQuestion(const std::string& words) {
  for (const std::string_view start : {"how ", "what", "should", "is ", "which"}) {
    if (words.starts_with(start)) return true;
  }
  return words.find("how much") != std::string::npos || words.find("would i") != std::string::npos;
}

std::string withoutTrailingCommas(std::string text) {
  while (!text.empty() && text.back() == ',') text.pop_back();
  return text;
}

// A number in the text written with a comma that is not thousands grouping ("1,5").
bool amountUnclear(const std::string& words) {
  static const TextPattern number(R"((?<![a-z0-9.])[0-9][0-9,]*(\.[0-9]+)?)");
  const auto match = number.first(words);
  if (!match) return false;
  const auto found = withoutTrailingCommas(*match->groups[0]);
  return found.find(',') != std::string::npos && !RecipientTable::ungrouped(found);
}

JSONValue::Member stringMember(std::string key, std::string value) {
  return {std::move(key), JSONValue::fromString(std::move(value))};
}

}  // namespace

bool MoneyIntent::asksToMultisend(std::string_view message) {
  static const TextPattern pattern(
      R"(multi.?send|batch (send|pay)|airdrop .*(to|these)|(send|pay|distribute)\b.*\b(everyone|every (wallet|address|row|one)|all (the |these |of these )?(wallets|addresses|rows|people)|each (of these|wallet|address|row)|these (wallets|addresses)|the (list|file|sheet|spreadsheet|csv)))");
  const auto words = ownWords(message);
  return !isQuestion(words) && pattern.search(words);
}

bool MoneyIntent::asksToDeposit(std::string_view message) {
  static const TextPattern pattern(
      R"(^(please\s+|can you\s+|could you\s+)?(deposit|supply|lend|put|stake)\b.*\baave\b)");
  const auto words = ownWords(message);
  return !isQuestion(words) && pattern.search(words);
}

bool MoneyIntent::asksToWithdraw(std::string_view message) {
  static const TextPattern pattern(
      R"(^(please\s+|can you\s+|could you\s+)?(withdraw|redeem|take|pull|remove)\b.*\baave\b)");
  const auto words = ownWords(message);
  return !isQuestion(words) && pattern.search(words);
}

MoneyIntent::Parts MoneyIntent::parts(std::string_view message) {
  static const TextPattern amountPattern(
      R"((?<![a-z0-9.])(?:\$\s*)?([0-9][0-9,]*(?:\.[0-9]+)?)\s*(usdc\.e|usdt0|usdc|usdt|eth|weth|dai)?\b)");
  static const TextPattern symbolPattern(R"(\b(usdc\.e|usdt0|usdc|usdt|dai)\b)");
  static const TextPattern allPattern(R"(\b(all|everything|max|whole)\b)");
  const auto words = ownWords(message);
  Parts parts;
  std::optional<std::string> symbol;
  if (const auto match = amountPattern.first(words)) {
    parts.amount = RecipientTable::ungrouped(withoutTrailingCommas(*match->groups[1]));
    symbol = match->groups[2];
  }
  if (!symbol) {
    if (const auto match = symbolPattern.first(words)) symbol = match->groups[1];
  }
  if (symbol) parts.symbol = *symbol == "usdc.e" ? std::string("USDC.e") : text::uppercased(*symbol);
  parts.all = allPattern.search(words);
  const auto chains = ChainWords::mentioned(words);
  if (!chains.empty()) parts.chain = chains.front();
  return parts;
}

std::optional<std::string> MoneyIntent::depositArguments(std::string_view message) {
  if (!asksToDeposit(message) || amountUnclear(ownWords(message))) return std::nullopt;
  const auto p = parts(message);
  if (!p.amount || !p.symbol) return std::nullopt;
  JSONValue::Object members{stringMember("project", "aave-v3"), stringMember("symbol", *p.symbol)};
  if (p.chain) members.push_back(stringMember("chain", *p.chain));
  members.emplace_back("amount", JSONValue::fromNumber(*p.amount));
  return JSONValue::fromObject(std::move(members)).pythonText();
}

std::optional<std::string> MoneyIntent::withdrawArguments(std::string_view message) {
  if (!asksToWithdraw(message) || amountUnclear(ownWords(message))) return std::nullopt;
  const auto p = parts(message);
  if (!p.symbol) return std::nullopt;
  JSONValue::Object members{stringMember("symbol", *p.symbol)};
  if (p.chain) members.push_back(stringMember("chain", *p.chain));
  // An amount the user wrote always wins over a word like "all" elsewhere in the sentence ("withdraw
  // 50 usdc from aave, not all of it"): leaving it out would withdraw everything.
  if (p.amount) members.emplace_back("amount", JSONValue::fromNumber(*p.amount));
  return JSONValue::fromObject(std::move(members)).pythonText();
}

std::optional<std::string> MoneyIntent::multisendArguments(std::string_view message) {
  if (!asksToMultisend(message)) return std::nullopt;
  const auto own = ToolChat::withoutFiles(message);
  const auto rows = RecipientTable::parse(own);
  if (rows.size() < 2) return std::nullopt;

  const auto trimmedOwn = text::trimmed(own);
  const auto firstLine = trimmedOwn.substr(0, trimmedOwn.find('\n'));
  const auto head = parts(firstLine);
  auto symbol = head.symbol;
  if (!symbol) symbol = parts(own).symbol;
  if (!symbol) return std::nullopt;

  static const TextPattern eachPattern(R"(\b(each|every|per)\b)");
  std::optional<std::string> defaultAmount;
  if (eachPattern.search(text::lowercased(own))) defaultAmount = head.amount;

  JSONValue::Object members{stringMember("symbol", *symbol)};
  const auto chains = ChainWords::mentioned(own);
  if (!chains.empty()) members.push_back(stringMember("chain", chains.front()));
  JSONValue::Array recipients;
  const auto count = std::min(rows.size(), RecipientTable::maxRows);
  for (std::size_t i = 0; i < count; ++i) {
    const auto& row = rows[i];
    JSONValue amount = JSONValue::null();
    if (!row.amount.empty()) {
      amount = JSONValue::fromNumber(row.amount);
    } else if (!row.unclear && defaultAmount) {
      amount = JSONValue::fromNumber(*defaultAmount);
    }
    recipients.push_back(JSONValue::fromObject({stringMember("address", row.address), {"amount", amount}}));
  }
  members.emplace_back("recipients", JSONValue::fromArray(std::move(recipients)));
  return JSONValue::fromObject(std::move(members)).pythonText();
}

}  // namespace brisel::core
