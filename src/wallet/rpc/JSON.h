#pragma once

// The JSON value of chain RPC and HTTP answers: every number is a double and objects are unordered.
// Chain quantities above 2^53 therefore travel as hexadecimal strings, never as numbers.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace brisel::wallet {

class JSON {
 public:
  using Array = std::vector<JSON>;
  using Object = std::unordered_map<std::string, JSON>;
  enum class Kind { boolean, number, string, array, object, null };

  JSON() : value_(nullptr) {}
  JSON(std::nullptr_t) : value_(nullptr) {}
  JSON(bool value) : value_(value) {}
  JSON(double value) : value_(value) {}
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
  JSON(I value) : value_(static_cast<double>(value)) {}
  JSON(const char* text) : value_(std::string(text)) {}
  JSON(std::string text) : value_(std::move(text)) {}
  JSON(std::string_view text) : value_(std::string(text)) {}
  JSON(Array items) : value_(std::move(items)) {}
  JSON(Object members) : value_(std::move(members)) {}

  // Literal forms: an array, and an object whose repeated keys keep their last value.
  static JSON array(std::initializer_list<JSON> items) { return JSON(Array(items)); }
  static JSON object(std::initializer_list<std::pair<const std::string, JSON>> members);

  Kind kind() const { return static_cast<Kind>(value_.index()); }

  // The member `key` of an object; nullptr for a missing member or a value that is no object.
  const JSON* operator[](std::string_view key) const;
  const JSON* operator[](const char* key) const { return (*this)[std::string_view(key)]; }
  // The element at `index` of an array; nullptr when out of range or not an array.
  const JSON* operator[](std::int64_t index) const;
  const JSON* operator[](int index) const { return (*this)[static_cast<std::int64_t>(index)]; }

  std::optional<std::string> string() const;
  std::optional<bool> boolean() const;
  const Array* array() const { return std::get_if<Array>(&value_); }
  const Object* object() const { return std::get_if<Object>(&value_); }
  std::optional<double> number() const;
  // A number that is a whole value exactly representable as a signed 64-bit integer; text is never
  // converted.
  std::optional<std::int64_t> integer() const;
  bool isNull() const { return std::holds_alternative<std::nullptr_t>(value_); }

  // Reads one JSON value from text; the parser's own exception (nlohmann::json::exception) passes
  // through for malformed input.
  static JSON parse(std::string_view text);
  // Writes JSON text. Whole numbers below 9e15 in magnitude are written without fraction or exponent.
  // Throws core::EncodingError for a number that is not finite.
  std::string dump() const;

  bool operator==(const JSON&) const = default;

 private:
  std::variant<bool, double, std::string, Array, Object, std::nullptr_t> value_;
};

}  // namespace brisel::wallet
