// First: the router's header cannot follow Qt's (a member of it is named as Qt's emit keyword).
#include "wallet/dapps/DappProvider.h"

#include "app/browser/DappBrowserSession.h"

#include "app/browser/BrowserPageRules.h"
#include "app/browser/BrowserRules.h"
#include "platform/Log.h"
#include "platform/TransportFailure.h"
#include "platform/Url.h"
#include "wallet/dapps/DappSiteCheck.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace brisel::app {

namespace {

// Returns true only when the value changed, which keeps the observers below from emitting for
// repeated reports. The field is set before the caller emits, so a handler already reads the new
// value.
template <class T>
bool assign(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

// The router gets its presenter, known hosts and sent record before the bridge is built over it.
// url_ is filled in last and without a signal, since nothing outside can be connected to this
// object yet.
DappBrowserSession::DappBrowserSession(Parts parts, std::string url, QObject* parent)
    : QObject(parent),
      toasts_(parts.toasts),
      sites_(parts.sites),
      knownHosts_(std::move(parts.knownHosts)),
      provider_(std::make_unique<wallet::DappProvider>(parts.main, parts.service, parts.sites)) {
  provider_->setPresenter(std::move(parts.presenter));
  provider_->setKnownHosts(knownHosts_);
  if (auto* activity = parts.activity) {
    // Each transaction a site has sent goes on record before its broadcast, on the thread that
    // broadcasts it; the wallet service's workers may outlive this session, and the handle them.
    const auto ledger = activity->handle();
    // Both callbacks hold their own copy of the ledger's handle and nothing of this session, so
    // they can run after it is gone. A row that can't be kept or taken back is reported to the
    // caller as an exception.
    provider_->setSentRecord(
        {.ahead =
             [ledger](const wallet::DappSentTransaction& sent) {
               if (!ledger.keep(browser::sentActivity(
                       {sent.chain, sent.hash, sent.title, sent.host, sent.walletID}, platform::Date::now())))
                 throw std::runtime_error(std::string(ActivityLedger::notKeptText));
             },
         .unsent =
             [ledger](const std::string& hash) {
               if (!ledger.takeBack(hash)) throw std::runtime_error(std::string(ActivityLedger::notKeptText));
             }});
  }
  bridge_ = std::make_unique<browser::DappWebBridge>(*provider_);
  // The bridge asks for the address at each use, so it sees navigations without being told. Its
  // statements leave through the evaluate signal. Both callbacks capture this session, and close()
  // replaces them with empty ones.
  bridge_->setPage(
      [this]() -> std::optional<std::string> { return url_.empty() ? std::nullopt : std::optional(url_); },
      [this](const std::string& statement) { emit evaluate(QString::fromStdString(statement)); });
  sitesWatch_ = sites_.sites().connect([this](const auto&) { emit connectionChanged(); });
  url_ = std::move(url);
}

DappBrowserSession::~DappBrowserSession() {
  // The watch captures this session and sites_ is only a reference, so a change after destruction
  // would otherwise call into a dead object.
  sites_.sites().disconnect(sitesWatch_);
  // The bridge first: it is the router's event hook.
  bridge_.reset();
  provider_.reset();
}

// Worked out from url_ at each call, so the connection values below follow the page as soon as it
// moves. There is none when the address has no origin, and the callers then answer empty or false.
std::optional<wallet::DappOrigin> DappBrowserSession::origin() const {
  return wallet::DappOrigin::fromURL(url_);
}

bool DappBrowserSession::secure() const { return url_.starts_with("https:"); }

QStringList DappBrowserSession::warnings() const {
  QStringList out;
  const auto parsed = platform::Url::tryParse(url_);
  // The checks need a host, so an address without one, such as about:blank, gives no warnings.
  if (!parsed || parsed->host().empty()) return out;
  for (const auto& warning : wallet::DappSiteCheck::warnings(parsed->host(), knownHosts_))
    out.push_back(QString::fromStdString(warning));
  return out;
}

bool DappBrowserSession::evmConnected() const {
  const auto here = origin();
  return here && provider_->account(*here).has_value();
}

// The router's account decides first; Solana is named only for a site without one. chainID() uses
// the same order, so the name and the id belong to the same chain.
QString DappBrowserSession::chainName() const {
  const auto here = origin();
  if (!here) return {};
  if (provider_->account(*here)) return QString::fromStdString(provider_->chain(*here).name);
  const auto site = sites_.site(*here);
  if (site && site->solana) return QString::fromStdString(wallet::Chain::solana().name);
  return {};
}

QString DappBrowserSession::chainID() const {
  const auto here = origin();
  if (!here) return {};
  if (provider_->account(*here)) return QString::fromStdString(provider_->chain(*here).id);
  const auto site = sites_.site(*here);
  if (site && site->solana) return QString::fromStdString(wallet::Chain::solana().id);
  return {};
}

// A site record is enough here, so a site connected with Solana alone counts, while evmConnected()
// asks for an account.
bool DappBrowserSession::connected() const {
  const auto here = origin();
  return here && sites_.site(*here).has_value();
}

QString DappBrowserSession::connectedAddress() const {
  const auto here = origin();
  const auto site = here ? sites_.site(*here) : std::nullopt;
  if (!site) return {};
  return QString::fromStdString(browser::headerAddress(site->address, site->solana));
}

// One action for both states: it stops a page that is loading and reloads one that is not. The
// failure line is cleared either way.
void DappBrowserSession::reload() {
  setFailure({});
  if (loading_)
    emit stopRequested();
  else
    emit reloadRequested();
}

void DappBrowserSession::observeUrl(const QString& url) {
  // An empty report keeps the last address, and with it the origin the connection belongs to.
  if (url.isEmpty()) return;
  if (assign(url_, url.toStdString())) {
    // url_ is already new here, and must be: an approval waiting in DappBrowser compares origin()
    // during this signal to see whether the page has moved to another site. The connection depends
    // on the origin, so it is announced too.
    emit urlChanged();
    emit connectionChanged();
  }
}

void DappBrowserSession::observeTitle(const QString& title) {
  if (assign(title_, title)) emit titleChanged();
}

void DappBrowserSession::observeHistory(bool canGoBack, bool canGoForward) {
  if (assign(canGoBack_, canGoBack)) emit canGoBackChanged();
  if (assign(canGoForward_, canGoForward)) emit canGoForwardChanged();
}

void DappBrowserSession::observeLoading(bool loading) {
  if (assign(loading_, loading)) emit loadingChanged();
}

void DappBrowserSession::observeProgress(double progress) {
  // NaN never equals itself, so it would be stored and announced at each report. Finite values are
  // clamped: 1.2 becomes 1.
  if (!std::isfinite(progress)) return;
  if (assign(progress_, std::clamp(progress, 0.0, 1.0))) emit progressChanged();
}

void DappBrowserSession::setFailure(const QString& failure) {
  if (assign(failure_, failure)) emit failureChanged();
}

void DappBrowserSession::committed() { setFailure({}); }

void DappBrowserSession::failed(const QString& description, bool cancelled) {
  // A cancelled load is not shown as an error, and a failure already on the page stays as it was.
  if (cancelled) return;
  // The engine's error names ("net::ERR_CERT_…") go to the log; the page line says it in words.
  const std::string text = description.toStdString();
  if (const auto failure = platform::browserTransportFailure(text)) {
    platform::Log("browser").notice("page failed to load: " + text);
    const std::string_view sentence = platform::transportSentence(*failure);
    return setFailure(QString::fromUtf8(sentence.data(), static_cast<qsizetype>(sentence.size())));
  }
  // A text that matches no known transport failure is shown as the engine gave it.
  setFailure(description);
}

bool DappBrowserSession::allowNavigation(const QString& url, bool mainFrame) {
  const auto answer = browser::navigation(url.toStdString(), mainFrame);
  if (answer.notice) notice(*answer.notice);
  return answer.allow;
}

// An empty answer means the request is dropped; otherwise the caller gets the address to load in
// the same view.
QString DappBrowserSession::popup(const QString& url) const {
  const auto address = browser::popup(url.toStdString());
  return address ? QString::fromStdString(*address) : QString();
}

void DappBrowserSession::alert(const QString& host, const QString& message) {
  // Always an info notice: a page's own words must not pass for one of Brisel's confirmations.
  if (toasts_)
    toasts_->show(browser::alertNotice(host.toStdString(), message.toStdString()), Toasts::Kind::info);
}

// Only asks for the load: url_ stays as it is until observeUrl reports the new address. Text that
// is no web address leaves the page and its failure line alone.
void DappBrowserSession::load(const QString& text) {
  const auto address = browser::normalize(text.toStdString());
  if (!address) return notice("That isn't a web address");
  setFailure({});
  emit loadRequested(QString::fromStdString(*address));
}

// Ends the site's connection, not a signal link: within this class the name hides
// QObject::disconnect. Announcing the change is left to the watch on the sites set up in the
// constructor.
void DappBrowserSession::disconnect() {
  const auto here = origin();
  if (!here) return;
  sites_.disconnect(here->description());
  notice("Disconnected " + here->host);
}

void DappBrowserSession::switchChain(const QString& chainID) {
  const auto here = origin();
  // An unknown id gives null and is ignored, as is a page without an origin.
  const wallet::Chain* chain = wallet::Chain::withId(chainID.toStdString());
  if (!here || !chain) return;
  provider_->switchChain(*here, *chain);
  emit connectionChanged();
}

// Stops the page and detaches the bridge from it, so no statement reaches the page any more. The
// object itself lives on until the browser has announced the change and lets it go.
void DappBrowserSession::close() {
  emit stopRequested();
  bridge_->setPage({}, {});
}

void DappBrowserSession::notice(const std::string& text) {
  // Without toasts, as when the browser has no app model, notices are dropped.
  if (toasts_) toasts_->show(text);
}

}  // namespace brisel::app
