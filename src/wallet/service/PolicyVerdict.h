#pragma once

// The spending policy's answer for one move: a decision and the sentences the review card shows as
// passed checks, warnings and blocking reasons.

#include "core/json/JsonCoding.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::wallet {

// Who asked for a move: the user in the wallet screens, or the assistant from a chat request.
enum class ActionOrigin { user, agent };

struct PolicyVerdict {
  enum class Decision { allow, warn, block };

  Decision decision = Decision::allow;
  std::vector<std::string> passed;
  std::vector<std::string> warnings;
  std::vector<std::string> blocks;

  // The first block, else the first warning, else the first passed line, else "".
  std::string summary() const;
  // block when anything blocks, else warn when anything warns, else allow.
  void decide();

  friend bool operator==(const PolicyVerdict&, const PolicyVerdict&) = default;
};

}  // namespace brisel::wallet

template <>
struct brisel::core::EnumNames<brisel::wallet::PolicyVerdict::Decision> {
  static constexpr std::string_view typeName = "Decision";
  static constexpr std::array<std::pair<brisel::wallet::PolicyVerdict::Decision, std::string_view>, 3> names{{
      {brisel::wallet::PolicyVerdict::Decision::allow, "allow"},
      {brisel::wallet::PolicyVerdict::Decision::warn, "warn"},
      {brisel::wallet::PolicyVerdict::Decision::block, "block"},
  }};
};

template <>
struct brisel::core::EnumNames<brisel::wallet::ActionOrigin> {
  static constexpr std::string_view typeName = "ActionOrigin";
  static constexpr std::array<std::pair<brisel::wallet::ActionOrigin, std::string_view>, 2> names{{
      {brisel::wallet::ActionOrigin::user, "user"},
      {brisel::wallet::ActionOrigin::agent, "agent"},
  }};
};
