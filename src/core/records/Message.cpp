/*
 * Compares chat messages and converts them to and from JSON. Writing puts out every button it is
 * given, while reading filters out those with an approval. A message that held such buttons
 * therefore does not equal itself after a round trip.
 */
#include "core/records/Message.h"

#include "core/records/Equivalence.h"

#include <algorithm>

namespace brisel::core {

bool TextBlock::operator==(const TextBlock& o) const { return equivalent(value, o.value); }
bool CardBlock::operator==(const CardBlock& o) const { return value == o.value; }
bool ActionsBlock::operator==(const ActionsBlock& o) const { return equivalent(value, o.value); }

// The block coders handle only the payload under "_0"; the "text", "card" or "actions" tag around
// it is not written here.
void to_json(Json& j, const TextBlock& block) { j = encodeUnlabelled(block.value); }
void from_json(const Json& j, TextBlock& block) { block.value = decodeUnlabelled<std::string>(j); }
void to_json(Json& j, const CardBlock& block) { j = encodeUnlabelled(block.value); }
void from_json(const Json& j, CardBlock& block) { block.value = decodeUnlabelled<Card>(j); }
void to_json(Json& j, const ActionsBlock& block) { j = encodeUnlabelled(block.value); }
void from_json(const Json& j, ActionsBlock& block) { block.value = decodeUnlabelled<std::vector<Action>>(j); }

bool Message::operator==(const Message& o) const {
  // Both ties must list the same fields in the same order, and a field left out would be ignored
  // by equality. Comparison stops at the first difference, so differing ids settle it before any
  // text is normalized.
  return equivalentFields(std::tie(id, role, text, status, steps, tools, card, blocks, actions, done,
                                   attachment, note, run, proof, moneyLine),
                          std::tie(o.id, o.role, o.text, o.status, o.steps, o.tools, o.card, o.blocks,
                                   o.actions, o.done, o.attachment, o.note, o.run, o.proof, o.moneyLine));
}

// The names must match those in from_json: renaming a required one on one side alone leaves
// messages that cannot be read back.
void to_json(Json& j, const Message& m) {
  j = ObjectWriter()
          .put("id", m.id)
          .put("role", m.role)
          .put("text", m.text)
          .put("status", m.status)
          .put("steps", m.steps)
          .put("tools", m.tools)
          .put("card", m.card)
          .put("blocks", m.blocks)
          .put("actions", m.actions)
          .put("done", m.done)
          .put("attachment", m.attachment)
          .put("note", m.note)
          .put("run", m.run)
          .put("proof", m.proof)
          .put("moneyLine", m.moneyLine)
          .take();
}

namespace {
// A stored approval can never be performed, so its button is not brought back.
void dropApprovalButtons(std::vector<Action>& actions) {
  std::erase_if(actions, [](const Action& a) { return a.approval.has_value(); });
}
}  // namespace

// Fields are assigned one at a time, so a read that throws midway leaves the message partly
// filled.
void from_json(const Json& j, Message& m) {
  const ObjectReader r(j);
  m.id = r.required<platform::Uuid>("id");
  m.role = r.required<Message::Role>("role");
  m.text = r.required<std::string>("text");
  m.status = r.optional<std::string>("status");
  m.steps = r.required<std::int64_t>("steps");
  m.tools = r.required<std::vector<std::string>>("tools");
  m.card = r.optional<Card>("card");
  m.blocks = r.required<std::vector<Block>>("blocks");
  m.actions = r.required<std::vector<Action>>("actions");
  m.done = r.required<bool>("done");
  m.attachment = r.optional<Attachment>("attachment");
  m.note = r.required<bool>("note");
  m.run = r.optional<std::string>("run");
  m.proof = r.optional<CloudProof>("proof");
  m.moneyLine = r.optional<MoneyLine>("moneyLine");

  // This runs after both lists are read, since buttons can sit under the message or inside its
  // body.
  dropApprovalButtons(m.actions);
  std::erase_if(m.blocks, [](Block& block) {
    auto* buttons = std::get_if<ActionsBlock>(&block);
    if (!buttons) return false;
    dropApprovalButtons(buttons->value);
    // An actions block with one approval and one plain button stays with the plain one; a block
    // holding only approvals goes, as does one stored empty.
    return buttons->value.empty();
  });
}

}  // namespace brisel::core
