/*
 * Keeps the page's tab, search text, category and width, and works out its lists and texts afresh
 * from them and the stores whenever a getter is read. Since no result is cached, a change must
 * emit the signal of each property that depends on it, or bound views keep the old value. Store
 * signals are passed on for the same reason. The actions apply the explore rules to the current
 * text, and those that open an address go through open(), which can clear the field first.
 */
#include "app/explore/ExploreState.h"

#include "app/appmodel/AppModel.h"
#include "app/kit/UserLocale.h"
#include "app/stores/ExploreStore.h"
#include "app/stores/SavedSites.h"
#include "app/stores/WebAddress.h"
#include "platform/PlatformWords.h"

#include <algorithm>
#include <cmath>

namespace brisel::app {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view value) {
  return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

}  // namespace

// The model, store, saved sites and toasts are held by reference, so they must stay alive for as
// long as this object is used.
ExploreState::ExploreState(Parts parts, QObject* parent)
    : QObject(parent),
      model_(parts.model),
      store_(parts.store),
      saved_(parts.saved),
      toasts_(parts.toasts),
      open_(std::move(parts.open)),
      searchHost_(std::move(parts.searchHost)),
      locale_(std::move(parts.locale)) {
  // Rows carry TVL texts too, through item(), so new figures must refresh them as well as
  // Trending.
  connect(&store_, &ExploreStore::tvlChanged, this, [this] {
    emit tvlChanged();
    emit rowsChanged();
  });
  // The feed's state alone affects only Trending's status row, so the rows are not refreshed.
  connect(&store_, &ExploreStore::stateChanged, this, &ExploreState::tvlChanged);
  connect(&saved_, &SavedSites::sitesChanged, this, &ExploreState::savedChanged);
}

QString ExploreState::tab() const { return text(explore::raw(tab_)); }

void ExploreState::setTab(const QString& tab) {
  const auto next = explore::tabFromRaw(tab.toStdString());
  // Text that names no tab is ignored, and so is the tab already selected.
  if (!next || *next == tab_) return;
  tab_ = *next;
  emit tabChanged();
}

void ExploreState::setQ(const QString& q) {
  if (q == q_) return;
  // Stored before the signals, because a handler may read the getters at once.
  q_ = q;
  emit qChanged();
  // typedSaved depends on the text as well as the saved sites, and savedChanged is its notify
  // signal.
  emit savedChanged();
  emit rowsChanged();
  // Typing (a lone space too) shows All; emptying the field leaves the tab alone.
  if (!q_.isEmpty() && tab_ != explore::Tab::all) {
    tab_ = explore::Tab::all;
    emit tabChanged();
  }
}

void ExploreState::setCat(const QString& cat) {
  if (cat == cat_) return;
  cat_ = cat;
  emit catChanged();
  emit rowsChanged();
}

void ExploreState::setWidth(double width) {
  // NaN differs from itself, so the equality test alone would let it in.
  if (!std::isfinite(width) || width == width_) return;
  const bool before = compact();
  width_ = width;
  // Only crossing the limit signals: 1000 to 700 is silent, 700 to 600 is not.
  if (compact() != before) emit compactChanged();
}

QVariantList ExploreState::tabs() const {
  QVariantList out;
  // Each entry is a pair of raw value and label; the raw value is what setTab accepts back.
  for (const auto tab : {explore::Tab::new_, explore::Tab::trending, explore::Tab::all})
    out.push_back(QVariantList{text(explore::raw(tab)), text(explore::label(tab))});
  return out;
}

QStringList ExploreState::categories() const {
  QStringList out;
  for (const auto& name : ExploreData::categories()) out.push_back(QString::fromStdString(name));
  return out;
}

// Asked on each use rather than stored, so a changed locale shows the next time a text is read.
std::string ExploreState::locale() const { return locale_ ? locale_() : userLocale(); }

// The view gets each key every time: a missing site, TVL or change becomes an empty string, and up
// is then true unless a change says otherwise.
QVariantMap ExploreState::item(const ExploreDapp& dapp) const {
  const auto tvl = explore::tvlText(dapp, store_.tvl(), locale());
  return {{"name", QString::fromStdString(dapp.name)},
          {"cat", QString::fromStdString(dapp.cat)},
          {"chain", QString::fromStdString(dapp.chain)},
          {"isNew", dapp.isNew},
          {"desc", QString::fromStdString(dapp.desc)},
          {"url", QString::fromStdString(dapp.url().value_or(""))},
          {"tvl", tvl ? QString::fromStdString(tvl->tvl) : QString()},
          {"change", tvl && tvl->change ? QString::fromStdString(*tvl->change) : QString()},
          {"up", tvl ? tvl->up : true}};
}

QVariantList ExploreState::items(const std::vector<ExploreDapp>& dapps) const {
  QVariantList out;
  for (const auto& dapp : dapps) out.push_back(item(dapp));
  return out;
}

QVariantList ExploreState::newDapps() const { return items(explore::newDapps(ExploreData::dapps())); }

QVariantList ExploreState::trending() const {
  return items(explore::trending(ExploreData::dapps(), store_.tvl()));
}

// Doesn't look at trending() itself: with figures loaded and no failure it says "empty" even if
// some dapps qualify, so it means something only when that list has no rows.
QString ExploreState::trendingKind() const {
  return QString::fromStdString(explore::trendingStatus(store_.state(), store_.tvl().empty()).kind);
}

QString ExploreState::trendingText() const {
  const auto status = explore::trendingStatus(store_.state(), store_.tvl().empty());
  // A refused endpoint setting is why the failed figures are missing: its sentence says so.
  if (status.kind == "failed" && store_.failureText()) return QString::fromStdString(*store_.failureText());
  return QString::fromStdString(status.text);
}

QString ExploreState::typedSite() const {
  return QString::fromStdString(web_address::typedSite(q_.toStdString()).value_or(""));
}

QString ExploreState::typedHost() const {
  const auto site = web_address::typedSite(q_.toStdString());
  return site ? QString::fromStdString(web_address::host(*site)) : QString();
}

bool ExploreState::typedSaved() const {
  const QString site = typedSite();
  // The lookup uses the address typedSite returns, not the raw text in the field.
  return !site.isEmpty() && saved_.contains(site);
}

std::vector<ExploreDapp> ExploreState::hits() const {
  return explore::all(q_.toStdString(), cat_.toStdString(), ExploreData::dapps());
}

// Built anew for each getter that needs it, each time searching the directory again. It depends on
// the text and the category, and both setters emit rowsChanged.
std::optional<explore::EmptyBlock> ExploreState::block() const {
  return explore::emptyBlock(q_.toStdString(), !hits().empty(), ExploreData::dapps(), searchHost_());
}

QVariantList ExploreState::rows() const { return items(hits()); }
bool ExploreState::showEmpty() const { return block().has_value(); }

QVariantList ExploreState::suggestions() const {
  const auto b = block();
  return b ? items(b->suggestions) : QVariantList();
}

bool ExploreState::noMatch() const {
  const auto b = block();
  return b && b->noMatch;
}

QString ExploreState::webSearchLabel() const {
  const auto b = block();
  return b && b->webSearch ? QString::fromStdString(b->webSearchLabel) : QString();
}

void ExploreState::open(const std::string& url, const std::optional<std::string>& dapp, bool clear) {
  // The field's signals run before the address opens. Callers work out url and dapp from the old
  // text beforehand, so clearing doesn't alter them, and setQ leaves the tab alone for an empty
  // text.
  if (clear) setQ({});
  if (open_) open_(url, dapp);
}

void ExploreState::submit() {
  const auto answer = explore::submit(q_.toStdString(), ExploreData::dapps(), searchHost_());
  if (answer.kind != explore::Submit::Kind::open) return;
  // The dapp's name goes along only when the rules settled on a close match; a typed site or a web
  // search has none.
  open(answer.url, answer.dapp ? std::optional(answer.dapp->name) : std::nullopt, true);
}

void ExploreState::addSite(const QString& typed) {
  const auto address = web_address::normalize(typed.toStdString());
  if (!address) return toasts_.show("That isn't a web address");
  // The normalized address is what gets saved, and the toast names its host rather than the text
  // as typed.
  saved_.add(QString::fromStdString(*address), {});
  toasts_.show("Added " + web_address::host(*address));
}

void ExploreState::openTyped() {
  const auto site = web_address::typedSite(q_.toStdString());
  if (site) open(*site, std::nullopt, true);
}

void ExploreState::searchWeb() {
  const auto b = block();
  // Does nothing while some row is kept, since there is then no block.
  if (b && b->webSearch) open(*b->webSearch, std::nullopt, true);
}

void ExploreState::ask() { model_.send(explore::askText(q_.toStdString())); }

void ExploreState::appeared() {
  // The request is turned into a tab before it is cleared below, as this reference may point at
  // the model's own value.
  const auto& request = model_.tabRequest();
  if (!request) return;
  const auto tab = explore::tabFromRaw(*request);
  if (!tab) return;
  if (*tab != tab_) {
    tab_ = *tab;
    emit tabChanged();
  }
  // Cleared even when the tab was already selected, so the request can't act again on a later
  // visit. A request that names no tab here has returned above and stays in the model.
  model_.setTabRequest(std::nullopt);
}

void ExploreState::poll() { store_.refresh(false); }
void ExploreState::retry() { store_.refresh(true); }

void ExploreState::openDapp(const QString& name) {
  const auto& dapps = ExploreData::dapps();
  const auto it =
      std::find_if(dapps.begin(), dapps.end(), [&](const auto& d) { return d.name == name.toStdString(); });
  if (it == dapps.end()) return;
  // A dapp without a site does nothing. The search text is kept, so the same rows are there on
  // return.
  if (const auto url = it->url()) open(*url, it->name, false);
}

void ExploreState::askAbout(const QString& name) { model_.send(explore::aboutText(name.toStdString())); }

void ExploreState::copied() { toasts_.show("Copied"); }

QString ExploreState::outsideText() const { return text(platform::PlatformWords::openInSystemBrowser); }

QString ExploreState::outsideLabel(const QString& name) const {
  return QStringLiteral("Open ") + name + QStringLiteral(" in ") +
         text(platform::PlatformWords::systemBrowser);
}

QString ExploreState::siteOf(const QString& name) const {
  for (const auto& dapp : ExploreData::dapps()) {
    if (dapp.name == name.toStdString()) return QString::fromStdString(dapp.url().value_or(""));
  }
  // An unknown name and a dapp without a site both give an empty string, so the caller can't tell
  // them apart.
  return {};
}

}  // namespace brisel::app
