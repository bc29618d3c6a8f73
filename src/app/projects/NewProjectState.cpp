/*
 * Keeps a new project's draft and checks its name against the model's project list as either of
 * them changes. refresh() is the one place that sets the two flags, and it runs after a name
 * change, a list change, a model change and again at the start of create(). create() adds the
 * project first and then adjusts the added entry by writing the list back.
 */
#include "app/projects/NewProjectState.h"

#include "app/appmodel/AppModel.h"
#include "app/workspace/ProjectNames.h"
#include "core/text/Names.h"

#include <QVariantMap>

#include <algorithm>

namespace brisel::app {

NewProjectState::NewProjectState(QObject* parent) : QObject(parent) {}

// Disconnects from the previous model first, then refreshes even for a null model, so a name taken
// in the old list isn't still reported as taken.
void NewProjectState::setModel(AppModel* model) {
  if (model_ == model) return;
  disconnect(projectsConnection_);
  model_ = model;
  if (model_)
    projectsConnection_ = connect(model_, &AppModel::projectListChanged, this, &NewProjectState::refresh);
  emit modelChanged();
  refresh();
}

void NewProjectState::setName(const QString& typed) {
  const QString name = QString::fromStdString(core::names::bounded(typed.toStdString()));
  if (name_ == name) return;
  name_ = name;
  emit nameChanged();
  refresh();
}

void NewProjectState::setDesc(const QString& desc) {
  if (desc_ == desc) return;
  desc_ = desc;
  emit descChanged();
}

void NewProjectState::setTemplateName(const QString& name) {
  if (template_ == name) return;
  template_ = name;
  emit templateNameChanged();
}

QVariantList NewProjectState::templates() const {
  QVariantList out;
  // The sizes are passed along because the data of a string view need not end in a zero byte.
  for (const auto& [name, symbol] : AppModel::projectTemplates())
    out.append(
        QVariantMap{{"name", QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))},
                    {"symbol", QString::fromUtf8(symbol.data(), static_cast<qsizetype>(symbol.size()))}});
  return out;
}

// Compares the trimmed name with each project through sameName(). Without a model nothing is
// taken, so canCreate_ may be true there, and create() tests the model itself.
void NewProjectState::refresh() {
  const auto typed = projects::typedName(name_.toStdString());
  bool taken = false;
  if (model_) {
    const auto& list = model_->projectList();
    taken = std::any_of(list.begin(), list.end(),
                        [&](const Project& p) { return projects::sameName(p.name, typed); });
  }
  const bool can = !typed.empty() && !taken;
  // Both flags share one signal, so either change must send it: typing the first letter of a free
  // name changes canCreate_ while taken_ stays false.
  if (taken == taken_ && can == canCreate_) return;
  taken_ = taken;
  canCreate_ = can;
  emit takenChanged();
}

bool NewProjectState::create() {
  // Checks again right before adding, so the decision rests on the current list.
  refresh();
  if (!model_ || !canCreate_) return false;
  const auto name = projects::typedName(name_.toStdString());
  const auto kind = template_.toStdString();
  model_->addProject(name, kind, 0);
  auto desc = projects::typedName(desc_.toStdString());
  // A blank description falls back to the kind: "DeFi yield" stays "DeFi yield", while "Blank"
  // becomes "Project".
  if (desc.empty()) desc = kind == "Blank" ? "Project" : kind;
  // Each change saves the workspace, as a change of the list always does.
  const auto fix = [&](auto change) {
    // Works on a fresh copy each time, so each change builds on the one before. The project is
    // found by name, and if it isn't in the list nothing is written.
    auto list = model_->projectList();
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const Project& p) { return projects::sameName(p.name, name); });
    if (it == list.end()) return;
    change(*it);
    model_->setProjectList(std::move(list));
  };
  fix([&](Project& p) { p.desc = desc; });
  fix([](Project& p) { p.files.clear(); });
  fix([](Project& p) { p.gainNote.clear(); });
  model_->toast("Project created");
  return true;
}

}  // namespace brisel::app
