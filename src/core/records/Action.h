#pragma once

#include "core/records/Approval.h"
#include "core/json/JsonCoding.h"

#include <optional>
#include <string>

namespace brisel::core {

// One button under an assistant message or inside an actions block. Tapping it uses the first of
// `approval`, `open`, `ask`, `reply`, `toast` that is present (raise the approval for review, go to a
// place in the app, send a text as the user, show a ready answer, show a notice); with none of them
// the title itself is sent as the user's message.
struct Action {
  std::string title;                  // the label; also the button's identity within its list
  std::optional<Approval> approval;   // raised for review on tap
  std::optional<std::string> reply;   // a ready answer
  std::optional<std::string> ask;     // sent as the user's next message
  std::optional<std::string> toast;   // a short notice
  bool primary = false;               // drawn as the prominent button
  std::optional<std::string> symbol;  // icon drawn before the label
  std::optional<std::string> open;    // a destination inside the app

  Action() = default;
  // An action that carries an approval is always primary.
  explicit Action(std::string title, std::optional<Approval> approval = std::nullopt,
                  std::optional<std::string> reply = std::nullopt,
                  std::optional<std::string> ask = std::nullopt,
                  std::optional<std::string> toast = std::nullopt, bool primary = false,
                  std::optional<std::string> symbol = std::nullopt,
                  std::optional<std::string> open = std::nullopt);

  const std::string& id() const { return title; }

  // A copy with another title, made through the constructor (so it is primary again when it carries
  // an approval, even if it was read from JSON as not primary).
  Action titled(std::string newTitle) const;

  // Same title, same destination and equal approvals; the texts, `primary` and `symbol` don't count.
  // Used to fold a repeated button into an existing one.
  bool isSame(const Action& other) const;

  // All eight fields in order (approvals by content).
  friend bool operator==(const Action& a, const Action& b);
};

// JSON: "title" and "primary" always; the six optional fields only when present. Reading takes
// `primary` as stored and reads the approval back restored.
void to_json(Json& j, const Action& action);
void from_json(const Json& j, Action& action);

}  // namespace brisel::core
