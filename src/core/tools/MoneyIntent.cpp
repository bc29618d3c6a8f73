#include "core/tools/MoneyIntent.h"

#include "core/tools/ChainWords.h"
#include "core/json/JSONValue.h"
#include "core/tools/RecipientTable.h"
#include "core/text/TextPattern.h"
#include "core/tools/ToolChat.h"
#include "core/tools/ToolGuard.h"
#include "core/tools/TypedFigure.h"
#include "platform/Utf8.h"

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

JSONValue::Member stringMember(std::string key, std::string value) {
  return {std::move(key), JSONValue::fromString(std::move(value))};
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The same plain decimal without leading zeros, trailing decimal zeros or a bare point.
std::string normalDecimal(std::string_view text) {
  const auto point = text.find('.');
  std::string whole(text.substr(0, point));
  std::string fraction =
      point == std::string_view::npos ? std::string() : std::string(text.substr(point + 1));
  while (whole.size() > 1 && whole.front() == '0') whole.erase(0, 1);
  if (whole.empty()) whole = "0";
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return fraction.empty() ? whole : whole + "." + fraction;
}

bool plainDecimalText(std::string_view text) {
  const auto point = text.find('.');
  const auto whole = text.substr(0, point);
  const auto allDigits = [](std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), isDigit);
  };
  if (!allDigits(whole)) return false;
  return point == std::string_view::npos || allDigits(text.substr(point + 1));
}

}  // namespace

bool MoneyIntent::dollarToken(std::string_view symbol) {
  const auto upper = text::uppercased(symbol);
  for (const std::string_view stable : {"USDC", "USDC.E", "USDT", "USDT0", "DAI", "USDE"}) {
    if (upper == stable) return true;
  }
  return false;
}

bool MoneyIntent::sameDecimal(std::string_view a, std::string_view b) {
  if (!plainDecimalText(a) || !plainDecimalText(b)) return a == b;
  return normalDecimal(a) == normalDecimal(b);
}

std::optional<std::string> MoneyIntent::share(std::string_view percent, std::string_view amount) {
  if (!plainDecimalText(percent) || !plainDecimalText(amount)) return std::nullopt;
  // Both as digits and a count of decimals; the product has the decimals of both, and two more for
  // the hundredth.
  const auto split = [](std::string_view text, std::string& digits) {
    const auto point = text.find('.');
    digits = std::string(text.substr(0, point));
    if (point == std::string_view::npos) return std::size_t{0};
    digits += text.substr(point + 1);
    return text.size() - point - 1;
  };
  std::string x, y;
  const std::size_t scale = split(percent, x) + split(amount, y) + 2;
  std::vector<int> product(x.size() + y.size(), 0);
  for (std::size_t a = x.size(); a-- > 0;) {
    for (std::size_t b = y.size(); b-- > 0;) {
      product[a + b + 1] += (x[a] - '0') * (y[b] - '0');
    }
  }
  for (std::size_t n = product.size(); n-- > 1;) {
    product[n - 1] += product[n] / 10;
    product[n] %= 10;
  }
  std::string digits;
  for (const int d : product) digits += static_cast<char>('0' + d);
  if (digits.size() <= scale) digits.insert(0, scale - digits.size() + 1, '0');
  digits.insert(digits.size() - scale, ".");
  return normalDecimal(digits);
}

bool MoneyIntent::asksToMultisend(std::string_view message) {
  static const TextPattern pattern(
      R"(multi.?send|batch (send|pay)|airdrop .*(to|these)|(send|pay|distribute)\b.*\b(everyone|every (wallet|address|row|one)|all (the |these |of these )?(wallets|addresses|rows|people)|each (of these|wallet|address|row)|these (wallets|addresses)|the (list|file|sheet|spreadsheet|csv)))");
  const auto words = ownWords(message);
  return !isQuestion(words) && pattern.search(words);
}

bool MoneyIntent::namesFile(std::string_view words, std::string_view name) {
  const auto lowered = text::trimmed(text::lowercased(name));
  if (lowered.size() < 3) return false;
  const std::string haystack = text::lowercased(words);
  // A name character: a letter, digit, "_", "-" or ".", so that "team-payroll.csv" and
  // "payroll.csv.bak" are other files; one of a script written without spaces is none
  // ("payroll.csvの全員"). A point after the name ends a sentence unless a name character follows it.
  const auto joins = [](char32_t c) {
    return c == '_' || c == '-' || (text::isLetterOrNumber(c) && !text::isUnspacedScript(c));
  };
  const auto scalarAt = [&](std::size_t at) {
    std::size_t next = at;
    return platform::utf8::next(haystack, next);
  };
  for (auto at = haystack.find(lowered); at != std::string::npos; at = haystack.find(lowered, at + 1)) {
    if (at > 0) {
      std::size_t back = at;
      const char32_t before = platform::utf8::previous(haystack, back);
      if (joins(before) || before == '.') continue;
    }
    const auto end = at + lowered.size();
    if (end < haystack.size()) {
      if (joins(scalarAt(end))) continue;
      if (haystack[end] == '.' && end + 1 < haystack.size() && joins(scalarAt(end + 1))) continue;
    }
    return true;
  }
  return false;
}

MoneyIntent::FileChoice MoneyIntent::paidFile(std::string_view message, const std::vector<std::string>& files,
                                              bool attachedNow) {
  FileChoice none;
  // Payees typed in the message are the ones it asks to pay, whatever files the chat holds.
  if (!ToolGuard::addresses(JSONValue::fromString(ToolChat::withoutFiles(message))).empty()) return none;
  const auto words = ownWords(message);
  // One entry per name, at its latest copy. Names compare exactly: "Payroll.csv" and "payroll.CSV"
  // are two files (a file system may hold both), and a message that names either is asked which.
  std::vector<std::size_t> distinct;
  for (std::size_t i = files.size(); i-- > 0;) {
    const auto name = text::trimmed(files[i]);
    const bool seen = std::any_of(distinct.begin(), distinct.end(),
                                  [&](std::size_t k) { return text::trimmed(files[k]) == name; });
    if (!seen) distinct.insert(distinct.begin(), i);
  }
  std::vector<std::size_t> named;
  for (const auto i : distinct) {
    if (namesFile(words, files[i])) named.push_back(i);
  }
  if (named.size() == 1) return {FileChoice::Kind::pay, named.front()};
  if (named.size() > 1) return {FileChoice::Kind::ask};
  // A message that names some other file by its name asks about that one, never the one attached.
  // A name's characters; those of scripts written without spaces end it ("payroll.csvの").
#define BRISEL_NAME_CHARACTERS "[[\\w-]--[\\p{Han}\\p{Hiragana}\\p{Katakana}\\p{Hangul}\\p{Thai}]]"
  static const TextPattern otherName(
      "(?<![[\\w.-]--[\\p{Han}\\p{Hiragana}\\p{Katakana}\\p{Hangul}\\p{Thai}]])" BRISEL_NAME_CHARACTERS
      "+(?:\\." BRISEL_NAME_CHARACTERS "+)*\\.(?:csv|tsv|xlsx|xlsm|xls|ods|txt|pdf|rtf|docx|doc|json|md|numbers)(?!"
      BRISEL_NAME_CHARACTERS ")");
#undef BRISEL_NAME_CHARACTERS
  if (const auto other = otherName.first(words)) return {FileChoice::Kind::missing, 0, *other->groups[0]};
  const bool speaks = ToolChat::speaksOfFile(words);
  // The file that came with a batch request ("send 1 usdc to each address") is the one it means.
  if (attachedNow && !files.empty() && (speaks || asksToMultisend(message)))
    return {FileChoice::Kind::pay, files.size() - 1};
  if (!speaks || distinct.empty()) return none;
  if (distinct.size() == 1) return {FileChoice::Kind::pay, distinct.front()};
  return {FileChoice::Kind::ask};
}

bool MoneyIntent::asksToPayFile(std::string_view message, std::string_view fileName, bool attachedNow) {
  if (!asksToMultisend(message)) return false;
  const auto choice = paidFile(message, {std::string(fileName)}, attachedNow);
  return choice.kind == FileChoice::Kind::pay;
}

bool MoneyIntent::asksToReduce(std::string_view message) {
  static const TextPattern pattern(
      R"(\bclose\b(?!\s+(?:to|by)\b)|\b(?:reduce|reducing|reduce-only|closing|exit|unwind|flatten|trim|reduzier\w*|verringer\w*|verkleiner\w*|schließ\w*|schliess\w*|glattstell\w*|réduis\w*|rédui\w*|ferme\w*|clôtur\w*|clotur\w*|reduc\w*|reduz\w*|cierr\w*|cerrar|ridu\w*|chiud\w*|fech\w*|encerr\w*|сократ\w*|уменьш\w*|закры\w*|закро\w*)\b|減らし|減らす|縮小|決済|クローズ|手仕舞|减仓|平仓|减少|关闭|了结)");
  return pattern.search(ownWords(message));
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

namespace {

// Where the words say "all" of the amount moved, and the token they say it of, if they name one.
struct AllPhrase {
  bool found = false;
  std::optional<std::string> token;
};

AllPhrase allPhrase(const std::string& words) {
#define BRISEL_ALL_WORDS \
  "(?:all|everything|max|maximum|alle|alles|tous|toutes|tout|toute|todos|todas|todo|toda|tutti|tutte|tutto|tutta|tudo|все|всё|весь|всю|вся)"
#define BRISEL_ALL_TOKENS "(usdc\\.e|usdt0|usdc|usdt|usde|dai|weth|wbtc|eth|btc|sol)"
#define BRISEL_ALL_VERBS \
  "(?:withdraw|redeem|take|pull|remove|deposit|supply|lend|put|stake|unstake|send|pay|transfer|move|swap|sell|bridge|convert|cash)"
  // Each names the asset in its first group where it names one.
  static const TextPattern patterns[] = {
      // "all my usdc", "alle meine USDC", "tous mes USDC", "todos mis fondos", "все мои USDC".
      TextPattern(
          "\\b" BRISEL_ALL_WORDS
          "(?:\\s+(?:of|de|des|di|dei|degli|delle|do|dos|das|da|von|der|my|the|your|our|meine|meinen|meiner|"
          "mein|die|den|mes|les|mon|ma|mis|los|las|mi|il|i|le|gli|miei|mie|mio|mia|os|as|meus|minhas|meu|"
          "minha|o|a|мои|мой|мою|моё|моих|свои|свой)){0,3}\\s+(?:" BRISEL_ALL_TOKENS
          "|funds|money|balance|tokens|savings|deposits?|stablecoins|stables|holdings|position|amount|"
          "guthaben|einlagen?|geld|fonds|solde|dépôts?|argent|fondos|saldo|depósitos?|dinero|fondi|"
          "depositi?|soldi|fundos|dinheiro|средства|деньги|баланс|депозит)\\b"),
      // "withdraw all", "withdraw everything from aave", "withdraw the max": the move's own object,
      // with nothing after it that it could be all of ("send all the receipts", "pay the max gas").
      TextPattern("\\b" BRISEL_ALL_VERBS
                  "(?:\\s+(?:out|it|them))?\\s+(?:the\\s+)?(?:all|everything|max|maximum)(?=\\s*$|\\s*[.,!?;:]|"
                  "\\s+(?:from|out|of\\s+it|of\\s+them|off|to|into|on|in\\s+aave|please|now|and)\\b)"),
      // "pull it all out", "take out all of it".
      TextPattern("\\b" BRISEL_ALL_VERBS "\\s+(?:it|them)\\s+all\\b"),
      TextPattern("\\b" BRISEL_ALL_VERBS "\\b(?:\\s+\\w+){0,2}\\s+all\\s+of\\s+(?:it|them)\\b"),
      // "my whole usdc balance", "my entire balance".
      TextPattern("\\b(?:my|the)\\s+(?:whole|entire|full)\\s+(?:" BRISEL_ALL_TOKENS
                  "|balance|amount|deposit|position|lot|holding)\\b"),
      // "alles aus Aave", "tout de Aave", "всё из Aave".
      TextPattern("\\b" BRISEL_ALL_WORDS
                  "\\s+(?:(?:out\\s+of|from|von|aus|de|du|da|di|dal|do|del|из|с)\\s+)?aave\\b"),
      // "全部のUSDC", "所有USDC", "USDCを全部".
      TextPattern("(?:全部|所有|すべて|全て|全額)(?:の|的)?\\s*(?:" BRISEL_ALL_TOKENS "|资金|余额|残高|資金)"),
      TextPattern(BRISEL_ALL_TOKENS "\\s*(?:を|は)?\\s*(?:全部|すべて|全て|全額)"),
  };
#undef BRISEL_ALL_WORDS
#undef BRISEL_ALL_TOKENS
#undef BRISEL_ALL_VERBS
  for (const auto& pattern : patterns) {
    const auto match = pattern.first(words);
    if (!match) continue;
    AllPhrase out{true, std::nullopt};
    if (match->groups.size() > 1 && match->groups[1]) out.token = *match->groups[1];
    return out;
  }
  return {};
}

std::string symbolText(const std::string& lowered) {
  return lowered == "usdc.e" ? std::string("USDC.e") : text::uppercased(lowered);
}

}  // namespace

MoneyIntent::Parts MoneyIntent::parts(std::string_view message) {
  // An amount is a number the words tie to money: with a token ("5 usdc"), a dollar sign ("$5") or
  // "each" ("5 each"). Other numbers count people, rows or a share: "pay the 2 people in the file 5
  // usdc each" pays 5, and "withdraw 50% of my usdc" withdraws half, never 50.
  // A number that counts something other than money ("2 people", "3 of them").
  static const TextPattern countPattern(
      R"(^\s*(people\b|persons?\b|address|wallets?\b|rows?\b|recipients?\b|payees?\b|friends?\b|names?\b|of\b|x\b|times\b|days?\b|hours?\b|minutes?\b))");
  // What may follow a lone number that is the amount: nothing, a stop, or a word that leads on to
  // the rest of the request ("withdraw 50 from aave", "send 5 to anna").
  static const TextPattern leadsOn(
      R"(^\s*(?:$|[.,!?;:)]|(?:from|to|into|out|off|on|in|at|for|and|please|pls|now|von|aus|an|nach|bitte|de|à|a|au|en|pour|desde|para|por|da|di|per|ao|do|из|с|на|в|для|から|を|に|の|で|从|到|给)\b|から|を|に|の|で|从|到|给))");
  static const TextPattern symbolPattern(R"(\b(usdc\.e|usdt0|usdc|usdt|dai)\b)");
  // "10% of my 25 usdc": what lies between a share and the amount it is of.
  static const TextPattern shareOf(
      R"(^\s*(?:of|von|vom|der|de|du|des|del|di|dei|do|da|dos|das|из|от)\s+(?:(?:my|the|your|our|those|these|that|this|meinen|meiner|meine|den|die|mes|les|mis|los|las|miei|mie|i|le|meus|minhas|os|as|моих|мои)\s+){0,2}(?:\$\s*)?$)");
  // The token a dollar figure buys: "$20 of eth", "$5 worth of eth", "$5 in eth".
  static const TextPattern dollarsOf(
      R"(^\s*(?:worth\s+)?(?:of|in)\s+(usdc\.e|usdt0|usdc|usdt|weth|eth|dai)\b)");
  const auto words = ownWords(message);
  const auto found = TypedFigure::all(words);
  Parts parts;
  std::optional<std::string> symbol;
  bool anyMoney = false, anyPercent = false, pairedShare = false;
  const TypedFigure* first = nullptr;
  const auto doubt = [&](const TypedFigure& figure) {
    if (!figure.plain && !parts.unclear) parts.unclear = figure.typed;
  };
  using Unit = TypedFigure::Unit;
  for (std::size_t n = 0; n < found.size(); ++n) {
    const auto& figure = found[n];
    if (figure.unit == Unit::percent && !figure.dollarSign) {
      anyPercent = true;
      doubt(figure);
      // A share of an amount the words name is that share of it.
      if (n + 1 < found.size() && found[n + 1].money() &&
          shareOf.search(std::string_view(words).substr(figure.after, found[n + 1].begin - figure.after))) {
        const auto& of = found[n + 1];
        anyMoney = pairedShare = true;
        doubt(of);
        if (!first) first = &of;
        if (figure.plain && of.plain) {
          if (auto part = share(figure.typed, of.typed)) parts.amounts.push_back(std::move(*part));
        }
        ++n;
        continue;
      }
      if (figure.plain && !parts.percent) parts.percent = figure.typed;
      continue;
    }
    if (!figure.money()) continue;
    anyMoney = true;
    doubt(figure);
    if (!first) first = &figure;
    if (figure.plain) parts.amounts.push_back(figure.typed);
  }
  // A share beside an amount it isn't read as a share of ("25 USDCの10%", "10 % meiner 25 USDC"
  // in a form not known here): which of the two is moved is asked, never guessed.
  if (anyPercent && anyMoney && !pairedShare && !parts.unclear) {
    for (const auto& figure : found) {
      if (figure.unit == Unit::percent) {
        parts.unclear = std::string(std::string_view(words).substr(figure.begin, figure.after - figure.begin));
        break;
      }
    }
  }
  if (!anyMoney && !anyPercent && found.size() == 1) {
    // A lone number that counts nothing else is the amount ("withdraw 50 from aave"), unless a word
    // the reader doesn't know follows it ("50 Stück"): then it may be no amount at all, or one of
    // something else, and is asked.
    const auto rest = std::string_view(words).substr(found.front().after);
    if (!countPattern.search(rest)) {
      doubt(found.front());
      if (!leadsOn.search(rest) && !parts.unclear) parts.unclear = found.front().typed;
      if (!parts.unclear) parts.amounts.push_back(found.front().typed);
    }
  }
  if (parts.unclear) {
    // Nothing is guessed: with one figure in doubt, none is taken.
    parts.amounts.clear();
    parts.percent.reset();
  }
  if (!parts.amounts.empty()) parts.amount = parts.amounts.front();
  if (first) {
    parts.dollars = first->dollars();
    if (!first->token.empty()) {
      symbol = first->token;
    } else if (first->dollars()) {
      if (const auto match = dollarsOf.first(std::string_view(words).substr(first->after)))
        symbol = match->groups[1];
    }
  }
  if (!symbol) {
    if (const auto match = symbolPattern.first(words)) symbol = match->groups[1];
  }
  if (symbol) parts.symbol = symbolText(*symbol);
  const auto all = allPhrase(words);
  parts.all = all.found;
  if (all.token) parts.allToken = symbolText(*all.token);
  const auto chains = ChainWords::mentioned(words);
  if (!chains.empty()) parts.chain = chains.front();
  return parts;
}

namespace {

// An amount the app may take as the user's: read for certain, and never a dollar figure standing
// for a token that is no dollar ("$20 of eth" is no 20 ETH).
bool takeable(const MoneyIntent::Parts& p) {
  if (p.unclear) return false;
  return !(p.dollars && p.amount && (!p.symbol || !MoneyIntent::dollarToken(*p.symbol)));
}

}  // namespace

std::string MoneyIntent::amountQuestion(std::string_view typed) {
  return "I can't be sure how to read \u201c" + std::string(typed) +
         "\u201d. Write the amount with a point for decimals and no separators, such as 1000.50, and ask "
         "me again.";
}

std::optional<std::string> MoneyIntent::unclearQuestion(std::string_view message) {
  if (!asksToDeposit(message) && !asksToWithdraw(message) && !asksToMultisend(message)) return std::nullopt;
  const auto p = parts(message);
  if (!p.unclear) return std::nullopt;
  return amountQuestion(*p.unclear);
}

std::optional<std::string> MoneyIntent::depositArguments(std::string_view message) {
  if (!asksToDeposit(message)) return std::nullopt;
  const auto p = parts(message);
  if (!takeable(p) || (!p.amount && !p.percent) || !p.symbol) return std::nullopt;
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

bool MoneyIntent::Parts::saysAllOf(std::string_view symbol) const {
  if (!all) return false;
  return !allToken || text::uppercased(*allToken) == text::uppercased(text::trimmed(symbol));
}

std::optional<std::string> MoneyIntent::withdrawArguments(std::string_view message) {
  if (!asksToWithdraw(message)) return std::nullopt;
  const auto p = parts(message);
  if (!takeable(p) || !p.symbol) return std::nullopt;
  // Without an amount or a share the withdrawal takes everything: only where the words say so.
  if (!p.amount && !p.percent && !p.saysAllOf(*p.symbol)) return std::nullopt;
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
  const auto whole = parts(own);
  auto symbol = head.symbol;
  if (!symbol) symbol = whole.symbol;
  if (!symbol || head.unclear || whole.unclear) return std::nullopt;
  if (head.dollars && head.amount && !dollarToken(*symbol)) return std::nullopt;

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
