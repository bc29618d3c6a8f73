/*
 * Runs the thread in which one automation is described, saved and then changed by typed sentences.
 * `items_` holds what is on screen, messages and draft cards, while the app model holds the
 * automation and its stored thread; the two are tied by the automation's name and matched by
 * message ids. `load` opens a saved automation or sends the first sentence. `send` turns a
 * sentence into a draft card while nothing is saved, and into a command afterwards. Replies land
 * after a delay and may outlive the thread. The model's signals bring in stored messages that are
 * not yet shown and rebuild the rows.
 */
#include "app/automations/AutomationThread.h"

#include "app/automations/RunEntry.h"
#include "core/text/Graphemes.h"
#include "core/text/TextPattern.h"

#include <QTimer>

#include <algorithm>
#include <set>

namespace brisel::app {

namespace {

using core::TextPattern;

// The commands, searched in the lower-cased sentence. A run command is the whole sentence; pause
// and resume need only start it.
const TextPattern& runCommand() {
  // Anchored at both ends, so "run it now!" is a command while "run it every day at 8" falls
  // through to the schedule reading.
  static const TextPattern p("^(run( it)?( now)?|test( it)?)[.!]?$");
  return p;
}
const TextPattern& pauseCommand() {
  static const TextPattern p("^(pause|stop|turn (it )?off|switch (it )?off)");
  return p;
}
const TextPattern& resumeCommand() {
  static const TextPattern p("^(resume|turn (it )?on|switch (it )?on|start|unpause)");
  return p;
}
// Words that hint at a schedule, also inside longer words ("teach", "tonight").
const TextPattern& scheduleWords() {
  static const TextPattern p([] {
    std::string pattern =
        "every|each|daily|hourly|morning|evening|night|\\bin\\s+\\d+\\s*min|\\b\\d{1,2}\\s*(am|pm)\\b|\\d{1,"
        "2}:\\d{2}|";
    // The literal above already ends in "|", so the first day name goes in without a separator. A
    // doubled "|" would add an empty alternative, and the pattern would then match every sentence.
    bool first = true;
    for (const auto day : AutomationDraft::weekdays) {
      if (!first) pattern += '|';
      pattern += day;
      first = false;
    }
    return pattern;
  }());
  return p;
}

// The pointer leads into `list` and is good only while that vector stays unchanged, so callers
// copy the automation out at once or merely test for null.
const Automation* named(const std::vector<Automation>& list, const std::string& name) {
  const auto it = std::find_if(list.begin(), list.end(), [&](const Automation& a) { return a.name == name; });
  return it == list.end() ? nullptr : &*it;
}

// Appends `message` to the stored thread of the automation of that name, if there is one.
void store(AppModel& model, const std::string& name, core::Message message) {
  // Edits a copy and hands the whole list back, so that the change goes through the model's
  // setter. An automation that was deleted or renamed in the meantime is not found, and the
  // message is dropped.
  auto list = model.automations();
  const auto it = std::find_if(list.begin(), list.end(), [&](const Automation& a) { return a.name == name; });
  if (it == list.end()) return;
  it->thread.push_back(std::move(message));
  model.setAutomations(std::move(list));
}

}  // namespace

// The names given to the list model are the keys that `rowValues` and `refreshList` fill in; a new
// value has to be added in both places.
AutomationThread::AutomationThread(Services services, QObject* parent)
    : QObject(parent),
      model_(&services.model),
      start_(std::move(services.start)),
      after_(std::move(services.after)),
      list_(new RecordListModel(
          {"key", "kind", "index", "role", "text", "note", "form", "richText", "run", "line", "needsApproval",
           "chat", "draftName", "scheduled", "when", "firstRun", "prompt", "draftNote"},
          this)) {
  // Missing messages are taken in before `automationChanged` goes out, so a listener that reads
  // the list then finds them there.
  connect(model_, &AppModel::automationsChanged, this, [this] {
    storedThreadMayHaveGrown();
    emit automationChanged();
    refreshList();
  });
  // A run's row shows its chat as it is now.
  connect(model_, &AppModel::conversationsChanged, this, [this] { refreshList(); });
}

AutomationThread::~AutomationThread() = default;

// The identity of a row: it keys the list model and lets `syncThread` tell which stored messages
// are already shown.
platform::Uuid AutomationThread::id(const Item& item) {
  if (const auto* message = std::get_if<core::Message>(&item)) return message->id;
  return std::get<DraftItem>(item).id;
}

// The id in the first action that links to a chat: "chat:abc" gives "abc". A bare "chat:" gives an
// empty string, not none.
std::optional<std::string> AutomationThread::chatID(const core::Message& message) {
  for (const auto& action : message.actions) {
    if (action.open && action.open->starts_with("chat:")) return action.open->substr(5);
  }
  return std::nullopt;
}

core::Message AutomationThread::userMessage(std::string text) {
  core::Message message;
  message.id = platform::Uuid::random();
  message.role = core::Message::Role::user;
  message.text = std::move(text);
  message.done = true;
  return message;
}

// Marked as a note, which makes `rowValues` give it the "note" form rather than that of an
// ordinary reply.
core::Message AutomationThread::reply(std::string text) {
  core::Message message;
  message.id = platform::Uuid::random();
  message.role = core::Message::Role::assistant;
  message.text = std::move(text);
  message.done = true;
  message.note = true;
  return message;
}

// Looked up by name on each call and returned as a copy, so it stays valid while the model's list
// is replaced. None before the first save, once the model is gone, or when no automation has the
// name any more.
std::optional<Automation> AutomationThread::automation() const {
  if (!name_ || !model_) return std::nullopt;
  if (const auto* a = named(model_->automations(), *name_)) return *a;
  return std::nullopt;
}

void AutomationThread::setName(std::optional<std::string> name) {
  if (name_ == name) return;
  name_ = std::move(name);
  // The count starts from what the newly named automation already holds; otherwise the next change
  // in the model would pass for growth of its thread.
  seenStored_ = storedCount();
  emit nameChanged();
  emit automationChanged();
  refreshList();
}

void AutomationThread::setTyping(bool typing) {
  if (typing_ == typing) return;
  typing_ = typing;
  emit typingChanged();
}

void AutomationThread::setRenaming(bool renaming) {
  if (renaming_ == renaming) return;
  renaming_ = renaming;
  emit renamingChanged();
}

// The rows are rebuilt before the signals go out, so the index sent with `itemAppended` already
// has its row.
void AutomationThread::push(Item item) {
  items_.push_back(std::move(item));
  refreshList();
  emit itemAppended(count() - 1);
  emit itemsChanged();
}

std::size_t AutomationThread::storedCount() const {
  const auto a = automation();
  return a ? a->thread.size() : 0;
}

void AutomationThread::storedThreadMayHaveGrown() {
  const std::size_t stored = storedCount();
  if (stored == seenStored_) return;
  // Set before syncing, because `syncThread` emits signals, and a listener that leads back here
  // must find nothing new.
  seenStored_ = stored;
  syncThread();
}

void AutomationThread::later(std::chrono::milliseconds delay, std::function<void()> job) {
  if (after_) {
    after_(delay, std::move(job));
    return;
  }
  // The timer hangs on the model, not on this object, so that a reply still lands when the thread
  // has been closed. Every job passed in must therefore check `life_` before it touches `this`.
  if (model_) QTimer::singleShot(delay, model_.data(), std::move(job));
}

void AutomationThread::load() {
  // Runs once; a second call would send the opening sentence again or discard the draft cards on
  // screen.
  if (loaded_ || !model_) return;
  loaded_ = true;
  if (const auto* existing = std::get_if<AppModel::ExistingAutomation>(&start_)) {
    // The name comes first, since `automation` finds nothing without it.
    setName(existing->name);
    items_.clear();
    if (const auto a = automation()) {
      for (const auto& message : a->thread) items_.emplace_back(message);
    }
    refreshList();
    emit itemsReset();
    emit itemsChanged();
    return;
  }
  const auto& text = std::get<AppModel::NewAutomation>(start_).text;
  if (!text.empty()) send(text);
}

void AutomationThread::syncThread() {
  // A copy, so the pushes below can't disturb the thread being walked, whatever their signals set
  // off.
  const auto a = automation();
  if (!a) return;
  std::set<platform::Uuid> shown;
  for (const auto& item : items_) shown.insert(id(item));
  for (const auto& message : a->thread) {
    // `insert` reports false for an id already shown, so each message appears once even if it is
    // stored twice. Missing messages go to the end of the screen list, after any draft cards.
    if (shown.insert(message.id).second) push(message);
  }
}

void AutomationThread::append(core::Message message) {
  // Shown first, stored second: when the store makes the model signal a change, `syncThread` finds
  // the id on screen and adds nothing. The other way round, the message could appear twice.
  push(message);
  if (!name_ || !model_) return;
  store(*model_, *name_, std::move(message));
}

void AutomationThread::setAutomation(const std::function<void(Automation&)>& change) {
  if (!name_ || !model_) return;
  auto list = model_->automations();
  const auto it =
      std::find_if(list.begin(), list.end(), [&](const Automation& a) { return a.name == *name_; });
  if (it == list.end()) return;
  change(*it);
  model_->setAutomations(std::move(list));
}

// Shows the typing sign at once and adds the message after the delay. While the thread lives,
// `append` uses the name of that later moment, so a rename in between is followed; the captured
// name serves only once the thread is gone.
void AutomationThread::say(core::Message message, std::chrono::milliseconds after) {
  setTyping(true);
  // The automation the reply is said to, for the case that the thread is gone when it lands.
  later(after, [this, life = std::weak_ptr<int>(life_), model = model_, name = name_, message]() mutable {
    if (!life.expired()) {
      setTyping(false);
      append(std::move(message));
      return;
    }
    if (model && name) store(*model, *name, std::move(message));
  });
}

// The sentence is read at once and only the card waits. Each sentence sent before a save gets its
// own card, read from that sentence alone.
void AutomationThread::draft(const std::string& text) {
  AutomationDraft d = AutomationDraft::from(text);
  setTyping(true);
  later(replyDelay, [this, life = std::weak_ptr<int>(life_), d = std::move(d)]() mutable {
    if (life.expired()) return;  // a draft lives only on the screen
    setTyping(false);
    push(DraftItem{std::move(d), platform::Uuid::random()});
  });
}

void AutomationThread::send(const std::string& text) {
  if (!model_) return;
  // The user's words go in before anything is decided, so that they stand above the reply or card
  // they lead to.
  append(userMessage(text));
  const std::string lower = core::text::lowercased(text);
  const auto a = automation();
  if (!a) {
    draft(text);
    return;
  }
  command(*a, text, lower);
}

// The first test that matches wins: run, pause, resume, a new prompt, and last a new schedule. `a`
// is the caller's copy from before any change, so it keeps the old state while `fresh` reads the
// current one by name.
void AutomationThread::command(const Automation& a, const std::string& text, const std::string& lower) {
  AppModel& model = *model_;
  const auto now = model.currentTime();
  const auto calendar = model.userCalendar();
  const auto sayNow = [&](std::string words) { say(reply(std::move(words)), replyDelay); };
  const auto fresh = [&]() -> std::optional<Automation> {
    if (const auto* b = named(model.automations(), a.name)) return *b;
    return std::nullopt;
  };

  if (runCommand().search(lower)) {
    // No reply: the run appears in the list once it is recorded on the automation.
    model.runAutomation(QString::fromStdString(a.name));
    return;
  }
  // Taken before any change, since the schedule update at the end needs to know whether there was
  // a schedule before.
  const bool scheduled = a.isSchedule(now, calendar);
  if (pauseCommand().search(lower)) {
    // The model offers a toggle, not a setter, so the state is checked first; a second "pause"
    // would otherwise switch the automation back on.
    if (scheduled && a.on) {
      model.toggleAutomation(QString::fromStdString(a.name));
      sayNow("Paused. It won't run until you switch it back on.");
    } else if (scheduled) {
      sayNow("It's already paused.");
    } else {
      sayNow("It only runs when you press Run now, so there's nothing to pause.");
    }
    return;
  }
  if (resumeCommand().search(lower)) {
    if (scheduled && !a.on) {
      model.toggleAutomation(QString::fromStdString(a.name));
      std::optional<platform::Date> next;
      if (const auto b = fresh()) {
        if (const auto due = b->nextDue(now, calendar)) {
          // A due time can already have passed: with a run due at 08:00 and the clock at 10:00,
          // the reply must not announce 08:00, so the next run is worked out from now.
          next = *due > now ? due : Automation::nextRun(b->trigger, now, calendar);
        }
      }
      sayNow(next ? "On again. Next run " + calendar.format(*next, "EEE HH:mm") + "." : "On again.");
    } else if (scheduled) {
      sayNow("It's already on. " + a.nextText(now, calendar) + ".");
    } else {
      sayNow("It has no schedule yet. Tell me when to run it, for example \"every day at 8\".");
    }
    return;
  }
  // Without any hint of a schedule, the whole sentence becomes the prompt. A false hint does
  // little harm: "teach me about gold" contains "each", but the reader below finds no trigger, and
  // its 19-character leftover still becomes the prompt.
  if (!scheduleWords().search(lower)) {
    setAutomation([&](Automation& x) {
      x.prompt = text;
      x.action = text;
    });
    sayNow("Updated. Each run now asks: " + text);
    return;
  }

  const AutomationDraft d = AutomationDraft::from(text);
  const bool timed = d.trigger != AutomationDraft::manual;
  // A short leftover ("at 7 please") is no new prompt, and neither is the sentence itself, which the
  // draft takes when nothing is left of it ("every day at 7"): that would put the schedule in
  // place of what each run asks.
  const auto left = AutomationDraft::leftover(text);
  // "Every day at 7, brief me on gold and silver" leaves "Brief me on gold and silver", 27
  // characters, which becomes the prompt. "At 7am please" leaves "Please", 6 characters, and the
  // old prompt stays. Exactly 12 still counts as short.
  const std::optional<std::string> newPrompt = left && core::graphemeCount(*left) > 12 ? left : std::nullopt;
  setAutomation([&](Automation& x) {
    // With no trigger read from the sentence, the schedule stays as it was and only the prompt may
    // change.
    if (timed) {
      x.trigger = Automation::pinned(d.trigger, now, calendar);
      x.since = now;
      // A paused schedule stays paused; one that had none starts on.
      if (!scheduled) x.on = true;
    }
    if (newPrompt) {
      x.prompt = *newPrompt;
      x.action = *newPrompt;
    }
  });
  if (timed) {
    // Asked only if the automation is on after the change; a paused one that merely got a new time
    // has nothing to notify about yet.
    if (const auto b = fresh(); b && b->on) model.requestNotificationPermission();
  }
  const Automation b = fresh().value_or(a);
  // The parts are added without a closing stop: the prompt part brings the stop before it, and one
  // more closes the last part. The draft's note comes after that because it ends in its own.
  std::string words = "Updated. ";
  if (b.isSchedule(now, calendar))
    words += b.trigger + ". " + b.nextText(now, calendar);
  else
    words += "Runs when you press Run now";
  if (newPrompt) words += ". Each run asks: " + *newPrompt;
  words += ".";
  if (d.note) words += " " + *d.note;
  sayNow(std::move(words));
}

void AutomationThread::save(const AutomationDraft& draft) {
  if (!model_) return;
  AppModel& model = *model_;
  const auto now = model.currentTime();
  const auto calendar = model.userCalendar();
  std::string chosen = draft.name;
  // The name is the key by which an automation is found, so it must be unique. If "Gold brief" is
  // taken, "Gold brief 2" is tried, then "Gold brief 3".
  for (int n = 2; named(model.automations(), chosen); ++n) chosen = draft.name + " " + std::to_string(n);

  const std::string trigger = Automation::pinned(draft.trigger, now, calendar);
  // A trigger without a next run is saved switched off and without a `since` time; such an
  // automation runs on request.
  const bool on = Automation::nextRun(trigger, now, calendar).has_value();
  Automation made;
  made.name = chosen;
  made.trigger = trigger;
  made.action = draft.action;
  made.limit = draft.limit;
  made.on = on;
  made.last = "Not run yet";
  made.prompt = draft.prompt;
  made.asks = draft.asks;
  if (on) made.since = now;
  model.addAutomation(made);
  // Only after the automation is in the model, so that the name leads to it when the stored
  // messages are counted and listeners are told.
  setName(chosen);

  // The conversation so far becomes the start of the stored thread; draft cards stay on screen.
  for (const auto& item : items_) {
    const auto* message = std::get_if<core::Message>(&item);
    if (!message) continue;
    // Read anew for each message, as the list is moved back into the model each time. `front`
    // relies on the model putting a new automation first. The messages stored here are all on
    // screen already, so a sync set off by the setter adds nothing to `items_` while this loop
    // walks it.
    auto list = model.automations();
    if (list.empty()) break;
    list.front().thread.push_back(*message);
    model.setAutomations(std::move(list));
  }

  std::string words = Automation::savedNote(trigger, on, now, calendar);
  if (on) {
    model.requestNotificationPermission();
    words += " It runs on this computer while Brisel is open. Reply here to change the time or the prompt.";
  } else {
    words += " Reply here to change the prompt, or give it a time.";
  }
  say(reply(std::move(words)), savedDelay);
  model.toast("Automation saved");
}

void AutomationThread::saveDraftAt(int index) {
  if (index < 0 || index >= count()) return;
  if (const auto* card = std::get_if<DraftItem>(&items_[static_cast<std::size_t>(index)])) {
    // Copied because `card` points into `items_`, which may reallocate if anything is pushed while
    // the save runs.
    const AutomationDraft draft = card->draft;
    save(draft);
  }
}

void AutomationThread::openRunAt(int index) {
  if (index < 0 || index >= count() || !model_) return;
  const auto* message = std::get_if<core::Message>(&items_[static_cast<std::size_t>(index)]);
  // Only a run's row leads to a chat; messages, draft cards and indexes out of range are ignored.
  if (!message || !message->run) return;
  // The app model opens a saved chat by its link and says when there is none by that id.
  core::Action open;
  open.title = "Open the chat";
  open.open = "chat:" + chatID(*message).value_or("");
  model_->run(open);
}

// Only asks. The answer goes through `send` like any sentence: with nothing saved, it makes a new
// card and carries nothing over from the earlier one.
void AutomationThread::editDraft() {
  say(reply("Tell me what to change: the time or what to ask."), savedDelay);
}

void AutomationThread::sendText(const QString& text) {
  if (text.isEmpty()) return;
  send(text.toStdString());
}

void AutomationThread::rename(const QString& to) {
  if (!name_ || !model_) return;
  const std::string before = *name_;
  model_->renameAutomation(QString::fromStdString(before), to);
  // The model returns no result here, so the outcome is read from its list, using the name in the
  // form the model makes of the typed text.
  const std::string after = AppModel::automationName(to.toStdString());
  // Refused (a taken name, a run going on) or unchanged: the automation still has its old name.
  if (after == before || named(model_->automations(), before) || !named(model_->automations(), after)) return;
  // Also counts the stored messages afresh: during the rename `name_` still held the old name, so
  // a change signalled then found no automation and a count of 0.
  setName(after);
}

QObject* AutomationThread::list() const { return list_; }

QString AutomationThread::title() const {
  const auto a = automation();
  return QString::fromStdString(a ? a->name : "New automation");
}

QString AutomationThread::scheduleLine() const {
  const auto a = automation();
  if (!a || !model_) return {};
  const auto now = model_->currentTime();
  const auto calendar = model_->userCalendar();
  if (!a->isSchedule(now, calendar)) return QStringLiteral("Runs when you press Run now");
  return QString::fromStdString(a->trigger + ". " + a->nextText(now, calendar));
}

bool AutomationThread::scheduled() const {
  const auto a = automation();
  return a && model_ && a->isSchedule(model_->currentTime(), model_->userCalendar());
}

bool AutomationThread::isOn() const {
  const auto a = automation();
  return a && a->on;
}

QString AutomationThread::placeholder() const {
  return saved() ? QStringLiteral("Change the time or the prompt, or \"run it now\"")
                 : QStringLiteral("Describe an automation");
}

QString AutomationThread::dictation() const {
  return saved() ? QStringLiteral("Run it now")
                 : QStringLiteral("Every morning at 8, brief me on my portfolio and the market");
}

QVariantMap AutomationThread::rowValues(const Item& item) const {
  const auto text = [](const std::string& s) { return QString::fromStdString(s); };
  // Every row has every value, so that a view's row reads a text or a flag whatever its kind.
  QVariantMap row{{"role", QString()},      {"text", QString()},      {"note", false},
                  {"form", QString()},      {"richText", QString()},  {"run", QString()},
                  {"line", QString()},      {"needsApproval", false}, {"chat", QString()},
                  {"draftName", QString()}, {"scheduled", false},     {"when", QString()},
                  {"firstRun", QString()},  {"prompt", QString()},    {"draftNote", QString()}};
  row["key"] = text(id(item).uuidString());
  if (const auto* message = std::get_if<core::Message>(&item)) {
    row["role"] = message->role == core::Message::Role::user ? "user" : "assistant";
    row["text"] = text(message->text);
    row["note"] = message->note;
    if (!message->run) {
      row["kind"] = "message";
      // Drawn by the chat's message view: the user's bubble, or a note of the thread's own.
      row["form"] = message->role == core::Message::Role::user ? "user" : message->note ? "note" : "reply";
      // Escaped first, then broken into lines; the reverse order would escape the inserted tags.
      // "a<b" and "c" on two lines become "a&lt;b<br>c".
      row["richText"] = QString::fromStdString(message->text).toHtmlEscaped().replace('\n', "<br>");
      return row;
    }
    row["kind"] = "run";
    row["run"] = text(*message->run);
    const RunEntry entry = model_ ? RunEntry::of(*message, model_->conversations()) : RunEntry{};
    row["line"] = text(entry.line);
    row["needsApproval"] = entry.needsApproval;
    row["chat"] = entry.chat ? text(*entry.chat) : QString();
    return row;
  }
  const AutomationDraft& draft = std::get<DraftItem>(item).draft;
  const auto now = model_ ? model_->currentTime() : platform::Date::now();
  const auto calendar = model_ ? model_->userCalendar() : UserCalendar::current();
  // Worked out again at each refresh, so the first run shown on an unsaved card follows the clock
  // as of the latest rebuild.
  const auto next = Automation::nextRun(draft.trigger, now, calendar);
  row["kind"] = "draft";
  row["draftName"] = text(draft.name);
  row["scheduled"] = next.has_value();
  row["when"] = next ? text(draft.trigger) : QStringLiteral("When you press Run now");
  if (next) {
    // A delay counts from the save, so no clock time can be promised yet: "In 5 minutes" is shown
    // as "in 5 minutes after you save".
    row["firstRun"] = Automation::minutes(draft.trigger, "In ")
                          ? text(core::text::lowercased(draft.trigger) + " after you save")
                          : text(calendar.format(*next, "EEE HH:mm"));
  }
  row["prompt"] = text(draft.prompt);
  if (draft.note)
    row["draftNote"] = text(*draft.note);
  else if (next)
    row["draftNote"] = QStringLiteral(
        "Runs on this computer while Brisel is open, each time in a new chat. If Brisel is closed, you get a "
        "reminder and it runs when you open it.");
  else
    row["draftNote"] = QStringLiteral("It runs when you press Run now.");
  return row;
}

// Rebuilds every row from `items_`. The index in each row is its position there, the number that
// `saveDraftAt` and `openRunAt` expect back, so the rows must be refreshed whenever the items
// change.
void AutomationThread::refreshList() {
  std::vector<RecordListModel::Row> rows;
  rows.reserve(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    QVariantMap values = rowValues(items_[i]);
    values["index"] = static_cast<int>(i);
    rows.push_back({values["key"].toString(), std::move(values)});
  }
  list_->setRows(std::move(rows));
}

}  // namespace brisel::app
