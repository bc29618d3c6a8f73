/*
 * Connects one browser session to one web view, with the session making the decisions. The
 * session's signals load, stop, reload or run script in the view, while the view's events come in
 * through the invokable methods and are answered from the session's rules. Page requests take
 * another path: the web channel calls BridgeEndpoint::post(), the session's bridge handles them,
 * and `replied` carries the answer back. The view is reached by property and method names at run
 * time. Session and view may be set in either order, and the scripts go in once both are there.
 */
#include "ui/browser/BrowserEngine.h"

#include "platform/Paths.h"
#include "ui/browser/BrowserScripts.h"

#include <QCoreApplication>
#include <QDir>
#include <QWebEngineScript>

namespace brisel::ui {

namespace {

// Held in a function's static, so trustForTests() and certificate() share one value across all
// engines.
QByteArray& trusted() {
  static QByteArray certificate;
  return certificate;
}

// The browser's one profile: its storage in Application Support/Brisel/Browser and "Brisel" in its
// user agent. (The view itself keeps scripts from opening windows.)
QQuickWebEngineProfile* sharedProfile() {
  // The application owns the profile and deletes it on exit; the QPointer then turns null instead
  // of dangling.
  static QPointer<QQuickWebEngineProfile> profile;
  if (!profile) {
    profile = new QQuickWebEngineProfile(QCoreApplication::instance());
    profile->setStorageName(QStringLiteral("Browser"));
    profile->setOffTheRecord(false);
    const QString folder =
        QString::fromStdString((platform::paths::applicationSupport() / "Browser").string());
    QDir().mkpath(folder);
    profile->setPersistentStoragePath(folder);
    profile->setCachePath(folder + QStringLiteral("/Cache"));
    profile->setHttpUserAgent(profile->httpUserAgent() + QStringLiteral(" Brisel"));
  }
  return profile;
}

// Document creation comes before the page's own scripts run, so those find what the script sets
// up. `world` decides whether the page can see the script's objects: the main world is the page's
// own, the application world is apart from it.
QWebEngineScript script(const QString& name, const QString& source, QWebEngineScript::ScriptWorldId world) {
  QWebEngineScript s;
  s.setName(name);
  s.setSourceCode(source);
  s.setInjectionPoint(QWebEngineScript::DocumentCreation);
  s.setWorldId(world);
  s.setRunsOnSubFrames(false);
  return s;
}

}  // namespace

void BridgeEndpoint::post(const QString& key, const QVariant& method, const QVariant& params,
                          const QString& origin) {
  if (!session_) return;
  app::browser::PageMessage message;
  // Page values can be of any type; one that isn't a string is left out and the field keeps its
  // initial value.
  if (method.typeId() == QMetaType::QString) message.method = method.toString().toStdString();
  if (params.typeId() == QMetaType::QString) message.params = params.toString().toStdString();
  message.frameOrigin = origin.toStdString();
  message.mainFrame = true;  // the relay runs in the main frame only
  // The answer may come after this endpoint is gone, so the callback checks before it emits. `key`
  // goes back unchanged, which tells the page's side which request was answered.
  QPointer<BridgeEndpoint> self(this);
  session_->bridge().handle(message, [self, key](const std::string& text) {
    if (self) emit self->replied(key, QString::fromStdString(text));
  });
}

BrowserEngine::BrowserEngine(QObject* parent)
    : QObject(parent), channel_(new QQmlWebChannel(this)), endpoint_(new BridgeEndpoint(this)) {
  channel_->registerObject(QStringLiteral("brisel"), endpoint_);
  timeout_.setSingleShot(true);
  timeout_.setInterval(loadTimeoutMs);
  connect(&timeout_, &QTimer::timeout, this, &BrowserEngine::stop);
}

BrowserEngine::~BrowserEngine() = default;

QQuickWebEngineProfile* BrowserEngine::profile() const { return sharedProfile(); }

int BrowserEngine::world() const { return QWebEngineScript::ApplicationWorld; }

void BrowserEngine::setSession(app::DappBrowserSession* session) {
  if (session_ == session) return;
  // The old session's links go first, or it would go on steering the view beside the new one.
  for (const auto& link : sessionLinks_) disconnect(link);
  sessionLinks_.clear();
  session_ = session;
  endpoint_->setSession(session);
  if (session) {
    sessionLinks_.push_back(
        connect(session, &app::DappBrowserSession::loadRequested, this, &BrowserEngine::load));
    sessionLinks_.push_back(
        connect(session, &app::DappBrowserSession::stopRequested, this, &BrowserEngine::stop));
    sessionLinks_.push_back(connect(session, &app::DappBrowserSession::reloadRequested, this, [this] {
      if (view_) QMetaObject::invokeMethod(view_, "reload");
    }));
    sessionLinks_.push_back(
        connect(session, &app::DappBrowserSession::evaluate, this, [this](const QString& statement) {
          if (view_) QMetaObject::invokeMethod(view_, "runJavaScript", Q_ARG(QString, statement));
        }));
  }
  emit sessionChanged();
  // Covers the view having been set before the session: setView() stopped short then and finishes
  // now.
  if (view_ && session_ && !installed_) setView(view_);
}

void BrowserEngine::setView(QObject* view) {
  if (view_ != view) {
    view_ = view;
    emit viewChanged();
  }
  if (!view_ || !session_ || installed_) return;
  installed_ = true;
  QObject* scripts = view_->property("userScripts").value<QObject*>();
  if (scripts) {
    const QList<QWebEngineScript> list{
        script(QStringLiteral("brisel-relay"), browser::relayScript(), QWebEngineScript::ApplicationWorld),
        script(QStringLiteral("brisel-ethereum"), browser::ethereumScript(), QWebEngineScript::MainWorld),
        script(QStringLiteral("brisel-solana"), browser::solanaScript(), QWebEngineScript::MainWorld)};
    for (const QWebEngineScript& one : list)
      QMetaObject::invokeMethod(scripts, "insert", Q_ARG(QWebEngineScript, one));
  }
  // Loaded only after the scripts are inserted, so the first page already gets them.
  load(session_->url());
}

void BrowserEngine::load(const QString& url) {
  if (!view_) return;
  view_->setProperty("url", QUrl(url));
}

// Also the timeout's slot. The view then reports the load as stopped, which loading() passes on as
// a cancelled one.
void BrowserEngine::stop() {
  timeout_.stop();
  if (view_) QMetaObject::invokeMethod(view_, "stop");
}

void BrowserEngine::navigation(QWebEngineNavigationRequest* request) {
  if (!request) return;
  // Without a session every navigation is rejected.
  const bool allow = session_ && session_->allowNavigation(request->url().toString(), request->isMainFrame());
  if (allow)
    request->accept();
  else
    request->reject();
}

void BrowserEngine::newWindow(QWebEngineNewWindowRequest* request) {
  // No window is ever made: a web address loads in this view, anything else is dropped.
  if (!request || !session_) return;
  const QString address = session_->popup(request->requestedUrl().toString());
  // An empty address is the session's way to refuse the popup.
  if (!address.isEmpty()) load(address);
}

void BrowserEngine::dialog(QObject* request) {
  if (!request) return;
  request->setProperty("accepted", true);  // no dialog of the engine's own
  const int type = request->property("type").toInt();
  constexpr int alert = 0;
  constexpr int beforeUnload = 3;
  if (type == beforeUnload) {
    // No page keeps the user from leaving it.
    QMetaObject::invokeMethod(request, "dialogAccept");
    return;
  }
  // An alert is accepted even without a session, so the page's script isn't left waiting. Confirm
  // and prompt take the other branch.
  if (type == alert) {
    if (session_) {
      const QUrl origin = request->property("securityOrigin").toUrl();
      session_->alert(origin.host(), request->property("message").toString());
    }
    QMetaObject::invokeMethod(request, "dialogAccept");
  } else {
    QMetaObject::invokeMethod(request, "dialogReject");
  }
}

// Accepts a certificate error only when the chain's first certificate, the site's own, equals the
// test certificate byte for byte.
void BrowserEngine::certificate(const QVariant& error) {
  // Not handled: the engine refuses the certificate itself.
  if (error.metaType() != QMetaType::fromType<QWebEngineCertificateError>()) return;
  // The type was checked above, which the cast relies on. Answering needs a copy that isn't const.
  QWebEngineCertificateError answer = *static_cast<const QWebEngineCertificateError*>(error.constData());
  const auto chain = answer.certificateChain();
  if (!trusted().isEmpty() && !chain.isEmpty() && chain.front().toDer() == trusted()) {
    answer.acceptCertificate();
  } else {
    answer.rejectCertificate();
  }
}

void BrowserEngine::loading(const QVariant& change) {
  if (!session_ || change.metaType() != QMetaType::fromType<QWebEngineLoadingInfo>()) return;
  const QWebEngineLoadingInfo& info = *static_cast<const QWebEngineLoadingInfo*>(change.constData());
  // The session hears the view's loading state before the outcome below.
  if (view_) session_->observeLoading(view_->property("loading").toBool());
  switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
      // Starting a running timer begins it anew, so each load gets the full 60 seconds.
      timeout_.start();
      break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
      timeout_.stop();
      session_->committed();
      break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
      timeout_.stop();
      // True marks a cancelled load, whether the user or the timeout stopped it; a real failure
      // passes false.
      session_->failed(info.errorString(), true);
      break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
      timeout_.stop();
      session_->failed(info.errorString(), false);
      break;
  }
}

void BrowserEngine::trustForTests(const QByteArray& certificate) { trusted() = certificate; }

}  // namespace brisel::ui
