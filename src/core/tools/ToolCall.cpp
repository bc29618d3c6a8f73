/*
 * Reads a tool call out of loosely written JSON text and writes one back as prompt text. Parsing
 * finds the object that holds the name, checks the name character by character and brings the
 * arguments to an object, giving nothing when the name or the arguments do not fit. The name check
 * is what lets rendering insert the name unescaped.
 */
#include "core/tools/ToolCall.h"

#include "core/records/Equivalence.h"
#include "core/tools/PromptTexts.h"
#include "platform/Text.h"
#include "platform/Utf8.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <memory>

namespace brisel::core {

namespace {
std::string_view trimSpacesAndTabs(std::string_view text) {
  const auto begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  const auto end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// A user-perceived character counts as a letter or a number by its first scalar.
bool isNameScalar(char32_t c) {
  if (c == '_' || c == '-' || c == '.') return true;
  const auto u = static_cast<UChar32>(c);
  return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) ||
         u_getIntPropertyValue(u, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isValidName(std::string_view name) {
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, name.data(), static_cast<int64_t>(name.size()), &status);
  std::unique_ptr<icu::BreakIterator> it(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !it) {
    utext_close(ut);
    // Without break data, judge every scalar on its own.
    for (std::size_t i = 0; i < name.size();) {
      if (!isNameScalar(platform::utf8::next(name, i))) return false;
    }
    return true;
  }
  it->setText(ut, status);
  bool valid = true;
  // Boundaries in a UTF-8 text are byte offsets, so b can index name directly. Only the first
  // scalar of each character is tested, which lets an accented letter written as a base and a
  // combining mark pass.
  for (int32_t b = it->first(); b != icu::BreakIterator::DONE && static_cast<std::size_t>(b) < name.size();
       b = it->next()) {
    std::size_t offset = static_cast<std::size_t>(b);
    if (!isNameScalar(platform::utf8::next(name, offset))) {
      valid = false;
      break;
    }
  }
  utext_close(ut);
  return valid;
}
}  // namespace

std::optional<ToolCall> ToolCall::parse(std::string_view text) {
  auto value = JSONValue::parseLenient(text);
  if (!value || !value->isObject()) return std::nullopt;
  // The wrapped form {"function": {"name": …}} is opened only when the outer object has no name of
  // its own.
  if (!(*value)["name"]) {
    if (auto inner = (*value)["function"]; inner && inner->isObject()) value = std::move(inner);
  }
  const auto nameValue = (*value)["name"];
  if (!nameValue) return std::nullopt;
  const auto rawName = nameValue->string();
  if (!rawName) return std::nullopt;
  const std::string_view name = trimSpacesAndTabs(*rawName);
  // Spaces and tabs around the name are forgiven, but one inside it fails the check.
  if (name.empty() || !isValidName(name)) return std::nullopt;

  auto arguments = (*value)["arguments"];
  if (!arguments) arguments = (*value)["parameters"];
  JSONValue object = JSONValue::fromObject({});
  if (arguments) {
    if (const auto text = arguments->string()) {
      // Arguments may come as a string of JSON. One that cannot be parsed counts as no arguments,
      // but one that parses to a list or a number makes the whole call fail below.
      arguments = JSONValue::parseLenient(*text);
      if (!arguments) arguments = JSONValue::fromObject({});
    }
    if (arguments->kind() == JSONValue::Kind::null) {
      // stays empty
    } else if (arguments->isObject()) {
      object = *arguments;
    } else {
      return std::nullopt;
    }
  }
  return ToolCall{std::string(name), std::move(object)};
}

std::string ToolCall::rendered() const {
  std::string out(prompt_texts::callStart);
  out += name;  // names are letters, digits and "_-." only, so they need no escaping
  out += prompt_texts::callArguments;
  out += arguments.pythonText();
  out += prompt_texts::callEnd;
  return out;
}

bool ToolCall::operator==(const ToolCall& other) const {
  return canonicallyEqual(name, other.name) && arguments == other.arguments;
}

}  // namespace brisel::core
