/*
 * Builds the scenes of the projects page: the empty list, the full list, and one project's chats,
 * instructions and files. The workspace function fills the model and picks the open project, and
 * the page function wraps it in a Scene at desktop or phone size. Whatever the model can't
 * express, such as the chosen tab, an open editor or a typed name, is done on the loaded items in
 * afterLoad. Projects are referred to by name throughout, so a renamed sample project must be
 * changed in each place.
 */
#include "ui/gallery/Scenes.h"

#include "app/AppRoot.h"
#include "app/projects/NewProjectState.h"
#include "ui/fixtures/SampleFiles.h"

#include <QCoreApplication>

namespace brisel::gallery {

namespace {

// Sets only the texts and the symbol; money, forecast and the other fields keep their defaults.
app::Project project(std::string name, std::string symbol, std::string desc) {
  app::Project p;
  p.name = std::move(name);
  p.symbol = std::move(symbol);
  p.desc = std::move(desc);
  return p;
}

// `project` is the name of the project the chat belongs to and must match it letter for letter.
// `when` is ready-made text, not a date, so it doesn't depend on the day of the run.
core::Conversation chat(std::string id, std::string title, std::string project, std::string when) {
  core::Conversation c;
  c.id = std::move(id);
  c.title = std::move(title);
  c.project = std::move(project);
  c.when = std::move(when);
  return c;
}

// Three projects with chats and instructions; `open` names the one whose page shows (empty: the list).
SetUp workspace(std::string open) {
  // The name is moved into the function, which outlives this call.
  return [open = std::move(open)](app::AppModel& model, app::ToastCenter& toasts) {
    namedAda(model, toasts);
    model.setProjectList({project("ETH staking ladder", "chart.line.uptrend.xyaxis", "DeFi yield"),
                          project("Research", "magnifyingglass", "Reading notes and sources"),
                          project("A project with a rather long name that does not fit on one line", "folder",
                                  "And a description that goes on well past the width of its tile")});
    // Two chats go to the staking ladder, one to Research and none to the long-named project,
    // which is why the scene without chats opens that one.
    model.setConversations({chat("c1", "Compare the staking yields", "ETH staking ladder", "Today"),
                            chat("c2", "When do the rewards unlock?", "ETH staking ladder", "Yesterday"),
                            chat("c3", "Summarise the paper", "Research", "Mon")});
    // Only the staking ladder has instructions; the scene for missing instructions relies on
    // Research having none.
    model.setProjectMD({{"ETH staking ladder",
                         "# ETH staking ladder\n\nKeep a ladder of staked ETH across three providers.\n"
                         "## Rules\n- Never more than a third with one provider.\n- Reply in short lines."}});
    model.openPage("projects");
    if (!open.empty()) model.setProjectOpen(open);
  };
}

Scene page(std::string name, std::string open, bool phone = false,
           std::function<void(QQuickItem&)> afterLoad = {}, std::function<void(app::AppRoot&)> state = {}) {
  return {.name = std::move(name),
          .source = rootView,
          .width = phone ? 390 : 1180,
          .height = phone ? 844 : 860,
          .setUp = workspace(std::move(open)),
          .phone = phone,
          .afterLoad = std::move(afterLoad),
          .state = std::move(state)};
}

// Shows the detail's tab `tab`, then runs `then` on the detail.
std::function<void(QQuickItem&)> onTab(QString tab, std::function<void(QQuickItem&)> then = {}) {
  return [tab = std::move(tab), then = std::move(then)](QQuickItem& root) {
    // If no item has this name the loop does nothing, and the scene is shown on whatever tab it
    // started with.
    for (auto* detail : itemsNamed(&root, "projectDetail")) {
      detail->setProperty("tab", tab);
      // The tab needs time to show before `then` runs, because `then` looks for items inside it,
      // such as the edit button.
      settle(300);
      if (then) then(*detail);
    }
  };
}

}  // namespace

std::vector<Scene> projectsScenes() {
  return {
      {.name = "projects-empty",
       .source = rootView,
       .width = 1180,
       .height = 860,
       .setUp =
           [](app::AppModel& model, app::ToastCenter& toasts) {
             namedAda(model, toasts);
             model.setProjectList({});
             model.openPage("projects");
           }},
      page("projects-list", ""),
      page("projects-list-compact", "", true),
      // The new-project sheet over the list, with a name that another project has.
      page("projects-new-taken", "", false,
           [](QQuickItem& root) {
             // The sheet must be open before its state can be found, hence the pause between the
             // two steps. Without a NewProjectState under the root, no name is typed.
             for (auto* page : itemsNamed(&root, "projectsPage")) page->setProperty("creating", true);
             settle(400);
             if (auto* state = root.findChild<app::NewProjectState*>()) state->setName("Research");
             settle(200);
           }),
      page("projects-detail-chats", "ETH staking ladder"),
      page("projects-detail-no-chats", "A project with a rather long name that does not fit on one line"),
      page("projects-detail-compact", "ETH staking ladder", true),
      page("projects-instructions", "ETH staking ladder", false, onTab("instructions")),
      page("projects-instructions-none", "Research", false, onTab("instructions")),
      page("projects-instructions-editing", "ETH staking ladder", false,
           onTab("instructions",
                 [](QQuickItem& detail) {
                   // Calls the button's clicked signal by name, so its QML handler runs without a
                   // mouse event or a position on screen.
                   for (auto* view : itemsNamed(&detail, "editInstructions"))
                     QMetaObject::invokeMethod(view, "clicked");
                   settle(400);
                 })),
      page("projects-files-empty", "Research", false, onTab("files")),
      page("projects-files", "ETH staking ladder", false, onTab("files"),
           [](app::AppRoot& root) {
             // The files are filed under the project's name, the same one the page opens. The
             // callback lets the import run pending Qt events.
             fixtures::importSampleFiles(*root.library(), std::string("ETH staking ladder"),
                                         [] { QCoreApplication::processEvents(); });
           }),
  };
}

}  // namespace brisel::gallery
