#pragma once

// Encoding of loosely built JSON value trees (request bodies) that refuses, with an ordinary error,
// any tree that has no faithful JSON text instead of letting the writer emit something else.

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace brisel::core {

// A value tree that cannot be encoded as JSON. Its text is shown to the user unchanged.
class InvalidJSONValue : public std::runtime_error {
 public:
  InvalidJSONValue() : std::runtime_error("Couldn't encode the request.") {}
  std::string description() const { return what(); }
};

struct JSONWritingOptions {
  bool prettyPrinted = false;     // two-space indentation
  bool sortedKeys = false;        // object members in byte order of their names, at every level
  bool escapedSlashes = false;    // every "/" inside a string written as "\/"
  bool bareWholeNumbers = false;  // a whole floating-point number below 2^53 written without ".0"
};

// Whether `value` can be written as JSON text: an object or an array at the top, strings and member
// names in valid UTF-8, finite numbers, and no binary or discarded values anywhere.
bool isValidJSONObject(const nlohmann::json& value);
bool isValidJSONObject(const nlohmann::ordered_json& value);

// The JSON text of `value`. Throws InvalidJSONValue when isValidJSONObject() is false; otherwise any
// error of the writer passes through unchanged.
std::string safeData(const nlohmann::json& value, JSONWritingOptions options = {});
std::string safeData(const nlohmann::ordered_json& value, JSONWritingOptions options = {});

}  // namespace brisel::core
