/*
 * Shows the model store to the views as a list of catalog rows plus a prompt card for the selected
 * model. A change in one of the observed store fields runs refresh(), which builds rows and card
 * anew from the store and signals only what differs. Static functions pick the control, ring
 * action or card from state, received bytes and fit. User actions go the other way: they call the
 * store and leave rows and card alone until its fields report a change.
 */
#include "app/appmodel/ModelStoreModel.h"

#include "app/appmodel/ModelSizeLine.h"
#include "app/shell/Toasts.h"

namespace brisel::app {

namespace {

using Kind = ModelStoreModel::State::Kind;

// Runs the job on each change of the field, ignoring the new value, and returns the function that
// ends the connection. That function holds the field by reference, so the field must still exist
// when it is called.
template <class T>
std::function<void()> observe(const platform::Observable<T>& field, std::function<void()> job) {
  const auto connection = field.connect([job = std::move(job)](const T&) { job(); });
  return [&field, connection] { field.disconnect(connection); };
}

std::int64_t receivedOf(const model::ModelStore& store, const std::string& id) {
  const auto& received = store.received().get();
  const auto found = received.find(id);
  return found == received.end() ? 0 : found->second;
}

}  // namespace

ModelStoreModel::ModelStoreModel(model::ModelStore& store, Toasts& toasts, std::function<void()> newChat,
                                 std::vector<model::ModelSpec> catalog, QObject* parent)
    : QAbstractListModel(parent),
      store_(store),
      toasts_(toasts),
      newChat_(std::move(newChat)),
      catalog_(catalog.empty() ? model::ModelCatalog::all() : std::move(catalog)) {
  // The callback captures this, so the connections must not outlive the model. An empty catalog
  // argument has already been replaced by the full one, so the first refresh() below can build its
  // rows.
  const auto update = [this] { refresh(); };
  disconnects_.push_back(observe(store_.states(), update));
  disconnects_.push_back(observe(store_.selectedID(), update));
  disconnects_.push_back(observe(store_.received(), update));
  disconnects_.push_back(observe(store_.totals(), update));
  disconnects_.push_back(observe(store_.waitingForWiFi(), update));
  refresh();
}

ModelStoreModel::~ModelStoreModel() {
  // Runs before the members are destroyed, so no store change can reach a half-destroyed model.
  // The store therefore has to outlive this object.
  for (const auto& disconnect : disconnects_) disconnect();
}

bool ModelStoreModel::fits(const model::ModelSpec& spec, int deviceMemoryGB) {
  // Memory equal to the minimum is enough: a supported model that needs 16 GB fits at 16 and not
  // at 15.
  return spec.supported && deviceMemoryGB >= spec.minMemoryGB;
}

// Fit outranks state: a model that does not fit gets no control, even if it is downloading or
// ready.
ModelStoreModel::Control ModelStoreModel::control(const State& state, std::int64_t received, bool fits) {
  if (!fits) return Control::none;
  switch (state.kind) {
    case Kind::downloading:
      return Control::pause;
    case Kind::failed:
      return Control::retry;
    case Kind::notDownloaded:
      // The state alone does not tell a paused download from one never begun; the received bytes
      // do, so 0 gives download and 1 gives resume.
      return received >= 1 ? Control::resume : Control::download;
    case Kind::verifying:
      return Control::none;
    case Kind::ready:
      return Control::ready;
  }
  return Control::none;
}

// Unlike control(), this makes no difference between a first download, a resume and a retry: all
// three are a download.
ModelStoreModel::RingTap ModelStoreModel::ringTap(const State& state, bool fits) {
  if (!fits) return RingTap::nothing;
  switch (state.kind) {
    case Kind::downloading:
      return RingTap::cancel;
    case Kind::failed:
    case Kind::notDownloaded:
      return RingTap::download;
    case Kind::verifying:
    case Kind::ready:
      return RingTap::nothing;
  }
  return RingTap::nothing;
}

// Builds the card from its arguments alone. Fields a state does not set keep their defaults, so
// only a running download carries a fraction, and a ready model yields a card that is not shown.
ModelStoreModel::Prompt ModelStoreModel::prompt(const model::ModelSpec& spec, const State& state,
                                                std::int64_t received, const std::string& sizeLine,
                                                const std::optional<std::string>& waitingForWiFi) {
  Prompt card;
  card.shown = state.kind != Kind::ready;
  switch (state.kind) {
    case Kind::ready:
      break;
    case Kind::notDownloaded:
      // An empty optional never equals an id, so this holds only when the store waits on this very
      // model.
      if (waitingForWiFi == spec.id) {
        card.title = "Waiting for Wi-Fi";
        card.subtitle = spec.name + ", " + sizeLine + ". Starts on Wi-Fi, or tap to download now.";
      } else {
        card.title = "Fly offline";
        // With bytes received the size line is already a full "Paused at" phrase. Without them it
        // is just the total, so the name goes in front.
        card.subtitle = received > 0 ? sizeLine : spec.name + ", " + sizeLine;
      }
      card.control = PromptControl::download;
      card.symbol = "arrow.down";
      card.label = received > 0 ? "Resume download" : "Download " + spec.name;
      break;
    case Kind::downloading:
      card.title = "In flight";
      card.subtitle = sizeLine;
      card.control = PromptControl::pause;
      card.symbol = "pause.fill";
      card.label = "Pause download";
      card.fraction = state.fraction;
      break;
    case Kind::verifying:
      card.title = "Landing";
      card.subtitle = sizeLine;
      card.control = PromptControl::spinner;
      break;
    case Kind::failed:
      card.title = "Download stopped";
      card.subtitle = state.message;
      card.control = PromptControl::retry;
      card.symbol = "arrow.clockwise";
      card.label = "Try again";
      break;
  }
  return card;
}

// These names are what selectedStateName() and the state role hand out, so a changed spelling
// changes what the views receive.
QString ModelStoreModel::name(State::Kind kind) {
  switch (kind) {
    case Kind::notDownloaded:
      return QStringLiteral("notDownloaded");
    case Kind::downloading:
      return QStringLiteral("downloading");
    case Kind::verifying:
      return QStringLiteral("verifying");
    case Kind::ready:
      return QStringLiteral("ready");
    case Kind::failed:
      return QStringLiteral("failed");
  }
  return {};
}

QString ModelStoreModel::name(Control control) {
  switch (control) {
    case Control::none:
      return QStringLiteral("none");
    case Control::pause:
      return QStringLiteral("pause");
    case Control::retry:
      return QStringLiteral("retry");
    case Control::resume:
      return QStringLiteral("resume");
    case Control::download:
      return QStringLiteral("download");
    case Control::ready:
      return QStringLiteral("ready");
  }
  return {};
}

QString ModelStoreModel::name(PromptControl control) {
  switch (control) {
    case PromptControl::download:
      return QStringLiteral("download");
    case PromptControl::pause:
      return QStringLiteral("pause");
    case PromptControl::retry:
      return QStringLiteral("retry");
    case PromptControl::spinner:
      return QStringLiteral("spinner");
  }
  return {};
}

QString ModelStoreModel::selectedIDText() const { return QString::fromStdString(selectedID_); }

QString ModelStoreModel::selectedStateName() const { return name(selectedState_.kind); }

// Rebuilds everything and compares it with what is held, so a store change that alters nothing
// visible sends no signal.
void ModelStoreModel::refresh() {
  const int memory = model::ModelCatalog::deviceMemoryGB();
  std::vector<Row> rows;
  for (const auto& spec : catalog_) {
    if (!spec.supported) continue;
    Row row;
    row.spec = spec;
    row.state = store_.state(spec.id);
    row.fits = fits(spec, memory);
    row.selected = store_.selectedID().get() == spec.id;
    // A model that does not fit shows the memory it needs in place of its size.
    row.sizeLine = row.fits ? sizeLine(store_, spec) : memoryLine(spec.minMemoryGB);
    row.control = control(row.state, receivedOf(store_, spec.id), row.fits);
    rows.push_back(std::move(row));
  }
  // Rows follow the order of catalog_, so with equal counts row i is the same model before and
  // after and can be compared in place. A different count, as on the first filling, resets the
  // list.
  if (rows.size() != rows_.size()) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    emit countChanged();
  } else {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i] == rows_[i]) continue;
      rows_[i] = std::move(rows[i]);
      const QModelIndex at = index(static_cast<int>(i));
      emit dataChanged(at, at);
    }
  }

  // The sheet's own catalog entry when it lists the selected model (the store's catalog otherwise).
  const auto* listed = spec(QString::fromStdString(store_.selectedID().get()));
  // This is a copy, so it does not depend on the pointer into catalog_.
  const auto selected = listed ? *listed : store_.selected();
  const auto state = store_.selectedState();
  auto card = prompt(selected, state, receivedOf(store_, selected.id), sizeLine(store_, selected),
                     store_.waitingForWiFi().get());
  auto label = store_.label();
  // All four values are stored before the one signal, so a handler reading them sees a matching
  // set.
  if (card != prompt_ || selected.id != selectedID_ || state != selectedState_ || label != label_) {
    prompt_ = std::move(card);
    selectedID_ = selected.id;
    selectedState_ = state;
    label_ = std::move(label);
    emit changed();
  }
}

// Returns a pointer into catalog_, valid only while that vector is unchanged, or null for an
// unknown id, which the actions below ignore. Unsupported entries are found too, though they have
// no row.
const model::ModelSpec* ModelStoreModel::spec(const QString& id) const {
  const std::string key = id.toStdString();
  for (const auto& spec : catalog_) {
    if (spec.id == key) return &spec;
  }
  return nullptr;
}

// Acts on the card as last built by refresh(), while the id is read from the store now. Retry is
// the same store call as download, and the spinner takes no action.
void ModelStoreModel::promptAction() {
  const std::string id = store_.selectedID().get();
  switch (prompt_.control) {
    case PromptControl::download:
    case PromptControl::retry:
      store_.download(id);
      break;
    case PromptControl::pause:
      store_.cancel(id);
      break;
    case PromptControl::spinner:
      break;
  }
}

void ModelStoreModel::ringTapped(const QString& id) {
  const auto* found = spec(id);
  if (!found) return;
  // State and fit are asked for afresh, not read from the row.
  switch (ringTap(store_.state(found->id), fits(*found, model::ModelCatalog::deviceMemoryGB()))) {
    case RingTap::cancel:
      store_.cancel(found->id);
      break;
    case RingTap::download:
      store_.download(found->id);
      break;
    case RingTap::nothing:
      break;
  }
}

// With A selected and ready, starting B leaves A selected. With A not ready, B becomes the
// selected model as soon as its download has been requested.
void ModelStoreModel::start(const QString& id) {
  const auto* found = spec(id);
  if (!found) return;
  store_.download(found->id);
  // The user's working model stays selected while another one downloads.
  if (store_.selectedState().kind == Kind::ready) return;
  store_.select(found->id);
}

// Pausing is the store's cancel; whether the row then offers resume or download depends on the
// bytes the store still reports as received.
void ModelStoreModel::pause(const QString& id) {
  if (const auto* found = spec(id)) store_.cancel(found->id);
}

void ModelStoreModel::retry(const QString& id) {
  if (const auto* found = spec(id)) store_.download(found->id);
}

void ModelStoreModel::use(const QString& id) {
  const auto* found = spec(id);
  if (!found) return;
  const auto name = found->name;
  // Selection comes before the callback, so the new chat begins with this model already selected.
  store_.select(found->id);
  // The callback is optional, and calling an empty std::function would throw.
  if (newChat_) newChat_();
  toasts_.show("Chatting with " + name);
}

void ModelStoreModel::remove(const QString& id) {
  const auto* found = spec(id);
  if (!found) return;
  const auto name = found->name;
  // The row is not touched here; it changes when the store's fields trigger refresh().
  store_.deleteModel(found->id);
  toasts_.show(name + " removed");
}

int ModelStoreModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ModelStoreModel::data(const QModelIndex& index, int role) const {
  // Row numbers outside the list answer an invalid QVariant, as do unknown roles below.
  if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(rows_.size())) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case IdRole:
      return QString::fromStdString(row.spec.id);
    case NameRole:
      return QString::fromStdString(row.spec.name);
    case DetailRole:
      return QString::fromStdString(row.spec.detail);
    case StateRole:
      // State and control leave as text, so views compare names and not enum numbers.
      return name(row.state.kind);
    case FractionRole:
      return row.state.fraction;
    case FitsRole:
      return row.fits;
    case SelectedRole:
      return row.selected;
    case SizeLineRole:
      return QString::fromStdString(row.sizeLine);
    case ControlRole:
      return name(row.control);
    default:
      return {};
  }
}

// A new role needs an entry here as well as a case in data(), or delegates cannot read it by name.
QHash<int, QByteArray> ModelStoreModel::roleNames() const {
  return {{IdRole, "modelId"},        {NameRole, "name"},         {DetailRole, "detail"},
          {StateRole, "modelState"},  {FractionRole, "fraction"}, {FitsRole, "fits"},
          {SelectedRole, "selected"}, {SizeLineRole, "sizeLine"}, {ControlRole, "control"}};
}

}  // namespace brisel::app
