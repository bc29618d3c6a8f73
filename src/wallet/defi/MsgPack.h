#pragma once

// MessagePack values as Hyperliquid hashes its exchange actions: strings, non-negative integers,
// flags, lists, maps whose key order is kept exactly as built, and nil. Prices and sizes travel as
// text, so there are no floating-point, negative or binary forms. Every value is written in its
// shortest form; lengths and counts above 65535 are refused rather than written in a 32-bit form
// the exchange would hash differently.

#include "platform/crypto/Digest.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace brisel::wallet {

class MsgPack {
 public:
  using Array = std::vector<MsgPack>;
  using Map = std::vector<std::pair<std::string, MsgPack>>;  // in the order built, never sorted
  enum class Kind { string, integer, boolean, array, map, null };

  MsgPack() : value_(nullptr) {}
  static MsgPack string(std::string text) { return MsgPack(std::in_place_index<0>, std::move(text)); }
  static MsgPack integer(std::uint64_t value) { return MsgPack(std::in_place_index<1>, value); }
  static MsgPack boolean(bool value) { return MsgPack(std::in_place_index<2>, value); }
  static MsgPack array(Array items) { return MsgPack(std::in_place_index<3>, std::move(items)); }
  static MsgPack map(Map entries) { return MsgPack(std::in_place_index<4>, std::move(entries)); }
  static MsgPack null() { return MsgPack(); }

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  const std::string* asString() const { return std::get_if<0>(&value_); }
  const std::uint64_t* asInteger() const { return std::get_if<1>(&value_); }
  const bool* asBoolean() const { return std::get_if<2>(&value_); }
  const Array* asArray() const { return std::get_if<3>(&value_); }
  const Map* asMap() const { return std::get_if<4>(&value_); }
  // The value of `key` in a map (the first when it repeats), or nothing.
  const MsgPack* find(std::string_view key) const;

  // The MessagePack bytes. Throws WalletError::blocked for a string, list or map past 65535 bytes or
  // elements.
  platform::Bytes encoded() const;
  // The same value as JSON for a request body; map keys keep their order, and a repeated key keeps
  // its first value.
  nlohmann::ordered_json json() const;

  bool operator==(const MsgPack&) const = default;

 private:
  using Storage = std::variant<std::string, std::uint64_t, bool, Array, Map, std::nullptr_t>;
  template <std::size_t I, class T>
  MsgPack(std::in_place_index_t<I> index, T&& value) : value_(index, std::forward<T>(value)) {}

  Storage value_;
};

}  // namespace brisel::wallet
