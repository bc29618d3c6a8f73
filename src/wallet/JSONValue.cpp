/*
 * Converts parser values into the wallet's variant-based value, reads them back as text or
 * booleans, and hashes them. `fromAny` and `hash` recurse through arrays and objects, so stack use
 * grows with the nesting of the input. `hash` has to agree with the defaulted equality: values
 * that compare equal must hash alike.
 */
#include "wallet/JSONValue.h"

#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>

namespace brisel::wallet {

std::string formatWhole(double value) {
  char buffer[400];  // the largest double written by %.0f has 309 digits
  // A negative value that rounds to zero keeps its sign: -0.4 gives "-0".
  const int n = std::snprintf(buffer, sizeof buffer, "%.0f", value);
  return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

JSONValue JSONValue::fromAny(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::string: return string(value.get<std::string>());
    case nlohmann::json::value_t::boolean: return boolean(value.get<bool>());
    case nlohmann::json::value_t::number_integer: return number(static_cast<double>(value.get<std::int64_t>()));
    // Above 2^53 a double can't hold every integer: 9007199254740993 becomes 9007199254740992.
    case nlohmann::json::value_t::number_unsigned:
      return number(static_cast<double>(value.get<std::uint64_t>()));
    case nlohmann::json::value_t::number_float: return number(value.get<double>());
    case nlohmann::json::value_t::array: {
      Array items;
      items.reserve(value.size());
      for (const auto& e : value) items.push_back(fromAny(e));
      return array(std::move(items));
    }
    case nlohmann::json::value_t::object: {
      Object members;
      for (const auto& [key, member] : value.items()) members.insert_or_assign(key, fromAny(member));
      return object(std::move(members));
    }
    default: return null();
  }
}

std::optional<std::string> JSONValue::stringValue() const {
  if (const auto* s = text()) return *s;
  if (const auto* d = numberValue()) return formatWhole(*d);
  return std::nullopt;
}

std::optional<bool> JSONValue::boolValue() const {
  if (const auto* b = std::get_if<2>(&value_)) return *b;
  return std::nullopt;
}

std::size_t JSONValue::hash() const {
  auto mix = [](std::size_t seed, std::size_t h) { return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); };
  // Starting from the index of the case keeps empty containers apart: an empty array gives 3, an
  // empty object 4.
  std::size_t seed = value_.index();
  // `kind()` casts the variant index, so the enumerators and the variant's alternatives must stay
  // in the same order.
  switch (kind()) {
    case Kind::string: return mix(seed, std::hash<std::string>{}(*text()));
    case Kind::number: {
      const double d = *numberValue();
      return mix(seed, std::hash<double>{}(d == 0 ? 0.0 : d));  // 0 and -0 are equal, so hash alike
    }
    case Kind::boolean: return mix(seed, *boolValue() ? 1 : 0);
    case Kind::array:
      for (const auto& e : *arrayValue()) seed = mix(seed, e.hash());
      return seed;
    case Kind::object:
      // The map iterates in key order, so objects with equal members hash alike however they were
      // built.
      for (const auto& [key, member] : *objectValue()) seed = mix(mix(seed, std::hash<std::string>{}(key)), member.hash());
      return seed;
    case Kind::null: return seed;
  }
  return seed;
}

}  // namespace brisel::wallet
