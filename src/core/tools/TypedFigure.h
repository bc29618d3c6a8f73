#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::core {

// One figure of someone's words as the amount reader sees it: the number as written, whether it
// reads one way only, and what the words tie to it (a token, a currency, "each", a percent sign).
//
// A figure that could be an amount but can't be read for certain is kept, marked not `plain`, so
// that it is asked back rather than taken for "no amount": suffixes ("1.5k", "5万"), fractions ("½",
// "1½", "1/10"), exponents ("1e2"), a bare point (".5"), separators and groups ("1,5", "1.000,50",
// "1 500", "1'500", no-break spaces), digits of other scripts ("٥", "５"), numbers in words ("two",
// "fünf", "五"), a currency other than a dollar sign before it ("€5", "USD 5") and any currency sign
// after it ("5$").
struct TypedFigure {
  enum class Unit {
    none,
    token,     // a token's symbol ("5 usdc")
    dollars,   // a dollar word ("5 usd", "5 dollars")
    currency,  // another currency, or a currency sign after the figure: never read as an amount
    each,      // "5 each"
    percent,   // "5%", "5 percent"
  };

  std::size_t begin = 0;  // the figure as written (byte offsets into the words read)
  std::size_t end = 0;
  std::size_t after = 0;  // the end of its unit, or of the figure when it has none
  std::string typed;
  bool plain = false;       // ASCII digits with at most one point and nothing in doubt
  bool dollarSign = false;  // "$5"
  bool inWords = false;     // "two", "fünf", "五": only ever a figure where money is named with it
  Unit unit = Unit::none;
  std::string token;  // the token's symbol as written after it, lower-cased

  // Whether the words tie the figure to money (an amount, not a count or a share).
  bool money() const {
    return dollarSign || unit == Unit::token || unit == Unit::dollars || unit == Unit::currency ||
           unit == Unit::each;
  }
  bool dollars() const { return dollarSign || unit == Unit::dollars; }
  // An amount of an asset: a token, dollars or another currency.
  bool ofAsset() const {
    return dollarSign || unit == Unit::token || unit == Unit::dollars || unit == Unit::currency;
  }

  // Every figure of `words` (lower-cased), left to right. A number joined to a word ("10x", "3pm",
  // "0x11…") is none, and so is a number word that names no money.
  static std::vector<TypedFigure> all(std::string_view words);
  // Whether `words` (any case) name an amount of an asset ("5 USDC", "$5", "0.1 ETH", "5 €").
  static bool namesAmount(std::string_view words);
};

}  // namespace brisel::core
