#pragma once

// The assistant's calculator: one arithmetic expression, evaluated while it is parsed (sums, products,
// powers, signs, parentheses, pi and e, and a few functions), in double precision. The text comes
// from the model, so its length and the depth of its nesting are bounded; nothing in it ever runs
// as code.

#include <stdexcept>
#include <string>
#include <string_view>

namespace brisel::core::calc {

// Why an expression has no value; `description` is the sentence the model receives.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& description) : std::runtime_error(description) {}
  std::string description() const { return what(); }
};

// Longest expression read, in user-perceived characters after spaces are removed, and the deepest
// nesting of parentheses, signs, powers and function calls.
inline constexpr std::size_t maxLength = 4096;
inline constexpr int maxDepth = 256;

// The finite value of `expression`, or throws Failure.
double evaluate(std::string_view expression);

// The display text of a finite value: whole numbers below 1e15 without a point, else ten significant
// digits, else twelve decimals without trailing zeros. Never depends on the locale.
std::string text(double value);

}  // namespace brisel::core::calc
