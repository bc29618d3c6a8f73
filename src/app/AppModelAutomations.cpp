// The app model's reply rules and its background (automation) runs.

#include "app/AppModel.h"

#include "app/AutomationScheduling.h"
#include "app/MemoryNotes.h"
#include "app/UserCalendar.h"
#include "core/records/Card.h"
#include "core/text/Graphemes.h"
#include "core/text/TextPattern.h"
#include "model/store/ModelStore.h"

#include <algorithm>

namespace brisel::app {

namespace {

// Measured from the user's last send; canRunInBackground refuses until this much time has passed.
constexpr double backgroundQuietSeconds = 30;
// Counted in graphemes, with the closing ellipsis included.
constexpr std::size_t runPreviewLength = 160;

// These kinds of card count as waiting for the user by their type alone, whatever they contain.
bool approvalCard(const core::Card& card) {
  return card.holds<core::Card::PerpTicket>() || card.holds<core::Card::Inbox>() || card.holds<core::Card::ApiBuy>();
}

// An action waits for the user if it carries an approval or its link starts with one of these
// prefixes. Other links do not count, such as the "chat:" link that recordRun adds.
bool qualifies(const core::Action& action) {
  if (action.approval) return true;
  if (!action.open) return false;
  const auto& open = *action.open;
  return open.starts_with("batch:") || open.starts_with("earn-deposit:") || open.starts_with("agent-swap:");
}

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Length of a Unicode white space or line break at `i` (beyond ASCII: NEL, NBSP, U+1680,
// U+2000-U+200A, LS, PS, U+202F, U+205F, U+3000), or 0.
std::size_t unicodeSpaceAt(std::string_view s, std::size_t i) {
  if (isSpace(static_cast<unsigned char>(s[i]))) return 1;
  // compare stops at the end of the string, so a sequence cut short there does not match and
  // nothing is read past the end. `i` itself must be inside the string.
  if (s.compare(i, 2, "\xC2\x85") == 0 || s.compare(i, 2, "\xC2\xA0") == 0) return 2;
  for (std::string_view three : {"\xE1\x9A\x80", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"}) {
    if (s.compare(i, 3, three) == 0) return 3;
  }
  // U+2000 to U+200A are the bytes E2 80 80 to E2 80 8A, so the third byte decides. An en dash, E2
  // 80 93, falls outside the range and gives 0.
  if (i + 2 < s.size() && s.compare(i, 2, "\xE2\x80") == 0) {
    const auto last = static_cast<unsigned char>(s[i + 2]);
    if (last >= 0x80 && last <= 0x8A) return 3;
  }
  return 0;
}

}  // namespace

// Applies one event to the message in place. Events have to arrive in order, since text is
// appended while status, steps, card and actions replace what was there.
void AppModel::fold(const core::AgentEvent& event, core::Message& message) {
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, core::AgentEvent::Status>) {
          message.status = e.text;
          if (auto line = e.toolLine()) message.tools.push_back(std::move(*line));
        } else if constexpr (std::is_same_v<E, core::AgentEvent::Steps>) {
          message.steps = e.count;
          message.status.reset();
        } else if constexpr (std::is_same_v<E, core::AgentEvent::Text>) {
          // Once the last block is a text block, new text continues it; in every other case it
          // goes to the message's own text. With blocks of a card and then "a", the text "b" makes
          // the second block "ab".
          if (!message.blocks.empty()) {
            if (auto* text = std::get_if<core::TextBlock>(&message.blocks.back())) {
              text->value += e.text;
              return;
            }
          }
          message.text += e.text;
        } else if constexpr (std::is_same_v<E, core::AgentEvent::Card>) {
          message.card = e.card;
        } else if constexpr (std::is_same_v<E, core::AgentEvent::Actions>) {
          message.actions = e.actions;
        } else if constexpr (std::is_same_v<E, core::AgentEvent::Block>) {
          message.blocks.push_back(e.block);
        } else {
          // Takes whichever event type is left and expects it to have `proof`, so a new type
          // without that member fails to compile until it gets its own branch.
          message.proof = e.proof;
        }
      },
      event.payload());
}

// Looks at the message's own actions and card and also at those inside its blocks, because a reply
// can carry them in either place.
bool AppModel::needsApproval(const core::Message& message) {
  if (std::any_of(message.actions.begin(), message.actions.end(), qualifies)) return true;
  if (message.card && approvalCard(*message.card)) return true;
  for (const auto& block : message.blocks) {
    if (const auto* card = std::get_if<core::CardBlock>(&block); card && approvalCard(card->value)) return true;
    if (const auto* actions = std::get_if<core::ActionsBlock>(&block);
        actions && std::any_of(actions->value.begin(), actions->value.end(), qualifies))
      return true;
  }
  return false;
}

// Makes one plain line of at most `max` graphemes from the text and the text blocks; cards and
// actions add nothing, so the result can be empty. "**Hi**  you" becomes "Hi you".
std::string AppModel::preview(const core::Message& message, std::size_t max) {
  std::string joined = message.text;
  for (const auto& block : message.blocks) {
    if (const auto* text = std::get_if<core::TextBlock>(&block)) joined += " " + text->value;
  }
  // Markdown marks out, every run of white space one space, trimmed.
  std::string flat;
  // A space is written only when a kept character follows it, which trims both ends and joins
  // runs. Marks leave the flag alone, so "a * b" gives "a b" with one space.
  bool pendingSpace = false;
  for (std::size_t i = 0; i < joined.size();) {
    const char c = joined[i];
    if (c == '*' || c == '`' || c == '#' || c == '>') {
      ++i;
      continue;
    }
    if (const auto n = unicodeSpaceAt(joined, i)) {
      pendingSpace = true;
      i += n;
      continue;
    }
    if (pendingSpace && !flat.empty()) flat += ' ';
    pendingSpace = false;
    flat += c;
    ++i;
  }
  // Keeps max - 1 below from wrapping round to a huge number.
  if (max == 0) max = 1;
  if (core::graphemeCount(flat) <= max) return flat;
  // One grapheme is given up for the ellipsis: a limit of 160 keeps at most 159 and adds "…".
  // Trimming avoids a space in front of it.
  return core::text::trimmed(core::graphemePrefix(flat, max - 1)) + "\u2026";
}

bool AppModel::canRunInBackground() const {
  if (!persist_ || busy_ || approval_ || backgroundTask_ || user_.empty()) return false;
  // A send 10 seconds ago still blocks a run; one exactly 30 seconds ago does not.
  if (lastSend_ && now().secondsSince(*lastSend_) < backgroundQuietSeconds) return false;
  // Cloud mode needs no model on this computer; any other mode needs one that is ready.
  if (defaults_->string("brisel.chatMode") == "cloud") return true;
  return models_ && models_->readyModel().has_value();
}

// Runs `prompt` without touching the open chat's messages and saves the result as a new
// conversation. If a reply or another run is active, `done` gets nullopt before this returns;
// otherwise it is called later, from a job on the main executor.
void AppModel::runInBackground(const std::string& prompt, const std::string& title,
                               std::function<void(std::optional<BackgroundReply>)> done) {
  if (busy_ || backgroundTask_) {
    done(std::nullopt);
    return;
  }
  // The run starts without earlier turns, then gets the current user and notes. The context is set
  // on the agent directly, so the record of what was last pushed is cleared with it.
  agent_->reset();
  agent_->setContext(user_, memory_.items());
  pushedName_.reset();
  pushedNotes_.reset();
  // The callbacks carry this number, and raising backgroundGen_ makes every job of an earlier run
  // do nothing, including the one that would call `done`.
  const long long generation = ++backgroundGen_;
  backgroundDone_ = std::move(done);

  core::Message question;
  question.id = platform::Uuid::random();
  question.role = core::Message::Role::user;
  question.text = prompt;
  question.done = true;
  // Shared because the callbacks outlive this call. Once the run starts, only jobs on the main
  // executor read or change it, so it needs no lock.
  auto reply = std::make_shared<core::Message>();
  reply->id = platform::Uuid::random();
  reply->role = core::Message::Role::assistant;

  const std::weak_ptr<int> alive = alive_;
  // Events and the end are handed to the main executor; a stopped or replaced run is ignored there.
  auto onMain = [this, alive, generation](std::function<void()> job) {
    main_.post([this, alive, generation, job = std::move(job)] {
      // `alive` has to be tested first: when it has expired the model is gone, and backgroundGen_
      // may not be read through `this`.
      if (alive.expired() || generation != backgroundGen_) return;
      job();
    });
  };
  backgroundTask_ = std::make_unique<core::EventStream<core::AgentEvent>>(agent_->startReply(
      backgroundThreads_, prompt, [onMain, reply](const core::AgentEvent& event) { onMain([reply, event] { fold(event, *reply); }); },
      [this, onMain, reply, question, title] {
        onMain([this, reply, question, title] {
          // The task and the callback are both cleared before `finished` is called, so the
          // callback can start another run; with the task still set, runInBackground would turn it
          // down.
          backgroundTask_.reset();
          auto finished = std::exchange(backgroundDone_, {});
          reply->done = true;
          reply->status.reset();
          // Tool lines, steps and proof alone do not make a reply. Such a run saves no chat and
          // reports nullopt.
          const bool empty = reply->text.empty() && reply->blocks.empty() && !reply->card && reply->actions.empty();
          if (empty) {
            if (finished) finished(std::nullopt);
            return;
          }
          core::Conversation chat;
          chat.id = platform::Uuid::random().uuidString();
          chat.title = title;
          chat.when = "Today";
          chat.messages = {question, *reply};
          // The chat goes to the front of the list and is saved before `finished` receives its id,
          // so the id already refers to a stored conversation.
          auto next = conversations_;
          next.insert(next.begin(), chat);
          setConversations(std::move(next));
          save();
          if (finished) finished(BackgroundReply{chat.id, *reply, needsApproval(*reply)});
        });
      }));
}

// Adds a note about a finished run to the automation's thread, with a link to its chat. The
// automation is found by name, so one that was deleted or renamed during the run gets no note.
void AppModel::recordRun(const std::string& name, const std::string& chat, const core::Message& reply,
                         bool approvalNeeded, platform::Date at) {
  auto next = automations_;
  const auto it = std::find_if(next.begin(), next.end(), [&](const Automation& a) { return a.name == name; });
  if (it == next.end()) return;
  const auto calendar = UserCalendar::current();
  it->lastRun = at;
  it->last = "Last run " + calendar.format(at, "d MMM, HH:mm");
  std::string text = preview(reply, runPreviewLength);
  // A reply with only a card or actions has no preview. The approval prefix comes after this
  // fallback, so such a note can read "Needs your approval: Ran at 09:30." The prefix is not
  // counted in the preview's limit.
  if (text.empty()) text = "Ran at " + calendar.format(at, "HH:mm") + ".";
  if (approvalNeeded) text = "Needs your approval: " + text;
  core::Message note;
  note.id = platform::Uuid::random();
  note.role = core::Message::Role::assistant;
  note.text = std::move(text);
  note.done = true;
  core::Action open;
  open.title = "Open the chat";
  open.open = "chat:" + chat;
  note.actions.push_back(std::move(open));
  it->thread.push_back(std::move(note));
  // Setting the list saves and refreshes the reminders.
  setAutomations(std::move(next));
}

// Changes a copy and hands over the whole list, so setAutomations sees the old and the new state.
// `since` moves only when the automation is turned on; turning it off leaves the earlier time. An
// unknown name does nothing.
void AppModel::toggleAutomation(const QString& qname) {
  const std::string name = qname.toStdString();
  auto next = automations_;
  const auto it = std::find_if(next.begin(), next.end(), [&](const Automation& a) { return a.name == name; });
  if (it == next.end()) return;
  it->on = !it->on;
  if (it->on) it->since = now();
  setAutomations(std::move(next));
}

// Returns false, with no toast from here, when the store does not take the text.
bool AppModel::saveMemory(const QString& text) {
  if (!memory_.save(text.toStdString())) return false;
  pushContext(false);
  toast("Saved, used from your next chat");
  return true;
}

}  // namespace brisel::app
