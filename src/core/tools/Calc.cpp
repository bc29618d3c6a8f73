/*
 * Evaluates an arithmetic expression in one pass and turns the result into display text.
 * evaluate() strips spaces, has ICU split the text into user-perceived characters and hands them
 * to a Parser, whose methods call each other from the loosest operator to the tightest and compute
 * as they read, with no syntax tree in between. They share one read position and one nesting
 * depth. Every refusal is a thrown Failure, and infinities and NaN may travel through the
 * arithmetic until evaluate() rejects them at the end.
 */
#include "core/tools/Calc.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace brisel::core::calc {

namespace {

// The user-perceived characters of `text`, each as its UTF-8 bytes.
std::vector<std::string> characters(std::string_view text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  UErrorCode status = U_ZERO_ERROR;
  const auto unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  std::unique_ptr<icu::BreakIterator> it(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !it) throw Failure("Expected a number");
  it->setText(unicode);
  int32_t start = it->first();
  for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
    std::string piece;
    unicode.tempSubStringBetween(start, end).toUTF8String(piece);
    out.push_back(std::move(piece));
    // Checked inside the loop so that an overlong text stops at character 4097 instead of being
    // split to its end.
    if (out.size() > maxLength) throw Failure("The expression is too long");
  }
  return out;
}

UChar32 firstScalar(const std::string& character) {
  int32_t i = 0;
  UChar32 c = 0;
  U8_NEXT(reinterpret_cast<const uint8_t*>(character.data()), i, static_cast<int32_t>(character.size()), c);
  return c;
}

// Judges by the first scalar alone, so a letter followed by combining accents still counts as a
// letter.
bool isLetter(const std::string& character) {
  const UChar32 c = firstScalar(character);
  return c >= 0 && u_isalpha(c);
}

bool isNumeric(const std::string& character) {
  const UChar32 c = firstScalar(character);
  if (c < 0) return false;
  const auto type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::string lowered(const std::string& text) {
  std::string out;
  icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

double roundHalfAway(double x) { return std::round(x); }

// Precedence is the call chain expr, term, power, unary, atom. Each method starts at the first
// unread character and leaves pos_ just behind what it consumed.
class Parser {
 public:
  explicit Parser(std::vector<std::string> chars) : chars_(std::move(chars)) {}

  double parse() {
    const double value = expr();
    // A complete value followed by more text is an error: "2pi" reads 2, then fails with
    // "Unexpected 'pi'", as there is no implied multiplication.
    if (pos_ < chars_.size()) {
      std::string rest;
      for (std::size_t i = pos_; i < chars_.size(); ++i) rest += chars_[i];
      throw Failure("Unexpected '" + rest + "'");
    }
    return value;
  }

 private:
  // Bounds the recursion: each parenthesis, argument list, sign and power operator is one level.
  struct Deeper {
    explicit Deeper(int& depth) : depth_(depth) {
      if (++depth_ > maxDepth) throw Failure("The expression is nested too deeply");
    }
    // Leaving a level gives it back, so only open nesting counts: "(1)+(2)" never gets deeper than
    // one.
    ~Deeper() { --depth_; }
    int& depth_;
  };

  bool at(std::string_view c, std::size_t offset = 0) const {
    return pos_ + offset < chars_.size() && chars_[pos_ + offset] == c;
  }

  // Looping instead of recursing groups from the left, so 10-4-3 gives 3, and a long sum adds no
  // depth.
  double expr() {
    double value = term();
    while (true) {
      if (at("+")) {
        ++pos_;
        value += term();
      } else if (at("-")) {
        ++pos_;
        value -= term();
      } else {
        return value;
      }
    }
  }

  double term() {
    double value = power();
    while (true) {
      if (at("*") && !at("*", 1)) {
        ++pos_;
        value *= power();
      } else if (at("/")) {
        ++pos_;
        value /= power();
      } else {
        return value;
      }
    }
  }

  // The exponent is read by power() itself, which groups from the right: 2^3^2 is 2^9, or 512. The
  // base comes from unary(), so a sign binds tighter than the power: -2^2 gives 4.
  double power() {
    const double base = unary();
    if (at("*") && at("*", 1)) {
      pos_ += 2;
      Deeper guard(depth_);
      return std::pow(base, power());
    }
    if (at("^")) {
      ++pos_;
      Deeper guard(depth_);
      return std::pow(base, power());
    }
    return base;
  }

  double unary() {
    if (at("-")) {
      ++pos_;
      Deeper guard(depth_);
      return -unary();
    }
    if (at("+")) {
      ++pos_;
      Deeper guard(depth_);
      return unary();
    }
    return atom();
  }

  double atom() {
    if (at("(")) {
      ++pos_;
      Deeper guard(depth_);
      const double value = expr();
      if (!at(")")) throw Failure("Missing )");
      ++pos_;
      return value;
    }
    if (pos_ < chars_.size() && isLetter(chars_[pos_])) return named();
    return number();
  }

  // Digits belong to the name, which lets "log10" arrive whole. The constants are tested before
  // the parenthesis is required, since they take no arguments.
  double named() {
    std::string raw;
    while (pos_ < chars_.size() && (isLetter(chars_[pos_]) || isNumeric(chars_[pos_]))) raw += chars_[pos_++];
    const std::string name = lowered(raw);
    if (name == "pi") return std::numbers::pi;
    if (name == "e") return std::numbers::e;
    if (!at("(")) throw Failure("Unknown name " + name);
    ++pos_;
    Deeper guard(depth_);
    std::vector<double> args{expr()};
    while (at(",")) {
      ++pos_;
      args.push_back(expr());
    }
    if (!at(")")) throw Failure("Missing )");
    ++pos_;
    return apply(name, args);
  }

  // Matches name and argument count together, so sqrt(4,9) ends as an unknown function too.
  // Out-of-domain arguments don't throw here: sqrt(-1) yields NaN.
  static double apply(const std::string& name, const std::vector<double>& a) {
    const auto n = a.size();
    if (n == 1) {
      if (name == "sqrt") return std::sqrt(a[0]);
      if (name == "ln") return std::log(a[0]);
      if (name == "log10" || name == "log") return std::log10(a[0]);
      if (name == "exp") return std::exp(a[0]);
      if (name == "abs") return std::fabs(a[0]);
      if (name == "round") return roundHalfAway(a[0]);
    }
    // An argument that is not a number makes the extreme not a number wherever it stands; a plain
    // comparison would keep it only in first place, so min(sqrt(-1),2) and min(2,sqrt(-1)) would
    // answer differently.
    if (n >= 1 && (name == "min" || name == "max")) {
      if (std::any_of(a.begin(), a.end(), [](double x) { return std::isnan(x); }))
        return std::numeric_limits<double>::quiet_NaN();
      return name == "min" ? *std::min_element(a.begin(), a.end()) : *std::max_element(a.begin(), a.end());
    }
    if (n == 2 && name == "round") {
      // Scales, rounds and scales back: round(3.14159,2) has p = 100, turns 314.159 into 314 and
      // gives 3.14. A negative second argument rounds to tens, hundreds and so on.
      const double p = std::pow(10.0, roundHalfAway(a[1]));
      return roundHalfAway(a[0] * p) / p;
    }
    throw Failure("Unknown function " + name);
  }

  double number() {
    std::string raw;
    auto numericAt = [&](std::size_t i) { return i < chars_.size() && isNumeric(chars_[i]); };
    while (pos_ < chars_.size() && (isNumeric(chars_[pos_]) || chars_[pos_] == "." || chars_[pos_] == "_"))
      raw += chars_[pos_++];
    // The marker is taken only when a digit or sign follows it. In "2e" it stays unread, and
    // parse() reports it as unexpected.
    if ((at("e") || at("E")) && (numericAt(pos_ + 1) || at("-", 1) || at("+", 1))) {
      raw += chars_[pos_++];
      raw += chars_[pos_++];
      while (numericAt(pos_)) raw += chars_[pos_++];
    }
    if (raw.empty()) throw Failure("Expected a number");
    // Underscores only group digits: 1_000 reads as 1000. from_chars would stop at one.
    std::erase(raw, '_');
    // from_chars takes no leading "+" on the number, but accepts one after the exponent marker.
    double value = 0;
    const auto* end = raw.data() + raw.size();
    const auto [ptr, ec] = std::from_chars(raw.data(), end, value, std::chars_format::general);
    // Comparing ptr with end catches what from_chars left unread, such as the second point in
    // "1.2.3" or digits of other scripts, which isNumeric lets through.
    if (raw.front() == '+' || raw.front() == '-' || ec == std::errc::invalid_argument || ptr != end)
      throw Failure("Expected a number");
    if (ec == std::errc::result_out_of_range) {
      // Too large or too small for a double: infinity (refused as the result) or zero.
      const auto marker = raw.find_first_of("eE");
      const bool negativeExponent = marker != std::string::npos && raw[marker + 1] == '-';
      const auto mantissa = raw.substr(0, marker);
      // Without an exponent the digits tell the direction: a first non-zero character that is the
      // point means a tiny fraction, hence zero, while hundreds of digits before the point mean
      // infinity.
      const bool belowOne = mantissa.find_first_not_of("0.") == std::string::npos ||
                            mantissa.find_first_not_of('0') == mantissa.find('.');
      return negativeExponent || (marker == std::string::npos && belowOne) ? 0.0 : HUGE_VAL;
    }
    return value;
  }

  std::vector<std::string> chars_;
  // Index of the first unread character; it only moves forward.
  std::size_t pos_ = 0;
  int depth_ = 0;
};

std::string toChars(double value, std::chars_format format, int precision) {
  char buffer[512];
  const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  if (ec != std::errc()) return "0";
  return std::string(buffer, ptr);
}

}  // namespace

double evaluate(std::string_view expression) {
  std::string text(expression);
  // Runs before the split, so spaces don't count towards the length limit, and "1 000" reads as
  // 1000.
  std::erase(text, ' ');
  Parser parser(characters(text));
  const double value = parser.parse();
  // The one place that refuses 1/0 or sqrt(-1). An infinity inside the expression may still
  // vanish: 1/1e999 gives 0.
  if (!std::isfinite(value)) throw Failure("Result is not finite");
  return value;
}

std::string text(double value) {
  // The bound keeps the cast within long long. Negative zero also passes here and prints as "0".
  if (value == std::round(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  std::string general = toChars(value, std::chars_format::general, 10);
  // An exponent appears for very small or large values. 0.00001234 comes out as "1.234e-05", so it
  // is written again as "0.000012340000" and trimmed to "0.00001234".
  if (general.find('e') == std::string::npos) return general;
  std::string fixed = toChars(value, std::chars_format::fixed, 12);
  while (!fixed.empty() && fixed.back() == '0') fixed.pop_back();
  // The point goes after the zeros, because it is what stops the trimming from eating zeros of the
  // whole part.
  if (!fixed.empty() && fixed.back() == '.') fixed.pop_back();
  return fixed;
}

}  // namespace brisel::core::calc
