#pragma once

// The in-app browser: at most one open page session, the presenter of its router (a site's request
// becomes the app's approval sheet) and the notices of the wallet as toasts. Made by the app root;
// nothing opens until a page is asked for. Lives on the main thread.

#ifndef Q_MOC_RUN
#include "app/activity/ActivityLedger.h"
#include "app/browser/BrowserRules.h"
#include "app/browser/DappBrowserSession.h"
#include "app/browser/EngineSandbox.h"
#include "app/shell/Toasts.h"
#include "wallet/dapps/DappPermissions.h"
#include "wallet/dapps/DappPresenter.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#endif

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;

class DappBrowser : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The browser is made by the app.")
  Q_PROPERTY(brisel::app::DappBrowserSession* session READ session NOTIFY sessionChanged)
  Q_PROPERTY(bool available READ available CONSTANT)
  // Why the page engine can't start in this process, in a sentence for the page area; "" when it can.
  Q_PROPERTY(QString engineBlock READ engineBlock CONSTANT)

 public:
  struct Parts {
    platform::MainExecutor& main;
    // The wallet service every session's router works over; none: no page opens.
    std::function<wallet::WalletService*()> service;
    wallet::DappPermissions* sites = nullptr;  // none: no page opens
    Toasts& toasts;
    AppModel* model = nullptr;  // where approvals go; none: none are shown
    browser::MovedHosts moved = {};
    // How long a site's approval waits for the approval slot.
    std::chrono::milliseconds slotWait = std::chrono::seconds(60);
    // Where the transactions sites got sent are written; none: nowhere.
    ActivityLedger* activity = nullptr;
    // What the page engine's sandbox depends on; none: this process as it stands.
    std::optional<browser::EngineProcess> engine = {};
  };

  explicit DappBrowser(Parts parts, QObject* parent = nullptr);
  ~DappBrowser() override;

  DappBrowserSession* session() const { return session_.get(); }
  bool available() const { return service_ && sites_; }
  QString engineBlock() const { return engineBlock_; }
  // The wallet service the sessions work over, when there is one.
  wallet::WalletService* service() const { return service_ ? service_() : nullptr; }
  void setModel(AppModel* model);

  // Closes any open page and opens `url` (a normalised web address) in a new session, then shows
  // the Explore page. False when the browser cannot open pages or the text is no web address.
  Q_INVOKABLE bool open(const QString& url);
  Q_INVOKABLE void close();

  const std::vector<std::string>& knownHosts() const { return knownHosts_; }
  std::optional<std::string> directoryName(const std::string& host) const;

  // The presenter (what each session's router holds, weakly): puts the approval into the app
  // model's slot once it is free (within the slot wait, while the same session is open) and calls
  // `closed` once it has left the slot or could not be shown.
  void present(core::Approval approval, std::function<void()> closed);
  void notice(const std::string& text);

 Q_SIGNALS:
  void sessionChanged();

 private:
  class Presenter;
  class Wait;

  platform::MainExecutor& main_;
  std::function<wallet::WalletService*()> service_;
  wallet::DappPermissions* sites_;
  Toasts& toasts_;
  QPointer<AppModel> model_;
  browser::MovedHosts moved_;
  std::vector<std::string> knownHosts_;
  std::chrono::milliseconds slotWait_;
  ActivityLedger* activity_;
  std::shared_ptr<Presenter> presenter_;
  std::unique_ptr<DappBrowserSession> session_;
  QString engineBlock_;
};

}  // namespace brisel::app
