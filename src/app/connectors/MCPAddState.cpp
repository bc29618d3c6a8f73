/*
 * Runs the add-server form: the typed address and token stay here until an add hands them to the
 * store, whose callback reports back. Whether adding is allowed follows from the address and the
 * busy flag, so the setters of both compare it before and after the change and signal only when it
 * flips. The busy flag also blocks a second add until the first has answered.
 */
#include "app/connectors/MCPAddState.h"

#include "app/appmodel/AppModel.h"
#include "app/stores/ConnectorStore.h"

namespace brisel::app {

MCPAddState::MCPAddState(QObject* parent) : QObject(parent) {}

void MCPAddState::setModel(AppModel* model) {
  if (model == model_) return;
  model_ = model;
  emit modelChanged();
}

void MCPAddState::setStore(ConnectorStore* store) {
  if (store == store_) return;
  store_ = store;
  emit storeChanged();
}

void MCPAddState::setUrl(const QString& url) {
  if (url == url_) return;
  // Going from 9 to 10 characters flips the answer and signals; going from 10 to 11 doesn't.
  const bool could = canAdd();
  url_ = url;
  emit urlChanged();
  if (could != canAdd()) emit canAddChanged();
}

void MCPAddState::setToken(const QString& token) {
  if (token == token_) return;
  token_ = token;
  emit tokenChanged();
}

void MCPAddState::setBusy(bool busy) {
  if (busy == busy_) return;
  const bool could = canAdd();
  busy_ = busy;
  emit busyChanged();
  if (could != canAdd()) emit canAddChanged();
}

void MCPAddState::setError(const QString& error) {
  if (error == error_) return;
  error_ = error;
  emit errorChanged();
}

QString MCPAddState::addedText(const QString& name, std::size_t tools) {
  return name + QStringLiteral(" added, ") + QString::number(tools) + QStringLiteral(" tools");
}

void MCPAddState::add() {
  // Checked here too, because QML can call this whatever the button shows.
  if (!canAdd() || !store_) return;
  setBusy(true);
  setError(QString());
  QByteArray token = token_.toUtf8();
  platform::SecretBytes secret(std::span(reinterpret_cast<const std::uint8_t*>(token.constData()),
                                         static_cast<std::size_t>(token.size())));
  token.fill('\0');  // the field's own text is the views'; this copy goes at once
  // The answer may come after any of these objects is gone; the pointers then read as null.
  QPointer<MCPAddState> self(this);
  QPointer<ConnectorStore> store(store_);
  QPointer<AppModel> model(model_);
  store_->addServer(
      url_.toStdString(), std::move(secret),
      [self, store, model](std::optional<core::MCPServer> server, std::optional<std::string> error) {
        if (server) {
          if (self) emit self->added();
          // Without a list in the store the toast counts 0 tools.
          const auto* tools = store ? store->toolsOf(server->id) : nullptr;
          if (model)
            model->toast(
                addedText(QString::fromStdString(server->name), tools ? tools->size() : 0).toStdString());
          // Checked again, since a handler of added may have destroyed this object.
          if (self) self->setBusy(false);
          return;
        }
        if (!self) return;
        // The typed address and token are kept, so the user can correct them and retry.
        self->setError(QString::fromStdString(error.value_or(std::string())));
        self->setBusy(false);
      });
}

}  // namespace brisel::app
