#include "wallet/JSON.h"

#include "core/json/JsonCoding.h"
#include "wallet/WalletError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace brisel::wallet {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal digits (after a '-' when negative) of a number literal whose value is a whole number;
// nothing when it has a fraction. The parser has already checked the literal's grammar.
std::optional<std::string> wholeDigits(std::string_view literal) {
  bool negative = false;
  if (!literal.empty() && literal.front() == '-') {
    negative = true;
    literal.remove_prefix(1);
  }
  std::string digits;
  long long exponent = 0;
  std::size_t i = 0;
  while (i < literal.size() && isDigit(literal[i])) digits += literal[i++];
  // The parser hands over its literal with the point swapped for the C locale's decimal mark (the
  // desktop's "," once the toolkit has set the locale): the grammar allows nothing else here.
  if (i < literal.size() && literal[i] != 'e' && literal[i] != 'E') {
    ++i;
    while (i < literal.size() && isDigit(literal[i])) {
      digits += literal[i++];
      --exponent;
    }
  }
  if (i < literal.size() && (literal[i] == 'e' || literal[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < literal.size() && (literal[i] == '+' || literal[i] == '-'))
      negativeExponent = literal[i++] == '-';
    long long e = 0;
    // Saturates far beyond any length accepted below, so a long exponent cannot overflow.
    for (; i < literal.size() && isDigit(literal[i]); ++i)
      e = std::min(e * 10 + (literal[i] - '0'), 1'000'000'000LL);
    exponent += negativeExponent ? -e : e;
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return std::string("0");  // -0 and 0.000 are zero
  digits.erase(0, first);
  while (exponent < 0 && digits.back() == '0') {
    digits.pop_back();
    ++exponent;
  }
  if (exponent < 0) return std::nullopt;
  if (digits.size() + static_cast<unsigned long long>(exponent) > kMaxIntegerDigits) {
    throw WalletError::badResponse("a number has more than " + std::to_string(kMaxIntegerDigits) + " digits");
  }
  digits.append(static_cast<std::size_t>(exponent), '0');
  return negative ? "-" + digits : digits;
}

// Builds the value from the parser's events, refusing what the options refuse before it is read.
// The parser itself keeps its own stack on the heap and never recurses.
class Builder {
 public:
  using number_integer_t = JSON::number_integer_t;
  using number_unsigned_t = JSON::number_unsigned_t;
  using number_float_t = JSON::number_float_t;
  using string_t = JSON::string_t;
  using binary_t = JSON::binary_t;

  explicit Builder(const JSONReadOptions& options) : options_(options) {}

  JSON take() { return std::move(root_); }

  bool null() { return put(nullptr); }
  bool boolean(bool value) { return put(value); }
  bool number_integer(number_integer_t value) { return put(value); }
  bool number_unsigned(number_unsigned_t value) { return put(value); }
  bool number_float(number_float_t value, const string_t& literal) {
    if (!options_.exactIntegers) return put(value);
    const auto digits = wholeDigits(literal);
    if (!digits) return put(value);
    const char* begin = digits->data();
    const char* end = begin + digits->size();
    if (digits->front() == '-') {
      number_integer_t whole = 0;
      if (auto [at, ec] = std::from_chars(begin, end, whole); ec == std::errc() && at == end)
        return put(whole);
    } else {
      number_unsigned_t whole = 0;
      if (auto [at, ec] = std::from_chars(begin, end, whole); ec == std::errc() && at == end)
        return put(whole);
    }
    return put(*digits);
  }
  bool string(string_t& value) { return put(std::move(value)); }
  bool binary(binary_t& value) { return put(JSON::binary(std::move(value))); }

  bool start_object(std::size_t) { return open(JSON::object()); }
  bool key(string_t& name) {
    if (options_.refuseDuplicateKeys && !keys_.back().insert(name).second) {
      throw WalletError::badResponse("an object names the member \"" + name.substr(0, 64) + "\" twice");
    }
    pending_ = &(*stack_.back())[name];
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(JSON::array()); }
  bool end_array() { return close(); }

  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }

 private:
  JSON* place(JSON&& value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    JSON& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(value));
      return &top.back();
    }
    *pending_ = std::move(value);
    return pending_;
  }
  bool put(JSON&& value) {
    place(std::move(value));
    return true;
  }
  bool open(JSON&& container) {
    if (stack_.size() >= options_.maxDepth) {
      throw WalletError::badResponse("JSON nested deeper than " + std::to_string(options_.maxDepth) +
                                     " levels");
    }
    stack_.push_back(place(std::move(container)));
    if (options_.refuseDuplicateKeys) keys_.emplace_back();
    return true;
  }
  bool close() {
    stack_.pop_back();
    if (options_.refuseDuplicateKeys) keys_.pop_back();
    return true;
  }

  const JSONReadOptions& options_;
  JSON root_;
  std::vector<JSON*> stack_;  // the open containers; a parent is not written to while a child is open
  std::vector<std::unordered_set<std::string>> keys_;
  JSON* pending_ = nullptr;  // the member named by the last key
};

void checkWritable(const JSON& value) {
  switch (value.type()) {
    case JSON::value_t::number_float:
      if (!std::isfinite(value.get<double>())) {
        throw core::EncodingError("A number that is not finite can't be written as JSON.");
      }
      break;
    case JSON::value_t::array:
    case JSON::value_t::object:
      for (const auto& item : value) checkWritable(item);
      break;
    default:
      break;
  }
}

}  // namespace

JSON readJSON(std::string_view text, const JSONReadOptions& options) {
  Builder builder(options);
  JSON::sax_parse(text.begin(), text.end(), &builder);
  return builder.take();
}

std::string writeJSON(const JSON& value) {
  checkWritable(value);
  try {
    return value.dump();
  } catch (const JSON::type_error&) {
    throw core::EncodingError("Text that is not UTF-8 can't be written as JSON.");
  }
}

const JSON* member(const JSON& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto it = value.find(key);
  return it == value.end() ? nullptr : &*it;
}

std::optional<std::int64_t> integerOf(const JSON& value) {
  switch (value.type()) {
    case JSON::value_t::number_integer:
      return value.get<std::int64_t>();
    case JSON::value_t::number_unsigned: {
      const auto u = value.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
      return static_cast<std::int64_t>(u);
    }
    case JSON::value_t::number_float: {
      const double d = value.get<double>();
      if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
      // [-2^63, 2^63): both bounds are exact doubles.
      if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
      return static_cast<std::int64_t>(d);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace brisel::wallet
