#pragma once

// The plain JSON value of typed-data documents and dapp parameters: numbers are doubles and objects
// unordered. (The core module's lenient value, which keeps number text and key order, is another
// type and never mixes with this one.)

#include <cstddef>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace brisel::wallet {

class JSONValue {
 public:
  using Array = std::vector<JSONValue>;
  using Object = std::map<std::string, JSONValue>;  // key order carries no meaning
  enum class Kind { string, number, boolean, array, object, null };

  JSONValue() : value_(nullptr) {}
  static JSONValue string(std::string text) { return JSONValue(std::in_place_index<0>, std::move(text)); }
  static JSONValue number(double value) { return JSONValue(std::in_place_index<1>, value); }
  static JSONValue boolean(bool value) { return JSONValue(std::in_place_index<2>, value); }
  static JSONValue array(Array items) { return JSONValue(std::in_place_index<3>, std::move(items)); }
  static JSONValue object(Object members) { return JSONValue(std::in_place_index<4>, std::move(members)); }
  static JSONValue null() { return JSONValue(); }

  // From a value of the JSON parser: strings, booleans, numbers (as doubles), arrays and objects map
  // to their cases; null and anything else give null.
  static JSONValue fromAny(const nlohmann::json& value);

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  // The text of a string, or a number rounded to a whole value and written without exponent or
  // decimal point ("%.0f"); nothing for the other cases.
  std::optional<std::string> stringValue() const;
  std::optional<bool> boolValue() const;
  const std::string* text() const { return std::get_if<0>(&value_); }
  const double* numberValue() const { return std::get_if<1>(&value_); }
  const Array* arrayValue() const { return std::get_if<3>(&value_); }
  const Object* objectValue() const { return std::get_if<4>(&value_); }
  bool isNull() const { return value_.index() == 5; }

  bool operator==(const JSONValue&) const = default;
  std::size_t hash() const;

 private:
  using Storage = std::variant<std::string, double, bool, Array, Object, std::nullptr_t>;
  template <std::size_t I, class T>
  JSONValue(std::in_place_index_t<I> index, T&& value) : value_(index, std::forward<T>(value)) {}
  Storage value_;
};

// "%.0f" of a double: the whole number nearest to it, no exponent, no decimal point.
std::string formatWhole(double value);

}  // namespace brisel::wallet

template <>
struct std::hash<brisel::wallet::JSONValue> {
  std::size_t operator()(const brisel::wallet::JSONValue& v) const { return v.hash(); }
};
