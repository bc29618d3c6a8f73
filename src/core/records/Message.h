#pragma once

#include "core/records/Action.h"
#include "core/records/Attachment.h"
#include "core/records/Card.h"
#include "core/records/CloudProof.h"
#include "core/json/JsonCoding.h"
#include "core/records/RecordFields.h"
#include "platform/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brisel::core {

// The parts of a message body. JSON, as a tagged variant: {"text":{"_0":"…"}}, {"card":{"_0":{…}}},
// {"actions":{"_0":[…]}}.
struct TextBlock {
  static constexpr std::string_view kind = "text";
  std::string value;
  bool operator==(const TextBlock& o) const;
};
struct CardBlock {
  static constexpr std::string_view kind = "card";
  Card value;
  bool operator==(const CardBlock& o) const;
};
struct ActionsBlock {
  static constexpr std::string_view kind = "actions";
  std::vector<Action> value;
  bool operator==(const ActionsBlock& o) const;
};

// A run of text, a card, or a row of buttons.
using Block = std::variant<TextBlock, CardBlock, ActionsBlock>;

void to_json(Json& j, const TextBlock& block);
void from_json(const Json& j, TextBlock& block);
void to_json(Json& j, const CardBlock& block);
void from_json(const Json& j, CardBlock& block);
void to_json(Json& j, const ActionsBlock& block);
void from_json(const Json& j, ActionsBlock& block);

// The window's own line under a reply of a money turn: which reviews wait for approval, or that
// nothing waits and nothing was sent. `first` puts it before the reply's text, where the reply claims
// what the window does not show. JSON: {"text": "…", "first": false}.
struct MoneyLine {
  std::string text;
  bool first = false;
  static constexpr auto fields() {
    return std::tuple{field("text", &MoneyLine::text), field("first", &MoneyLine::first)};
  }
  BRISEL_LISTED_RECORD(MoneyLine)
};

// One chat message: a line of the user or a reply of the assistant.
struct Message {
  enum class Role { user, assistant };

  platform::Uuid id;  // identity of the message
  Role role = Role::user;
  std::string text;                      // reply text is appended here unless the body ends in a text block
  std::optional<std::string> status;     // the live status line while the reply is being made
  std::int64_t steps = 0;                // tool steps the reply took
  std::vector<std::string> tools;        // status lines of the tool steps, in order
  std::optional<Card> card;              // one card shown with the message
  std::vector<Block> blocks;             // the structured body
  std::vector<Action> actions;           // the buttons under the message
  bool done = false;                     // the reply has finished
  std::optional<Attachment> attachment;  // the file attached to a user message
  bool note = false;                     // a notice the app itself posted, not a reply
  std::optional<std::string> run;        // label of the automation run that produced it
  std::optional<CloudProof> proof;       // proof of a reply made in the confidential cloud
  std::optional<MoneyLine> moneyLine;    // the window's line under a reply of a money turn

  // All fifteen fields in order.
  bool operator==(const Message& o) const;
};

template <>
struct EnumNames<Message::Role> {
  static constexpr std::string_view typeName = "Message.Role";
  static constexpr std::array<std::pair<Message::Role, std::string_view>, 2> names{
      {{Message::Role::user, "user"}, {Message::Role::assistant, "assistant"}}};
};

// JSON: one member per field; "status", "card", "attachment", "run", "proof" and "moneyLine" only when
// present.
// Reading drops every button that carries an approval (a stored approval can never be performed), from
// `actions` and from actions blocks, and leaves out an actions block that ends up empty. Approvals
// inside cards stay, restored.
void to_json(Json& j, const Message& message);
void from_json(const Json& j, Message& message);

}  // namespace brisel::core
