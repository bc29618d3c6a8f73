#pragma once

// What the VESK account card of a wallet's page shows: what the last check found, the spendable
// amount (in 128-bit base units, 10^-24 VESK), the subtitle, the trailing button and the account's
// short form.

#include "wallet/vesk/VeskClient.h"

#include <optional>
#include <string>
#include <string_view>

namespace brisel::app {

struct VeskAccountText {
  // What the last check of the account found.
  enum class Loaded { active, loading, missing, inactive, unknown };
  // The trailing button's action.
  enum class Action { add, addFunds };
  struct Button {
    std::string title;
    Action action = Action::add;
    bool enabled = true;
    friend bool operator==(const Button&, const Button&) = default;
  };

  static constexpr const char* title = "VESK account";
  static constexpr const char* inactiveNote =
      "Not active yet. A VESK account appears on chain the first time it receives VESK: send about 0.01 VESK "
      "here, or swap into VESK from another chain.";
  static constexpr const char* addedToast = "VESK account added";
  static constexpr const char* copiedToast = "VESK account copied";

  // The amount less the storage cost (10^19 base units a byte) less `locked`; 0 when either takes
  // it all.
  static wallet::UInt128 available(const wallet::VeskClient::AccountState& state);
  // "1", "0.5", "1.2M": the available amount in VESK, through the money formatter.
  static std::string availableText(const wallet::VeskClient::AccountState& state);
  // `state` is the active account's state (used only for `active`).
  static std::string subtitle(Loaded loaded, bool hasAccount,
                              const std::optional<wallet::VeskClient::AccountState>& state);
  static std::optional<Button> trailing(Loaded loaded, bool hasAccount, bool adding);
  // Whole below 23 characters; else the first 10, "…" and the last 8.
  static std::string shortAccount(std::string_view id);
  static std::string copyLabel(std::string_view id) { return "Copy VESK account " + std::string(id); }
};

}  // namespace brisel::app
