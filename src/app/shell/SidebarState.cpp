/*
 * Works out rows, highlights and texts from the app model and the wallets view model each time a
 * property is read, and passes the user's choices on to the app model. The models' signals are
 * relayed in groups (highlight, lists, user, funds), so one change refreshes a whole group of
 * properties. Both models are held by QPointer: one that is destroyed reads as null, and the
 * getters then return empty values or the loading placeholder.
 */
#include "app/shell/SidebarState.h"

#include "app/appmodel/AppModel.h"
#include "app/kit/MoneyFmt.h"
#include "app/workspace/WorkspaceRecords.h"
#include "app/wallets/WalletsViewModel.h"

#include <QTextBoundaryFinder>

namespace brisel::app {

namespace {

// The routes that get a page row, in order; wallets, connectors, files and settings are reached from
// the funds card, the wallet button and the account menu.
constexpr Route sidebarRoutes[] = {Route::home, Route::projects, Route::automations, Route::trade,
                                   Route::earn, Route::payments, Route::explore,     Route::calendar};

QVariantMap chatEntry(const core::Conversation& chat) {
  return {{"id", QString::fromStdString(chat.id)}, {"title", QString::fromStdString(chat.title)}};
}

}  // namespace

SidebarState::SidebarState(QObject* parent) : QObject(parent) {}

QObject* SidebarState::modelObject() const { return model_.data(); }
QObject* SidebarState::walletsObject() const { return wallets_.data(); }

// Another type of object casts to null and detaches the model. After the switch every group that
// depends on the model is announced, since each of its values may differ under the new one.
void SidebarState::setModelObject(QObject* object) {
  auto* model = qobject_cast<AppModel*>(object);
  if (model == model_) return;
  for (const auto& link : modelLinks_) disconnect(link);
  modelLinks_.clear();
  model_ = model;
  if (model_) {
    for (auto signal : {&AppModel::routeChanged, &AppModel::currentIDChanged, &AppModel::chatProjectChanged,
                        &AppModel::projectOpenChanged}) {
      modelLinks_ << connect(model_, signal, this, &SidebarState::highlightChanged);
    }
    for (auto signal : {&AppModel::conversationsChanged, &AppModel::projectListChanged}) {
      modelLinks_ << connect(model_, signal, this, &SidebarState::listsChanged);
    }
    modelLinks_ << connect(model_, &AppModel::userChanged, this, &SidebarState::userChanged);
  }
  emit modelChanged();
  emit highlightChanged();
  emit listsChanged();
  emit userChanged();
}

// Passing null is a normal way to detach: the funds card then goes back to its loading state.
void SidebarState::setWalletsObject(QObject* object) {
  auto* wallets = qobject_cast<WalletsViewModel*>(object);
  if (wallets == wallets_) return;
  for (const auto& link : walletLinks_) disconnect(link);
  walletLinks_.clear();
  wallets_ = wallets;
  if (wallets_) {
    for (auto signal : {&WalletsViewModel::loadedChanged, &WalletsViewModel::walletsChanged,
                        &WalletsViewModel::totalUSDChanged}) {
      walletLinks_ << connect(wallets_, signal, this, &SidebarState::fundsChanged);
    }
  }
  emit walletsChanged();
  emit fundsChanged();
}

QStringList SidebarState::routes() const {
  QStringList out;
  for (const auto route : sidebarRoutes) out << QString::fromUtf8(rawValue(route).data());
  return out;
}

QString SidebarState::activeRoute() const {
  if (!model_) return {};
  const Route route = model_->route();
  // With a chat open, activeChat marks its row instead; with only a project chosen for the next
  // chat, no row is marked.
  if (route == Route::home && (model_->currentID() || model_->chatProject())) return {};
  for (const auto row : sidebarRoutes) {
    if (row == route) return QString::fromUtf8(rawValue(route).data());
  }
  // Reached by pages that have no row, such as wallets.
  return {};
}

QString SidebarState::activeChat() const {
  if (!model_ || model_->route() != Route::home || !model_->currentID()) return {};
  return QString::fromStdString(*model_->currentID());
}

// While a project's page is open, activeRoute still returns the projects row, so the two are set
// together. On the projects page with none open, this one is empty.
QString SidebarState::activeProject() const {
  if (!model_ || model_->route() != Route::projects || !model_->projectOpen()) return {};
  return QString::fromStdString(*model_->projectOpen());
}

QVariantList SidebarState::projects() const {
  QVariantList out;
  if (!model_) return out;
  for (const auto& project : model_->projectList()) {
    // Red in bits 16-23, green in 8-15, blue in 0-7: the same order as a "#RRGGBB" colour text.
    const auto hex = project.hex;
    // The mask drops any bits above the colour, and padding to six digits keeps leading zeros:
    // 0x00ff00 becomes "#00ff00", not "#ff00".
    out << QVariantMap{{"name", QString::fromStdString(project.name)},
                       {"color", QStringLiteral("#%1").arg(hex & 0xffffff, 6, 16, QLatin1Char('0'))}};
  }
  return out;
}

QVariantList SidebarState::recents() const {
  QVariantList out;
  if (!model_) return out;
  for (const auto& chat : model_->recentConversations()) {
    if (out.size() == maxRecents) break;
    out << chatEntry(chat);
  }
  return out;
}

// Asks the model directly, which spares building the list of entries that recents() makes.
bool SidebarState::hasRecents() const { return model_ && !model_->recentConversations().empty(); }

QVariantMap SidebarState::projectChats() const {
  QVariantMap out;
  if (!model_) return out;
  for (const auto& project : model_->projectList()) {
    QVariantList chats;
    for (const auto& chat : model_->chats(project.name)) chats << chatEntry(chat);
    // A project without chats still gets an entry, with an empty list. The map sorts by name, so
    // the display order has to come from projects().
    out.insert(QString::fromStdString(project.name), chats);
  }
  return out;
}

QString SidebarState::deleteMessage() const {
  if (confirmDelete_.isEmpty()) return {};
  // Uses the title remembered by askDelete, so the question keeps its wording while it is open.
  return QStringLiteral("\"") + confirmDelete_.value("title").toString() +
         QStringLiteral("\" and its messages are removed from this device.");
}

bool SidebarState::walletPrompt() const {
  // The loaded test keeps a list that is empty only because it hasn't arrived yet from bringing up
  // the prompt.
  return wallets_ && wallets_->loaded() && wallets_->wallets().empty();
}

// A known total wins even before the wallets count as loaded. fundsText checks in the same order;
// the two must stay in step, or the card's text would not match its state.
QString SidebarState::fundsState() const {
  if (wallets_ && wallets_->totalUSD()) return QStringLiteral("value");
  return wallets_ && wallets_->loaded() ? QStringLiteral("unavailable") : QStringLiteral("loading");
}

QString SidebarState::fundsText() const {
  if (wallets_) {
    if (const auto total = wallets_->totalUSD()) {
      return QString::fromStdString(MoneyFmt::usd(*total));
    }
    if (wallets_->loaded()) return QStringLiteral("Unavailable");
  }
  // The placeholder amount that goes with the "loading" state, also used when no wallets model is
  // set.
  return QString::fromStdString(MoneyFmt::usd(0));
}

QString SidebarState::walletsLine() const {
  if (!wallets_) return {};
  const auto total = wallets_->totalUSD();
  return total ? QString::fromStdString(MoneyFmt::usd(*total)) : QString();
}

QString SidebarState::user() const { return model_ ? QString::fromStdString(model_->user()) : QString(); }

QString SidebarState::avatar() const {
  const QString name = user();
  if (name.isEmpty()) return {};
  // The first user-perceived character, upper-cased.
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
  // Cutting at a grapheme boundary keeps an "e" followed by a combining accent whole (end is 2,
  // not 1). If no boundary is found the result is -1 and the whole name is used.
  const qsizetype end = graphemes.toNextBoundary();
  return name.left(end > 0 ? end : name.size()).toUpper();
}

QString SidebarState::shownName() const {
  const QString name = user();
  return name.isEmpty() ? QStringLiteral("You") : name;
}

void SidebarState::openRoute(const QString& name) {
  if (!model_) return;
  const auto route = routeFromRawValue(name.toStdString());
  if (!route) return;
  // The home row doesn't go through open() like the others: it asks for a new chat, with no
  // project passed.
  if (*route == Route::home) {
    model_->newChat(std::nullopt);
  } else {
    model_->open(*route, std::nullopt);
  }
}

void SidebarState::openProject(const QString& name) {
  if (model_) model_->openProject(name.toStdString());
}

void SidebarState::toggleProject(const QString& name) {
  // removeOne returns false when the name wasn't in the list, which is the case where it must be
  // added.
  if (!expanded_.removeOne(name)) expanded_ << name;
  emit expandedChanged();
}

void SidebarState::openChat(const QString& id) {
  if (model_) model_->openConversation(id.toStdString());
}

void SidebarState::openWallets(const QString& tab) { openPage(QStringLiteral("wallets"), tab); }

void SidebarState::openPage(const QString& name, const QString& tab) {
  if (!model_) return;
  const auto route = routeFromRawValue(name.toStdString());
  if (!route) return;
  // An empty tab is passed as no tab at all rather than as a tab with an empty name.
  model_->open(*route, tab.isEmpty() ? std::nullopt : std::optional<std::string>(tab.toStdString()));
}

void SidebarState::showHelp() {
  if (model_) model_->showHelp();
}

void SidebarState::fundsShown() {
  // Until the list is loaded each appearance asks again; afterwards appearances cause no refresh.
  if (wallets_ && !wallets_->loaded()) wallets_->refresh();
}

void SidebarState::askDelete(const QString& id, const QString& title) {
  // Replaces a question still pending, so at most one chat awaits an answer.
  confirmDelete_ = {{"id", id}, {"title", title}};
  emit confirmDeleteChanged();
}

void SidebarState::confirmDeletion() {
  if (confirmDelete_.isEmpty()) return;
  // The id is copied out before the question is cleared, and the clearing comes before the
  // deletion: a second confirm, even one arriving during the delete, finds nothing pending and
  // returns.
  const QString id = confirmDelete_.value("id").toString();
  confirmDelete_.clear();
  emit confirmDeleteChanged();
  if (model_) model_->deleteConversation(id.toStdString());
}

void SidebarState::cancelDeletion() {
  if (confirmDelete_.isEmpty()) return;
  confirmDelete_.clear();
  emit confirmDeleteChanged();
}

}  // namespace brisel::app
