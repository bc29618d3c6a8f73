/*
 * Runs one tool of one server from a form. The store, the server id and the tool name together
 * select the tool, and each of their setters repeats the lookup, so they may arrive in any order.
 * Typed texts gather by parameter name until a run converts them and passes them to the store,
 * whose answer sets the output and the failure flag and ends the busy state.
 */
#include "app/connectors/MCPToolRunnerState.h"

#include "app/connectors/ToolArguments.h"
#include "app/stores/ConnectorStore.h"

#include <QVariantMap>

namespace brisel::app {

MCPToolRunnerState::MCPToolRunnerState(QObject* parent) : QObject(parent) {}

void MCPToolRunnerState::setStore(ConnectorStore* store) {
  if (store == store_) return;
  store_ = store;
  find();
}

void MCPToolRunnerState::setServerId(const QString& id) {
  if (id == serverId_) return;
  serverId_ = id;
  find();
}

void MCPToolRunnerState::setToolName(const QString& name) {
  if (name == toolName_) return;
  toolName_ = name;
  find();
}

void MCPToolRunnerState::find() {
  // Cleared first, so a lookup that finds nothing leaves no earlier tool behind to be run.
  server_.reset();
  tool_.reset();
  if (store_) {
    for (const auto& s : store_->servers()) {
      if (s.id.uuidString() != serverId_.toStdString()) continue;
      server_ = s;
      // The list is null while the store holds none for this server; the server is then set
      // without a tool, and canRun stays false.
      if (const auto* tools = store_->toolsOf(s.id))
        for (const auto& t : *tools)
          if (t.name == toolName_.toStdString()) tool_ = t;
    }
  }
  emit toolChanged();
  emit canRunChanged();
}

QString MCPToolRunnerState::description() const {
  return tool_ && tool_->description ? QString::fromStdString(*tool_->description) : QString();
}

QVariantList MCPToolRunnerState::params() const {
  QVariantList out;
  if (!tool_) return out;
  for (const auto& p : tool_->params) {
    const QString name = QString::fromStdString(p.name);
    // Only the label carries the suffix: an optional "limit" shows as "limit (optional)", while
    // its name stays the key for value and setValue.
    out.push_back(QVariantMap{{"name", name},
                              {"label", p.required ? name : name + QStringLiteral(" (optional)")},
                              {"type", QString::fromStdString(p.type)},
                              {"placeholder", QString::fromStdString(p.description.value_or(""))},
                              {"required", p.required}});
  }
  return out;
}

bool MCPToolRunnerState::canRun() const {
  // The tool is tested first because the last check reads its parameters.
  return tool_ && !busy_ && ToolArguments::filled(tool_->params, values_);
}

QString MCPToolRunnerState::value(const QString& name) const {
  // Uses find, so reading a field that was never typed in adds no empty entry to the arguments.
  const auto it = values_.find(name.toStdString());
  return it == values_.end() ? QString() : QString::fromStdString(it->second);
}

void MCPToolRunnerState::setValue(const QString& name, const QString& text) {
  // Typing on in a form that can already run signals nothing; only the edit that flips the answer
  // does.
  const bool could = canRun();
  values_[name.toStdString()] = text.toStdString();
  if (could != canRun()) emit canRunChanged();
}

void MCPToolRunnerState::run() {
  if (!canRun() || !store_ || !server_) return;
  // The arguments are those of the moment of the press; later edits wait for the next run.
  auto arguments = ToolArguments::of(tool_->params, values_);
  QPointer<MCPToolRunnerState> self(this);
  const bool started = store_->runTool(
      *server_, tool_->name, std::move(arguments),
      [self](std::optional<core::MCPClient::CallResult> result, std::optional<std::string> error) {
        // The runner may have gone before the answer came; its output is then dropped.
        if (!self) return;
        if (result) {
          self->output_ = ToolArguments::shown(result->text);
          // A tool can answer and still report an error: its text is shown and marked failed.
          // Without any result the error text takes its place.
          self->failed_ = result->isError;
        } else {
          self->output_ = error.value_or(std::string());
          self->failed_ = true;
        }
        self->busy_ = false;
        emit self->runChanged();
        emit self->canRunChanged();
      });
  // A run the store doesn't start leaves the earlier output and the busy flag as they were.
  if (!started) return;
  busy_ = true;
  emit runChanged();
  emit canRunChanged();
}

}  // namespace brisel::app
