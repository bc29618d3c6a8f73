/*
 * Turns JSON trees, in sorted or insertion order, into text once the whole tree has passed a
 * check. The public overloads forward to shared templates: a recursive walk tests strings, member
 * names and numbers, and only a tree that passes reaches the library's writer. Whole-number
 * conversion happens on a copy before writing, while slash escaping runs over the finished text.
 */
#include "core/json/SafeJSON.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace brisel::core {

namespace {

bool validUtf8(std::string_view s) {
  std::size_t i = 0;
  const auto n = s.size();
  while (i < n) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t need = 0;
    // Only the first continuation byte has a narrowed range. E0 80 80 fails because 0x80 is below
    // 0xA0 (an overlong form), and F4 90 80 80 fails because it would lie past U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    for (std::size_t k = 1; k <= need; ++k) {
      // A sequence cut off by the end of the string is invalid, so a lone C3 at the end fails here
      // instead of being read past.
      if (i + k >= n) return false;
      const auto c = static_cast<unsigned char>(s[i + k]);
      if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return false;
    }
    i += need + 1;
  }
  return true;
}

template <class J>
bool validValue(const J& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::boolean:
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return true;
    case nlohmann::json::value_t::number_float:
      // JSON has no form for NaN or the infinities, and the library would write them as null.
      return std::isfinite(value.template get<double>());
    case nlohmann::json::value_t::string:
      return validUtf8(value.template get_ref<const std::string&>());
    case nlohmann::json::value_t::array:
      for (const auto& element : value) {
        if (!validValue(element)) return false;
      }
      return true;
    case nlohmann::json::value_t::object:
      for (const auto& [key, element] : value.items()) {
        if (!validUtf8(key) || !validValue(element)) return false;
      }
      return true;
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::discarded:
      return false;
  }
  return false;
}

template <class J>
bool validTree(const J& value) {
  return (value.is_object() || value.is_array()) && validValue(value);
}

// Whole floating-point numbers that a double holds exactly become integers, at every level.
template <class J>
void makeWholeNumbersIntegers(J& value) {
  if (value.is_number_float()) {
    const double x = value.template get<double>();
    // 3.0 becomes 3 and -0.0 becomes 0, while 2.5 stays. The bound also keeps the cast within the
    // range of int64_t.
    if (x == std::trunc(x) && std::fabs(x) < 9007199254740992.0) value = static_cast<std::int64_t>(x);
  } else if (value.is_structured()) {
    for (auto& element : value) makeWholeNumbersIntegers(element);
  }
}

// A "/" only ever stands inside a string of JSON text, so every one of them can be escaped.
std::string escapeSlashes(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '/') out += '\\';
    out += c;
  }
  return out;
}

template <class J>
std::string write(const J& value, JSONWritingOptions options) {
  // The check comes before the copy and the recursion below, which can therefore count on finite
  // numbers.
  if (!validTree(value)) throw InvalidJSONValue();
  // An indent of -1 is the library's compact form, all on one line.
  const int indent = options.prettyPrinted ? 2 : -1;
  std::string text;
  if (options.bareWholeNumbers) {
    // The caller's tree is const, so the conversion needs its own copy.
    J copy = value;
    makeWholeNumbersIntegers(copy);
    text = options.sortedKeys ? nlohmann::json(copy).dump(indent) : copy.dump(indent);
  } else if (options.sortedKeys) {
    // nlohmann::json keeps its members in byte order of their names, at every level.
    text = nlohmann::json(value).dump(indent);
  } else {
    text = value.dump(indent);
  }
  return options.escapedSlashes ? escapeSlashes(std::move(text)) : text;
}

}  // namespace

bool isValidJSONObject(const nlohmann::json& value) { return validTree(value); }
bool isValidJSONObject(const nlohmann::ordered_json& value) { return validTree(value); }

std::string safeData(const nlohmann::json& value, JSONWritingOptions options) {
  return write(value, options);
}
std::string safeData(const nlohmann::ordered_json& value, JSONWritingOptions options) {
  return write(value, options);
}

}  // namespace brisel::core
