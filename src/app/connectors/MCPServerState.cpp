/*
 * Backs one server's sheet: it looks the server up by id in the store, keeps a copy of the entry,
 * and reads the tools from the store at each call. The id and the store may be set in either
 * order, because setting the store repeats the lookup. Starting does nothing when a list is there,
 * marks the server unusable when the store gives no client for it, and otherwise asks the store to
 * load the tools.
 */
#include "app/connectors/MCPServerState.h"

#include "app/appmodel/AppModel.h"
#include "app/connectors/ConnectorRoutes.h"
#include "app/stores/ConnectorStore.h"

#include <QVariantMap>

namespace brisel::app {

MCPServerState::MCPServerState(QObject* parent) : QObject(parent) {}

void MCPServerState::setModel(AppModel* model) {
  if (model == model_) return;
  model_ = model;
  emit modelChanged();
}

void MCPServerState::setStore(ConnectorStore* store) {
  if (store == store_) return;
  if (store_) disconnect(store_, nullptr, this, nullptr);
  store_ = store;
  if (store_) {
    // The status depends on whether the store holds a list, so it changes along with the tools.
    connect(store_, &ConnectorStore::toolsChanged, this, [this] {
      emit toolsChanged();
      emit statusChanged();
    });
  }
  // The id is unchanged here; the call is made to look it up in the new store.
  setServerId(serverId_);
  emit storeChanged();
  emit toolsChanged();
  emit statusChanged();
}

void MCPServerState::setServerId(const QString& id) {
  const bool same = id == serverId_;
  serverId_ = id;
  const core::MCPServer* found = nullptr;
  if (store_)
    for (const auto& s : store_->servers())
      if (s.id.uuidString() == id.toStdString()) found = &s;
  // The entry as it was when the sheet opened stays, also once the store has forgotten it.
  if (found) entry_ = *found;
  // A new id is announced even when the store doesn't know it; a repeated one only when an entry
  // was found and copied again.
  if (!same || found) {
    emit serverChanged();
    emit toolsChanged();
    emit statusChanged();
  }
}

const core::MCPServer* MCPServerState::server() const { return entry_ ? &*entry_ : nullptr; }

const std::vector<core::MCPTool>* MCPServerState::list() const {
  // Null means no list is held, which is different from an empty list; status turns the first into
  // "loading" and the second into "none".
  if (!store_ || !entry_) return nullptr;
  return store_->toolsOf(entry_->id);
}

QString MCPServerState::title() const { return entry_ ? QString::fromStdString(entry_->name) : QString(); }

QString MCPServerState::subtitle() const {
  return entry_ ? QString::fromStdString(ConnectorRoutes::host(entry_->url)) : QString();
}

QVariantList MCPServerState::tools() const {
  QVariantList out;
  if (const auto* tools = list()) {
    for (const auto& tool : *tools) {
      out.push_back(QVariantMap{{"name", QString::fromStdString(tool.name)},
                                {"description", QString::fromStdString(tool.description.value_or(""))},
                                {"hasDescription", tool.description.has_value()}});
    }
  }
  return out;
}

QString MCPServerState::status() const {
  // The order decides: a recorded failure comes before a list, and a list before the unusable
  // mark. "loading" is what remains, also before start has run.
  if (error_) return QStringLiteral("failed");
  if (const auto* tools = list()) return tools->empty() ? QStringLiteral("none") : QStringLiteral("listed");
  if (unusable_) return QStringLiteral("unusable");
  return QStringLiteral("loading");
}

QString MCPServerState::note() const {
  const QString s = status();
  if (s == QStringLiteral("none")) return QString::fromUtf8(noToolsText);
  if (s == QStringLiteral("unusable")) return QString::fromUtf8(unusableText);
  return {};
}

void MCPServerState::start() {
  if (!store_ || !entry_ || list()) return;
  if (!store_->client(*entry_)) {
    unusable_ = true;
    emit statusChanged();
    return;
  }
  QPointer<MCPServerState> self(this);
  store_->loadTools(*entry_, [self](std::optional<std::string> error) {
    // Success needs nothing here, since the tools are read from the store and not from this
    // answer.
    if (!self || !error) return;
    self->error_ = std::move(error);
    emit self->statusChanged();
  });
}

void MCPServerState::remove() {
  if (!store_ || !entry_) return;
  // The name and the model are taken beforehand, because a handler of removed may destroy this
  // object before the toast is made.
  const auto entry = *entry_;
  QPointer<AppModel> model(model_);
  // The store keeps the server when the keyring keeps its token, and says why.
  const auto error = store_->removeServer(entry);
  // Emitted for a refusal too: the sheet closes either way and the toast carries the reason.
  emit removed();
  if (model) model->toast(error ? *error : entry.name + " removed");
}

}  // namespace brisel::app
