/*
 * Works out what the toolbar and the page menu show from the browser's current session at each
 * read, so no copy of the address or the connection can go stale. follow() moves the signal links
 * to the new session whenever the browser changes it, then announces both groups of values. The
 * saved flag is announced with the address, because it depends on the address as well as on the
 * saved sites. The menu's actions go on to the saved sites, the app model or the browser.
 */
#include "app/browser/BrowserPageState.h"

#include "app/appmodel/AppModel.h"
#include "app/browser/DappBrowser.h"
#include "app/stores/SavedSites.h"
#include "platform/PlatformWords.h"

#include <cmath>

namespace brisel::app {

BrowserPageState::BrowserPageState(Parts parts, QObject* parent)
    : QObject(parent),
      browser_(parts.browser),
      saved_(parts.saved),
      model_(parts.model),
      toasts_(parts.toasts),
      showTestnets_(std::move(parts.showTestnets)) {
  connect(&browser_, &DappBrowser::sessionChanged, this, &BrowserPageState::follow);
  connect(&saved_, &SavedSites::sitesChanged, this, &BrowserPageState::addressChanged);
  // A session may already be open at this point, and no sessionChanged would come for it.
  follow();
}

void BrowserPageState::follow() {
  // The browser keeps a replaced session alive until sessionChanged has been handled, so its links
  // still work here and have to be cut by hand.
  for (const auto& link : links_) disconnect(link);
  links_.clear();
  session_ = browser_.session();
  if (session_) {
    links_.push_back(
        connect(session_, &DappBrowserSession::urlChanged, this, &BrowserPageState::addressChanged));
    links_.push_back(connect(session_, &DappBrowserSession::connectionChanged, this,
                             &BrowserPageState::connectionChanged));
  }
  // Both are emitted without a session too, so that bindings drop the old page's values.
  emit addressChanged();
  emit connectionChanged();
}

QString BrowserPageState::url() const { return session_ ? session_->url() : QString(); }

void BrowserPageState::setWidth(double width) {
  // NaN has to be refused by itself: it never equals width_, so the comparison would let it
  // through.
  if (!std::isfinite(width) || width == width_) return;
  const bool before = compact();
  width_ = width;
  // Announced only when the limit of 560 is crossed: 1000 to 600 emits nothing, 600 to 559 does.
  if (compact() != before) emit compactChanged();
}

QString BrowserPageState::host() const {
  return QString::fromStdString(browser::shownHost(url().toStdString()));
}

QString BrowserPageState::path() const {
  return QString::fromStdString(browser::pathText(url().toStdString()));
}

QString BrowserPageState::addressLabel() const {
  return QStringLiteral("Address ") + host() + ". Tap to edit.";
}

bool BrowserPageState::saved() const {
  const QString address = url();
  return !address.isEmpty() && saved_.contains(address);
}

QString BrowserPageState::header() const {
  if (!session_ || !session_->connected()) return {};
  return QStringLiteral("Connected: ") + session_->connectedAddress();
}

QVariantList BrowserPageState::chains() const {
  QVariantList out;
  const QString current = session_ ? session_->chainID() : QString();
  // An empty showTestnets_ counts as true, since calling an empty std::function throws.
  for (const auto& chain : browser::networkChains(showTestnets_ ? showTestnets_() : true)) {
    const QString id = QString::fromStdString(chain.id);
    out.push_back(
        QVariantMap{{"id", id}, {"name", QString::fromStdString(chain.name)}, {"current", id == current}});
  }
  return out;
}

QString BrowserPageState::outsideText() const {
  return QString::fromUtf8(platform::PlatformWords::openInSystemBrowser.data(),
                           static_cast<qsizetype>(platform::PlatformWords::openInSystemBrowser.size()));
}

void BrowserPageState::toggleSaved() {
  // Read once, so the check and the change below use the same address.
  const QString address = url();
  if (address.isEmpty()) return;
  if (saved_.contains(address)) {
    saved_.remove(address);
    toasts_.show("Removed from Your sites");
  } else {
    saved_.add(address, session_ ? session_->title() : QString());
    toasts_.show("Added to Your sites");
  }
}

void BrowserPageState::copied() { toasts_.show("Copied"); }

void BrowserPageState::openSites() { model_.open(core::Route::settings, std::string("sites")); }

void BrowserPageState::close() { browser_.close(); }

}  // namespace brisel::app
