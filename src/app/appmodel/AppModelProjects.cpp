// Renaming and deleting a project: its name is held by the project list, the chats, the to-dos, the
// instructions, the page and composer state, the library's files, the calendar's own items and the
// switched-off cost lines, and each step below keeps one of them in line, in a fixed order.

#include "app/appmodel/AppModel.h"
#include "app/shell/Toasts.h"
#include "app/stores/CalendarStore.h"
#include "app/stores/FilesStore.h"
#include "app/workspace/ProjectNames.h"
#include "core/text/Names.h"

#include <algorithm>

namespace brisel::app {

namespace {

using projects::holds;
using projects::sameName;

// The switched-off cost lines of a project: its name, a slash and the line's label. Another project
// may itself be named with a slash, so only this project's own lines are looked for.
std::vector<std::string> costLabels(const Project& project) {
  std::vector<std::string> out;
  for (const auto* lines : {&project.burn, &project.gains})
    for (const auto& cost : *lines) out.push_back(cost.what);
  return out;
}

bool isCostKey(const std::string& key, const std::string& name, const std::vector<std::string>& labels) {
  return std::any_of(labels.begin(), labels.end(),
                     [&](const std::string& label) { return sameName(key, name + "/" + label); });
}

}  // namespace

void AppModel::renameProject(const QString& name, const QString& to) {
  renameProject(name.toStdString(), to.toStdString());
}

void AppModel::deleteProject(const QString& name) { deleteProject(name.toStdString()); }

void AppModel::renameProject(const std::string& old, const std::string& typed) {
  const std::string name = core::names::bounded(projects::typedName(typed));
  if (name.empty() || sameName(name, old)) return;
  if (std::any_of(projectList_.begin(), projectList_.end(),
                  [&](const Project& p) { return sameName(p.name, name); }))
    return;
  auto list = projectList_;
  const auto it =
      std::find_if(list.begin(), list.end(), [&](const Project& p) { return sameName(p.name, old); });
  if (it == list.end()) return;
  const auto labels = costLabels(*it);
  it->name = name;
  setProjectList(std::move(list));

  auto chats = conversations_;
  for (auto& chat : chats)
    if (holds(chat.project, old)) chat.project = name;
  setConversations(std::move(chats));

  auto todos = todos_;
  for (auto& todo : todos)
    if (holds(todo.project, old)) todo.project = name;
  setTodos(std::move(todos));

  auto md = projectMD_;
  std::optional<std::string> text;
  for (auto entry = md.begin(); entry != md.end();) {
    if (sameName(entry->first, old)) {
      if (!text) text = entry->second;
      entry = md.erase(entry);
    } else {
      ++entry;
    }
  }
  setProjectMD(md);
  if (text) {
    md[name] = projects::renamedHeadings(*text, old, name);
    setProjectMD(std::move(md));
  }

  if (holds(projectOpen_, old)) setProjectOpen(name);
  if (holds(chatProject_, old)) setChatProject(name);
  if (library_) library_->moveProject(old, name);
  moveCalendarItems(old, name);

  // The cost lines the user switched off stay off under the new name.
  auto off = costsOff_;
  for (const auto& label : labels) {
    if (std::erase_if(off, [&](const std::string& key) { return sameName(key, old + "/" + label); }) > 0)
      off.insert(name + "/" + label);
  }
  if (off != costsOff_) setCostsOff(std::move(off));

  toasts_.show("Renamed to " + core::names::inSentence(name));
}

void AppModel::deleteProject(const std::string& name) {
  std::vector<std::string> labels;
  for (const auto& p : projectList_)
    if (sameName(p.name, name))
      for (auto& label : costLabels(p)) labels.push_back(std::move(label));

  auto list = projectList_;
  std::erase_if(list, [&](const Project& p) { return sameName(p.name, name); });
  setProjectList(std::move(list));

  auto chats = conversations_;
  for (auto& chat : chats)
    if (holds(chat.project, name)) chat.project.reset();
  setConversations(std::move(chats));

  auto todos = todos_;
  std::erase_if(todos, [&](const Todo& t) { return holds(t.project, name); });
  setTodos(std::move(todos));

  auto md = projectMD_;
  std::erase_if(md, [&](const auto& entry) { return sameName(entry.first, name); });
  setProjectMD(std::move(md));

  if (holds(projectOpen_, name)) setProjectOpen(std::nullopt);
  if (holds(chatProject_, name)) setChatProject(std::nullopt);
  if (library_) library_->deleteProject(name);
  moveCalendarItems(name, std::nullopt);

  auto off = costsOff_;
  std::erase_if(off, [&](const std::string& key) { return isCostKey(key, name, labels); });
  if (off != costsOff_) setCostsOff(std::move(off));

  toasts_.show("Project deleted");
}

void AppModel::moveCalendarItems(const std::string& project, const std::optional<std::string>& to) {
  if (!calendarStore_) return;
  const auto snapshot = calendarStore_->local();
  for (const auto& item : snapshot) {
    if (!holds(item.project, project)) continue;
    auto copy = item;
    copy.project = to;
    if (!to) copy.hex.reset();
    calendarStore_->save(copy);
  }
}

}  // namespace brisel::app
