#pragma once

// One step of a reply in progress, as an agent hands it to whoever shows the reply. The consumer
// folds each event into the reply message:
//   status   the current status line (replaces the previous one); see Status::toolLine()
//   steps    the number of tool steps so far (replaces the count and clears the status line)
//   text     a piece of reply text, appended to the last text block when the body ends in one,
//            else to the message's plain text
//   card     the message's card (replaces any earlier one)
//   actions  the message's buttons (replaces the whole list; empty removes them all)
//   block    one more block appended to the body; an empty text block first lets later text pieces
//            stream into the body between cards
//   proof    the verification record of a confidential-cloud reply (replaces any earlier one)

#include "core/records/Action.h"
#include "core/records/Card.h"
#include "core/records/CloudProof.h"
#include "core/records/Message.h"

#include <cstdint>
#include <functional>
#include <type_traits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace brisel::core {

class AgentEvent {
 public:
  struct Status {
    std::string text;
    // The line this status adds to the message's tool lines: none for a progress note (a text that
    // begins with "Thinking" or "Waking up"), otherwise the text less one trailing "…".
    std::optional<std::string> toolLine() const;
    bool operator==(const Status& o) const;
  };
  struct Steps {
    std::int64_t count = 0;
    bool operator==(const Steps& o) const = default;
  };
  struct Text {
    std::string text;
    bool operator==(const Text& o) const;
  };
  struct Card {
    core::Card card;
    bool operator==(const Card& o) const = default;
  };
  struct Actions {
    std::vector<Action> actions;
    bool operator==(const Actions& o) const = default;
  };
  struct Block {
    core::Block block;
    bool operator==(const Block& o) const = default;
  };
  struct Proof {
    CloudProof proof;
    bool operator==(const Proof& o) const = default;
  };

  // The seven kinds, in this order.
  using Payload = std::variant<Status, Steps, Text, Card, Actions, Block, Proof>;
  template <class Kind>
  static constexpr bool isKind = []<class... Kinds>(std::variant<Kinds...>*) {
    return (std::is_same_v<Kind, Kinds> || ...);
  }(static_cast<Payload*>(nullptr));

  template <class Kind>
  requires isKind<Kind> AgentEvent(Kind kind)
      : payload_(std::move(kind)) {}  // NOLINT(google-explicit-constructor): a kind is an event

  static AgentEvent status(std::string text) { return Status{std::move(text)}; }
  static AgentEvent steps(std::int64_t count) { return Steps{count}; }
  static AgentEvent text(std::string text) { return Text{std::move(text)}; }
  static AgentEvent card(core::Card card) { return Card{std::move(card)}; }
  static AgentEvent actions(std::vector<Action> actions) { return Actions{std::move(actions)}; }
  static AgentEvent block(core::Block block) { return Block{std::move(block)}; }
  static AgentEvent proof(CloudProof proof) { return Proof{std::move(proof)}; }

  const Payload& payload() const { return payload_; }
  template <class Kind>
  const Kind* getIf() const {
    return std::get_if<Kind>(&payload_);
  }

  bool operator==(const AgentEvent& o) const = default;

 private:
  Payload payload_;
};

using AgentEventSink = std::function<void(const AgentEvent&)>;

}  // namespace brisel::core
