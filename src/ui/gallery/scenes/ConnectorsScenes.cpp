/*
 * Builds the scenes for the Connectors page, its app and calendar pieces, and the sheets for
 * adding a server, listing its tools and running one. The page scenes open the real route through
 * the AppModel, while the others load one QML scene and choose what it shows by the "view"
 * property and the values beside it. Those values are plain variant maps made by small helpers, so
 * no server is contacted to build them. The keys are text shared with the QML, and the compiler
 * can't check them.
 */
#include "ui/gallery/Scenes.h"

#include <QVariantList>

namespace brisel::gallery {

namespace {

const QString scene = "qrc:/gallery/ConnectorsScene.qml";

QVariantMap server(const QString& id, const QString& name, const QString& subtitle) {
  return {{"id", id}, {"name", name}, {"subtitle", subtitle}};
}

QVariantMap tool(const QString& name, const QString& description) {
  // hasDescription is derived from the text so that the two can't disagree: the "sound" tool
  // below, with an empty description, gets false.
  return {{"name", name}, {"description", description}, {"hasDescription", !description.isEmpty()}};
}

// Only the label changes for an optional parameter; the name stays as given. "Loud" with required
// false is labelled "Loud (optional)", while "text" with required true is labelled "text".
QVariantMap param(const QString& name, const QString& type, const QString& placeholder, bool required) {
  return {{"name", name},
          {"label", required ? name : name + " (optional)"},
          {"type", type},
          {"placeholder", placeholder},
          {"required", required}};
}

// The sheets share one width of 500, so a caller gives only the height its content needs.
Scene of(std::string name, int height, QVariantMap properties) {
  return {.name = std::move(name),
          .source = scene,
          .width = 500,
          .height = height,
          .takesState = true,
          .properties = std::move(properties)};
}

// The Connectors route in the window, opened on `tab` ("" for none).
Scene page(std::string name, QString tab) {
  return {.name = std::move(name),
          .source = rootView,
          .width = 1180,
          .height = 760,
          .setUp = [tab](app::AppModel& model, app::ToastCenter& toasts) {
            // This set-up function does the whole job for the scene, so the user is named here
            // before the page is opened.
            namedAda(model, toasts);
            model.openPage("connectors", tab);
          }};
}

}  // namespace

std::vector<Scene> connectorsScenes() {
  // The rows cover a short name, a name long enough to wrap, and an entry whose subtitle stands in
  // place of an address.
  const QVariantList servers = {
      server("A", "peer-tools", "6 tools"),
      server("B", "A research server whose name is long enough to wrap onto a second line of the row",
             "search.tools.example.com"),
      server("C", "Broken entry", "no address at all"),
  };
  const QVariantList tools = {
      tool("echo", "Says the text again"),
      tool("picture", "Draws a picture"),
      tool("sound", ""),
      tool("document",
           "Finds a document by its query and a filter of fields, and gives back the notes it holds, the "
           "link to it and how many it found, which is longer than two lines"),
  };
  // One parameter of each type used here, with only the first required, so the runner scenes show
  // both label forms in one form.
  const QVariantList params = {param("text", "string", "What to say", true),
                               param("Loud", "boolean", "", false),
                               param("times", "integer", "How often", false)};
  // Scenes of one sheet share their data and differ by flags: the runner ones reuse params and add
  // canRun, busy, hasOutput or failed. The output text holds an img tag and an overlong line, so
  // the picture tells whether output is shown as plain text and whether the box scrolls instead of
  // growing.
  std::vector<Scene> scenes = {
      page("connectors-page", ""),
      page("connectors-apis", "apis"),
      page("connectors-skills", "skills"),
      {.name = "connectors-apps-empty",
       .source = scene,
       .width = 760,
       .height = 320,
       .takesState = true,
       .properties = {{"view", "apps"}}},
      {.name = "connectors-apps-servers",
       .source = scene,
       .width = 760,
       .height = 420,
       .takesState = true,
       .properties = {{"view", "apps"}, {"access", 1}, {"servers", servers}}},
      {.name = "connectors-calendar-states",
       .source = scene,
       .width = 760,
       .height = 340,
       .takesState = true,
       .properties = {{"view", "calendar"}}},
      of("connectors-add-idle", 460, {{"view", "add"}}),
      of("connectors-add-connecting", 460,
         {{"view", "add"}, {"url", "https://tools.example.com/mcp"}, {"busy", true}}),
      of("connectors-add-failed", 500,
         {{"view", "add"},
          {"url", "http://tools.example.com/mcp"},
          {"error", "Enter the server's https:// address."}}),
      of("connectors-server-loading", 260, {{"view", "server"}, {"status", "loading"}}),
      of("connectors-server-failed", 260,
         {{"view", "server"},
          {"status", "failed"},
          {"error", "The server wants a sign-in. Add an access token for it."}}),
      of("connectors-server-listed", 420, {{"view", "server"}, {"status", "listed"}, {"tools", tools}}),
      of("connectors-server-no-tools", 260,
         {{"view", "server"}, {"status", "none"}, {"note", "This server offers no tools."}}),
      of("connectors-runner-idle", 480, {{"view", "runner"}, {"params", params}, {"canRun", false}}),
      of("connectors-runner-running", 480, {{"view", "runner"}, {"params", params}, {"busy", true}}),
      of("connectors-runner-output", 560,
         {{"view", "runner"},
          {"params", params},
          {"hasOutput", true},
          {"output",
           "hello\nhello\nhello <img src=\"http://127.0.0.1:9/x.png\"> and a long line that goes on past the "
           "width of the sheet so that the box scrolls sideways to show the rest of it"}}),
      of("connectors-runner-error", 520,
         {{"view", "runner"},
          {"params", params},
          {"hasOutput", true},
          {"failed", true},
          {"output", "Couldn't encode the request."}}),
  };
  return scenes;
}

}  // namespace brisel::gallery
