#pragma once

// Strict JSON coding of stored records.
//
// A record is one JSON object with one member per field, named like the field. Required fields must
// be present, non-null and of their JSON type; optional fields may be missing or null (both read as
// none) and are never written as null. Unknown members are ignored. There are no defaults and no
// conversions: a number in a text field, a string in a number field or 0/1 in a flag all fail.
//
// A tagged variant (an enum with payloads) is an object with exactly one member named after its
// case; its value is the payload object: labelled payloads by label, a single unlabelled payload as
// "_0", a case without payload as {}. Members with other names are ignored, and exactly one case
// member must be present.
//
// Records opt in with ADL functions in their own namespace:
//   void to_json(core::Json&, const Record&);       // usually through ObjectWriter
//   void from_json(const core::Json&, Record&);     // usually through ObjectReader
// Every failure is a DecodingError (or EncodingError) that names what was wrong and where.

#include "platform/Date.h"
#include "platform/Uuid.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace brisel::core {

using Json = nlohmann::json;

// Why a JSON value could not be read, and where (the path of member names and indices from the
// outermost value). what() is the description followed by the path.
class DecodingError : public std::runtime_error {
 public:
  enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

  DecodingError(Kind kind, std::string description, std::vector<std::string> codingPath = {});

  Kind kind() const { return kind_; }
  const std::string& description() const { return description_; }
  const std::vector<std::string>& codingPath() const { return codingPath_; }
  std::string pathString() const;

  // The same error seen from one level further out: `component` is a member name or "[index]".
  DecodingError nestedIn(std::string component) const;

 private:
  Kind kind_;
  std::string description_;
  std::vector<std::string> codingPath_;
};

// A value that has no JSON form (a NaN or infinite number).
class EncodingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Names of a plain enumeration (a kind without payload), written as a JSON string of its name.
// Specialise with `static constexpr std::array<std::pair<E, std::string_view>, N> names{...}` and
// `static constexpr std::string_view typeName`.
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumNames<E>::names;
  EnumNames<E>::typeName;
};

template <NamedEnum E>
constexpr std::string_view enumName(E value) {
  for (const auto& [v, name] : EnumNames<E>::names) {
    if (v == value) return name;
  }
  return {};
}

// Exact, case-sensitive match with one of the names; anything else gives no value.
template <NamedEnum E>
constexpr std::optional<E> enumFromName(std::string_view name) {
  for (const auto& [v, n] : EnumNames<E>::names) {
    if (n == name) return v;
  }
  return std::nullopt;
}

// A case of a tagged variant: a struct with `static constexpr std::string_view kind` whose own
// to_json/from_json write and read the payload object.
template <class T>
concept TaggedCase = requires {
  { T::kind } -> std::convertible_to<std::string_view>;
};

template <class T>
struct IsTaggedVariant : std::false_type {};
template <TaggedCase... Cases>
struct IsTaggedVariant<std::variant<Cases...>> : std::true_type {};
template <class T>
concept TaggedVariant = IsTaggedVariant<T>::value;

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class T, class C, class A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};

std::string jsonTypeName(const Json& j);
[[noreturn]] void throwTypeMismatch(std::string_view expected, const Json& found);
}  // namespace detail

template <class T>
T decode(const Json& j);
template <class T>
Json encode(const T& value);

// Runs `body`, re-throwing any DecodingError one path component further out.
template <class F>
decltype(auto) nestedDecode(std::string component, F&& body) {
  try {
    return std::forward<F>(body)();
  } catch (const DecodingError& e) {
    throw e.nestedIn(std::move(component));
  }
}

template <TaggedVariant V>
V decodeTagged(const Json& j);
template <TaggedVariant V>
Json encodeTagged(const V& v);

// Reads the members of one JSON object. Construction fails unless the value is an object.
class ObjectReader {
 public:
  explicit ObjectReader(const Json& j);

  // The member must be present, non-null and read as T.
  template <class T>
  T required(std::string_view key) const {
    const Json* member = find(key);
    if (!member) {
      throw DecodingError(DecodingError::Kind::keyNotFound,
                          "No value associated with key \"" + std::string(key) + "\".");
    }
    if (member->is_null()) {
      throw DecodingError(DecodingError::Kind::valueNotFound, "Expected a value but found null instead.",
                          {std::string(key)});
    }
    return nestedDecode(std::string(key), [&] { return decode<T>(*member); });
  }

  // A missing or null member gives none; anything else must read as T.
  template <class T>
  std::optional<T> optional(std::string_view key) const {
    const Json* member = find(key);
    if (!member || member->is_null()) return std::nullopt;
    return nestedDecode(std::string(key), [&] { return decode<T>(*member); });
  }

  bool contains(std::string_view key) const { return find(key) != nullptr; }
  const Json& json() const { return json_; }

 private:
  const Json* find(std::string_view key) const;
  const Json& json_;
};

// Builds one JSON object; optional fields that hold none are left out.
class ObjectWriter {
 public:
  template <class T>
  ObjectWriter& put(std::string_view key, const T& value) {
    json_[std::string(key)] = encode(value);
    return *this;
  }
  template <class T>
  ObjectWriter& put(std::string_view key, const std::optional<T>& value) {
    if (value) json_[std::string(key)] = encode(*value);
    return *this;
  }
  Json take() { return std::move(json_); }

 private:
  Json json_ = Json::object();
};

// The payload of a case with one unlabelled value: {"_0": value}.
template <class T>
Json encodeUnlabelled(const T& value) {
  return ObjectWriter().put("_0", value).take();
}
template <class T>
T decodeUnlabelled(const Json& j) {
  return ObjectReader(j).required<T>("_0");
}

// ---- implementation of the generic coders ----

namespace detail {
template <class I>
I decodeInteger(const Json& j, std::string_view typeName) {
  if (j.is_number_unsigned()) {
    const auto v = j.get<std::uint64_t>();
    if (v <= static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return static_cast<I>(v);
  } else if (j.is_number_integer()) {
    const auto v = j.get<std::int64_t>();
    if (std::cmp_greater_equal(v, std::numeric_limits<I>::min()) &&
        std::cmp_less_equal(v, std::numeric_limits<I>::max())) {
      return static_cast<I>(v);
    }
  } else if (j.is_number_float()) {
    // A whole number written with a fraction part (3.0) is still that whole number.
    const double d = j.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && d >= static_cast<double>(std::numeric_limits<I>::min()) &&
        d < std::ldexp(1.0, std::numeric_limits<I>::digits)) {
      return static_cast<I>(d);
    }
  } else {
    throwTypeMismatch(typeName, j);
  }
  throw DecodingError(DecodingError::Kind::dataCorrupted,
                      "Number " + j.dump() + " does not fit in " + std::string(typeName) + ".");
}

template <class I>
constexpr std::string_view integerName() {
  if constexpr (std::is_same_v<I, std::int64_t>)
    return "Int";
  else if constexpr (std::is_same_v<I, std::uint64_t>)
    return "UInt64";
  else if constexpr (std::is_same_v<I, std::int32_t>)
    return "Int32";
  else if constexpr (std::is_same_v<I, std::uint32_t>)
    return "UInt32";
  else if constexpr (std::is_same_v<I, std::int16_t>)
    return "Int16";
  else if constexpr (std::is_same_v<I, std::uint16_t>)
    return "UInt16";
  else if constexpr (std::is_same_v<I, std::uint8_t>)
    return "UInt8";
  else
    return "Integer";
}
}  // namespace detail

template <class T>
T decode(const Json& j) {
  if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) detail::throwTypeMismatch("String", j);
    return j.get<std::string>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) detail::throwTypeMismatch("Bool", j);
    return j.get<bool>();
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) detail::throwTypeMismatch("Double", j);
    const double d = j.get<double>();
    if (!std::isfinite(d)) {
      throw DecodingError(DecodingError::Kind::dataCorrupted,
                          "Number " + j.dump() + " does not fit in Double.");
    }
    return static_cast<T>(d);
  } else if constexpr (std::is_integral_v<T>) {
    return detail::decodeInteger<T>(j, detail::integerName<T>());
  } else if constexpr (NamedEnum<T>) {
    if (!j.is_string()) detail::throwTypeMismatch("String", j);
    const auto& name = j.get_ref<const std::string&>();
    if (auto v = enumFromName<T>(name)) return *v;
    throw DecodingError(
        DecodingError::Kind::dataCorrupted,
        "Cannot initialize " + std::string(EnumNames<T>::typeName) + " from invalid String value " + name);
  } else if constexpr (std::is_same_v<T, platform::Uuid>) {
    if (!j.is_string()) detail::throwTypeMismatch("String", j);
    if (auto u = platform::Uuid::parse(j.get_ref<const std::string&>())) return *u;
    throw DecodingError(DecodingError::Kind::dataCorrupted,
                        "Attempted to decode UUID from invalid UUID string.");
  } else if constexpr (std::is_same_v<T, platform::Date>) {
    return platform::Date{decode<double>(j)};
  } else if constexpr (detail::IsOptional<T>::value) {
    if (j.is_null()) return T{};
    return T{decode<typename T::value_type>(j)};
  } else if constexpr (detail::IsVector<T>::value) {
    if (!j.is_array()) detail::throwTypeMismatch("Array", j);
    T out;
    out.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      out.push_back(
          nestedDecode("[" + std::to_string(i) + "]", [&] { return decode<typename T::value_type>(j[i]); }));
    }
    return out;
  } else if constexpr (detail::IsStringMap<T>::value) {
    if (!j.is_object()) detail::throwTypeMismatch("Dictionary", j);
    T out;
    for (auto it = j.begin(); it != j.end(); ++it) {
      out.emplace(it.key(),
                  nestedDecode(it.key(), [&] { return decode<typename T::mapped_type>(it.value()); }));
    }
    return out;
  } else if constexpr (TaggedVariant<T>) {
    return decodeTagged<T>(j);
  } else {
    T value{};
    from_json(j, value);  // found by argument-dependent lookup in the record's namespace
    return value;
  }
}

template <class T>
Json encode(const T& value) {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool>) {
    return Json(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(value)) {
      throw EncodingError("Unable to encode " +
                          std::string(std::isnan(value) ? "Double.nan" : "Double.infinity") +
                          " directly in JSON.");
    }
    return Json(static_cast<double>(value));
  } else if constexpr (std::is_integral_v<T>) {
    return Json(value);
  } else if constexpr (NamedEnum<T>) {
    return Json(std::string(enumName(value)));
  } else if constexpr (std::is_same_v<T, platform::Uuid>) {
    return Json(value.uuidString());
  } else if constexpr (std::is_same_v<T, platform::Date>) {
    return encode(value.secondsSinceReferenceDate);
  } else if constexpr (detail::IsOptional<T>::value) {
    return value ? encode(*value) : Json(nullptr);
  } else if constexpr (detail::IsVector<T>::value) {
    Json out = Json::array();
    for (const auto& element : value) out.push_back(encode(element));
    return out;
  } else if constexpr (detail::IsStringMap<T>::value) {
    Json out = Json::object();
    for (const auto& [k, v] : value) out[k] = encode(v);
    return out;
  } else if constexpr (TaggedVariant<T>) {
    return encodeTagged(value);
  } else {
    Json j;
    to_json(j, value);  // found by argument-dependent lookup in the record's namespace
    return j;
  }
}

template <TaggedVariant V>
V decodeTagged(const Json& j) {
  if (!j.is_object()) detail::throwTypeMismatch("Dictionary", j);
  std::optional<V> result;
  std::size_t present = 0;
  const auto tryCase = [&]<class Case>(std::type_identity<Case>) {
    const auto it = j.find(std::string(Case::kind));
    if (it == j.end()) return;
    ++present;
    if (present > 1) return;
    result.emplace(std::in_place_type<Case>, nestedDecode(std::string(Case::kind), [&] {
                     if (!it->is_object()) detail::throwTypeMismatch("Dictionary", *it);
                     return decode<Case>(*it);
                   }));
  };
  [&]<class... Cases>(std::type_identity<std::variant<Cases...>>) {
    (tryCase(std::type_identity<Cases>{}), ...);
  }(std::type_identity<V>{});
  if (present != 1) {
    throw DecodingError(DecodingError::Kind::typeMismatch, "Invalid number of keys found, expected one.");
  }
  return std::move(*result);
}

template <TaggedVariant V>
Json encodeTagged(const V& v) {
  return std::visit(
      []<class Case>(const Case& c) {
        Json j = Json::object();
        j[std::string(Case::kind)] = encode(c);
        return j;
      },
      v);
}

// Reads JSON text and decodes it; malformed text is a dataCorrupted error.
template <class T>
T decodeText(std::string_view text) {
  Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) {
    throw DecodingError(DecodingError::Kind::dataCorrupted, "The given data was not valid JSON.");
  }
  return decode<T>(j);
}

// Compact JSON text of a value.
template <class T>
std::string encodeText(const T& value) {
  return encode(value).dump();
}

}  // namespace brisel::core
