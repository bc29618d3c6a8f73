// The send pipeline, the buttons under replies and approvals, background replies and the workspace
// operations of the app model. Everything here runs on the main thread; replies are produced on
// their streams' threads and reach the model through the main executor.

#include "app/appmodel/AppModel.h"
#include "app/kit/FailureText.h"
#include "app/stores/MemoryNotes.h"
#include "app/shell/Toasts.h"
#include "core/agent/ScriptedAgent.h"
#include "core/records/Card.h"
#include "core/text/Graphemes.h"
#include "core/text/TextPattern.h"
#include "core/tools/BatchSend.h"
#include "core/tools/MoneyIntent.h"
#include "core/tools/ToolChat.h"
#include "model/store/ModelStore.h"

#include <algorithm>
#include <cmath>

namespace brisel::app {

namespace {

// Both chats opened by send and chats made by runInBackground take their title from the first 60
// graphemes of a text.
constexpr std::size_t titleLimit = 60;
// The planner takes at most 200 payees; one more lets it refuse a longer list instead of cutting it.
constexpr std::size_t batchRowLimit = 201;
// canRunInBackground refuses while fewer than 30 seconds have passed since the last send; at
// exactly 30 it no longer does.
constexpr double backgroundQuietSeconds = 30;
// The pause between the user's line and the fixed reply that react adds after it.
constexpr std::chrono::milliseconds reactDelay{450};

// Gives each message a fresh random id, which later events and closures use to find it again. Pass
// done as false for a reply that is still to be filled by a stream.
core::Message plainMessage(core::Message::Role role, std::string text, bool done, bool note = false) {
  core::Message m;
  m.id = platform::Uuid::random();
  m.role = role;
  m.text = std::move(text);
  m.done = done;
  m.note = note;
  return m;
}

// "0x" and hex digits, 11 characters or more in all, or 32 to 90 base58 characters.
bool looksLikeHash(std::string_view text) {
  static const core::TextPattern evm("^0x[0-9a-fA-F]{9,}$");
  static const core::TextPattern base58("^[1-9A-HJ-NP-Za-km-z]{32,90}$");
  return evm.search(text) || base58.search(text);
}

// The tail of a success line. A hash of 17 characters or more is cut to its first 8 and last 6, so
// one that starts 0x123456 and ends abcdef reads " Tx 0x123456…abcdef"; one of 11 to 16 characters
// stays whole. Text that is no hash follows after a plain space, and nothing or an empty string
// adds nothing.
std::string transactionSuffix(const std::optional<std::string>& hash) {
  if (!hash || hash->empty()) return "";
  if (looksLikeHash(*hash)) {
    if (hash->size() >= 17) return " Tx " + hash->substr(0, 8) + "\u2026" + hash->substr(hash->size() - 6);
    return " Tx " + *hash;
  }
  return " " + *hash;
}

// Removes the buttons `gone` picks from every message, with an actions block left empty; true when
// any was removed.
template <class Gone>
bool withoutActions(std::vector<core::Message>& messages, const Gone& gone) {
  // Counts removed buttons, not removed blocks: a block that was empty beforehand is dropped too
  // but leaves this false, and dropActions then throws its copy away.
  bool changed = false;
  const auto drop = [&](std::vector<core::Action>& actions) {
    const auto before = actions.size();
    std::erase_if(actions, gone);
    changed |= actions.size() != before;
  };
  for (auto& message : messages) {
    drop(message.actions);
    // The blocks are moved one by one into a new list, which lets an emptied actions block be
    // skipped while the rest keep their order.
    std::vector<core::Block> blocks;
    for (auto& block : message.blocks) {
      if (auto* actions = std::get_if<core::ActionsBlock>(&block)) {
        drop(actions->value);
        if (actions->value.empty()) continue;
      }
      blocks.push_back(std::move(block));
    }
    message.blocks = std::move(blocks);
  }
  return changed;
}

// Whole dollars with English grouping, U+2212 before a negative amount and "+" before a positive
// one when signed.
std::string usd(double amount, bool sign) {
  // Rounding comes before the sign is chosen, so -0.4 becomes "$0" and not a negative zero.
  const auto whole = static_cast<long long>(std::llround(std::fabs(amount)));
  std::string digits = std::to_string(whole);
  // Commas go in from the right: 1234567 has 7 digits, so they land at 4 and then at 1, giving
  // 1,234,567. Three digits or fewer start at 0 or below and get none.
  for (auto at = static_cast<long long>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  const std::string prefix =
      amount < 0 && whole != 0 ? "\u2212" : (sign && amount > 0 && whole != 0 ? "+" : "");
  return prefix + "$" + digits;
}

// One button per swap held during a background run, in the order they were held.
std::vector<core::Action> swapButtons(const std::vector<std::string>& keys) {
  std::vector<core::Action> buttons;
  // The first button has no number and the next is "Review swap 2". Each link carries the key
  // under which presentSwap kept the swap, and run looks it up by that key.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    buttons.emplace_back(i == 0 ? std::string("Review the swap") : "Review swap " + std::to_string(i + 1),
                         std::nullopt, std::nullopt, std::nullopt, std::nullopt, true,
                         std::string("arrow.left.arrow.right"), "agent-swap:" + keys[i]);
  }
  return buttons;
}

}  // namespace

// MARK: - Reply plumbing

core::AgentEventSink AppModel::replySink(const platform::Uuid& id) {
  // Called on the stream's thread, so it does no more than post. The model itself is touched on
  // the main thread, after the weak pointer shows that it still exists; without that check a late
  // event would reach a destroyed model.
  return [main = &main_, life = std::weak_ptr<int>(life_), this, id](const core::AgentEvent& event) {
    main->post([life, this, id, event] {
      if (life.expired()) return;
      apply(event, id);
    });
  };
}

// The generation is fixed when the callback is made. If another reply has started by the time it
// runs, finishReply sees the mismatch and does nothing.
std::function<void()> AppModel::replyEnd(const platform::Uuid& id, long long generation) {
  return [main = &main_, life = std::weak_ptr<int>(life_), this, id, generation] {
    main->post([life, this, id, generation] {
      if (life.expired()) return;
      finishReply(id, generation);
    });
  };
}

// Looks the reply up by id for each event, since the thread may have been replaced since the
// stream began. An event whose reply is no longer in the open thread is dropped.
void AppModel::apply(const core::AgentEvent& event, const platform::Uuid& id) {
  const auto it =
      std::find_if(messages_.begin(), messages_.end(), [&](const core::Message& m) { return m.id == id; });
  if (it == messages_.end()) return;
  auto next = messages_;
  fold(event, next[static_cast<std::size_t>(it - messages_.begin())]);
  setMessages(std::move(next));
}

namespace {

// The user message a reply at `index` answers, if any.
std::optional<std::size_t> askOf(const std::vector<core::Message>& thread, std::size_t index) {
  // Tests k before lowering it, so the search starts just before index and ends after 0 without
  // wrapping the unsigned counter: index 2 visits 1, then 0.
  for (std::size_t k = index; k-- > 0;) {
    if (thread[k].role == core::Message::Role::user) return k;
  }
  return std::nullopt;
}

}  // namespace

// Tells whether the ask at index is about paying people listed in a file, which makes moneyLine
// treat the turn as a money turn. The index must be that of the user's message, not of the reply.
bool AppModel::namesFilePayees(const std::vector<core::Message>& thread, std::size_t index) {
  const auto& ask = thread[index];
  const auto rows = [](const core::Message& m) {
    return m.attachment && m.attachment->recipients && !m.attachment->recipients->empty();
  };
  if (rows(ask)) return true;
  // A file of the chat with payees, named (or spoken of) by the ask.
  std::vector<std::string> names;
  bool payees = false;
  // Stops at the ask itself, so a file attached later in the chat cannot change how an earlier
  // turn is judged.
  for (std::size_t k = 0; k <= index; ++k) {
    if (thread[k].role != core::Message::Role::user || !thread[k].attachment) continue;
    names.push_back(thread[k].attachment->name);
    payees = payees || rows(thread[k]);
  }
  if (!payees) return false;
  using Kind = core::MoneyIntent::FileChoice::Kind;
  // A request to pay a file counts, and so does one that leaves open which file is meant; a named
  // file that isn't in the chat does not.
  const auto kind = core::MoneyIntent::paidFile(ask.text, names, ask.attachment.has_value()).kind;
  return kind == Kind::pay || kind == Kind::ask;
}

// Names a review for the status line. The general wording is tried first, then linkWords_ if it is
// set, then a swap held under the link's key, and the button's own title is the last resort.
std::string AppModel::reviewName(const core::Action& action) const {
  if (auto words = core::ToolChat::reviewWords(action)) return *words;
  if (action.open) {
    const std::string& link = *action.open;
    if (linkWords_) {
      if (auto words = linkWords_(link)) return *words;
    }
    constexpr std::string_view held = "agent-swap:";
    if (link.starts_with(held)) {
      if (const auto swap = heldSwaps_.find(link.substr(held.size())); swap != heldSwaps_.end()) {
        return "swap " + swap->second.amount + " " + swap->second.fromSymbol + " to " + swap->second.toSymbol;
      }
    }
  }
  return action.title;
}

// Marks a reply finished and writes its money line. The line is worked out from the thread as it
// stands, so events still to be folded in must come before this call.
void AppModel::closeReply(std::vector<core::Message>& thread, std::size_t index) const {
  auto& m = thread[index];
  m.done = true;
  m.status.reset();
  const auto ask = askOf(thread, index);
  // approvalCount_ differs from its value at the time of sending when an approval went through
  // while the reply was running, and the status line is told so.
  m.moneyLine = moneyLine(m, ask ? thread[*ask].text : std::string(), thread, appsOwnReply_ == m.id,
                          approvalCount_ != approvalsAtSend_,
                          [this](const core::Action& action) { return reviewName(action); },
                          ask && namesFilePayees(thread, *ask));
}

// The normal end of a reply, and the delayed end of a stopped one. Closing the reply, freeing the
// composer and dropping the stream happen together, for the current generation alone.
void AppModel::finishReply(const platform::Uuid& id, long long generation) {
  // send raises replyGen_ for each new reply. Without this test, the late end of an old one would
  // clear busy_ and destroy the stream of the reply now running.
  if (generation != replyGen_) return;
  auto next = messages_;
  for (std::size_t i = 0; i < next.size(); ++i) {
    if (next[i].id == id) closeReply(next, i);
  }
  if (openReply_ == id) openReply_.reset();
  setMessages(std::move(next));
  setBusy(false);
  replyTask_.reset();
  commit();
}

// Closes a reply whose posted end has not run yet. openReply_ is emptied first, so the reply is
// closed here at most once, and after a normal finish there is nothing left to do.
void AppModel::settleReply() {
  const auto id = std::exchange(openReply_, std::nullopt);
  if (!id) return;
  auto next = messages_;
  const auto it = std::find_if(next.begin(), next.end(), [&](const core::Message& m) { return m.id == *id; });
  if (it == next.end()) return;
  closeReply(next, static_cast<std::size_t>(it - next.begin()));
  setMessages(std::move(next));
}

// Runs a job on the main thread after a delay, unless the model is gone by then. When after_ is
// set it does the waiting in place of a task.
void AppModel::postLater(std::chrono::milliseconds delay, std::function<void()> job) {
  auto guarded = [life = std::weak_ptr<int>(life_), job = std::move(job)] {
    if (!life.expired()) job();
  };
  if (after_) {
    after_(delay, std::move(guarded));
    return;
  }
  tasks_.spawn([main = &main_, delay, guarded = std::move(guarded)](std::stop_token stop) {
    core::waitFor(stop, delay);  // cut short when the model goes away; the job then does nothing
    main->post(guarded);
  });
}

// MARK: - Sending

void AppModel::send(const std::string& raw, std::optional<core::Attachment> attachment) {
  std::string text = core::text::trimmed(raw);
  if (text.empty() && !attachment) return;
  // A message sent while a reply is running is dropped, not queued.
  if (busy_) return;
  // The check above guarantees an attachment when the text is empty, so it can be read here
  // without another test.
  if (text.empty()) text = "What's in " + attachment->name + "?";

  // A background run may be using the same agent_ that is asked for a reply further down, so it is
  // dealt with before anything else changes.
  cancelBackgroundRun();
  // A reply stopped a moment ago whose end hasn't come round yet keeps its line all the same.
  settleReply();
  lastSendAt_ = now();
  // This and the reset below must follow settleReply: closing the earlier reply still reads
  // approvalsAtSend_ and appsOwnReply_ as they were for that reply.
  approvalsAtSend_ = approvalCount_;
  appsOwnReply_.reset();
  if (route_ != Route::home) setRoute(Route::home);
  setDrawerOpen(false);
  // The first message of a new chat creates the conversation. It goes to the front of the list,
  // under the project chosen in the composer if there is one.
  if (!currentID_) {
    core::Conversation conversation{platform::Uuid::random().uuidString(),
                                    core::graphemePrefix(text, titleLimit),
                                    chatProject_,
                                    "Today",
                                    {}};
    const std::string id = conversation.id;
    auto list = conversations_;
    list.insert(list.begin(), std::move(conversation));
    setConversations(std::move(list));
    setCurrentID(id);
  }
  // Set before any batch is started, because batchFromFile copies the flag when it builds its
  // stream.
  if (attachment && attachment->readFromPicture()) setPictureInChat(true);

  // Taken before the new reply joins the thread; afterwards the search from the end would find
  // that empty reply instead of the last answer.
  std::optional<core::Message> lastAssistant;
  for (auto it = messages_.rbegin(); it != messages_.rend(); ++it) {
    if (it->role == core::Message::Role::assistant) {
      lastAssistant = *it;
      break;
    }
  }
  // Only the batch route's own question makes a short network answer pay the file; any other reply
  // that asked about a network is the model's, and its answer goes back to the model.
  const bool askedNetwork =
      lastAssistant && batchQuestion_ == lastAssistant->id && asksNetwork(lastAssistant);

  core::Message user = plainMessage(core::Message::Role::user, text, true);
  user.attachment = attachment;
  core::Message reply = plainMessage(core::Message::Role::assistant, "", false);
  const platform::Uuid id = reply.id;
  openReply_ = id;
  auto thread = messages_;
  // The ask and its empty reply are added together and in this order. payFile relies on it when it
  // reads the second message from the end as the ask.
  thread.push_back(std::move(user));
  thread.push_back(std::move(reply));
  setMessages(std::move(thread));
  setBusy(true);

  // Raised before the end callback is made, so that callback carries the new number and those of
  // earlier replies no longer match.
  const long long generation = ++replyGen_;
  auto sink = replySink(id);
  auto end = replyEnd(id, generation);
  using Stream = core::EventStream<core::AgentEvent>;
  // The stream a replaced reply was left with is joined here, before the new one starts.
  replyTask_.reset();

  // Without an attachment the text is tried in a fixed order: a note to remember, a network named
  // in answer to the batch question, a request to pay a file of the chat, and last the agent.
  if (!attachment) {
    // The note is stored and the agent's context refreshed before the scripted reply starts, and
    // the agent is not asked at all.
    if (auto note = core::ScriptedAgent::memoryItem(text)) {
      memory_.append(*note);
      pushContext(false);
      replyTask_ = std::make_unique<Stream>(
          core::ScriptedAgent(0.5).stream(tasks_, core::ScriptedAgent::memoryScript(*note), sink, end));
      return;
    }
    if (batchFile_ && askedNetwork && answersNetwork(text)) {
      // The new reply becomes the batch question in turn, so if it asks about the network again,
      // the next short answer is still understood.
      batchQuestion_ = id;
      appsOwnReply_ = id;
      replyTask_ = std::make_unique<Stream>(batchFromFile(text, *batchFile_, id, generation));
      return;
    }
    if (payFile(text, id, generation, sink, end)) return;
    replyTask_ = std::make_unique<Stream>(agent_->startReply(tasks_, text, sink, end));
    return;
  }
  // A newly attached file replaces the remembered one, and a file without payees clears it. A
  // later network answer can then not pay an older file by mistake.
  const bool hasRows = attachment->recipients && !attachment->recipients->empty();
  setBatchFile(hasRows ? std::optional<BatchFile>(BatchFile{attachment->name, *attachment->recipients})
                       : std::nullopt);
  if (payFile(text, id, generation, sink, end)) return;
  // Comes after payFile, so a file with payees can be paid even when it carries no text to read.
  if (!attachment->text) {
    replyTask_ =
        std::make_unique<Stream>(core::ScriptedAgent(0).say(tasks_, unreadable(*attachment), sink, end));
    return;
  }
  replyTask_ = std::make_unique<Stream>(
      agent_->startReply(tasks_, prompt(text, *attachment, *attachment->text), sink, end));
}

// Moves to the home page first, which happens even if send then ignores the text because a reply
// is still running.
void AppModel::ask(const std::string& text) {
  if (route_ != Route::home) setRoute(Route::home);
  send(text);
}

// Stopping has two parts: the visible state is settled at once, while the money line and the
// commit follow when the posted end runs.
void AppModel::stop() {
  if (replyTask_) {
    replyTask_->cancel();
    // The cancelled stream reports no end of its own; its final steps still run, unless a newer
    // reply or another chat has taken over by then.
    const auto reply =
        std::find_if(messages_.rbegin(), messages_.rend(), [](const core::Message& m) { return !m.done; });
    // The unfinished reply must be found before it is marked done below. The call only posts
    // finishReply; if the user sends again first, the generation no longer fits and settleReply
    // has written the line instead.
    if (reply != messages_.rend()) replyEnd(reply->id, replyGen_)();
  }
  if (!messages_.empty() && !messages_.back().done) {
    // Done by hand so that the reply stops showing as running right away. openReply_ stays set,
    // which is what lets settleReply find the reply later.
    auto next = messages_;
    next.back().done = true;
    next.back().status.reset();
    setMessages(std::move(next));
  }
  setBusy(false);
}

// Plays a fixed exchange without the agent: the user's line now, the reply after a short delay.
// Away from the home page, or with no messages in the chat, only a toast shows the reply.
void AppModel::react(const std::string& userLine, const std::string& reply) {
  if (route_ != Route::home || messages_.empty()) {
    toasts_.show(reply);
    return;
  }
  auto next = messages_;
  next.push_back(plainMessage(core::Message::Role::user, userLine, true));
  setMessages(std::move(next));
  // The exchange belongs to the chat it was started in: a later chat never gets its reply.
  const auto chat = currentID_;
  // The user line just added. Looking for its id later also catches a thread that was replaced
  // while currentID_ stayed the same, as when there is no current chat.
  const auto anchor = messages_.back().id;
  postLater(reactDelay, [this, chat, anchor, reply] {
    if (currentID_ != chat) return;
    if (std::none_of(messages_.begin(), messages_.end(),
                     [&](const core::Message& m) { return m.id == anchor; }))
      return;
    auto thread = messages_;
    thread.push_back(plainMessage(core::Message::Role::assistant, reply, true, true));
    setMessages(std::move(thread));
    commit();
  });
}

bool AppModel::payFile(const std::string& text, const platform::Uuid& id, long long generation,
                       const core::AgentEventSink& sink, const std::function<void()>& end) {
  // Returns true when a reply has been started here and false when the caller must find another
  // route. The ask and its empty reply must already be in messages_.
  if (!core::MoneyIntent::asksToMultisend(text)) return false;
  // The chat's files in the order they came, this message's own last.
  std::vector<const core::Attachment*> files;
  // These are pointers into messages_, so the thread must not be replaced until the chosen file
  // has been copied by setBatchFile.
  for (const auto& m : messages_) {
    if (m.role == core::Message::Role::user && m.attachment) files.push_back(&*m.attachment);
  }
  std::vector<std::string> names;
  // Names and files share one order, which is what lets the index of the choice pick the file.
  for (const auto* file : files) names.push_back(file->name);
  // The second message from the end is the ask, since send has just added the reply after it.
  const bool attachedNow = messages_.size() >= 2 && messages_[messages_.size() - 2].attachment.has_value();
  const auto choice = core::MoneyIntent::paidFile(text, names, attachedNow);
  using Kind = core::MoneyIntent::FileChoice::Kind;
  using Stream = core::EventStream<core::AgentEvent>;
  const auto say = [&](const std::string& reply) {
    // Marks the reply as the app's own: its money line is then written without the money-turn
    // test, and its words are not checked for claims.
    appsOwnReply_ = id;
    replyTask_ = std::make_unique<Stream>(core::ScriptedAgent(0).say(tasks_, reply, sink, end));
    return true;
  };
  switch (choice.kind) {
    case Kind::none:
      return false;
    case Kind::ask:
      return say(whichFile(names));
    case Kind::missing:
      return say(missingFile(choice.name, names));
    case Kind::pay:
      break;
  }
  const auto* file = files[choice.index];
  // A file without payees is left to the agent, which may still answer something about it.
  if (!file->recipients || file->recipients->empty()) return false;
  // Remembered together with the id of this reply, so that if it asks for a network, the next
  // message can answer with the network alone.
  setBatchFile(BatchFile{file->name, *file->recipients});
  batchQuestion_ = id;
  appsOwnReply_ = id;
  replyTask_ = std::make_unique<Stream>(batchFromFile(text, *batchFile_, id, generation));
  return true;
}

core::EventStream<core::AgentEvent> AppModel::batchFromFile(const std::string& text, const BatchFile& file,
                                                            const platform::Uuid& id, long long generation) {
  // The producer runs on the stream's thread. It therefore holds copies of the text, the rows, the
  // picture flag and the multisend function, and does not touch the model.
  auto producer = [text, file, picture = pictureInChat_, multisend = multisend_](
                      const core::AgentEventSink& sink, std::stop_token stop) {
    const auto count = file.rows.size();
    sink(core::AgentEvent::status("Reading " + std::to_string(count) + " row" + (count == 1 ? "" : "s") +
                                  " from " + file.name + "\u2026"));
    // The text is read for amount, token and network before any address is checked, so an unclear
    // request ends in a question and no batch is prepared.
    const auto parts = core::MoneyIntent::parts(text);
    const std::string lower = core::text::lowercased(text);
    static const core::TextPattern eth("\\beth\\b");
    std::optional<std::string> symbol = parts.symbol;
    // Only the word itself names the token: "together" or "method" never send ETH.
    if (!symbol && eth.search(lower)) symbol = "ETH";
    // An amount the app can't read for certain is asked back, never guessed.
    if (const auto question = batchAmountQuestion(text, parts, symbol)) {
      // Folding a steps event also clears the status, which takes away the "Reading" line before
      // the question appears.
      sink(core::AgentEvent::steps(1));
      sink(core::AgentEvent::text(*question));
      return;
    }
    // An amount the user typed wins over the file's own, with or without "each".
    const std::optional<std::string> defaultAmount = parts.amount;
    if (!symbol) {
      sink(core::AgentEvent::steps(1));
      // The wording matters: asksNetwork looks for the word "network" and a question mark, and
      // send uses that to recognise a short answer to this question.
      sink(core::AgentEvent::text(
          "I found " + std::to_string(count) + " address" + (count == 1 ? "" : "es") + " in " + file.name +
          ". Which token should go out, and on which network? For example: send USDC on Base to "
          "everyone in this file."));
      return;
    }
    std::vector<core::BatchSend::Recipient> recipients;
    // A file of 500 rows passes on 201 of them, while one of 200 passes whole.
    for (std::size_t i = 0; i < std::min(count, batchRowLimit); ++i) {
      const auto& row = file.rows[i];
      // An amount the user typed for each payee wins over the file's own.
      recipients.push_back({row.address, defaultAmount ? *defaultAmount : row.amount});
    }
    const std::string arguments = core::BatchSend::arguments(*symbol, recipients, parts.chain);
    sink(core::AgentEvent::status("Checking every address and your balance\u2026"));
    std::optional<core::ToolOutcome> outcome;
    try {
      // A missing multisend is raised as an error so that it takes the same way out as a failed
      // check: both become an outcome that is worded as a reply.
      if (!multisend) throw std::runtime_error("Batch sends aren't available here yet.");
      outcome = multisend(arguments, file.name, picture);
    } catch (const std::exception& e) {
      outcome = core::BatchSend::failure(failureText(e));
    }
    // The check may have taken a while. If the user stopped the reply meanwhile, neither its text
    // nor its button is sent.
    if (stop.stop_requested()) return;
    sink(core::AgentEvent::steps(2));
    // fold adds text to the last text block when there is one. This empty block takes the reply's
    // words, so they stand among the blocks just before the button.
    sink(core::AgentEvent::block(core::TextBlock{""}));
    sink(core::AgentEvent::text(core::BatchSend::reply(*outcome, file.name)));
    if (outcome->action) sink(core::AgentEvent::block(core::ActionsBlock{{*outcome->action}}));
  };
  return core::EventStream<core::AgentEvent>(tasks_, std::move(producer), replySink(id),
                                             replyEnd(id, generation));
}

// MARK: - Actions and approvals

void AppModel::setFundGoal(std::optional<FundGoal> goal) {
  // The signal goes out only on a real change; setting the same goal twice emits it once.
  if (fundGoal_ != goal) {
    fundGoal_ = goal;
    emit fundGoalChanged();
  }
}

// Carries out a button. The first field that is set decides, in the order approval, link, ask,
// reply, toast; a button with none of them sends its own title as a message.
void AppModel::run(const core::Action& action) {
  if (action.approval) {
    setApproval(action.approval);
    return;
  }
  if (action.open) {
    const std::string& link = *action.open;
    if (link == "fund-wallet") return setFundGoal(FundGoal::wallet);
    if (link == "fund-hyperliquid") return setFundGoal(FundGoal::hyperliquid);
    if (link == "swap") return open(Route::wallets, "swap");
    if (link.starts_with("batch:") || link.starts_with("earn-deposit:")) {
      // links_ goes first and returns true when it has dealt with the link. Otherwise a batch is
      // reported as gone, while a deposit still opens the earn page.
      if (links_ && links_(link)) return;
      if (link.starts_with("batch:")) return toasts_.show("That batch isn't on this device anymore");
      return open(Route::earn);
    }
    if (link == "earn-positions") return open(Route::earn, "positions");
    if (link.starts_with("agent-swap:")) {
      // The held swap stays, so the same button opens its review again later.
      const auto held = heldSwaps_.find(link.substr(11));
      if (held == heldSwaps_.end()) {
        return toasts_.show("That review has expired. Ask Brisel again.", Toasts::Kind::info);
      }
      return reviewSwapNow(held->second);
    }
    if (link.starts_with("chat:")) {
      const std::string id = link.substr(5);
      // The button may outlive the chat it points to, so the chat is looked up before it is
      // opened.
      if (std::any_of(conversations_.begin(), conversations_.end(),
                      [&](const auto& c) { return c.id == id; })) {
        return openConversation(id);
      }
      return toasts_.show("That chat was deleted", Toasts::Kind::info);
    }
    return toasts_.show("That link isn't available anymore", Toasts::Kind::info);
  }
  if (action.ask) return ask(*action.ask);
  if (action.reply) return react(action.title, *action.reply);
  if (action.toast) return toasts_.show(*action.toast);
  send(action.title);
}

// Compares the whole approval, so copies of the same button in other messages and chats go with
// it.
void AppModel::consume(const core::Approval& approval) {
  dropActions([&](const core::Action& a) { return a.approval && *a.approval == approval; });
}

void AppModel::retireLink(const std::string& link) {
  // An action without a link never equals the given one, so buttons of other kinds stay.
  dropActions([&](const core::Action& a) { return a.open == link; });
}

// Removes buttons from the open thread and from the saved chats, which hold messages of their own.
// Both are worked on as copies and put back only if something was removed.
void AppModel::dropActions(const std::function<bool(const core::Action&)>& gone) {
  const ReviewNamer name = [this](const core::Action& action) { return reviewName(action); };
  auto thread = messages_;
  if (withoutActions(thread, gone)) {
    // Must follow the removal, since the lines name what still waits and would otherwise list the
    // button just taken away.
    refreshMoneyLines(thread, carriedOut_, name);
    setMessages(std::move(thread));
  }
  // Saved chats lose the buttons too, so reopening one cannot repeat the move.
  auto list = conversations_;
  bool changed = false;
  for (auto& c : list) {
    if (withoutActions(c.messages, gone)) {
      refreshMoneyLines(c.messages, carriedOut_, name);
      changed = true;
    }
  }
  if (changed) {
    setConversations(std::move(list));
    save();
  }
}

void AppModel::approved(const core::Approval& approval, const std::optional<std::string>& hash) {
  // A live trade with neither a perform step nor a hash does not count: the review closes with a
  // notice, and no success is recorded.
  const bool counts = approval.perform || hash || !approval.live;
  // Known before the review closes, so that whoever watches the close sees it carried out.
  if (counts) carriedOut_.insert(approval.uid);
  setApproval(std::nullopt);
  if (!counts) {
    toasts_.show("Trading from chat is coming soon");
    return;
  }
  // A site's request did not come from a reply, so there are no buttons to remove and nothing is
  // added to the chat. It still raises the count, so a reply running now closes with a line that
  // allows for it.
  if (fromSite(approval)) {
    setApprovalCount(approvalCount_ + 1);
    toasts_.show(approval.success);
    return;
  }
  auto ids = approvedIDs_;
  ids.insert(approval.title);
  setApprovedIDs(std::move(ids));
  // closeReply compares this count with the one kept at sending to tell whether something was
  // approved during the reply.
  setApprovalCount(approvalCount_ + 1);
  // A used button goes on every page, so that no leftover one can repeat the move.
  consume(approval);
  if (route_ != Route::home || messages_.empty()) {
    toasts_.show(approval.success);
    return;
  }
  // Copied after consume, which may have replaced messages_; an earlier copy would bring the used
  // buttons back.
  auto thread = messages_;
  if (!approval.receipt) {
    thread.push_back(plainMessage(core::Message::Role::assistant,
                                  approval.success + "." + transactionSuffix(hash), true, true));
  } else {
    // With a receipt the message has no text of its own and shows the card as its single block.
    auto receipt = plainMessage(core::Message::Role::assistant, "", true);
    receipt.blocks = std::vector<core::Block>(
        1, core::Block(std::in_place_type<core::CardBlock>, core::CardBlock{*approval.receipt}));
    thread.push_back(std::move(receipt));
  }
  // The live trade gets its own message after the success line or receipt.
  if (approval.live) {
    auto live = plainMessage(core::Message::Role::assistant, "", true);
    live.blocks =
        std::vector<core::Block>(1, core::Block(std::in_place_type<core::CardBlock>,
                                                core::CardBlock{core::Card::liveTrade(*approval.live)}));
    thread.push_back(std::move(live));
  }
  setMessages(std::move(thread));
  commit();
}

// MARK: - Background replies

bool AppModel::canRunInBackground() const {
  // Needs saving to be on, a known user, no reply or other run in progress, and no review open.
  if (!persist_ || busy_ || approval_ || backgroundTask_ || user_.empty()) return false;
  if (lastSendAt_ && now().secondsSince(*lastSendAt_) < backgroundQuietSeconds) return false;
  // In cloud mode no model on the device is needed; in any other mode one must be ready.
  if (defaults_->string("brisel.chatMode") == std::optional<std::string>("cloud")) return true;
  return models_ && models_->readyModel().has_value();
}

void AppModel::runInBackground(const std::string& promptText, const std::string& title,
                               std::function<void(std::optional<BackgroundReply>)> done) {
  // When the run is refused, done is called at once with no reply, so a caller waiting on it is
  // not left hanging. It may also be empty.
  if (busy_ || backgroundTask_) {
    if (done) done(std::nullopt);
    return;
  }
  const long long generation = ++backgroundGen_;
  // A run of its own leaves the open chat's history and context untouched; without one, the shared
  // agent is reset around the run and the open chat's context pushed back afterwards.
  std::shared_ptr<core::Agent> agent = makeBackgroundAgent_ ? makeBackgroundAgent_() : nullptr;
  if (!agent) agent = agent_;
  backgroundAgent_ = agent;
  // Reset first and context second: the run starts without earlier history but knows the user's
  // name and notes.
  agent->reset();
  agent->setContext(user_, memory_.items());
  // The shared agent was given its context directly, past pushContext, so the record of what was
  // pushed last is cleared.
  if (agent == agent_) {
    pushedName_.reset();
    pushedNotes_.reset();
  }
  backgroundDone_ = std::move(done);
  heldNow_.clear();

  // Shared by both callbacks and changed on the main thread only. The sink folds into this message
  // and not into the model, so it does without the life check that the end callback makes.
  auto message = std::make_shared<core::Message>(plainMessage(core::Message::Role::assistant, "", false));
  auto sink = [main = &main_, message](const core::AgentEvent& event) {
    main->post([message, event] { fold(event, *message); });
  };
  auto end = [main = &main_, life = std::weak_ptr<int>(life_), this, message, generation, promptText, title] {
    main->post([life, this, message, generation, promptText, title] {
      // The end of an earlier run no longer matches backgroundGen_ and must not clear the task,
      // agent or callback of a newer one.
      if (life.expired() || generation != backgroundGen_) return;
      backgroundTask_.reset();
      auto agent = std::exchange(backgroundAgent_, nullptr);
      agent->reset();
      // The run's history has just been wiped; the shared agent now gets the open chat's context
      // back.
      if (agent == agent_) pushContext(false);
      auto reply = *message;
      reply.done = true;
      reply.status.reset();
      const auto held = std::exchange(heldNow_, {});
      // Added before the money line and needsApproval are worked out: both count an "agent-swap:"
      // button as a waiting review, and a later addition would be missed.
      if (!held.empty()) reply.blocks.emplace_back(core::ActionsBlock{swapButtons(held)});
      // A run of its own chat: what waits is what the run left.
      reply.moneyLine = moneyLine(reply, promptText, {reply}, false, false,
                                  [this](const core::Action& action) { return reviewName(action); });
      core::Conversation conversation{platform::Uuid::random().uuidString(),
                                      core::graphemePrefix(title, titleLimit),
                                      std::nullopt,
                                      "Today",
                                      {plainMessage(core::Message::Role::user, promptText, true), reply}};
      // Takes the conversation's id before the conversation is moved into the list below.
      BackgroundReply result{conversation.id, reply, needsApproval(reply)};
      auto list = conversations_;
      list.insert(list.begin(), std::move(conversation));
      setConversations(std::move(list));
      // Emptied before the call, and backgroundTask_ is already clear, so the callback may start
      // another run and store a callback of its own.
      if (auto finished = std::exchange(backgroundDone_, nullptr)) finished(std::move(result));
    });
  };
  backgroundTask_ =
      std::make_unique<core::EventStream<core::AgentEvent>>(agent->startReply(tasks_, promptText, sink, end));
}

void AppModel::presentSwap(const wallet::SwapIntent& swap) {
  // With no background run going, the review opens directly. During one, the swap is kept and
  // turns into a button when the run ends.
  if (!backgroundTask_) return reviewSwapNow(swap);
  // Opening the review now would cover whatever the user is doing.
  const std::string key = platform::Uuid::random().uuidString();
  // The swap stays in heldSwaps_ after the run so its button keeps working, while heldNow_ lists
  // just this run's keys, in the order they came.
  heldSwaps_.insert_or_assign(key, swap);
  heldNow_.push_back(key);
}

void AppModel::presentSwap(const wallet::SwapIntent& swap, long long run) {
  // A swap that arrives after its run has ended or been followed by another is dropped, so it
  // cannot turn up among the next run's buttons.
  if (!backgroundTask_ || run != backgroundGen_) return;
  presentSwap(swap);
}

void AppModel::reviewSwapNow(const wallet::SwapIntent& swap) {
  // The swap is handed over before the wallets page opens, so the page has something to show.
  if (reviewSwap_) reviewSwap_(swap);
  open(Route::wallets, "agent-swap");
}

// MARK: - Workspace

void AppModel::openProject(const std::string& name) {
  setProjectOpen(name);
  setRoute(Route::projects);
  setDrawerOpen(false);
}

const std::vector<std::pair<std::string_view, std::string_view>>& AppModel::projectTemplates() {
  static const std::vector<std::pair<std::string_view, std::string_view>> templates{
      {"DeFi yield", "leaf"},
      {"Trading bot", "chart.line.uptrend.xyaxis"},
      {"Airdrop farming", "gift"},
      {"Research", "book"},
      {"Dev tool", "chevron.left.forwardslash.chevron.right"},
      {"Blank", "folder"}};
  return templates;
}

void AppModel::addProject(const std::string& name, const std::string& templateName, double budget) {
  const auto& symbols = projectTemplates();
  static constexpr std::uint32_t palette[] = {0x2563EB, 0x15803D, 0x4E1F96, 0xC2410C,
                                              0xA16207, 0x0E7490, 0xBE185D};
  // Stays "folder" when no template has the given name, the same symbol that "Blank" has.
  std::string symbol = "folder";
  for (const auto& [t, s] : symbols) {
    if (t == templateName) symbol = s;
  }
  Project project;
  project.name = name;
  project.symbol = symbol;
  project.desc = templateName;
  project.status = "Draft";
  project.pnl = "\u2014";
  project.money = budget;
  project.gainLabel = "Gain";
  project.gainNote = "Just created";
  project.files = {"project.md"};
  // Colours go round by the number of projects before this one is added: with 9 projects, 9 % 7
  // picks the third. The 7 must match the length of the palette.
  project.hex = palette[projectList_.size() % 7];
  auto list = projectList_;
  list.insert(list.begin(), std::move(project));
  setProjectList(std::move(list));
  setProjectOpen(name);
}

double AppModel::burn(const Project& project) const {
  double total = 0;
  for (const auto& cost : project.burn) {
    // The key is the project's name, a slash and the line's label. toggleCost and renameProject
    // build it the same way, and a change in one place would switch paused lines back on.
    if (!costsOff_.contains(project.name + "/" + cost.what)) total += cost.amount;
  }
  return total;
}

void AppModel::toggleCost(const Project& project, const Project::Cost& cost) {
  const std::string key = project.name + "/" + cost.what;
  auto off = costsOff_;
  // erase returns 1 when the line was paused, which means this press turns it on again; with 0 it
  // was active and is paused below.
  if (off.erase(key)) {
    setCostsOff(std::move(off));
    toasts_.show(cost.what + " back on");
    return;
  }
  off.insert(key);
  setCostsOff(std::move(off));
  toasts_.show(cost.what + " paused, saves " + usd(cost.amount, false) + " a month");
}

std::string AppModel::instructions(const Project& project) const {
  // The default text is made up on each call and not stored, so projectMD_ holds an entry only for
  // a project whose text was set.
  const auto it = projectMD_.find(project.name);
  return it != projectMD_.end() ? it->second : defaultInstructions(project.name);
}

void AppModel::toggleTodo(std::int64_t id) {
  auto list = todos_;
  const auto it = std::find_if(list.begin(), list.end(), [&](const Todo& t) { return t.id == id; });
  // An unknown id changes nothing, for instance when the to-do was deleted with its project.
  if (it == list.end()) return;
  it->done = !it->done;
  setTodos(std::move(list));
}

void AppModel::openTodo(const Todo& todo) {
  // A question comes first, then a page, then the project; a to-do with none of them does nothing.
  if (todo.ask) {
    // Must come before send, which would otherwise add the question to the chat that is open.
    newChat(todo.project);
    send(*todo.ask);
    return;
  }
  if (!todo.route) {
    if (todo.project) openProject(*todo.project);
    return;
  }
  open(*todo.route);
}

void AppModel::addAutomation(const Automation& automation) {
  // The name identifies an automation: a second one with the same name is ignored and the first
  // stays as it is.
  if (std::any_of(automations_.begin(), automations_.end(),
                  [&](const Automation& a) { return a.name == automation.name; }))
    return;
  auto list = automations_;
  list.insert(list.begin(), automation);
  setAutomations(std::move(list));
}

}  // namespace brisel::app
