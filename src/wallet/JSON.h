#pragma once

// The wallet's JSON: chain RPC requests and answers, HTTP answers, typed-data documents and dapp
// parameters. It is nlohmann's value with members kept in the order they were written, so what a
// node or a dapp sees follows the order the wallet built, and 64-bit integers stay exact.
//
// Text from outside is read with `readJSON`, which caps nesting before the parser goes deeper and,
// for typed data, keeps integers of any size exact.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::wallet {

using JSON = nlohmann::ordered_json;

struct JSONReadOptions {
  // Containers (arrays and objects) that may be open at once; the outermost counts as one.
  std::size_t maxDepth = 128;
  // Integers beyond 64 bits, and number literals such as 1e21 or 2.0 whose value is a whole number,
  // become exact values: a 64-bit integer when one holds them, else their decimal text (a string).
  // So a number read as a floating-point value always has a fraction. Integers of more than
  // kMaxIntegerDigits digits are refused. Off: such numbers are doubles, as the parser gives them.
  bool exactIntegers = false;
  // Refuses an object that names one member twice (readers would disagree on which one counts).
  bool refuseDuplicateKeys = false;
};

inline constexpr std::size_t kMaxIntegerDigits = 100;

// Reads one JSON value from text. Malformed text throws the parser's own exception
// (nlohmann::json::parse_error); nesting deeper than `options.maxDepth`, a repeated member (when
// refused) or an integer that is too long throws WalletError::badResponse, before anything deeper is read.
JSON readJSON(std::string_view text, const JSONReadOptions& options = {});

// Writes compact JSON text. Throws core::EncodingError for a number that is not finite or text that
// is not UTF-8, instead of writing something else than the value.
std::string writeJSON(const JSON& value);

// The member `key` of an object; nullptr for a missing member or a value that is no object.
const JSON* member(const JSON& value, std::string_view key);

// A whole number that fits a signed 64-bit integer (an integer, or a double with no fraction); text is
// never converted.
std::optional<std::int64_t> integerOf(const JSON& value);

}  // namespace brisel::wallet
