#include "core/tools/ToolGuard.h"

#include "core/tools/ChainWords.h"
#include "core/records/Equivalence.h"
#include "core/text/Graphemes.h"
#include "core/text/ScalarText.h"
#include "core/text/TextPattern.h"

#include <unicode/uchar.h>

namespace brisel::core {

namespace {

constexpr std::string_view kUntypedAddress =
    R"({"error":"Refused: the user didn't type that address in this chat. Only send to an address the user gave you themselves. Ask them for it."})";
constexpr std::string_view kUntypedBatchHead = R"({"error":"Refused: )";
constexpr std::string_view kUntypedBatchTail =
    R"(… isn't in the user's messages or attached file. Only send to addresses the user gave you. Ask them for the list."})";
constexpr std::string_view kDuplicateKey =
    R"({"error": "Refused: the arguments give the same key more than once. Write each argument once."})";

bool isWordScalar(char32_t c) { return c == '_' || text::isLetterOrNumber(c); }

bool isMark(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) != 0; }

// The scalar that starts the character ending at byte `end`, skipping combining marks.
std::optional<char32_t> scalarBefore(std::string_view text, std::size_t end) {
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t at = start;
    const char32_t c = scalar::next(text, at);
    if (!isMark(c)) return c;
    end = start;
  }
  return std::nullopt;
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
  if (address.starts_with("0x") || address.starts_with("0X")) {
    needle = text::lowercased(needle);
    haystack = text::lowercased(haystack);
  }
  for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + needle.size())) {
    const auto before = scalarBefore(haystack, at);
    if (before && isWordScalar(*before)) continue;
    const std::size_t end = at + needle.size();
    if (end < haystack.size()) {
      std::size_t next = end;
      if (isWordScalar(scalar::next(haystack, next))) continue;
    }
    return true;
  }
  return false;
}

std::string ToolGuard::adjusted(std::string_view name, std::string_view argumentsJSON, std::string_view userText) {
  if (name != "prepare_send" && name != "prepare_multisend" && name != "prepare_deposit" && name != "prepare_withdraw") {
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

std::optional<std::string> ToolGuard::multisendRefusal(const JSONValue& arguments, std::string_view userTextWithFiles) {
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
