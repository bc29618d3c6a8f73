#pragma once

// The two cards of a wallet's security tab: the spending policy (the daily limit, what is left of
// it today, the assistant's per-move cap and its presets, the fixed rules) and the VESK Intents
// partner key (the lines, the field's placeholder and the button). Dollar amounts are written "$"
// and the decimal's plain text: no grouping, no fixed fraction ($500, $12.5, $0).

#include "wallet/service/Decimal.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brisel::app {

struct SpendPolicyText {
  using Lines = std::vector<std::pair<std::string, std::string>>;
  static constexpr const char* title = "Spending policy";
  static constexpr const char* capLabel = "Assistant cap";
  static std::string note();

  static std::string dollars(const wallet::Decimal& usd);
  // The limit less what went out in the last 24 hours, never below 0; 0 when the record of spends
  // can't be read (none), as the policy then counts the limit as reached.
  static wallet::Decimal leftToday(const wallet::Decimal& limit, const std::optional<wallet::Decimal>& spent);
  // `aboveMax`: the stored limit is past the highest one that counts, and the line says it reads as that.
  static Lines lines(const wallet::Decimal& limit, const wallet::Decimal& left, const wallet::Decimal& cap,
                     bool aboveMax = false);
  static constexpr const char* aboveMaxNote = ", the highest limit that counts";
  // The preset caps, in order: 25, 100 and 250 dollars.
  static const std::vector<wallet::Decimal>& presets();

  // A preset against the stored cap read at the moment of the choice: equal writes the same value
  // again, lower is stored at once, higher only once the owner has confirmed it.
  enum class Change { same, lower, raise };
  static Change judge(const wallet::Decimal& stored, const wallet::Decimal& chosen);
  static std::string raiseReason(const wallet::Decimal& cap);        // "Raise the assistant's cap to $250"
  static std::string notConfirmedToast(const wallet::Decimal& cap);  // "Not confirmed, so the cap stays $100"
};

struct PartnerKeyText {
  using Lines = std::vector<std::pair<std::string, std::string>>;
  static constexpr const char* title = "VESK Intents";
  static constexpr const char* savedToast = "Partner key saved";
  static constexpr const char* removedToast = "Partner key removed";
  // When the keyring refuses: the card keeps what it had.
  static std::string refusedSave();
  static std::string refusedRemove();

  // `builtIn`: the build ships a partner token of its own, which serves while the user saved none.
  static Lines lines(bool saved, bool builtIn = false);
  static std::string placeholder(bool saved);
  // As typed, untrimmed.
  static std::string buttonTitle(bool typedEmpty, bool saved);
  static bool buttonEnabled(bool typedEmpty, bool saved) { return !(typedEmpty && !saved); }
};

}  // namespace brisel::app
