/*
 * Builds the gallery scenes for automations: a few standalone QML pieces, and whole-window
 * pictures of the "automations" route. The set-up functions put data, a route and an open editor
 * into the model; `window` wraps one of them into a `Scene`, with an optional hook that acts on
 * the loaded tree. `automationsScenes` runs the window scenes through both layouts, so a change to
 * a set-up function shows in the regular picture and in the "-compact" one. Automations are
 * matched by name here, so the strings have to agree between the functions.
 */
#include "ui/gallery/Scenes.h"

#include "app/AppRoot.h"
#include "app/automations/AutomationThread.h"
#include "app/automations/AutomationsViewModel.h"
#include "platform/Uuid.h"

namespace brisel::gallery {

namespace {

// `prompt` is assigned before `action` because `action` is copied out of it by dereferencing. The
// same prompt goes into every row, so rows differ only by the four arguments. `since` is filled
// only when `on` is true; an automation that is off keeps its default there.
app::Automation automation(std::string name, std::string trigger, bool on, std::string last) {
  app::Automation a;
  a.name = std::move(name);
  a.trigger = std::move(trigger);
  a.prompt = "Brief me on my portfolio and the market";
  a.action = *a.prompt;
  a.on = on;
  a.last = std::move(last);
  if (on) a.since = platform::Date::now();
  return a;
}

// The four kinds of row: a schedule, a manual one, a paused one and one the scheduler runs now.
void filled(app::AppModel& model, app::ToastCenter& toasts) {
  namedAda(model, toasts);
  // The name "BTC price" is repeated in `automationsScenes` as the running automation, so renaming
  // this row means renaming it there too. The `last` strings are ready-made text with a narrow
  // no-break space (U+202F) before AM or PM.
  model.setAutomations(
      {automation("Morning brief", "Every day at 08:00", true, "Last run Dec 21, 8:00\u202FAM"),
       automation("Tell me a joke", "When you run it", false, "Not run yet"),
       automation("Weekly review", "Every Friday at 17:00", false, "Last run Dec 19, 5:00\u202FPM"),
       automation("BTC price", "Every minute", true, "Last run Dec 21, 8:52\u202FAM")});
  model.setRouteName("automations");
}

// A saved automation with two runs: one waits for approval in its chat, the other's chat is gone.
void withRuns(app::AppModel& model, app::ToastCenter& toasts) {
  namedAda(model, toasts);
  model.setAutomations({automation("Morning brief", "Every day at 08:00", true, "Not run yet")});
  core::Conversation chat;
  // The id is random on each run, so `recordRun` below takes it from `chat.id` rather than from a
  // literal.
  chat.id = platform::Uuid::random().uuidString();
  chat.title = "Brief me on my portfolio and the market";
  core::Message answer;
  answer.id = platform::Uuid::random();
  answer.role = core::Message::Role::assistant;
  answer.text =
      "Your portfolio is up 2.1% today. I prepared a rebalance of 0.2 ETH into USDC for you to review.";
  answer.done = true;
  core::Action review("Review the swap");
  review.open = "batch:sample";
  answer.actions.push_back(review);
  chat.messages.push_back(answer);
  model.setConversations({chat});
  // Links the run to the conversation stored just above and dates it 86400 seconds, one day, back.
  // The second run is dated 3600 seconds back, so the runs are recorded oldest first.
  model.recordRun("Morning brief", chat.id, answer, true, platform::Date::now().adding(-86400));
  // The copy keeps the assistant role and the `done` flag; clearing the actions drops the review
  // button, and only the text is replaced.
  core::Message gone = answer;
  gone.actions.clear();
  gone.text = "Markets were calm overnight; nothing in your wallets needs attention.";
  // The one conversation given to the model has a UUID as its id, so "deleted-chat" matches none
  // and this run has no chat to open.
  model.recordRun("Morning brief", "deleted-chat", gone, false, platform::Date::now().adding(-3600));
  model.setRouteName("automations");
  // Opens the editor on the automation stored above, found by the same name the two runs were
  // recorded under.
  model.setAutomationOpen(app::AppModel::ExistingAutomation{"Morning brief"});
}

// The root's "app" property yields null when it holds no `AppRoot`; that null is passed on, and
// the caller tests the result before using it.
app::AutomationThread* openThread(QQuickItem& root) {
  auto* app = root.property("app").value<app::AppRoot*>();
  return app ? app->automationsPage()->thread() : nullptr;
}

// The window on the Automations route, set up by `setUp`, in the regular or the phone layout.
Scene window(std::string name, bool phone, SetUp setUp, std::function<void(QQuickItem&)> afterLoad = {},
             std::string running = {}) {
  // The designated initializers must follow the order in which `Scene` declares its fields, or
  // this doesn't compile. With the defaults, `afterLoad` is an empty function and `running` an
  // empty name.
  return {.name = std::move(name),
          .source = rootView,
          .width = phone ? 390 : 1180,
          .height = phone ? 800 : 760,
          .setUp = std::move(setUp),
          .phone = phone,
          .afterLoad = std::move(afterLoad),
          .runningAutomation = std::move(running)};
}

void emptyList(app::AppModel& model, app::ToastCenter& toasts) {
  namedAda(model, toasts);
  model.setRouteName("automations");
}

// Builds on `emptyList` for the name and route, then opens the editor with an empty request;
// `drafting` does the same with a sentence already given.
void newEditor(app::AppModel& model, app::ToastCenter& toasts) {
  emptyList(model, toasts);
  model.setAutomationOpen(app::AppModel::NewAutomation{""});
}

void drafting(app::AppModel& model, app::ToastCenter& toasts) {
  emptyList(model, toasts);
  model.setAutomationOpen(
      app::AppModel::NewAutomation{"Every morning at 8, brief me on my portfolio and the market"});
}

// The draft card lands after the thread's typing pause; then, for the saved look, it is saved.
void draftLanded(QQuickItem&) { settle(700); }
// The first wait lets the draft for the opening sentence land, the second the reply to the line
// sent here. Saving comes last because it needs a draft that is already in the thread.
void draftSaved(QQuickItem& root) {
  settle(700);
  if (auto* thread = openThread(root)) {
    thread->send("In 2 minutes, remind me to stretch");
    settle(700);
    thread->saveDraftAt(1);
  }
}

}  // namespace

// Returns 19 scenes: the seven standalone ones in the list, then six window scenes for each of the
// two layouts.
std::vector<Scene> automationsScenes() {
  std::vector<Scene> scenes = {
      {.name = "typing-dots", .source = "qrc:/gallery/TypingDotsScene.qml", .width = 160, .height = 80},
      {.name = "automation-rows",
       .source = "qrc:/gallery/AutomationRowScene.qml",
       .width = 760,
       .height = 340,
       .takesState = true},
      {.name = "automation-rows-compact",
       .source = "qrc:/gallery/AutomationRowScene.qml",
       .width = 390,
       .height = 380,
       .takesState = true,
       .properties = {{"compact", true}}},
      {.name = "draft-cards",
       .source = "qrc:/gallery/DraftCardScene.qml",
       .width = 620,
       .height = 640,
       .takesState = true},
      {.name = "draft-cards-saved",
       .source = "qrc:/gallery/DraftCardScene.qml",
       .width = 620,
       .height = 640,
       .takesState = true,
       .properties = {{"saved", true}}},
      {.name = "run-entries", .source = "qrc:/gallery/RunEntryScene.qml", .width = 620, .height = 300},
      {.name = "list-buttons", .source = "qrc:/gallery/ListButtonScene.qml", .width = 560, .height = 260},
  };
  // The regular layout comes first with no suffix, then the phone one: "automations-list" and
  // later "automations-list-compact". The suffix keeps the names of the two passes apart.
  for (const bool phone : {false, true}) {
    const std::string suffix = phone ? "-compact" : "";
    scenes.push_back(window("automations-empty" + suffix, phone, emptyList));
    // The empty braces skip the after-load hook to reach the last argument, which names the row
    // shown as running.
    scenes.push_back(window("automations-list" + suffix, phone, filled, {}, "BTC price"));
    scenes.push_back(window("automation-new" + suffix, phone, newEditor));
    scenes.push_back(window("automation-draft" + suffix, phone, drafting, draftLanded));
    scenes.push_back(window("automation-draft-saved" + suffix, phone, drafting, draftSaved));
    scenes.push_back(window("automation-runs" + suffix, phone, withRuns));
  }
  return scenes;
}

}  // namespace brisel::gallery
