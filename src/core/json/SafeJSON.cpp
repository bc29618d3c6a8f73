#include "core/json/SafeJSON.h"

#include <cmath>
#include <string_view>

namespace brisel::core {

namespace {

bool validUtf8(std::string_view s) {
  std::size_t i = 0;
  const auto n = s.size();
  while (i < n) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t need = 0;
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

template <class J>
std::string write(const J& value, JSONWritingOptions options) {
  if (!validTree(value)) throw InvalidJSONValue();
  const int indent = options.prettyPrinted ? 2 : -1;
  if constexpr (std::is_same_v<J, nlohmann::ordered_json>) {
    // nlohmann::json keeps its members in byte order of their names, at every level.
    if (options.sortedKeys) return nlohmann::json(value).dump(indent);
  }
  return value.dump(indent);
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
