// Qt Quick tests of the in-app browser over the real web engine: a local HTTPS page (cpp-httplib, a
// certificate made here and trusted through the engine glue's test seam), the app root built as the
// window's is, a real wallet service whose chain reads go to the local node (ganache) and the real
// connected-sites store. Any QML warning fails the run. The engine runs without its sandbox, as the
// tests run as root.

#include "app/AppRoot.h"
#include "app/QmlTypes.h"
#include "app/host/QtMainExecutor.h"
#include "app/wallets/FixedWalletSource.h"
#include "cloud/client/CloudSettings.h"
#include "cloud/client/VeskAICloud.h"
#include "platform/SecretStore.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "support/CertFactory.h"
#include "support/LocalServer.h"
#include "support/ScriptedAuthenticator.h"
#include "ui/Fonts.h"
#include "ui/browser/BrowserEngine.h"
#include "ui/fixtures/Doubles.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/rpc/HttpRpcTransport.h"
#include "wallet/service/WalletService.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

Q_IMPORT_QML_PLUGIN(BriselPlugin)

namespace {

int warnings = 0;
QtMessageHandler previous = nullptr;

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const QString category = QString::fromLatin1(context.category ? context.category : "");
  if (type != QtDebugMsg && type != QtInfoMsg &&
      (category == "qml" || category == "js" || category.startsWith("qt.qml") ||
       category.startsWith("qt.quick") || message.contains(".qml") || message.contains("qrc:/"))) {
    ++warnings;
  }
  if (previous) previous(type, context, message);
}

// Every chain's requests go to the local node.
class ToLocalNode final : public brisel::wallet::RpcTransport {
 public:
  explicit ToLocalNode(std::string url) : url_(std::move(url)) {}
  brisel::wallet::RpcAnswer post(const brisel::wallet::RpcRequest& request, std::stop_token stop) override {
    brisel::wallet::RpcRequest copy = request;
    copy.url = url_;
    return inner_.post(copy, stop);
  }

 private:
  std::string url_;
  brisel::wallet::HttpRpcTransport inner_{std::make_shared<brisel::platform::HttpSession>()};
};

// The test page: it reports what it sees of the providers through `state()`; `connect()` asks for
// the accounts; its iframe posts a request of its own to the page's window.
constexpr const char* pageHTML = R"HTML(<!doctype html>
<html><head><title>Brisel test dapp</title></head><body>
<iframe src="/frame"></iframe>
<script>
  const seen = { announced: [], chainId: null, accounts: null, events: [], frame: null, block: null, connect: null };
  window.addEventListener("eip6963:announceProvider", (e) => seen.announced.push(e.detail.info.name));
  window.dispatchEvent(new Event("eip6963:requestProvider"));
  window.addEventListener("message", (e) => { if (e.data && e.data.frameReply) seen.frame = e.data.frameReply; });
  if (window.ethereum) {
    window.ethereum.on("accountsChanged", (a) => seen.events.push(a));
    window.ethereum.on("connect", (info) => (seen.connect = info.chainId));
    window.ethereum.request({ method: "eth_chainId" }).then((id) => (seen.chainId = id));
    window.ethereum.request({ method: "eth_blockNumber" }).then((n) => (seen.block = n), (e) => (seen.block = "error " + e.code));
  }
  window.connect = () => window.ethereum.request({ method: "eth_requestAccounts" })
    .then((a) => (seen.accounts = a), (e) => (seen.accounts = "error " + e.code + " " + e.message));
  window.state = () => JSON.stringify(Object.assign({ isBrisel: !!(window.ethereum && window.ethereum.isBrisel) }, seen));
</script></body></html>)HTML";

constexpr const char* frameHTML = R"HTML(<!doctype html>
<html><body><script>
  window.addEventListener("message", (e) => {
    if (e.data && e.data.brisel === "reply") parent.postMessage({ frameReply: e.data.text }, "*");
  });
  parent.postMessage({ brisel: "request", id: "frame-1", method: "eth_chainId", params: "[]" }, "*");
</script></body></html>)HTML";

// What the test files read of the fixture.
class BrowserFixtures : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString pageUrl MEMBER pageUrl CONSTANT)
  Q_PROPERTY(QString address MEMBER address CONSTANT)
  Q_PROPERTY(QString host MEMBER host CONSTANT)
  Q_PROPERTY(QString hostPort MEMBER hostPort CONSTANT)

 public:
  QString pageUrl;
  QString address;  // the wallet's EVM address, lower case
  QString host;
  QString hostPort;  // what a user types for the page's site: host and port, no scheme
};

class Setup : public QObject {
  Q_OBJECT

 public:
  Setup() {
    // Root runs these tests: the engine's sandbox cannot start under it.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("BRISEL_PASSWORD_COST", "256,1,1");
    // The data, settings and caches of the run go to a folder of its own.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
      qputenv(name, (home_.path() + "/" + name).toUtf8());
    QtWebEngineQuick::initialize();
  }

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    if (!previous) {
      previous = qInstallMessageHandler(onMessage);
      brisel::ui::registerFonts();
      brisel::app::registerQmlTypes();
    }
    app_.reset();
    fixtures_.reset();
    sites_.reset();
    service_.reset();
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    main_ = std::make_unique<brisel::app::QtMainExecutor>(*QCoreApplication::instance());
    const std::filesystem::path folder = folder_.path().toStdString();
    defaults_ = std::make_shared<brisel::platform::UserDefaults>(folder / "defaults.json");
    defaults_->set(brisel::platform::SecretStore::appIdentifierKey,
                   "test.brisel.browser." + brisel::platform::Uuid::random().uuidString());
    cloudSettings_ = std::make_unique<brisel::cloud::CloudSettings>(*defaults_);

    const char* node = std::getenv("BRISEL_TEST_EVM_RPC");
    if (!node || !*node) qFatal("BRISEL_TEST_EVM_RPC is not set: run the tests under scripts/with-services");
    auth_ = std::make_shared<brisel::support::ScriptedAuthenticator>();
    auto store = std::make_shared<brisel::wallet::SecureEnclaveFileStore>(
        brisel::wallet::SecureEnclaveFileStore::defaultDirectory(), auth_);
    vault_ = std::make_shared<brisel::wallet::KeyVault>(store);
    auth_->willAnswer("correct horse");
    const auto record = vault_->create("Main", 12);
    service_ = std::make_unique<brisel::wallet::WalletService>(
        *main_, vault_, std::make_shared<brisel::wallet::AddressBook>(defaults_),
        std::make_shared<brisel::wallet::SpendLimit>(defaults_),
        std::make_shared<brisel::wallet::SendLog>(defaults_), defaults_, std::make_shared<ToLocalNode>(node));
    sites_ = std::make_unique<brisel::wallet::DappPermissions>(defaults_, *main_);

    auto source = std::make_shared<brisel::app::FixedWalletSource>();
    source->records.push_back(record);
    auto parts = brisel::fixtures::rootParts(
        *main_, defaults_, *cloudSettings_,
        [] { return brisel::cloud::VeskAICloud(brisel::cloud::VeskAICloud::Options{}); },
        std::make_shared<brisel::fixtures::SilentAgent>(), source, folder);
    parts.dappService = [this] { return service_.get(); };
    parts.dappSites = sites_.get();
    app_ = std::make_unique<brisel::app::AppRoot>(std::move(parts));
    app_->wallets()->refresh();

    if (!server_) {
      brisel::test::CertOptions options;
      options.commonName = "127.0.0.1";
      options.ipAddresses = {"127.0.0.1"};
      const auto key = brisel::test::TestKey::p256();
      certificate_ =
          std::make_unique<brisel::test::TestCertificate>(brisel::test::makeCertificate(options, key));
      server_ = brisel::test::LocalServer::tls(*certificate_, [](httplib::Server& s) {
        s.Get("/",
              [](const httplib::Request&, httplib::Response& r) { r.set_content(pageHTML, "text/html"); });
        s.Get("/frame",
              [](const httplib::Request&, httplib::Response& r) { r.set_content(frameHTML, "text/html"); });
        s.Get("/second", [](const httplib::Request&, httplib::Response& r) {
          r.set_content("<!doctype html><html><head><title>Second page</title></head><body>2</body></html>",
                        "text/html");
        });
      });
      brisel::ui::BrowserEngine::trustForTests(
          QByteArray(reinterpret_cast<const char*>(certificate_->der.data()),
                     static_cast<int>(certificate_->der.size())));
    }
    fixtures_ = std::make_unique<BrowserFixtures>();
    fixtures_->pageUrl = QString::fromStdString(server_->url("/"));
    fixtures_->address = QString::fromStdString(brisel::platform::asciiLowercased(record.evmAddress));
    fixtures_->host = QStringLiteral("127.0.0.1");
    fixtures_->hostPort = QStringLiteral("127.0.0.1:") + QString::number(server_->port());
    engine->rootContext()->setContextProperty("browserApp", app_.get());
    engine->rootContext()->setContextProperty("browserFixtures", fixtures_.get());
  }

  void cleanupTestCase() {
    app_.reset();
    if (warnings) {
      std::fprintf(stderr, "%d QML warning(s): failing the run\n", warnings);
      std::fflush(stderr);
      std::_Exit(1);
    }
  }

 private:
  QTemporaryDir home_;
  QTemporaryDir folder_;
  std::unique_ptr<brisel::app::QtMainExecutor> main_;
  std::shared_ptr<brisel::platform::UserDefaults> defaults_;
  std::unique_ptr<brisel::cloud::CloudSettings> cloudSettings_;
  std::shared_ptr<brisel::support::ScriptedAuthenticator> auth_;
  std::shared_ptr<brisel::wallet::KeyVault> vault_;
  std::unique_ptr<brisel::wallet::WalletService> service_;
  std::unique_ptr<brisel::wallet::DappPermissions> sites_;
  std::unique_ptr<brisel::app::AppRoot> app_;
  std::unique_ptr<brisel::test::TestCertificate> certificate_;
  std::unique_ptr<brisel::test::LocalServer> server_;
  std::unique_ptr<BrowserFixtures> fixtures_;
};

}  // namespace

int main(int argc, char** argv) {
  Setup setup;  // before the application: the web engine is set up first
  return quick_test_main_with_setup(argc, argv, "brisel_browser", nullptr, &setup);
}

#include "main.moc"
