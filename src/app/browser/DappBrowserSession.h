#pragma once

// One page of the in-app browser: its router and bridge, the page state the view draws, and the
// answers the web view's callbacks get (navigations, pop-ups, panels, load results). The engine
// glue feeds the view's changes in and runs what the session asks of the view (`loadRequested`,
// `evaluate`). Lives on the main thread.

#ifndef Q_MOC_RUN
#include "app/activity/ActivityLedger.h"
#include "app/browser/DappWebBridge.h"
#include "app/shell/Toasts.h"
#include "wallet/dapps/DappPermissions.h"
#include "wallet/dapps/DappPresenter.h"
#include "wallet/service/WalletService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class DappBrowserSession : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("A browser session is opened by the browser.")
  Q_PROPERTY(QString url READ url NOTIFY urlChanged)
  Q_PROPERTY(QString title READ title NOTIFY titleChanged)
  Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)
  Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY canGoForwardChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
  Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
  Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)
  Q_PROPERTY(bool secure READ secure NOTIFY urlChanged)
  Q_PROPERTY(QStringList warnings READ warnings NOTIFY urlChanged)
  Q_PROPERTY(bool evmConnected READ evmConnected NOTIFY connectionChanged)
  Q_PROPERTY(QString chainName READ chainName NOTIFY connectionChanged)
  Q_PROPERTY(QString chainID READ chainID NOTIFY connectionChanged)
  Q_PROPERTY(bool connected READ connected NOTIFY connectionChanged)
  Q_PROPERTY(QString connectedAddress READ connectedAddress NOTIFY connectionChanged)

 public:
  struct Parts {
    platform::MainExecutor& main;
    wallet::WalletService& service;
    wallet::DappPermissions& sites;
    std::weak_ptr<wallet::DappPresenter> presenter;
    std::vector<std::string> knownHosts;
    Toasts* toasts = nullptr;            // none: no notices
    ActivityLedger* activity = nullptr;  // where sent transactions are written; none: nowhere
  };

  DappBrowserSession(Parts parts, std::string url, QObject* parent = nullptr);
  ~DappBrowserSession() override;

  QString url() const { return QString::fromStdString(url_); }
  QString title() const { return title_; }
  bool canGoBack() const { return canGoBack_; }
  bool canGoForward() const { return canGoForward_; }
  bool loading() const { return loading_; }
  double progress() const { return progress_; }
  QString failure() const { return failure_; }
  bool secure() const;
  QStringList warnings() const;
  bool evmConnected() const;
  QString chainName() const;
  // The id of the connection's chain (the Solana chain's for a Solana-only site); "" without one.
  QString chainID() const;
  // Whether the page's origin has a remembered connection, and its address as the page menu's
  // header shows it.
  bool connected() const;
  QString connectedAddress() const;

  wallet::DappProvider& provider() { return *provider_; }
  browser::DappWebBridge& bridge() { return *bridge_; }
  const std::vector<std::string>& knownHosts() const { return knownHosts_; }
  // The origin of the current address, if it has one.
  std::optional<wallet::DappOrigin> origin() const;

  // ---- the view's changes, fed in by the glue; each written only when it differs ----
  // An empty address keeps the last one.
  Q_INVOKABLE void observeUrl(const QString& url);
  Q_INVOKABLE void observeTitle(const QString& title);
  Q_INVOKABLE void observeHistory(bool canGoBack, bool canGoForward);
  Q_INVOKABLE void observeLoading(bool loading);
  Q_INVOKABLE void observeProgress(double progress);
  // A committed load clears the failure; a failed one sets it unless it was cancelled.
  Q_INVOKABLE void committed();
  Q_INVOKABLE void failed(const QString& description, bool cancelled);

  // ---- the view's questions ----
  // Whether a navigation may go ahead (showing the notice of a refused main-frame link).
  Q_INVOKABLE bool allowNavigation(const QString& url, bool mainFrame);
  // The address a new-window request loads in this view instead, or "" (dropped).
  Q_INVOKABLE QString popup(const QString& url) const;
  // A page's alert: its notice; a confirm answers false.
  Q_INVOKABLE void alert(const QString& host, const QString& message);

  // ---- the user's actions ----
  // The address field: a web address loads (clearing the failure); anything else is a notice.
  Q_INVOKABLE void load(const QString& text);
  Q_INVOKABLE void disconnect();
  // Reload, or stop while loading; a failure shown goes at once.
  Q_INVOKABLE void reload();
  Q_INVOKABLE void switchChain(const QString& chainID);
  // Ends the session: the page is told to stop, the bridge lets go of the page.
  void close();

 Q_SIGNALS:
  void urlChanged();
  void titleChanged();
  void canGoBackChanged();
  void canGoForwardChanged();
  void loadingChanged();
  void progressChanged();
  void failureChanged();
  void connectionChanged();
  // For the glue: load this address in the view; stop the view; run a statement in the page.
  void loadRequested(const QString& url);
  void stopRequested();
  void reloadRequested();
  void evaluate(const QString& statement);

 private:
  void notice(const std::string& text);
  void setFailure(const QString& failure);

  Toasts* toasts_;
  wallet::DappPermissions& sites_;
  std::vector<std::string> knownHosts_;
  std::unique_ptr<wallet::DappProvider> provider_;
  std::unique_ptr<browser::DappWebBridge> bridge_;
  std::string url_;
  QString title_;
  bool canGoBack_ = false;
  bool canGoForward_ = false;
  bool loading_ = false;
  double progress_ = 0;
  QString failure_;
  platform::Observable<std::vector<wallet::DappPermissions::Site>>::Connection sitesWatch_ = 0;
};

}  // namespace brisel::app
