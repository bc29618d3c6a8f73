/*
 * Builds, parses, compares and prints immutable JSON values whose payload is shared between
 * copies. Text comes in as UTF-8, is decoded to Unicode scalars and read by a recursive descent
 * parser; strings and numbers leave it as UTF-8 again. The lenient entry point runs that same
 * parser first on the text as it stands and then on repaired versions, so a repair never bypasses
 * its checks. A parse that fails gives an empty optional.
 */
#include "core/json/JSONValue.h"

#include "core/records/Equivalence.h"
#include "platform/Hex.h"
#include "platform/Text.h"
#include "platform/Utf8.h"

#include <cstdio>
#include <variant>

namespace brisel::core {

namespace {
// A type of its own, so that the variant below can tell a number's text from a string's.
struct NumberLiteral {
  std::string text;
};
struct Null {};
}  // namespace

// The order of the alternatives must match the order of Kind, because kind() casts the variant's
// index: NumberLiteral is index 1 and so is Kind::number. A case added or moved in one needs the
// same change in the other.
struct JSONValue::Payload {
  std::variant<bool, NumberLiteral, std::string, Array, Object, Null> value;
};

// Shares the one null payload, so even a default value has payload_ set and the accessors can
// dereference it unchecked.
JSONValue::JSONValue() : JSONValue(null()) {}
JSONValue::JSONValue(std::shared_ptr<const Payload> payload) : payload_(std::move(payload)) {}

JSONValue JSONValue::fromBool(bool value) {
  static const JSONValue yes(std::make_shared<const Payload>(Payload{true}));
  static const JSONValue no(std::make_shared<const Payload>(Payload{false}));
  return value ? yes : no;
}
// The text is not checked here, and pythonText() writes it without quotes or escapes, so anything
// but a JSON number spoils the printed text.
JSONValue JSONValue::fromNumber(std::string literal) {
  return JSONValue(std::make_shared<const Payload>(Payload{NumberLiteral{std::move(literal)}}));
}
JSONValue JSONValue::fromString(std::string text) {
  return JSONValue(std::make_shared<const Payload>(Payload{std::move(text)}));
}
JSONValue JSONValue::fromArray(Array elements) {
  return JSONValue(std::make_shared<const Payload>(Payload{std::move(elements)}));
}
JSONValue JSONValue::fromObject(Object members) {
  return JSONValue(std::make_shared<const Payload>(Payload{std::move(members)}));
}
JSONValue JSONValue::null() {
  static const JSONValue shared(std::make_shared<const Payload>(Payload{Null{}}));
  return shared;
}

JSONValue::Kind JSONValue::kind() const { return static_cast<Kind>(payload_->value.index()); }

std::optional<bool> JSONValue::boolValue() const {
  if (const auto* b = std::get_if<bool>(&payload_->value)) return *b;
  return std::nullopt;
}
std::optional<std::string> JSONValue::numberText() const {
  if (const auto* n = std::get_if<NumberLiteral>(&payload_->value)) return n->text;
  return std::nullopt;
}
std::optional<std::string> JSONValue::string() const {
  if (const auto* s = std::get_if<std::string>(&payload_->value)) return *s;
  return std::nullopt;
}
// This pointer and the next one point into the shared payload, so they are valid only while some
// value holding that payload lives.
const JSONValue::Array* JSONValue::arrayElements() const { return std::get_if<Array>(&payload_->value); }
const JSONValue::Object* JSONValue::objectMembers() const { return std::get_if<Object>(&payload_->value); }

// Scans from the front, so the cost grows with the number of members. A member that holds JSON
// null gives a value of kind null, which is not the same as none.
std::optional<JSONValue> JSONValue::operator[](std::string_view key) const {
  const Object* members = objectMembers();
  if (!members) return std::nullopt;
  for (const auto& [k, v] : *members) {
    if (canonicallyEqual(k, key)) return v;
  }
  return std::nullopt;
}

bool JSONValue::operator==(const JSONValue& other) const {
  if (payload_ == other.payload_) return true;
  if (kind() != other.kind()) return false;
  switch (kind()) {
    case Kind::boolean:
      return *boolValue() == *other.boolValue();
    case Kind::number:
      // Text is compared, not numeric value: 1.0 and 1 are unequal, as are 1e2 and 100.
      return std::get<NumberLiteral>(payload_->value).text ==
             std::get<NumberLiteral>(other.payload_->value).text;
    case Kind::string:
      return canonicallyEqual(std::get<std::string>(payload_->value),
                              std::get<std::string>(other.payload_->value));
    case Kind::array:
      return *arrayElements() == *other.arrayElements();
    case Kind::object: {
      const Object& a = *objectMembers();
      const Object& b = *other.objectMembers();
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!canonicallyEqual(a[i].first, b[i].first) || !(a[i].second == b[i].second)) return false;
      }
      return true;
    }
    case Kind::null:
      return true;
  }
  return false;
}

// ---- strict parser over Unicode scalars ----

namespace {
// The position i_ is the only state that changes. parseValue and the parse methods under it start
// on the first scalar of their construct and, on success, leave i_ just past its last one.
class Parser {
 public:
  explicit Parser(std::u32string_view text) : s_(text) {}

  std::optional<JSONValue> parseDocument() {
    skipWhiteSpace();
    auto value = parseValue(0);
    if (!value) return std::nullopt;
    skipWhiteSpace();
    if (i_ != s_.size()) return std::nullopt;
    return value;
  }

 private:
  bool atEnd() const { return i_ >= s_.size(); }
  char32_t peek() const { return s_[i_]; }
  bool take(char32_t c) {
    if (atEnd() || s_[i_] != c) return false;
    ++i_;
    return true;
  }
  void skipWhiteSpace() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++i_;
  }

  std::optional<JSONValue> parseValue(std::size_t depth) {
    if (atEnd()) return std::nullopt;
    switch (peek()) {
      case '"': {
        auto text = parseString();
        if (!text) return std::nullopt;
        return JSONValue::fromString(std::move(*text));
      }
      case '{':
        // The depth counts the containers already open, objects and arrays together, so 256 nested
        // ones parse and the 257th fails. This bounds the recursion.
        return depth >= JSONValue::maxDepth ? std::nullopt : parseObject(depth + 1);
      case '[':
        return depth >= JSONValue::maxDepth ? std::nullopt : parseArray(depth + 1);
      case 't':
        return literal(U"true") ? std::optional(JSONValue::fromBool(true)) : std::nullopt;
      case 'f':
        return literal(U"false") ? std::optional(JSONValue::fromBool(false)) : std::nullopt;
      case 'n':
        return literal(U"null") ? std::optional(JSONValue::null()) : std::nullopt;
      default:
        return parseNumber();
    }
  }

  bool literal(std::u32string_view word) {
    // Near the end substr gives a shorter view, which compares unequal, so a cut-off "tru" fails
    // without reading past the text.
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }

  std::optional<JSONValue> parseObject(std::size_t depth) {
    ++i_;  // "{"
    JSONValue::Object members;
    skipWhiteSpace();
    if (take('}')) return JSONValue::fromObject(std::move(members));
    for (;;) {
      skipWhiteSpace();
      // Also reached after a comma, so {"a":1,} fails here; removeTrailingCommasIn takes such
      // commas out for the lenient parse.
      if (atEnd() || peek() != '"') return std::nullopt;
      auto key = parseString();
      if (!key) return std::nullopt;
      skipWhiteSpace();
      if (!take(':')) return std::nullopt;
      skipWhiteSpace();
      auto value = parseValue(depth);
      if (!value) return std::nullopt;
      members.emplace_back(std::move(*key), std::move(*value));
      skipWhiteSpace();
      if (take(',')) continue;
      if (take('}')) return JSONValue::fromObject(std::move(members));
      return std::nullopt;
    }
  }

  std::optional<JSONValue> parseArray(std::size_t depth) {
    ++i_;  // "["
    JSONValue::Array elements;
    skipWhiteSpace();
    if (take(']')) return JSONValue::fromArray(std::move(elements));
    for (;;) {
      skipWhiteSpace();
      auto value = parseValue(depth);
      if (!value) return std::nullopt;
      elements.push_back(std::move(*value));
      skipWhiteSpace();
      if (take(',')) continue;
      if (take(']')) return JSONValue::fromArray(std::move(elements));
      return std::nullopt;
    }
  }

  std::optional<JSONValue> parseNumber() {
    const std::size_t start = i_;
    // j runs ahead, and i_ moves only once the whole number is accepted. A fraction or exponent
    // needs at least one digit, so "1." and "1e+" fail.
    std::size_t j = i_;
    const auto digits = [&] {
      const std::size_t from = j;
      while (j < s_.size() && s_[j] >= '0' && s_[j] <= '9') ++j;
      return j > from;
    };
    if (j < s_.size() && s_[j] == '-') ++j;
    if (!digits()) return std::nullopt;
    if (j < s_.size() && s_[j] == '.') {
      ++j;
      if (!digits()) return std::nullopt;
    }
    if (j < s_.size() && (s_[j] == 'e' || s_[j] == 'E')) {
      ++j;
      if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
      if (!digits()) return std::nullopt;
    }
    i_ = j;
    return JSONValue::fromNumber(platform::utf8::encode(s_.substr(start, j - start)));
  }

  // Four hexadecimal digits at the current position, taken; none (nothing taken) otherwise.
  std::optional<char32_t> hex4() {
    if (i_ + 4 > s_.size()) return std::nullopt;
    char32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const int h = platform::hexDigitValue(s_[i_ + k]);
      if (h < 0) return std::nullopt;
      // For the digits 00e9 the value goes 0, 0, 14, 233, which is U+00E9.
      value = value * 16 + static_cast<char32_t>(h);
    }
    i_ += 4;
    return value;
  }

  std::optional<std::string> parseString() {
    ++i_;  // opening quote
    std::string out;
    for (;;) {
      if (atEnd()) return std::nullopt;
      const char32_t c = s_[i_++];
      if (c == '"') return out;
      if (c != '\\') {
        platform::utf8::append(out, c);
        continue;
      }
      if (atEnd()) return std::nullopt;
      const char32_t e = s_[i_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          platform::utf8::append(out, e);
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u': {
          const auto unit = hex4();
          if (!unit) return std::nullopt;
          platform::utf8::append(out, unicodeEscape(*unit));
          break;
        }
        default:
          return std::nullopt;
      }
    }
  }

  // The scalar of a "\u" escape whose first code unit is `unit`, reading a second escape for a
  // high surrogate. Unpaired surrogates become U+FFFD.
  char32_t unicodeEscape(char32_t unit) {
    if (unit < 0xD800 || unit > 0xDFFF) return unit;
    if (unit >= 0xDC00) return 0xFFFD;
    if (i_ + 1 < s_.size() && s_[i_] == '\\' && s_[i_ + 1] == 'u') {
      i_ += 2;
      if (const auto low = hex4()) {
        if (*low >= 0xDC00 && *low <= 0xDFFF) return 0x10000 + ((unit - 0xD800) << 10) + (*low - 0xDC00);
      }
    }
    return 0xFFFD;
  }

  // Not owned: the text must outlive the parser. The values returned own their strings and may
  // outlive the text.
  std::u32string_view s_;
  std::size_t i_ = 0;
};

bool isAnyWhiteSpace(char32_t c) { return platform::isWhiteSpace(c); }

// White space after a dropped comma stays, so [1, 2, ] becomes [1, 2 ]. Only the comma right
// before the bracket goes: [1,,] becomes [1,], which still fails to parse.
std::u32string removeTrailingCommasIn(std::u32string_view s) {
  std::u32string out;
  out.reserve(s.size());
  bool inString = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char32_t c = s[i];
    if (inString) {
      out.push_back(c);
      // The escaped scalar is copied along with its backslash, so an escaped quote does not end
      // the string and later commas in it are kept.
      if (c == '\\') {
        if (i + 1 < s.size()) out.push_back(s[++i]);
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == ',') {
      std::size_t j = i + 1;
      while (j < s.size() && isAnyWhiteSpace(s[j])) ++j;
      if (j < s.size() && (s[j] == '}' || s[j] == ']')) continue;
    }
    out.push_back(c);
  }
  return out;
}

// Gives the index just past the closer that brings the depth back to zero: 7 for {"a":1} done.
// Kinds of bracket are not matched, so {] balances too; in parseLenient the parse of the cut text
// then rejects it.
std::optional<std::size_t> balancedEndIn(std::u32string_view s) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char32_t c = s[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (--depth == 0) return i + 1;
    }
  }
  return std::nullopt;
}

std::optional<JSONValue> parseScalars(std::u32string_view s) { return Parser(s).parseDocument(); }

// Appends the missing closers of an object cut short (at most three); none when it cannot be
// closed that way.
std::optional<std::u32string> closeBrackets(std::u32string_view s) {
  // The closers still owed, innermost last: {"a":[1 leaves "}" and then "]", and appending them in
  // reverse gives {"a":[1]}.
  std::u32string stack;
  bool inString = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char32_t c = s[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{') {
      stack.push_back('}');
    } else if (c == '[') {
      stack.push_back(']');
    } else if (c == '}' || c == ']') {
      if (stack.empty() || stack.back() != c) return std::nullopt;
      stack.pop_back();
    }
  }
  // A cut inside a string is given up, because closers appended there would become part of the
  // string. An empty stack means that no bracket is missing.
  if (inString || stack.empty() || stack.size() >= 4) return std::nullopt;
  std::u32string closed(s);
  closed.append(stack.rbegin(), stack.rend());
  return closed;
}

void appendPython(std::string& out, const JSONValue& value);
}  // namespace

std::optional<JSONValue> JSONValue::parse(std::string_view text) {
  return parseScalars(platform::utf8::decode(text));
}

// Repairs go from the smallest change to the largest, and the first text that parses wins. Valid
// text is therefore returned before any comma or bracket is touched; only a code fence and outer
// white space are removed beforehand.
std::optional<JSONValue> JSONValue::parseLenient(std::string_view text) {
  std::string_view t = platform::trimmingWhiteSpace(text);
  if (t.starts_with("```")) {
    // The whole opening line goes, with any language tag after the backticks. A fence without a
    // line feed leaves empty text, which fails below.
    const std::size_t lineFeed = t.find('\n');
    t = lineFeed == std::string_view::npos ? std::string_view{}
                                           : platform::trimmingWhiteSpace(t.substr(lineFeed));
    if (t.ends_with("```")) t = platform::trimmingWhiteSpace(t.substr(0, t.size() - 3));
  }
  const std::u32string s = platform::utf8::decode(t);
  if (auto value = parseScalars(s)) return value;
  // The later repairs are for objects only. An array or bare value must parse as it stands, so
  // [1,] gives none.
  if (s.empty() || s.front() != '{') return std::nullopt;

  const std::u32string u = removeTrailingCommasIn(s);
  if (auto value = parseScalars(u)) return value;
  if (const auto end = balancedEndIn(u)) {
    if (auto value = parseScalars(std::u32string_view(u).substr(0, *end))) return value;
  }
  const auto closed = closeBrackets(u);
  if (!closed) return std::nullopt;
  // Closing can turn a last comma into a trailing one: {"a":1, has no bracket after its comma,
  // becomes {"a":1,} and only now {"a":1}.
  return parseScalars(removeTrailingCommasIn(*closed));
}

std::string JSONValue::removeTrailingCommas(std::string_view text) {
  return platform::utf8::encode(removeTrailingCommasIn(platform::utf8::decode(text)));
}

std::optional<std::size_t> JSONValue::balancedEnd(std::string_view text) {
  const std::u32string s = platform::utf8::decode(text);
  const auto end = balancedEndIn(s);
  if (!end) return std::nullopt;
  // The end was counted in scalars but is returned in bytes, so the prefix is encoded again to
  // measure it: {"a":"é"} has 9 scalars and 10 bytes.
  return platform::utf8::encode(std::u32string_view(s).substr(0, *end)).size();
}

// ---- printing ----

std::string JSONValue::quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = platform::utf8::next(text, i);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          out += escape;
        } else {
          platform::utf8::append(out, c);
        }
    }
  }
  out.push_back('"');
  return out;
}

namespace {
// Writes JSON's own words (true, false, null), so the output of a parsed value can be parsed
// again. {"a":[1,2.50]} comes out as {"a": [1, 2.50]}.
void appendPython(std::string& out, const JSONValue& value) {
  switch (value.kind()) {
    case JSONValue::Kind::boolean:
      out += *value.boolValue() ? "true" : "false";
      return;
    case JSONValue::Kind::number:
      out += *value.numberText();
      return;
    case JSONValue::Kind::string:
      out += JSONValue::quote(*value.string());
      return;
    case JSONValue::Kind::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& element : *value.arrayElements()) {
        if (!first) out += ", ";
        first = false;
        appendPython(out, element);
      }
      out.push_back(']');
      return;
    }
    case JSONValue::Kind::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [key, member] : *value.objectMembers()) {
        if (!first) out += ", ";
        first = false;
        out += JSONValue::quote(key);
        out += ": ";
        appendPython(out, member);
      }
      out.push_back('}');
      return;
    }
    case JSONValue::Kind::null:
      out += "null";
      return;
  }
}
}  // namespace

std::string JSONValue::pythonText() const {
  std::string out;
  appendPython(out, *this);
  return out;
}

}  // namespace brisel::core
