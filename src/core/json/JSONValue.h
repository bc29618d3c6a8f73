#pragma once

// The assistant's own JSON value, used for everything a language model writes or reads: tool-call
// arguments, tool results and the tool schema lines. Unlike a general JSON library it
//  - keeps a number as the exact text it was written with, so amounts pass through unchanged;
//  - keeps an object's members in source order, duplicates included;
//  - has a lenient parser that repairs a model's usual slips (a code fence, trailing commas, text
//    after the object, up to three missing closing brackets).
// Values are immutable and share their payload, so copies are cheap and may cross threads.
//
// (The wallet's typed-data signing code has an unrelated value type of the same name in its own
// namespace.)

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::core {

class JSONValue {
 public:
  enum class Kind { boolean, number, string, array, object, null };
  using Array = std::vector<JSONValue>;
  using Member = std::pair<std::string, JSONValue>;
  using Object = std::vector<Member>;

  // Nesting deeper than this fails to parse rather than exhausting the stack.
  static constexpr std::size_t maxDepth = 256;

  JSONValue();  // null

  static JSONValue fromBool(bool value);
  // `literal` is kept as given; it should be a JSON number's text.
  static JSONValue fromNumber(std::string literal);
  static JSONValue fromString(std::string text);
  static JSONValue fromArray(Array elements);
  static JSONValue fromObject(Object members);
  static JSONValue null();

  Kind kind() const;
  bool isObject() const { return kind() == Kind::object; }

  // Payload accessors; none (or null) for a value of another kind.
  std::optional<bool> boolValue() const;
  std::optional<std::string> numberText() const;
  // The text of a `string` value.
  std::optional<std::string> string() const;
  const Array* arrayElements() const;
  const Object* objectMembers() const;

  // For an object, the value of the first member named `key`; none when there is none or this is
  // not an object. Keys compare by canonical equivalence.
  std::optional<JSONValue> operator[](std::string_view key) const;

  // Strict parse of the whole text; none on any error.
  static std::optional<JSONValue> parse(std::string_view text);
  // Parse that repairs a model's usual slips; none when the text is beyond repair.
  static std::optional<JSONValue> parseLenient(std::string_view text);

  // One-line JSON text: ", " between items, ": " after keys, numbers as written.
  std::string pythonText() const;

  // A string's JSON form (quotes and escapes; non-ASCII written as is).
  static std::string quote(std::string_view text);
  // `text` with every comma that is followed (after white space) by "}" or "]" outside strings
  // left out.
  static std::string removeTrailingCommas(std::string_view text);
  // Byte offset just past the bracket that closes the first one, outside strings; none when the
  // text ends first.
  static std::optional<std::size_t> balancedEnd(std::string_view text);

  // Structural: same kind and equal payloads; numbers by literal text, members in order.
  bool operator==(const JSONValue& other) const;

 private:
  struct Payload;
  explicit JSONValue(std::shared_ptr<const Payload> payload);
  std::shared_ptr<const Payload> payload_;
};

}  // namespace brisel::core
