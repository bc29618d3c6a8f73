/*
 * Answers the questions a payment form asks before anything is signed: which networks to offer,
 * how many decimals a symbol has, what a share of a balance is, and which holding can pay. Amounts
 * arrive as decimal text and are turned into 128-bit integers by readUnits(), so shares and
 * comparisons are exact where the text reads. Where it does not, the same functions fall back to
 * the holding's floating-point amount. payingHolding() builds on exceedsHolding(), which in turn
 * relies on decimalsOf(). The functions keep no state apart from the network list, which is built
 * once.
 */
#include "app/wallets/SendRules.h"

#include "app/kit/MoneyFmt.h"
#include "platform/Text.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/service/WalletService.h"
#include "wallet/solana/SolanaPublicKey.h"
#include "wallet/vesk/VeskAccount.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace brisel::app {

namespace {

using wallet::UInt128;

// All 128 bits set, 2^128 - 1.
constexpr UInt128 kMaxUnits = ~UInt128(0);

// Plain decimal text ("12", "0.5", "3.") in units of 10^-decimals, over the whole 128-bit range; none
// for anything else, for more fraction digits than `decimals`, and for values past 2^128 - 1.
std::optional<UInt128> readUnits(std::string_view text, int decimals) {
  if (text.empty() || decimals < 0 || text.size() > 200) return std::nullopt;
  const std::size_t point = text.find('.');
  // Without a point, find() gives npos and substr() takes the whole text.
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // A lone "." has no digit on either side and is refused, while ".5" and "3." pass.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (fraction.size() > static_cast<std::size_t>(decimals)) return std::nullopt;
  UInt128 value = 0;
  const auto push = [&value](char c) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<UInt128>(c - '0');
    // Tested before the multiplication, because an unsigned overflow would wrap to a small number
    // without any sign of it.
    if (value > (kMaxUnits - digit) / 10) return false;
    value = value * 10 + digit;
    return true;
  };
  for (char c : whole)
    if (!push(c)) return std::nullopt;
  for (char c : fraction)
    if (!push(c)) return std::nullopt;
  // Missing fraction digits are filled with zeros: "0.5" at 6 decimals pushes 0, 5 and five zeros,
  // giving 500000. This padding can overflow too, so its result is checked as well.
  for (std::size_t i = fraction.size(); i < static_cast<std::size_t>(decimals); ++i)
    if (!push('0')) return std::nullopt;
  return value;
}

// Ends of `text` without white space or line breaks.
std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The share of a number, floored at 8 fraction digits and written without trailing zeros, whatever
// the process's locale.
std::string numberShare(double share, double amount) {
  const double v = std::floor(share * amount * 100000000.0) / 100000000.0;
  if (!std::isfinite(v)) return "0";
  // The largest double has 309 digits before the point; with a sign, the point and 8 decimals it
  // still fits.
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 8);
  if (error != std::errc()) return "0";
  std::string text(buffer, end);
  while (!text.empty() && text.back() == '0') text.pop_back();
  // "12.00000000" loses its zeros and then its point. The point stops the zero loop, so
  // "100.00000000" keeps the zeros of 100.
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text.empty() || text == "-0") return "0";
  return text;
}

}  // namespace

const std::vector<wallet::Chain>& sendPickerChains() {
  static const std::vector<wallet::Chain> chains = [] {
    std::vector<wallet::Chain> out = wallet::Chain::testnets();
    for (const auto& chain : wallet::Chain::mainnets()) out.push_back(chain);
    return out;
  }();
  return chains;
}

std::string sendChainTitle(const wallet::Chain& chain) { return chain.name; }

bool sendLocked(const wallet::Chain& chain) {
  // A test network is not locked whatever the build's setting.
  return !wallet::WalletService::mainnetSendsEnabled && !chain.isTestnet;
}

std::string familyTitle(wallet::ChainKind kind) {
  switch (kind) {
    case wallet::ChainKind::evm:
      return "EVM networks";
    case wallet::ChainKind::solana:
      return "Solana";
    case wallet::ChainKind::vesk:
      return "VESK";
  }
  return {};
}

std::string familyWord(wallet::ChainKind kind) {
  switch (kind) {
    case wallet::ChainKind::evm:
      return "EVM";
    case wallet::ChainKind::solana:
      return "Solana";
    case wallet::ChainKind::vesk:
      return "VESK";
  }
  return {};
}

std::string familyLogo(wallet::ChainKind kind) {
  switch (kind) {
    case wallet::ChainKind::evm:
      return "ethereum";
    case wallet::ChainKind::solana:
      return "solana";
    case wallet::ChainKind::vesk:
      return "vesk";
  }
  return {};
}

std::optional<int> decimalsOf(const wallet::Chain& chain, std::string_view symbol) {
  // The native coin is matched first, so a listed token with the same symbol does not replace its
  // decimals.
  if (symbol == chain.nativeSymbol) return chain.nativeDecimals;
  for (const auto& token : chain.tokens())
    if (token.symbol == symbol) return token.decimals;
  return std::nullopt;
}

std::optional<std::string> extraDecimalsText(std::string_view symbol, std::optional<int> places,
                                             std::string_view plainAmount) {
  const auto point = plainAmount.find('.');
  const std::size_t typed = point == std::string_view::npos ? 0 : plainAmount.size() - point - 1;
  // "3." counts as 0 typed digits, and a negative `places` is compared as 0.
  if (!places || typed <= static_cast<std::size_t>(std::max(*places, 0))) return std::nullopt;
  return std::string(symbol) + " has " + std::to_string(*places) + (*places == 1 ? " decimal" : " decimals") +
         "; this amount has " + std::to_string(typed) + ".";
}

std::string fractionText(const std::optional<Holding>& held, double share) {
  // A share of nothing, or no share (none of the chips asks for less than one step), is nothing.
  if (!held || !(held->amount > 0) || !(share > 0)) return "0";
  // The balance in the token's own decimals: the exact text never has more fraction digits, and
  // reading it at its own precision would floor away every digit the share needs.
  int decimals = 0;
  if (const auto known = decimalsOf(held->chain, held->symbol)) {
    decimals = *known;
  } else if (const auto point = held->exact.find('.'); point != std::string::npos) {
    // For a symbol the network does not list, the text's own fraction length serves: "1.25" is
    // read with 2 decimals.
    decimals = static_cast<int>(held->exact.size() - point - 1);
  }
  const auto balance = readUnits(held->exact, decimals);
  if (!balance) return numberShare(share, held->amount);
  const double s = std::min(share, 1.0);
  // n is between 0 and 10000: a quarter gives 2500. The cap on `s` above keeps the result from
  // passing the balance.
  const auto n = static_cast<UInt128>(std::llround(s * 10000));
  // floor(B × n ÷ 10000) without overflowing: B = 10000q + r.
  const UInt128 units = (*balance / 10000) * n + ((*balance % 10000) * n) / 10000;
  return wallet::Units::format(units, decimals, 8);
}

bool exceedsHolding(const std::string& plainAmount, double value, const std::optional<Holding>& held) {
  if (!held) return value > 0;
  if (const auto decimals = decimalsOf(held->chain, held->symbol)) {
    const auto typed = readUnits(plainAmount, *decimals);
    const auto have = readUnits(held->exact, *decimals);
    // Integers tell apart what doubles cannot: 1.000000000000000001 and 1 are the same double, but
    // differ by one unit at 18 decimals.
    if (typed && have) return *typed > *have;
  }
  return held->amount < value;
}

std::string availableText(const std::optional<Holding>& held, bool known) {
  if (!known) return "Balance unknown";
  return (held ? MoneyFmt::amount(held->amount) : std::string("0")) + " available";
}

std::optional<Holding> payingHolding(const std::vector<Holding>& holdings, const std::vector<std::string>& walletOrder,
                                     const std::vector<wallet::Chain>& chains, const std::string& token,
                                     const std::string& plainAmount) {
  const double value = numberFromDecimalText(plainAmount);
  std::optional<Holding> largest;
  for (const auto& walletID : walletOrder) {
    for (const auto& chain : chains) {
      for (const auto& h : holdings) {
        // The nesting sets the priority: wallet first, then network, and the order of `holdings`
        // only within one network.
        if (h.walletID != walletID || h.chain.id != chain.id || h.symbol != token || !(h.amount > 0)) continue;
        if (!exceedsHolding(plainAmount, value, h)) return h;
        // The strict comparison keeps the earlier of two equal amounts, so wallet and network
        // order also settles ties.
        if (!largest || h.amount > largest->amount) largest = h;
      }
    }
  }
  return largest;
}

namespace EVMOrSolana {

bool valid(std::string_view text, wallet::ChainKind kind) {
  const std::string_view t = trimmed(text);
  switch (kind) {
    case wallet::ChainKind::evm:
      return wallet::EVMAddress::parse(t).has_value();
    case wallet::ChainKind::solana:
      return wallet::SolanaPublicKey::parse(t).has_value();
    case wallet::ChainKind::vesk:
      // Lowercased before the check, which is what lets any letter case through.
      return wallet::VeskAccount::isValid(platform::asciiLowercased(std::string(t)));
  }
  return false;
}

}  // namespace EVMOrSolana

}  // namespace brisel::app
