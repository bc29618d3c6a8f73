#pragma once

// The web engine's side of one browser session: the browser's profile (its storage, user agent and
// settings), the scripts and the web channel installed on the session's web view, and the answers
// to the view's requests, each handed to the session's rules. The QML web view passes every
// navigation, new-window, dialog, certificate and loading event here in a one-line handler.

#include "app/browser/DappBrowserSession.h"

#include <QByteArray>
#include <QQmlWebChannel>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <QtWebEngineCore/qwebenginecertificateerror.h>
#include <QtWebEngineCore/qwebengineloadinginfo.h>
#include <QtWebEngineCore/qwebenginenavigationrequest.h>
#include <QtWebEngineCore/qwebenginenewwindowrequest.h>
#include <QtWebEngineQuick/qquickwebengineprofile.h>

namespace brisel::ui {

// The one object a page's relay reaches through the web channel.
class BridgeEndpoint : public QObject {
  Q_OBJECT

 public:
  explicit BridgeEndpoint(QObject* parent = nullptr) : QObject(parent) {}
  void setSession(app::DappBrowserSession* session) { session_ = session; }

  // A request of the page, with the origin its relay read: answered through `replied`.
  Q_INVOKABLE void post(const QString& key, const QVariant& method, const QVariant& params,
                        const QString& origin);

 Q_SIGNALS:
  void replied(const QString& key, const QString& text);

 private:
  QPointer<app::DappBrowserSession> session_;
};

class BrowserEngine : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::DappBrowserSession* session READ session WRITE setSession NOTIFY sessionChanged)
  Q_PROPERTY(QObject* view READ view WRITE setView NOTIFY viewChanged)
  Q_PROPERTY(QQuickWebEngineProfile* profile READ profile CONSTANT)
  Q_PROPERTY(QQmlWebChannel* channel READ channel CONSTANT)
  Q_PROPERTY(int world READ world CONSTANT)

 public:
  // A load that has not finished by then is stopped (and so counts as cancelled).
  static constexpr int loadTimeoutMs = 60000;

  explicit BrowserEngine(QObject* parent = nullptr);
  ~BrowserEngine() override;

  app::DappBrowserSession* session() const { return session_; }
  void setSession(app::DappBrowserSession* session);
  QObject* view() const { return view_; }
  // Installs the scripts on the view and loads the session's address; once per view.
  void setView(QObject* view);
  QQuickWebEngineProfile* profile() const;
  QQmlWebChannel* channel() const { return channel_; }
  int world() const;

  Q_INVOKABLE void navigation(QWebEngineNavigationRequest* request);
  Q_INVOKABLE void newWindow(QWebEngineNewWindowRequest* request);
  // An alert becomes a notice, a confirm answers false, a prompt answers nothing and a page that asks
  // before it is left is left; no dialog shows.
  Q_INVOKABLE void dialog(QObject* request);
  // The engine's value types as QML hands them over (a certificate error, a loading change).
  Q_INVOKABLE void certificate(const QVariant& error);
  Q_INVOKABLE void loading(const QVariant& info);

  // For tests only: a certificate (DER) that pages may present although no authority vouches for
  // it. The app never sets one, so every certificate error is refused.
  static void trustForTests(const QByteArray& certificate);

 Q_SIGNALS:
  void sessionChanged();
  void viewChanged();

 private:
  void load(const QString& url);
  void stop();

  QPointer<app::DappBrowserSession> session_;
  QPointer<QObject> view_;
  QQmlWebChannel* channel_;
  BridgeEndpoint* endpoint_;
  QTimer timeout_;
  QList<QMetaObject::Connection> sessionLinks_;
  bool installed_ = false;
};

}  // namespace brisel::ui
