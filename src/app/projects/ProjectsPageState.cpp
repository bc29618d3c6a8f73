/*
 * Mirrors the model's projects, and the open project's chats and instructions, into row models and
 * cached fields for the page. Data flows one way: user actions write to the model, whose change
 * signals run refresh(), which reads everything again and signals only what differs. The open
 * project lives in the model, and open_ is just its last seen name, empty when none is found.
 * Picked files go to the library instead.
 */
#include "app/projects/ProjectsPageState.h"

#include "app/appmodel/AppModel.h"
#include "app/kit/RecordListModel.h"
#include "app/stores/FilesStore.h"
#include "app/workspace/ProjectNames.h"

#include <cmath>
#include <utility>
#include <vector>

namespace brisel::app {

namespace {
QString q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

// Both row models are made once, owned by this object and only refilled later, so the pointers
// given to the view stay valid for its lifetime.
ProjectsPageState::ProjectsPageState(QObject* parent)
    : QObject(parent),
      tiles_(new RecordListModel({"key", "name", "symbol", "desc", "chats"}, this)),
      chats_(new RecordListModel({"key", "id", "title", "when"}, this)) {}

void ProjectsPageState::setModel(AppModel* model) {
  if (model_ == model) return;
  // All four old connections go before the new model is stored, otherwise the previous model would
  // keep triggering refreshes.
  for (auto& c : connections_) disconnect(c);
  model_ = model;
  if (model_) {
    const auto again = [this] { refresh(); };
    connections_[0] = connect(model_, &AppModel::projectListChanged, this, again);
    connections_[1] = connect(model_, &AppModel::projectOpenChanged, this, again);
    connections_[2] = connect(model_, &AppModel::conversationsChanged, this, again);
    connections_[3] = connect(model_, &AppModel::projectMDChanged, this, again);
  }
  emit modelChanged();
  refresh();
}

void ProjectsPageState::setLibrary(FilesStore* library) {
  if (library_ == library) return;
  library_ = library;
  emit libraryChanged();
}

QObject* ProjectsPageState::tiles() const { return tiles_; }
QObject* ProjectsPageState::chats() const { return chats_; }
bool ProjectsPageState::empty() const { return tiles_->count() == 0; }

QString ProjectsPageState::chatsTitle() const { return "Chats " + QString::number(chats_->count()); }

// Counts how many tiles of the minimum width fit. The last tile needs no gap after it, hence one
// spacing is added to the width: 700 wide with minimum 200 and spacing 16 gives 716 / 216 = 3.3,
// so 3 columns. The result stays between 1 and 64.
int ProjectsPageState::columns(double width, double minimum, double spacing) {
  // Written as negated comparisons so that NaN also lands here and gives 1.
  if (!(width > 0) || !(minimum > 0) || !(spacing >= 0)) return 1;
  const double fit = std::floor((width + spacing) / (minimum + spacing));
  return fit < 1 ? 1 : fit > 64 ? 64 : static_cast<int>(fit);
}

std::string ProjectsPageState::chatCount(long long count) {
  return count == 1 ? "1 chat" : std::to_string(count) + " chats";
}

// Zero or less shows the explanation in place of a count.
std::string ProjectsPageState::filesHeader(long long count) {
  if (count <= 0) return "Files you add here stay on this device.";
  return count == 1 ? "1 file" : std::to_string(count) + " files";
}

QString ProjectsPageState::deleteMessage(const QString& title) {
  return "\"" + title + "\" and its messages are removed from this device.";
}

// Uses up a pending tab request: once a known tab is returned the request is cleared, so it can't
// switch the tab again later. An unknown request is left in the model and the current tab stays.
QString ProjectsPageState::takeTab(const QString& current) {
  if (!model_) return current;
  const QString request = model_->tabRequestText();
  if (request == "chats" || request == "instructions" || request == "files") {
    model_->setTabRequest(std::nullopt);
    return request;
  }
  return current;
}

void ProjectsPageState::openProject(const QString& name) {
  if (!model_) return;
  // The project is set before the route, so the page is already on the right project when it is
  // shown.
  model_->setProjectOpen(name.toStdString());
  model_->setRoute(Route::projects);
  model_->setDrawerOpen(false);
}

void ProjectsPageState::back() {
  if (model_) model_->setProjectOpen(std::nullopt);
}

// Changes a copy of the whole map and hands it back through the setter; entries of other projects
// are carried over unchanged. Without an open project there is no key to save under, so nothing
// happens.
void ProjectsPageState::saveInstructions(const QString& text) {
  if (!model_ || open_.isEmpty()) return;
  auto map = model_->projectMD();
  map[open_.toStdString()] = text.toStdString();
  model_->setProjectMD(std::move(map));
  model_->toast("Instructions saved");
}

void ProjectsPageState::importFiles(const QList<QUrl>& urls) {
  if (library_ && !open_.isEmpty()) library_->importPickedInto(urls, open_);
}

// Collects everything into locals first and compares with the old state afterwards. Without a
// model the locals stay empty, which clears the page.
void ProjectsPageState::refresh() {
  std::vector<RecordListModel::Row> tiles, chats;
  QString open, symbol, shown, current;
  bool held = false;
  if (model_) {
    for (const auto& p : model_->projectList()) {
      const QString name = q(p.name);
      tiles.push_back({name,
                       {{"key", name},
                        {"name", name},
                        {"symbol", q(p.symbol)},
                        {"desc", q(p.desc)},
                        {"chats", q(chatCount(static_cast<long long>(model_->chats(p.name).size())))}}});
    }
    // A name the model can't resolve, such as that of a deleted project, leaves the open name,
    // chats and instructions empty.
    if (const auto project = model_->project(model_->projectOpen())) {
      open = q(project->name);
      symbol = q(project->symbol);
      for (const auto& c : model_->chats(project->name)) {
        const QString id = q(c.id);
        chats.push_back({id, {{"key", id}, {"id", id}, {"title", q(c.title)}, {"when", q(c.when)}}});
      }
      const auto& md = model_->projectMD();
      // An entry in the map counts as held even when its text is empty. `current` is filled either
      // way, from what the model answers for the project.
      if (const auto it = md.find(project->name); it != md.end()) {
        held = true;
        shown = q(projects::shownInstructions(it->second));
      }
      current = q(model_->instructions(*project));
    }
  }
  // Both values must be read before setRows() replaces the rows, since afterwards the old counts
  // are gone.
  const bool wasEmpty = empty();
  const int chatCountBefore = chats_->count();
  tiles_->setRows(std::move(tiles));
  chats_->setRows(std::move(chats));
  if (wasEmpty != empty()) emit tilesChanged();
  // The fields are stored before the signal goes out, so handlers that read them back see the new
  // project.
  if (open != open_ || symbol != openSymbol_) {
    open_ = open;
    openSymbol_ = symbol;
    emit openChanged();
  }
  if (chatCountBefore != chats_->count()) emit chatsChanged();
  if (held != hasInstructions_ || shown != shown_ || current != current_) {
    hasInstructions_ = held;
    shown_ = shown;
    current_ = current;
    emit instructionsChanged();
  }
}

}  // namespace brisel::app
