/*
 * Works out what the VESK account card says from the result of the last check. The functions keep
 * no state: available does the arithmetic in base units, availableText formats it, and subtitle,
 * trailing and shortAccount pick the words for the card.
 */
#include "app/wallets/VeskAccountText.h"

#include "app/kit/MoneyFmt.h"
#include "wallet/Units.h"

#include <charconv>

namespace brisel::app {

namespace {

// The decimal text read as a C number, or none.
std::optional<double> number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  // from_chars ignores the locale, so the point is the decimal mark everywhere. The whole text
  // must be used up: "1.5x" stops early and gives none.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::size_t utf8Length(std::string_view text) {
  std::size_t n = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped, so "…", three bytes long, counts as
  // one character.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

wallet::UInt128 VeskAccountText::available(const wallet::VeskClient::AccountState& state) {
  constexpr wallet::UInt128 perByte = 10'000'000'000'000'000'000ULL;
  // The product needs 128 bits: two bytes already cost 2×10^19, more than 64 bits hold. An account
  // of 182 bytes sets aside 1.82×10^21 units, or 0.00182 VESK.
  const wallet::UInt128 storage = static_cast<wallet::UInt128>(state.storageUsage) * perByte;
  // The values are unsigned, so each subtraction is preceded by a comparison; without it a
  // shortfall would wrap to a huge amount.
  if (state.amount <= storage) return 0;
  const wallet::UInt128 rest = state.amount - storage;
  return rest < state.locked ? 0 : rest - state.locked;
}

std::string VeskAccountText::availableText(const wallet::VeskClient::AccountState& state) {
  const std::string text = wallet::Units::format(available(state), 24);
  // The double serves display only and may round; text that doesn't parse is shown as formatted.
  if (const auto value = number(text)) return MoneyFmt::amount(*value);
  return text;
}

std::string VeskAccountText::subtitle(Loaded loaded, bool hasAccount,
                                      const std::optional<wallet::VeskClient::AccountState>& state) {
  switch (loaded) {
    case Loaded::active:
      return (state ? availableText(*state) : std::string("0")) + " VESK available";
    case Loaded::loading:
      return hasAccount ? "Checking VESK" : "Not added yet";
    case Loaded::missing:
      return "Not added to this wallet yet";
    case Loaded::inactive:
      return "Waiting for its first VESK";
    case Loaded::unknown:
      return "Couldn't reach VESK right now";
  }
  return {};
}

std::optional<VeskAccountText::Button> VeskAccountText::trailing(Loaded loaded, bool hasAccount,
                                                                 bool adding) {
  // Tested first, so a result left from an earlier account can't offer "Add funds" to a wallet
  // without one.
  if (!hasAccount) return Button{adding ? "Adding" : "Add", Action::add, !adding};
  if (loaded == Loaded::active || loaded == Loaded::inactive)
    return Button{"Add funds", Action::addFunds, true};
  return std::nullopt;
}

std::string VeskAccountText::shortAccount(std::string_view id) {
  if (utf8Length(id) < 23) return std::string(id);
  // Account ids are ASCII; a character count in bytes is then exact.
  return std::string(id.substr(0, 10)) + "…" + std::string(id.substr(id.size() - 8));
}

}  // namespace brisel::app
