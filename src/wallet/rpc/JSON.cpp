/*
 * Converts between JSON text and the variant-based JSON value, using nlohmann::json as the
 * go-between in both directions. Parsing builds a nlohmann tree and copies it over level by level;
 * writing rebuilds such a tree and lets nlohmann print it. The readers answer a kind mismatch with
 * an empty result instead of throwing, so callers can probe a node's answer step by step.
 */
#include "wallet/rpc/JSON.h"

#include "core/json/JsonCoding.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace brisel::wallet {

JSON JSON::object(std::initializer_list<std::pair<const std::string, JSON>> members) {
  Object out;
  // Elements of an initializer_list are const, so each value is copied here; moving from them is
  // not possible.
  for (const auto& [key, value] : members) out.insert_or_assign(key, value);
  return JSON(std::move(out));
}

// The pointer leads into this value's own storage, so it must not outlive the value or a change to
// it.
const JSON* JSON::operator[](std::string_view key) const {
  const auto* members = object();
  if (!members) return nullptr;
  auto it = members->find(std::string(key));
  return it == members->end() ? nullptr : &it->second;
}

const JSON* JSON::operator[](std::int64_t index) const {
  const auto* items = array();
  if (!items || index < 0 || index >= static_cast<std::int64_t>(items->size())) return nullptr;
  return &(*items)[static_cast<std::size_t>(index)];
}

std::optional<std::string> JSON::string() const {
  if (const auto* s = std::get_if<std::string>(&value_)) return *s;
  return std::nullopt;
}

std::optional<bool> JSON::boolean() const {
  if (const auto* b = std::get_if<bool>(&value_)) return *b;
  return std::nullopt;
}

std::optional<double> JSON::number() const {
  if (const auto* d = std::get_if<double>(&value_)) return *d;
  return std::nullopt;
}

std::optional<std::int64_t> JSON::integer() const {
  const auto* d = std::get_if<double>(&value_);
  // 3.0 passes, while 2.5 truncates to 2 and is refused.
  if (!d || !std::isfinite(*d) || std::trunc(*d) != *d) return std::nullopt;
  // [-2^63, 2^63): both bounds are exact doubles.
  if (*d < -9223372036854775808.0 || *d >= 9223372036854775808.0) return std::nullopt;
  // The range test has to come first: casting a double outside the int64_t range is undefined
  // behaviour.
  return static_cast<std::int64_t>(*d);
}

namespace {

JSON fromNlohmann(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null: return JSON();
    case nlohmann::json::value_t::boolean: return JSON(j.get<bool>());
    // Integers beyond 2^53 are rounded here: 9007199254740993 becomes 9007199254740992.
    case nlohmann::json::value_t::number_integer: return JSON(static_cast<double>(j.get<std::int64_t>()));
    case nlohmann::json::value_t::number_unsigned: return JSON(static_cast<double>(j.get<std::uint64_t>()));
    case nlohmann::json::value_t::number_float: return JSON(j.get<double>());
    case nlohmann::json::value_t::string: return JSON(j.get<std::string>());
    case nlohmann::json::value_t::array: {
      JSON::Array items;
      items.reserve(j.size());
      for (const auto& e : j) items.push_back(fromNlohmann(e));
      return JSON(std::move(items));
    }
    case nlohmann::json::value_t::object: {
      JSON::Object members;
      for (const auto& [key, value] : j.items()) members.insert_or_assign(key, fromNlohmann(value));
      return JSON(std::move(members));
    }
    default: return JSON();  // binary and discarded values never come out of the text parser
  }
}

nlohmann::json toNlohmann(const JSON& value) {
  switch (value.kind()) {
    case JSON::Kind::null: return nullptr;
    case JSON::Kind::boolean: return *value.boolean();
    case JSON::Kind::number: {
      const double d = *value.number();
      // nlohmann would otherwise write NaN or infinity as null without an error.
      if (!std::isfinite(d)) throw core::EncodingError("A number that is not finite can't be written as JSON.");
      // 9e15 lies below 2^53, so the cast is exact: 5.0 is written as 5, not 5.0.
      if (std::round(d) == d && std::fabs(d) < 9e15) return static_cast<std::int64_t>(d);
      return d;
    }
    case JSON::Kind::string: return *value.string();
    case JSON::Kind::array: {
      // Starting from an explicit array keeps an empty one as [] instead of null.
      auto out = nlohmann::json::array();
      for (const auto& e : *value.array()) out.push_back(toNlohmann(e));
      return out;
    }
    case JSON::Kind::object: {
      auto out = nlohmann::json::object();
      for (const auto& [key, member] : *value.object()) out[key] = toNlohmann(member);
      return out;
    }
  }
  return nullptr;
}

}  // namespace

JSON JSON::parse(std::string_view text) { return fromNlohmann(nlohmann::json::parse(text)); }

// nlohmann's default object sorts its keys, so the text does not depend on the unordered map's
// order.
std::string JSON::dump() const { return toNlohmann(*this).dump(); }

}  // namespace brisel::wallet
