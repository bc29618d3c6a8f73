#include "core/tools/MoneyIntent.h"

#include "core/tools/ChainWords.h"
#include "core/json/JSONValue.h"
#include "core/tools/RecipientTable.h"
#include "core/text/TextPattern.h"
#include "core/tools/ToolChat.h"
#include "core/tools/ToolGuard.h"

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

bool MoneyIntent::asksToPayFile(std::string_view message, std::string_view fileName, bool attachedNow) {
  if (!asksToMultisend(message)) return false;
  // Payees typed in the message are the ones it asks to pay, whatever file the chat holds.
  const auto own = ToolChat::withoutFiles(message);
  if (!ToolGuard::addresses(JSONValue::fromString(own)).empty()) return false;
  if (attachedNow) return true;
  const auto words = ownWords(message);
  const auto name = text::trimmed(text::lowercased(fileName));
  if (name.size() >= 3 && words.find(name) != std::string::npos) return true;
  // A message that names some other file by its name asks about that one, not this.
  static const TextPattern named(R"([\w-]+\.(csv|tsv|xlsx|xls|txt|pdf|rtf|docx|json|numbers)\b)");
  if (named.search(words)) return false;
  return ToolChat::speaksOfFile(words);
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
  // An amount is a number the words tie to money: with a token ("5 usdc"), a dollar sign ("$5") or
  // "each" ("5 each"). Other numbers count people, rows or a share: "pay the 2 people in the file 5
  // usdc each" pays 5, and "withdraw 50% of my usdc" withdraws half, never 50.
  static const TextPattern moneyPattern(
      R"((?<![a-z0-9.,])(?:\$\s*([0-9][0-9,]*(?:\.[0-9]+)?)|([0-9][0-9,]*(?:\.[0-9]+)?)\s*(?:(usdc\.e|usdt0|usdc|usdt|eth|weth|dai)\b|(?:usd|dollars?|bucks)\b|(?:each|apiece)\b)))");
  static const TextPattern numberPattern(R"((?<![a-z0-9.,])([0-9][0-9,]*(?:\.[0-9]+)?)(?![0-9a-z]))");
  static const TextPattern percentPattern(
      R"((?<![a-z0-9.,])([0-9]+(?:\.[0-9]+)?)\s*(?:%|percent\b|per cent\b))");
  // A number that counts something other than money ("2 people", "3 of them").
  static const TextPattern countPattern(
      R"(^\s*(%|percent\b|per cent\b|people\b|persons?\b|address|wallets?\b|rows?\b|recipients?\b|payees?\b|friends?\b|names?\b|of\b|x\b|times\b|days?\b|hours?\b|minutes?\b))");
  static const TextPattern symbolPattern(R"(\b(usdc\.e|usdt0|usdc|usdt|dai)\b)");
  static const TextPattern allPattern(R"(\b(all|everything|max|whole)\b)");
  const auto words = ownWords(message);
  Parts parts;
  std::optional<std::string> symbol;
  if (const auto match = moneyPattern.first(words)) {
    const auto& figure = match->groups[1] ? match->groups[1] : match->groups[2];
    parts.amount = RecipientTable::ungrouped(withoutTrailingCommas(*figure));
    symbol = match->groups[3];
  } else {
    // A lone number that counts nothing else is the amount ("withdraw 50 from aave").
    const auto numbers = numberPattern.all(words);
    if (numbers.size() == 1) {
      const auto& found = numbers.front();
      const auto end = found.end;
      if (!countPattern.search(std::string_view(words).substr(end)))
        parts.amount = RecipientTable::ungrouped(withoutTrailingCommas(*found.groups[1]));
    }
  }
  if (const auto match = percentPattern.first(words)) parts.percent = *match->groups[1];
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
  if ((!p.amount && !p.percent) || !p.symbol) return std::nullopt;
  JSONValue::Object members{stringMember("project", "aave-v3"), stringMember("symbol", *p.symbol)};
  if (p.chain) members.push_back(stringMember("chain", *p.chain));
  // A share ("10% of my usdc") is of the holding, which the tool reads.
  if (p.amount) {
    members.emplace_back("amount", JSONValue::fromNumber(*p.amount));
  } else {
    members.emplace_back("percent", JSONValue::fromNumber(*p.percent));
  }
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
  if (p.amount) {
    members.emplace_back("amount", JSONValue::fromNumber(*p.amount));
  } else if (p.percent) {
    members.emplace_back("percent", JSONValue::fromNumber(*p.percent));
  }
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
