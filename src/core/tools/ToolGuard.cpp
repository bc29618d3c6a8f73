#include "core/tools/ToolGuard.h"

#include "core/tools/ChainWords.h"
#include "core/tools/MoneyIntent.h"
#include "core/tools/RecipientTable.h"
#include "core/records/Equivalence.h"
#include "core/text/Graphemes.h"
#include "platform/Text.h"
#include "platform/Utf8.h"
#include "core/text/TextPattern.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <map>

namespace brisel::core {

namespace {

constexpr std::string_view kUntypedAddress =
    R"({"error":"Refused: the user didn't type that address in this message. Only send to an address the user gave you in the message you are answering. Ask them for it."})";
constexpr std::string_view kUntypedBatchHead = R"({"error":"Refused: )";
constexpr std::string_view kUntypedBatchTail =
    R"(… isn't in the user's message or the file it names. Only send to addresses the user gave you. Ask them for the list."})";
constexpr std::string_view kDuplicateKey =
    R"({"error": "Refused: the arguments give the same key more than once. Write each argument once."})";

constexpr std::string_view kShapeHead = "Refused: the argument \"";
constexpr std::string_view kShapeTail =
    "\" doesn't fit this tool. Give only the tool's listed arguments, each as its listed type.";
constexpr std::string_view kFigureTail =
    "\" must be a plain decimal number above 0, such as 25 or 0.5, with at most 18 decimals. Nothing was "
    "prepared.";
constexpr std::string_view kNotAll =
    R"({"error":"Refused: the user didn't ask to withdraw everything. Give the amount they asked for, or ask them how much."})";
constexpr std::string_view kNotAnObject =
    R"({"error":"Refused: the arguments must be one object of the tool's listed arguments."})";

// What a money tool's argument may hold. A number may come as text (models often quote amounts);
// null stands for a left-out argument.
enum class Slot { text, number, flag, payees };

using Shape = std::map<std::string, Slot>;

const std::map<std::string, Shape, std::less<>>& shapes() {
  static const std::map<std::string, Shape, std::less<>> table{
      {"prepare_trade",
       {{"coin", Slot::text},
        {"side", Slot::text},
        {"size_usd", Slot::number},
        {"leverage", Slot::number},
        {"order_type", Slot::text},
        {"limit_price", Slot::number},
        {"take_profit", Slot::number},
        {"stop_loss", Slot::number},
        {"reduce_only", Slot::flag}}},
      {"prepare_swap",
       {{"from_symbol", Slot::text},
        {"from_chain", Slot::text},
        {"to_symbol", Slot::text},
        {"to_chain", Slot::text},
        {"amount", Slot::number}}},
      {"prepare_send",
       {{"to_address", Slot::text}, {"amount", Slot::number}, {"symbol", Slot::text}, {"chain", Slot::text}}},
      {"prepare_multisend", {{"symbol", Slot::text}, {"chain", Slot::text}, {"recipients", Slot::payees}}},
      {"prepare_deposit",
       {{"project", Slot::text},
        {"symbol", Slot::text},
        {"chain", Slot::text},
        {"amount", Slot::number},
        {"percent", Slot::number}}},
      {"prepare_withdraw",
       {{"symbol", Slot::text}, {"chain", Slot::text}, {"amount", Slot::number}, {"percent", Slot::number}}},
  };
  return table;
}

const Shape& payeeShape() {
  static const Shape shape{{"address", Slot::text}, {"amount", Slot::number}};
  return shape;
}

bool fits(const JSONValue& value, Slot slot);

// A money figure as the tools take it: digits, at most one point with digits after it, and at most
// maxAmountDecimals of them; never a sign, an exponent, a hexadecimal form or white space. A figure
// of another form is read differently by different readers ("0x10", "1e3", "1e-30"), so the review
// could show an amount nobody asked for.
bool plainDecimal(std::string_view text) {
  const auto point = text.find('.');
  const auto whole = text.substr(0, point);
  const auto digits = [](std::string_view part) {
    return !part.empty() &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(whole)) return false;
  if (point == std::string_view::npos) return true;
  const auto fraction = text.substr(point + 1);
  return digits(fraction) && fraction.size() <= ToolGuard::maxAmountDecimals;
}

bool isZero(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == '0' || c == '.'; });
}

// The text of a figure given as a number or as text; none for any other kind.
std::optional<std::string> figureText(const JSONValue& value) {
  if (const auto number = value.numberText()) return number;
  return value.string();
}

// The first figure of `value` (an object of `shape`) that is no plain decimal above zero.
std::optional<std::string> badFigure(const JSONValue& value, const Shape& shape) {
  for (const auto& [key, member] : *value.objectMembers()) {
    const auto slot = shape.find(nfc(key));
    if (slot == shape.end()) continue;
    if (slot->second == Slot::payees) {
      if (const auto* elements = member.arrayElements()) {
        for (const auto& element : *elements) {
          if (element.isObject()) {
            if (auto bad = badFigure(element, payeeShape())) return bad;
          }
        }
      }
      continue;
    }
    if (slot->second != Slot::number || member.kind() == JSONValue::Kind::null) continue;
    const auto text = figureText(member);
    if (!text || !plainDecimal(*text) || isZero(*text)) return key;
  }
  return std::nullopt;
}

// The first member of `value` (an object) that `shape` does not take as it is, if any.
std::optional<std::string> misfit(const JSONValue& value, const Shape& shape) {
  for (const auto& [key, member] : *value.objectMembers()) {
    const auto slot = shape.find(nfc(key));
    if (slot == shape.end() || !fits(member, slot->second)) return key;
  }
  return std::nullopt;
}

bool fits(const JSONValue& value, Slot slot) {
  using Kind = JSONValue::Kind;
  const auto kind = value.kind();
  if (kind == Kind::null) return true;
  switch (slot) {
    case Slot::text:
      return kind == Kind::string;
    case Slot::number:
      return kind == Kind::number || kind == Kind::string;
    case Slot::flag:
      return kind == Kind::boolean;
    case Slot::payees:
      if (const auto* elements = value.arrayElements()) {
        for (const auto& element : *elements) {
          if (!element.isObject() || misfit(element, payeeShape())) return false;
        }
        return true;
      }
      return false;
  }
  return false;
}

// A word of a text as cut at white space and the punctuation that may wrap an address ("pay:0x…",
// "(0x…)", "0x…,"); dots stay, since named accounts hold them, but not at either end.
void addressWords(std::string_view text, std::vector<std::string>& out) {
  // A character of a script written without spaces ends the word too: "给0x12…34转5 USDC".
  const auto cut = [](char32_t c) {
    return platform::isWhiteSpace(c) || text::isUnspacedScript(c) || c == ',' || c == ';' || c == ':' ||
           c == '"' || c == '\'' ||
           c == '`' || c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}' || c == '<' ||
           c == '>' || c == '=' || c == '/' || c == '|' || c == '@';
  };
  const auto take = [&](std::string word) {
    while (!word.empty() && word.front() == '.') word.erase(0, 1);
    while (!word.empty() && word.back() == '.') word.pop_back();
    if (RecipientTable::looksLikeAddress(word)) out.push_back(std::move(word));
  };
  std::string word;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    if (cut(platform::utf8::next(text, i))) {
      take(std::move(word));
      word.clear();
    } else {
      word.append(text, start, i - start);
    }
  }
  take(std::move(word));
}

void collectAddresses(const JSONValue& value, std::vector<std::string>& out) {
  if (const auto text = value.string()) {
    addressWords(*text, out);
  } else if (const auto* elements = value.arrayElements()) {
    for (const auto& element : *elements) collectAddresses(element, out);
  } else if (const auto* members = value.objectMembers()) {
    for (const auto& [key, member] : *members) {
      addressWords(key, out);
      collectAddresses(member, out);
    }
  }
}

// A character that would make a typed address part of a longer word; one of a script written
// without spaces doesn't ("0x12…34に5 USDC").
bool isWordScalar(char32_t c) { return c == '_' || (text::isLetterOrNumber(c) && !text::isUnspacedScript(c)); }

bool isMark(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) != 0; }

// The scalar that starts the character ending at byte `end`, skipping combining marks.
std::optional<char32_t> scalarBefore(std::string_view text, std::size_t end) {
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t at = start;
    const char32_t c = platform::utf8::next(text, at);
    if (!isMark(c)) return c;
    end = start;
  }
  return std::nullopt;
}

// Whether a "0x" address is written in mixed case, the form that carries a checksum.
bool checksummed(std::string_view address) {
  bool lower = false, upper = false;
  for (const char c : address.substr(2)) {
    lower = lower || (c >= 'a' && c <= 'f');
    upper = upper || (c >= 'A' && c <= 'F');
  }
  return lower && upper;
}

}  // namespace

const std::set<std::string>& ToolGuard::moneyTools() {
  static const std::set<std::string> tools{"prepare_trade",     "prepare_swap",    "prepare_send",
                                           "prepare_multisend", "prepare_deposit", "prepare_withdraw"};
  return tools;
}

std::optional<std::string> ToolGuard::refusal(std::string_view name, const JSONValue& arguments,
                                              std::string_view userText) {
  if (name != "prepare_send") return std::nullopt;
  std::string address;
  if (const auto value = arguments["to_address"]) address = value->string().value_or("");
  address = text::trimmed(address);
  if (address.empty() || userTyped(address, userText)) return std::nullopt;
  return std::string(kUntypedAddress);
}

bool ToolGuard::userTyped(std::string_view address, std::string_view text) {
  if (address.empty()) return false;
  std::string needle(address);
  std::string haystack(text);
  const bool hex = address.starts_with("0x") || address.starts_with("0X");
  if (hex) {
    // ASCII case only, so that every offset into the folded text is one into the text.
    needle = platform::asciiLowercased(needle);
    haystack = platform::asciiLowercased(haystack);
  }
  // A named account is a whole name: "acme.vesk" inside "treasury.acme.vesk" or "old-acme.vesk" is
  // another account, so a dot or hyphen joined to it counts as part of the name. A dot after the name
  // still ends a sentence ("send it to acme.vesk.") unless a name character follows it.
  const bool named = address.find('.') != std::string_view::npos;
  const auto joins = [&](char32_t c) { return isWordScalar(c) || (named && c == '-'); };
  for (std::size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    const auto before = scalarBefore(haystack, at);
    if (before && (joins(*before) || (named && *before == '.'))) continue;
    const std::size_t end = at + needle.size();
    if (end < haystack.size()) {
      std::size_t next = end;
      const char32_t after = platform::utf8::next(haystack, next);
      if (joins(after)) continue;
      if (named && after == '.' && next < haystack.size()) {
        std::size_t further = next;
        if (joins(platform::utf8::next(haystack, further))) continue;
      }
    }
    // A typed address in mixed case carries its checksum: only that very spelling is the one typed,
    // so a copy in another case (which would pass no checksum test) is none.
    if (hex && checksummed(text.substr(at, needle.size())) && text.substr(at, needle.size()) != address)
      continue;
    return true;
  }
  return false;
}

std::string ToolGuard::adjusted(std::string_view name, std::string_view argumentsJSON,
                                std::string_view userText) {
  if (name != "prepare_send" && name != "prepare_multisend" && name != "prepare_deposit" &&
      name != "prepare_withdraw") {
    return std::string(argumentsJSON);
  }
  const auto value = JSONValue::parse(argumentsJSON);
  if (!value || !value->isObject()) return std::string(argumentsJSON);
  const auto chain = (*value)["chain"];
  if (!chain) return std::string(argumentsJSON);
  const auto id = ChainWords::id(chain->string().value_or(""));
  if (id && ChainWords::mentions(*id, userText)) return std::string(argumentsJSON);
  JSONValue::Object kept;
  for (const auto& member : *value->objectMembers()) {
    if (!canonicallyEqual(member.first, "chain")) kept.push_back(member);
  }
  return JSONValue::fromObject(std::move(kept)).pythonText();
}

std::optional<std::string> ToolGuard::multisendRefusal(const JSONValue& arguments,
                                                       std::string_view userTextWithFiles) {
  const auto recipients = arguments["recipients"];
  const auto* list = recipients ? recipients->arrayElements() : nullptr;
  if (!list) return std::nullopt;
  for (const auto& element : *list) {
    const auto address = element["address"];
    if (!address || !address->string()) continue;
    const auto trimmed = text::trimmed(*address->string());
    if (trimmed.empty() || userTyped(trimmed, userTextWithFiles)) continue;
    return std::string(kUntypedBatchHead) + graphemePrefix(trimmed, 12) + std::string(kUntypedBatchTail);
  }
  return std::nullopt;
}

std::optional<std::string> ToolGuard::argumentRefusal(std::string_view name, const JSONValue& arguments,
                                                      std::string_view userTextWithFiles) {
  const auto shape = shapes().find(name);
  if (shape == shapes().end()) return std::nullopt;
  if (!arguments.isObject()) return std::string(kNotAnObject);
  if (const auto key = misfit(arguments, shape->second)) {
    const auto message = std::string(kShapeHead) + graphemePrefix(*key, 40) + std::string(kShapeTail);
    return "{\"error\":" + JSONValue::quote(message) + "}";
  }
  if (const auto key = badFigure(arguments, shape->second)) {
    const auto message = std::string(kShapeHead) + graphemePrefix(*key, 40) + std::string(kFigureTail);
    return "{\"error\":" + JSONValue::quote(message) + "}";
  }
  for (const auto& address : addresses(arguments)) {
    if (userTyped(address, userTextWithFiles)) continue;
    if (name != "prepare_multisend") return std::string(kUntypedAddress);
    return std::string(kUntypedBatchHead) + graphemePrefix(address, 12) + std::string(kUntypedBatchTail);
  }
  return std::nullopt;
}

namespace {

std::string errorText(const std::string& message) { return "{\"error\":" + JSONValue::quote(message) + "}"; }

// The figure a member holds, as text; none when it is left out.
std::optional<std::string> givenFigure(const JSONValue& arguments, std::string_view key) {
  const auto value = arguments[key];
  if (!value || value->kind() == JSONValue::Kind::null) return std::nullopt;
  if (auto text = figureText(*value)) return text;
  return std::string();
}

std::string listed(const std::vector<std::string>& amounts) {
  std::string out;
  for (std::size_t i = 0; i < amounts.size() && i < 4; ++i) out += (i ? ", " : "") + amounts[i];
  return out;
}

bool among(const std::string& figure, const std::vector<std::string>& amounts) {
  return std::any_of(amounts.begin(), amounts.end(),
                     [&](const std::string& a) { return MoneyIntent::sameDecimal(figure, a); });
}

}  // namespace

namespace {

// The amount the paid file gives `address`, if it lists that payee with one.
std::optional<std::string> fileAmount(const std::vector<RecipientTable::Row>& rows, std::string_view address) {
  const auto trimmed = text::trimmed(address);
  for (const auto& row : rows) {
    if (row.amount.empty()) continue;
    const bool same = trimmed.starts_with("0x") || trimmed.starts_with("0X")
                          ? platform::equalsIgnoringAsciiCase(row.address, trimmed)
                          : row.address == trimmed;
    if (same) return row.amount;
  }
  return std::nullopt;
}

std::string addressOf(const JSONValue& value, std::string_view key) {
  const auto member = value[key];
  return member && member->string() ? *member->string() : std::string();
}

}  // namespace

std::optional<std::string> ToolGuard::amountRefusal(std::string_view name, const JSONValue& arguments,
                                                    std::string_view words,
                                                    const std::vector<RecipientTable::Row>& fileRows) {
  if (!moneyTools().contains(std::string(name)) || !arguments.isObject()) return std::nullopt;
  const auto typed = MoneyIntent::parts(words);
  // A figure the user wrote that can't be read for certain is asked back, never guessed.
  if (typed.unclear) {
    return errorText(
        "Refused: the user's amount \"" + graphemePrefix(*typed.unclear, 24) +
        "\" can't be read for certain. Nothing was prepared. Ask them to write it as a plain number "
        "with a point for decimals and the token, such as 1000.50 USDC.");
  }
  if (name == "prepare_trade") {
    // An ask to reduce or close a position is only ever an order that can't open the other side.
    const auto reduce = arguments["reduce_only"];
    if (MoneyIntent::asksToReduce(words) && !(reduce && reduce->boolValue() == true)) {
      return errorText(
          "Refused: the user asked to reduce or close a position, and this order could open the other "
          "side. Nothing was prepared. Give \"reduce_only\": true with the side that reduces their open "
          "position, or ask them what they want.");
    }
    // The trade tool takes a size worked out from the user's words (a margin times the leverage).
    return std::nullopt;
  }
  // The swap tool takes figures worked out from the user's (a quote).
  if (name == "prepare_swap") return std::nullopt;

  std::string symbol;
  if (const auto value = arguments["symbol"]; value && value->string())
    symbol = text::trimmed(*value->string());
  if (symbol.empty() && typed.symbol) symbol = *typed.symbol;
  if (typed.dollars && typed.amount && !MoneyIntent::dollarToken(symbol)) {
    const auto token = symbol.empty() ? std::string("that token") : text::uppercased(symbol);
    return errorText("Refused: the user gave a dollar figure ($" + *typed.amount + "), and " + token +
                     " isn't a dollar token. Nothing was prepared. Ask them how much " + token +
                     " they mean.");
  }
  const auto untyped = [](const std::string& figure) {
    return errorText("Refused: the user didn't type an amount (" + graphemePrefix(figure, 24) +
                     " is not in their message). Nothing was prepared. Ask them how much.");
  };

  if (name == "prepare_multisend") {
    const auto recipients = arguments["recipients"];
    const auto* list = recipients ? recipients->arrayElements() : nullptr;
    if (!list) return std::nullopt;
    if ((typed.percent || typed.all) && !typed.amount) {
      return errorText(
          "Refused: a share or all of a balance is no amount per payee. Nothing was prepared. Ask the user "
          "how "
          "much each payee should get.");
    }
    // The amounts the user typed, a pasted list's own included, beat any a file gives; without any,
    // only the paid file's own amount for each of its payees.
    auto allowed = typed.amounts;
    for (const auto& row : RecipientTable::parse(words)) {
      if (!row.amount.empty()) allowed.push_back(row.amount);
    }
    for (const auto& element : *list) {
      if (!element.isObject()) continue;
      const auto figure = givenFigure(element, "amount");
      if (!figure || among(*figure, allowed)) continue;
      if (allowed.empty()) {
        const auto row = fileAmount(fileRows, addressOf(element, "address"));
        if (row && MoneyIntent::sameDecimal(*figure, *row)) continue;
        return untyped(*figure);
      }
      return errorText("Refused: the amount " + graphemePrefix(*figure, 24) + " isn't one the user typed (" +
                       listed(allowed) + "). Nothing was prepared. Use the amounts they wrote, or ask them.");
    }
    return std::nullopt;
  }

  const auto amount = givenFigure(arguments, "amount");
  const auto percent = givenFigure(arguments, "percent");
  if (amount) {
    if (typed.percent && !typed.amount) {
      return errorText("Refused: the user asked for " + *typed.percent +
                       "% of their holding, not an amount. Give \"percent\": " + *typed.percent +
                       " and no amount.");
    }
    if (name == "prepare_withdraw" && typed.amounts.empty() && typed.saysAllOf(symbol)) {
      return errorText(
          "Refused: the user asked for all of it, not an amount. Nothing was prepared. Leave the amount out "
          "to withdraw everything, or ask them how much.");
    }
    if (typed.amounts.empty()) {
      // A send to a payee of the file the user named may take that row's own amount.
      const auto row = fileAmount(fileRows, addressOf(arguments, "to_address"));
      if (name == "prepare_send" && row && MoneyIntent::sameDecimal(*amount, *row)) return std::nullopt;
      return untyped(*amount);
    }
    if (!among(*amount, typed.amounts)) {
      return errorText("Refused: the amount " + graphemePrefix(*amount, 24) +
                       " isn't the one the user typed (" + listed(typed.amounts) +
                       "). Nothing was prepared. Use the amount they wrote, or ask them.");
    }
    return std::nullopt;
  }
  if (percent) {
    if (typed.percent && !MoneyIntent::sameDecimal(*percent, *typed.percent)) {
      return errorText("Refused: the user asked for " + *typed.percent + "%, not " +
                       graphemePrefix(*percent, 24) +
                       "%. Nothing was prepared. Give \"percent\": " + *typed.percent + ".");
    }
    if (!typed.percent && !typed.amounts.empty()) {
      return errorText("Refused: the user asked for an amount (" + listed(typed.amounts) +
                       "), not a share. Nothing was prepared. Give that amount.");
    }
    if (!typed.percent) return untyped(*percent + "%");
    return std::nullopt;
  }
  // No amount withdraws everything: only when the user's own words say so of the token moved.
  if (name == "prepare_withdraw" && !(typed.amounts.empty() && !typed.percent && typed.saysAllOf(symbol)))
    return std::string(kNotAll);
  return std::nullopt;
}

std::optional<JSONValue> ToolGuard::parametersOnly(std::string_view name, const JSONValue& arguments) {
  const auto* members = arguments.objectMembers();
  if (!members) return std::nullopt;
  const auto shape = shapes().find(name);
  JSONValue::Object kept;
  for (const auto& member : *members) {
    if (shape != shapes().end() && shape->second.contains(nfc(member.first))) kept.push_back(member);
  }
  return JSONValue::fromObject(std::move(kept));
}

std::vector<std::string> ToolGuard::addresses(const JSONValue& arguments) {
  std::vector<std::string> out;
  collectAddresses(arguments, out);
  return out;
}

std::optional<std::string> ToolGuard::duplicateKeyRefusal(const JSONValue& arguments) {
  if (hasDuplicateKeys(arguments)) return std::string(kDuplicateKey);
  return std::nullopt;
}

bool ToolGuard::hasDuplicateKeys(const JSONValue& value) {
  if (const auto* elements = value.arrayElements()) {
    for (const auto& element : *elements) {
      if (hasDuplicateKeys(element)) return true;
    }
    return false;
  }
  const auto* members = value.objectMembers();
  if (!members) return false;
  std::set<std::string> seen;
  for (const auto& [key, member] : *members) {
    if (!seen.insert(nfc(key)).second) return true;
    if (hasDuplicateKeys(member)) return true;
  }
  return false;
}

}  // namespace brisel::core
