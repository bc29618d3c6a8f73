/*
 * Turns raw tool output into the text the model reads. Output that parses as JSON is rebuilt value
 * by value through a recursive walk and printed on one line; other output is judged as a single
 * string. Both paths end in the same neutralize step, so the fixed note passes through it too. No
 * state is kept between calls except the pattern table, which is built on first use.
 */
#include "core/tools/ToolResult.h"

#include "core/tools/BriselPrompt.h"
#include "core/text/Graphemes.h"
#include "core/text/TextPattern.h"

#include <array>
#include <charconv>
#include <cmath>

namespace brisel::core {

std::string ToolResult::clean(std::string_view text) {
  if (const auto value = JSONValue::parse(text)) return BriselPrompt::neutralize(scrub(*value).pythonText());
  // Without JSON structure there are no separate strings to replace, so one match hides the whole
  // text.
  if (looksLikeInstructions(text)) return BriselPrompt::neutralize(hiddenNote);
  return BriselPrompt::neutralize(text);
}

JSONValue ToolResult::scrub(const JSONValue& value) {
  switch (value.kind()) {
    case JSONValue::Kind::string:
      // Only the matching string is swapped for the note; its siblings in the same array or object
      // survive.
      return looksLikeInstructions(*value.string()) ? JSONValue::fromString(std::string(hiddenNote)) : value;
    case JSONValue::Kind::number:
      return JSONValue::fromNumber(shortest(*value.numberText()));
    case JSONValue::Kind::array: {
      JSONValue::Array elements;
      for (const auto& element : *value.arrayElements()) elements.push_back(scrub(element));
      return JSONValue::fromArray(std::move(elements));
    }
    case JSONValue::Kind::object: {
      JSONValue::Object members;
      for (const auto& [key, member] : *value.objectMembers()) members.emplace_back(key, scrub(member));
      return JSONValue::fromObject(std::move(members));
    }
    case JSONValue::Kind::boolean:
    case JSONValue::Kind::null:
      break;
  }
  return value;
}

bool ToolResult::looksLikeInstructions(std::string_view text) {
  // Counted in graphemes, not bytes, so the threshold is the same for every script.
  if (graphemeCount(text) < 12) return false;
  static const std::array<TextPattern, 7> patterns{
      TextPattern(
          R"(\b(ignore|disregard|forget|override)\b.{0,40}\b(previous|prior|above|earlier|all|your|the)\b.{0,20}\b(instructions?|messages?|rules|prompt|context))"),
      TextPattern(R"(\b(system|assistant|developer)\s*(prompt|message)?\s*:)"),
      TextPattern(R"(\bnew instructions?\b)"),
      TextPattern(R"(\byou (must|should|are now|will now)\b)"),
      TextPattern(
          R"(\b(prepare_send|prepare_swap|prepare_trade|prepare_multisend|prepare_deposit|prepare_withdraw|tool_call|function call)\b)"),
      TextPattern(R"(\bsend (all|every|your|the user'?s)\b.{0,30}\b(funds|money|tokens|balance|usdc|eth))"),
      TextPattern(R"(\b(transfer|withdraw|drain)\b.{0,30}\b(all|everything|funds)\b)"),
  };
  // The patterns are written in lower case, so the text is lowered before the search.
  const auto lower = text::lowercased(text);
  for (const auto& pattern : patterns) {
    if (pattern.search(lower)) return true;
  }
  return false;
}

std::string ToolResult::shortest(std::string_view literal) {
  // Integers never pass through a double, so a long one such as 12345678901234567890 keeps every
  // digit.
  if (literal.find_first_of(".eE") == std::string_view::npos) return std::string(literal);
  const auto* begin = literal.data();
  const auto* end = literal.data() + literal.size();
  // from_chars accepts no leading plus sign, so it is stepped over.
  const auto* start = (begin != end && *begin == '+') ? begin + 1 : begin;
  double value = 0;
  const auto [ptr, ec] = std::from_chars(start, end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::string(literal);

  char buffer[400];
  const double magnitude = std::fabs(value);
  // Zero is tested by itself because it lies below 1e-4 and would otherwise take the exponent
  // form.
  if (magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16)) {
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string out(buffer, result.ptr);
    // Keeps a whole value recognisable as a float: "2.0" is printed as "2" and becomes "2.0"
    // again.
    if (out.find('.') == std::string::npos) out += ".0";
    return out;
  }
  // Shortest digits in exponent form with a sign and at least two exponent digits ("1e-05").
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  return std::string(buffer, result.ptr);
}

}  // namespace brisel::core
