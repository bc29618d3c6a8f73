/*
 * Holds the Wallets page's state: the selected wallet, the tab, the sheet slot and a pending
 * removal. Requests from the app model, the page and the token sheet mostly end in one routine,
 * which fills the slot or, if it is taken, empties it and opens the next sheet after a delay. A
 * ticket number makes an outdated delayed opening do nothing. Changes in the wallet list repair
 * the selection and drop a removal whose wallet is gone. The picker model is separate and reports
 * choices by signals.
 */
#include "app/wallets/WalletsPageModel.h"

#include "app/appmodel/AppModel.h"
#include "app/kit/MoneyFmt.h"
#include "app/wallets/WalletsViewModel.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace brisel::app {

namespace {

// The owner is the timer's context object, so Qt drops the job if the owner is destroyed before
// the delay ends.
WalletsPageModel::After qtAfter(QObject* owner) {
  return [owner](std::chrono::milliseconds delay, std::function<void()> job) {
    QTimer::singleShot(delay, owner, std::move(job));
  };
}

}  // namespace

const std::vector<std::string>& WalletsPageModel::allTabs() {
  static const std::vector<std::string> tabs{"tokens", "dapps", "gas", "activity", "accounts"};
  return tabs;
}

WalletsPageModel::WalletsPageModel(QObject* parent) : WalletsPageModel(nullptr, nullptr, {}, parent) {}

// An empty After selects the Qt timer; a caller can pass its own scheduler to control when delayed
// jobs run.
WalletsPageModel::WalletsPageModel(AppModel* model, WalletsViewModel* wallets, After after, QObject* parent)
    : QObject(parent), after_(after ? std::move(after) : qtAfter(this)) {
  setModel(model);
  setWallets(wallets);
}

WalletsPageModel::~WalletsPageModel() = default;

// The old connection is cut first, so a replaced model can no longer trigger readRequest. A
// request already waiting in the new model isn't read here; appeared does that.
void WalletsPageModel::setModel(AppModel* model) {
  if (model_ == model) return;
  QObject::disconnect(requestWatch_);
  model_ = model;
  if (model_)
    requestWatch_ = connect(model_, &AppModel::tabRequestChanged, this, &WalletsPageModel::readRequest);
  emit modelChanged();
}

void WalletsPageModel::setWallets(WalletsViewModel* wallets) {
  if (wallets_ == wallets) return;
  QObject::disconnect(listWatch_);
  wallets_ = wallets;
  // Remembers the new list as the baseline, so the next walletsChanged signal is compared with
  // this model's wallets and not with the previous one's. The selection is not repaired at this
  // point.
  ids_ = walletIDs();
  if (wallets_)
    listWatch_ =
        connect(wallets_, &WalletsViewModel::walletsChanged, this, &WalletsPageModel::walletListChanged);
  emit walletsChanged();
  emit contentChanged();
}

std::vector<std::string> WalletsPageModel::walletIDs() const {
  std::vector<std::string> ids;
  if (wallets_)
    for (const auto& w : wallets_->wallets()) ids.push_back(w.id());
  return ids;
}

bool WalletsPageModel::hasWallet(const std::string& id) const {
  const auto ids = walletIDs();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void WalletsPageModel::setSelected(std::string id) {
  if (selected_ == id) return;
  selected_ = std::move(id);
  emit selectedChanged();
  emit contentChanged();
}

void WalletsPageModel::setAllTab(std::string tab) {
  if (allTab_ == tab) return;
  allTab_ = std::move(tab);
  emit allTabChanged();
}

// Text from the page is checked against the known tabs and ignored if it isn't one of them.
// setAllTab stores what it gets, so this check belongs before it.
void WalletsPageModel::setAllTabText(const QString& tab) {
  const auto raw = tab.toStdString();
  if (std::find(allTabs().begin(), allTabs().end(), raw) != allTabs().end()) setAllTab(raw);
}

void WalletsPageModel::setWidth(double width) {
  if (width_ == width) return;
  width_ = width;
  emit widthChanged();
}

void WalletsPageModel::setFundAnyChain(bool on) {
  if (fundAnyChain_ == on) return;
  fundAnyChain_ = on;
  emit fundAnyChainChanged();
}

std::optional<std::string> WalletsPageModel::currentWallet() const {
  // A selected id is returned without looking it up; walletListChanged is what moves the selection
  // off wallets that have gone. Under "all", the first wallet in the list stands in.
  if (selected_ != all) return selected_;
  const auto ids = walletIDs();
  if (!ids.empty()) return ids.front();
  return std::nullopt;
}

QString WalletsPageModel::content() const {
  if (!wallets_ || wallets_->wallets().empty()) return QStringLiteral("empty");
  // A selected id that isn't in the list shows as "all", which covers the moment before the
  // selection is repaired.
  return hasWallet(selected_) ? QStringLiteral("one") : QStringLiteral("all");
}

QString WalletsPageModel::removingName() const {
  if (!removing_ || !wallets_) return {};
  const auto found = wallets_->wallet(*removing_);
  return found ? QString::fromStdString(found->record.name) : QString();
}

QString WalletsPageModel::currentName() const {
  const auto id = currentWallet();
  if (!id || !wallets_) return {};
  const auto found = wallets_->wallet(*id);
  return found ? QString::fromStdString(found->record.name) : QString();
}

// The new value is always stored, but the signal depends on presence and id alone. Replacing one
// send sheet directly with another therefore emits nothing, which is why show empties the slot in
// between.
void WalletsPageModel::setSheet(std::optional<WalletSheet> sheet) {
  const bool was = sheet_.has_value();
  const auto wasID = sheet_ ? sheet_->id() : std::string();
  sheet_ = std::move(sheet);
  if (was != sheet_.has_value() || (sheet_ && sheet_->id() != wasID)) emit sheetChanged();
}

void WalletsPageModel::cancelPending() {
  // Raising the ticket invalidates a delayed opening that is already scheduled, since the timer
  // itself can't be taken back. It rises even when nothing is pending.
  ++handOverTicket_;
  if (pending_) {
    pending_.reset();
    emit handingOverChanged();
  }
}

void WalletsPageModel::open(WalletSheet next) { show(std::move(next), false); }

void WalletsPageModel::openReceive(const QString& walletID) {
  show(WalletSheet::receive(walletID.isEmpty() ? std::nullopt : std::optional(walletID.toStdString())), true);
}

void WalletsPageModel::openTransfer(const QString& walletID) {
  open(WalletSheet::transfer(walletID.isEmpty() ? std::nullopt : std::optional(walletID.toStdString())));
}

// Opens a sheet, or queues it behind the one on screen. With ownReceive false, a receive request
// leads to the funding goal instead of a sheet; openReceive passes true to get the sheet itself.
void WalletsPageModel::show(WalletSheet next, bool ownReceive) {
  cancelPending();
  // This comes before the receive branch, so with no wallets a receive request leads to wallet
  // creation, not to funding. The send prefill is cleared because the send it was meant for isn't
  // opening.
  if ((!wallets_ || wallets_->wallets().empty()) && next.needsWallet()) {
    if (next.kind == WalletSheet::Case::send && wallets_) wallets_->sendPrefill.reset();
    next = WalletSheet::addWallet(WalletAccount::Custody::local);
  }
  if (next.kind == WalletSheet::Case::receive && !ownReceive) {
    setSheet(std::nullopt);
    if (model_) model_->setFundGoal(AppModel::FundGoal::wallet);
    return;
  }
  if (!sheet_) {
    setSheet(std::move(next));
    return;
  }
  // The slot is emptied first and the next sheet waits in pending_, so the page sees one sheet
  // close before another opens.
  setSheet(std::nullopt);
  pending_ = std::move(next);
  emit handingOverChanged();
  // Taken after cancelPending raised it, so it belongs to this request. If this one holds 5 and
  // another open follows, the counter becomes 6 and the callback for 5 returns without opening
  // anything.
  const auto ticket = handOverTicket_;
  std::weak_ptr<int> life = life_;
  after_(handOver, [this, life, ticket] {
    // The lifetime check comes first, because a caller's own scheduler may run the job after this
    // object is gone, and the other two conditions read members.
    if (life.expired() || ticket != handOverTicket_ || !pending_) return;
    auto sheet = std::move(*pending_);
    pending_.reset();
    emit handingOverChanged();
    setSheet(std::move(sheet));
  });
}

void WalletsPageModel::closeSheets() {
  cancelPending();
  setSheet(std::nullopt);
}

// Leaves a queued sheet alone, unlike closeSheets, so a sheet that reports its own dismissal
// during a hand-over doesn't cancel the one coming next.
void WalletsPageModel::dismissSheet() { setSheet(std::nullopt); }

void WalletsPageModel::readRequest() {
  // A request for another route stays in the model untouched. The page reads it again from
  // appeared.
  if (!model_ || model_->route() != Route::wallets) return;
  if (!model_->tabRequest()) return;
  // Copied before the request is cleared, since clearing discards the text. Clearing happens
  // before acting, so one request is carried out once and a nested call through tabRequestChanged
  // stops at the check above.
  const std::string word = *model_->tabRequest();
  model_->setTabRequest(std::nullopt);

  // Tab words are matched before wallet ids and sheet words. They belong to the view of all
  // wallets, hence the selection change first.
  if (std::find(allTabs().begin(), allTabs().end(), word) != allTabs().end()) {
    setSelected(all);
    setAllTab(word);
    return;
  }
  using Custody = WalletAccount::Custody;
  using Step = WalletSheet::Step;
  if (word == "send") {
    open(WalletSheet::send());
  } else if (word == "swap" || word == "bridge") {
    startSwap(word == "bridge");
  } else if (word == "quote") {
    open(WalletSheet::tryQuote());
  } else if (word == "fund-any") {
    setFundAnyChain(true);
    model_->setFundGoal(AppModel::FundGoal::wallet);
  } else if (word == "security" || word == "policy") {
    if (wallets_) {
      wallets_->openTab = "security";
      // With several wallets the selection stays as it is, because the word doesn't say which
      // wallet is meant.
      if (wallets_->wallets().size() == 1) setSelected(wallets_->wallets().front().id());
    }
  } else if (word == "agent-swap") {
    if (wallets_ && wallets_->pendingSwap()) {
      auto swap = wallets_->takePendingSwap();
      if (swap) open(WalletSheet::agentSwap(std::move(*swap)));
    }
  } else if (word == "receive" || word == "deposit") {
    open(WalletSheet::receive());
  } else if (word == "transfer") {
    open(WalletSheet::transfer());
  } else if (word == "history") {
    open(WalletSheet::history());
  } else if (word == "create" || word == "add") {
    open(WalletSheet::addWallet(Custody::local, Step::create));
  } else if (word == "import") {
    open(WalletSheet::addWallet(Custody::local, Step::importPhrase));
  } else if (hasWallet(word)) {
    setSelected(word);
  }
}

// Opens the swap sheet directly, without the funds check that startSwap makes for tab requests.
// Unknown words do nothing.
void WalletsPageModel::ask(const QString& word, const QString& walletID) {
  const std::optional<std::string> wallet =
      walletID.isEmpty() ? std::nullopt : std::optional(walletID.toStdString());
  if (word == "history") {
    open(WalletSheet::history(wallet));
  } else if (word == "receive") {
    open(WalletSheet::receive(wallet));
  } else if (word == "send") {
    open(WalletSheet::send(wallet));
  } else if (word == "swap" || word == "bridge") {
    open(WalletSheet::swap(wallet, word == "bridge"));
  } else if (word == "quote") {
    open(WalletSheet::tryQuote(wallet));
  }
}

// The page passes ids as text, so the group is looked up again from the view model's current
// groups. If it is no longer among them, nothing opens. An unknown chain id leaves the chain
// empty, as if no network had been chosen.
void WalletsPageModel::openToken(const QString& walletID, const QString& chainID, const QString& groupID) {
  if (!wallets_) return;
  std::optional<wallet::Chain> chain;
  for (const auto& c : wallet::Chain::all()) {
    if (QString::fromStdString(c.id) == chainID) chain = c;
  }
  const auto groups =
      wallets_->tokenGroups(walletID.isEmpty() ? std::nullopt : std::optional(walletID.toStdString()), chain);
  for (const auto& group : groups) {
    if (QString::fromStdString(group.id()) == groupID) {
      open(WalletSheet::tokenSheet(group));
      return;
    }
  }
}

void WalletsPageModel::openActivity(const QString& itemID) {
  if (!itemID.isEmpty()) open(WalletSheet::activity(itemID.toStdString()));
}

void WalletsPageModel::startSwap(bool bridge) {
  // Having no funds means little until balances are loaded, so the decision waits for a refresh.
  // With an empty wallet list there is nothing to load.
  if (wallets_ && !wallets_->wallets().empty() && !wallets_->hasFunds() && !wallets_->loaded()) {
    QPointer<WalletsPageModel> self = this;
    wallets_->refresh([self, bridge] {
      // The refresh may finish after this page is gone, so the guarded pointer is checked. It
      // calls swapNow and not startSwap, so a refresh that leaves balances unloaded can't start
      // another.
      if (self) self->swapNow(bridge);
    });
    return;
  }
  swapNow(bridge);
}

void WalletsPageModel::swapNow(bool bridge) {
  if (!wallets_ || !wallets_->hasFunds()) {
    if (model_) model_->setFundGoal(AppModel::FundGoal::wallet);
    return;
  }
  open(WalletSheet::swap(std::nullopt, bridge));
}

// Picks up a request that arrived while the page wasn't shown, then selects a lone wallet if the
// selection is still "all".
void WalletsPageModel::appeared() {
  readRequest();
  if (selected_ == all && wallets_ && wallets_->wallets().size() == 1)
    setSelected(wallets_->wallets().front().id());
}

void WalletsPageModel::walletListChanged() {
  auto ids = walletIDs();
  // Ids and their order are compared, so a change such as a new name or balance skips the repair
  // and only emits contentChanged.
  if (ids != ids_) {
    // Stored before the repair, whose signals may lead back here; a nested call then finds the
    // list unchanged.
    ids_ = ids;
    repairSelection(ids);
    if (removing_ && std::find(ids.begin(), ids.end(), *removing_) == ids.end()) cancelRemove();
  }
  emit contentChanged();
}

// The two steps run in this order so the second can act on the first. With B selected and the list
// shrinking from A, B to A, the selection goes to "all" and then to A, emitting a change for each.
void WalletsPageModel::repairSelection(const std::vector<std::string>& ids) {
  if (selected_ != all && std::find(ids.begin(), ids.end(), selected_) == ids.end()) setSelected(all);
  if (selected_ == all && ids.size() == 1) setSelected(ids.front());
}

void WalletsPageModel::pick(const QString& walletID) { setSelected(walletID.toStdString()); }

void WalletsPageModel::askRemove(const QString& walletID) {
  const auto id = walletID.toStdString();
  // Unknown wallets are refused, and asking again for the same wallet emits nothing. A different
  // wallet replaces the one asked about.
  if (!hasWallet(id) || removing_ == id) return;
  removing_ = id;
  emit removingChanged();
}

void WalletsPageModel::cancelRemove() {
  if (!removing_) return;
  removing_.reset();
  emit removingChanged();
}

void WalletsPageModel::add(const QString& custody) {
  const auto kind = custodyFromRawValue(custody.toStdString());
  // Text that names no custody falls back to local.
  open(WalletSheet::addWallet(kind.value_or(WalletAccount::Custody::local)));
}

// Only "importPhrase" leads to import; any other text starts at creation.
void WalletsPageModel::startWallet(const QString& start) {
  open(WalletSheet::addWallet(WalletAccount::Custody::local, start == "importPhrase"
                                                                 ? WalletSheet::Step::importPhrase
                                                                 : WalletSheet::Step::create));
}

QStringList WalletsPageModel::mainnetLogos() const { return WalletPickerModel::rowLogos(); }

void WalletsPageModel::tokenAction(const QString& word) {
  // Acts only while a token sheet is in the slot. The next sheet then goes through open, so it
  // waits for the token sheet to close, and "receive" becomes the funding goal.
  if (!sheet_ || sheet_->kind != WalletSheet::Case::token || !sheet_->group) return;
  const auto group = *sheet_->group;
  if (auto next = WalletSheet::tokenAction(group, word.toStdString())) open(std::move(*next));
}

// ---- the picker ----

WalletPickerModel::WalletPickerModel(QObject* parent) : WalletPickerModel({}, parent) {}

WalletPickerModel::WalletPickerModel(After after, QObject* parent)
    : QObject(parent), after_(after ? std::move(after) : qtAfter(this)) {}

void WalletPickerModel::setOpen(bool open) {
  if (open_ == open) return;
  open_ = open;
  emit openChanged();
}

// The choice is announced before the picker closes, so listeners to openChanged already find it
// made.
void WalletPickerModel::choose(const QString& id) {
  emit chosen(id);
  setOpen(false);
}

void WalletPickerModel::remove(const QString& walletID) {
  setOpen(false);
  QPointer<WalletPickerModel> self = this;
  // The picker closes at once, but the removal request follows only after the wait. The guarded
  // pointer drops it if the picker is destroyed meanwhile, whichever scheduler runs the job.
  after_(removeWait, [self, walletID] {
    if (self) emit self->removeAsked(walletID);
  });
}

void WalletPickerModel::add() {
  setOpen(false);
  emit addAsked(QStringLiteral("local"));
}

QString WalletPickerModel::countLine(int wallets) {
  return QString::number(wallets) + (wallets == 1 ? QStringLiteral(" wallet") : QStringLiteral(" wallets"));
}

QStringList WalletPickerModel::rowLogos() {
  QStringList logos;
  for (const auto& chain : wallet::Chain::mainnets()) logos << QString::fromStdString(chain.logo);
  return logos;
}

QString WalletPickerModel::valueLine(const QVariant& usd) {
  // A missing value shows a dash, so an unknown amount isn't mistaken for zero.
  if (!usd.isValid() || usd.isNull()) return QStringLiteral("$—");
  const double value = usd.toDouble();
  // Cents are shown below 100 only: 99.5 is formatted with two decimals, 100 with none.
  return QString::fromStdString(MoneyFmt::usd(value, value < 100 ? 2 : 0));
}

// Names just the two kinds listed here; an empty answer can mean either no sheet or a sheet of
// another kind.
QString WalletsPageModel::sheetCase() const {
  if (!sheet_) return {};
  if (sheet_->kind == WalletSheet::Case::addWallet) return QStringLiteral("addWallet");
  if (sheet_->kind == WalletSheet::Case::phrase) return QStringLiteral("phrase");
  return {};
}

// An explicit pick step gives the same empty text as no start at all.
QString WalletsPageModel::sheetStart() const {
  if (!sheet_ || sheet_->kind != WalletSheet::Case::addWallet || !sheet_->start) return {};
  if (*sheet_->start == WalletSheet::Step::create) return QStringLiteral("create");
  if (*sheet_->start == WalletSheet::Step::importPhrase) return QStringLiteral("importPhrase");
  return {};
}

}  // namespace brisel::app
