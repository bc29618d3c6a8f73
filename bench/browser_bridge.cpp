// What a page's eth_chainId costs on its way through the in-app browser, beside the request router
// called directly: the router alone, the bridge's own part (origin rules, the params' bounds, the
// reply text) over the router, and a real page in the web engine (the provider script, the relay in
// its own script world, the web channel, the bridge and back), each as the median and 99th
// percentile of one round trip and round trips per second. The page is a local HTTPS page.
//   bench_browser_bridge [round trips]

#include "Smoke.h"
#include "wallet/dapps/DappProvider.h"  // first: it cannot follow Qt's headers

#include "app/QmlTypes.h"
#include "app/browser/DappBrowser.h"
#include "app/browser/DappWebBridge.h"
#include "app/host/QtMainExecutor.h"
#include "support/CertFactory.h"
#include "support/LocalServer.h"
#include "ui/browser/BrowserEngine.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/rpc/RpcTransport.h"
#include "wallet/service/WalletService.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Links in the static QML plugin, so that `import Brisel` in the window's QML below resolves.
Q_IMPORT_QML_PLUGIN(BriselPlugin)

using namespace brisel;
using Clock = std::chrono::steady_clock;

namespace {

// No chain is asked anything: eth_chainId is the router's own answer.
class NoNetwork final : public wallet::RpcTransport {
 public:
  // A request that came here after all would get an HTTP failure at once instead of a wait on a
  // network.
  wallet::RpcAnswer post(const wallet::RpcRequest&, std::stop_token) override {
    wallet::RpcAnswer answer;
    answer.status = 503;
    return answer;
  }
};

// Never asked: the vault opens no key here.
class NoOwner final : public platform::DeviceAuthenticator {
 public:
  Answer requestPassword(std::string_view) override { return {}; }
  Answer choosePassword(std::string_view) override { return {}; }
};

class NoToasts final : public app::Toasts {
 public:
  void show(const std::string&, std::optional<Kind>) override {}
};

// Takes the samples by value to sort them; there must be at least one. The 99th percentile of
// 20,000 samples is the one at index 19,800. Trips run one after another, so the rate is the count
// over their summed time: 2,000 trips in 500,000 µs make 4,000 per second.
void row(const char* name, std::vector<double> micros) {
  std::sort(micros.begin(), micros.end());
  const double median = micros[micros.size() / 2];
  const double p99 = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  double total = 0;
  for (double m : micros) total += m;
  std::printf("%-48s %8zu %12.2f %12.2f %14.0f\n", name, micros.size(), median, p99,
              micros.size() / (total / 1e6));
}

// The page awaits 200 untimed requests first, so that start-up costs stay out of the figures, then
// times n more, one at a time. performance.now() counts milliseconds, hence the factor of 1000 to
// reach the µs of the other rows. The final title holds five fields parted by spaces (done, count,
// median, p99, total), which main splits again, so both ends must change together. If a request
// fails, the title stays "bench" and main's time limit ends the run.
constexpr const char* pageHTML = R"HTML(<!doctype html><html><head><title>bench</title></head><body><script>
  async function run(warm, n) {
    for (let i = 0; i < warm; i++) await window.ethereum.request({ method: "eth_chainId" });
    const times = [];
    for (let i = 0; i < n; i++) {
      const start = performance.now();
      await window.ethereum.request({ method: "eth_chainId" });
      times.push((performance.now() - start) * 1000);
    }
    // The figures go out in the title, which the app reads without any script of its own.
    const sorted = times.slice().sort((a, b) => a - b);
    const total = times.reduce((a, b) => a + b, 0);
    document.title = ["done", times.length, sorted[sorted.length >> 1], sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * 0.99))], total].join(" ");
  }
  const n = Number(new URLSearchParams(location.search).get("n") || "2000");
  run(200, n);
</script></body></html>)HTML";

}  // namespace

int main(int argc, char** argv) {
  // An argument below 100, or one that is no number (atoi gives 0), becomes 100, so the
  // percentiles have samples to work on.
  const int n = argc > 1 ? std::max(100, std::atoi(argv[1])) : brisel::bench::sized(2000, 100);
  // Declared first and so removed last, after the objects that may still use files in it. The
  // variables must be set before the engine and the application start, since they read their data,
  // config and cache paths from them.
  QTemporaryDir home;
  for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
    qputenv(name, (home.path() + "/" + name).toUtf8());
  // The engine's sandbox cannot start for root (as on the CI machines).
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // A platform chosen by the caller wins, so the bench can also run in a visible window.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt WebEngine requires this before the application object exists.
  QtWebEngineQuick::initialize();
  QGuiApplication application(argc, argv);
  app::registerQmlTypes();
  app::QtMainExecutor main(application);

  auto defaults = std::make_shared<platform::UserDefaults>(home.path().toStdString() + "/defaults.json");
  auto store = std::make_shared<wallet::SecureEnclaveFileStore>(
      wallet::SecureEnclaveFileStore::defaultDirectory(), std::make_shared<NoOwner>());
  auto vault = std::make_shared<wallet::KeyVault>(store);
  wallet::WalletService service(main, vault, std::make_shared<wallet::AddressBook>(defaults),
                                std::make_shared<wallet::SpendLimit>(defaults),
                                std::make_shared<wallet::SendLog>(defaults), defaults,
                                std::make_shared<NoNetwork>());
  wallet::DappPermissions sites(defaults, main);
  const auto origin = *wallet::DappOrigin::fromURL("https://127.0.0.1:8443");

  std::printf("%-48s %8s %12s %12s %14s\n", "eth_chainId round trip", "count", "median µs", "p99 µs",
              "per second");
  {
    wallet::DappProvider router(main, service, sites);
    std::vector<double> micros;
    // Ten times the page's count, 20,000 by default, as these trips stay inside the process and
    // are far shorter.
    for (int i = 0; i < n * 10; ++i) {
      const auto start = Clock::now();
      bool answered = false;
      // The answer has to come before handle returns: the callback writes to a local of this pass,
      // and the check below ends the bench if the answer is still out. A recorded sample therefore
      // spans the whole trip.
      router.handle("eth_chainId", wallet::JSON::array(), origin,
                    [&](wallet::DappAnswer) { answered = true; });
      if (!answered) return 1;
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    row("router directly", micros);
  }
  {
    wallet::DappProvider router(main, service, sites);
    app::browser::DappWebBridge bridge(router);
    // The page address given here and the origin in the message below name the same host and port,
    // so the request passes the origin rules and reaches the router.
    bridge.setPage([] { return std::optional<std::string>("https://127.0.0.1:8443/"); }, {});
    const app::browser::PageMessage message{"eth_chainId", "[]", "https://127.0.0.1:8443", true};
    std::vector<double> micros;
    for (int i = 0; i < n * 10; ++i) {
      const auto start = Clock::now();
      std::string reply;
      bridge.handle(message, [&](const std::string& text) { reply = text; });
      // Comparing the full text makes sure a refusal is not timed as a success. 0x1 is the chain
      // id of Ethereum's main network. The comparison falls within the timed span.
      if (reply != R"({"result":"0x1"})") return 1;
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    row("bridge (origin rules, bounds, reply text)", micros);
  }

  // A real page in the web engine.
  test::CertOptions options;
  options.commonName = "127.0.0.1";
  // Browser engines match an address against the certificate's alternative names, not its common
  // name, so the IP must be listed here as well.
  options.ipAddresses = {"127.0.0.1"};
  const auto certificate = test::makeCertificate(options, test::TestKey::p256());
  auto server = test::LocalServer::tls(certificate, [](httplib::Server& s) {
    s.Get("/", [](const httplib::Request&, httplib::Response& r) { r.set_content(pageHTML, "text/html"); });
  });
  // Registers the certificate's DER bytes before a page is opened, so that the engine can accept
  // the local server's HTTPS. The QByteArray holds its own copy of them.
  ui::BrowserEngine::trustForTests(QByteArray(reinterpret_cast<const char*>(certificate.der.data()),
                                              static_cast<int>(certificate.der.size())));
  NoToasts toasts;
  app::DappBrowser browser(app::DappBrowser::Parts{.main = main,
                                                   .service = [&service] { return &service; },
                                                   .sites = &sites,
                                                   .toasts = toasts,
                                                   .model = nullptr,
                                                   .moved = {},
                                                   .slotWait = std::chrono::seconds(60)});
  // The count travels in the query (/?n=2000), where the page's script reads it; the server gives
  // the same HTML whatever the query.
  if (!browser.open(QString::fromStdString(server->url("/?n=" + std::to_string(n))))) return 1;
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  // The alias exposes the inner web view as the window's `view` property, which is how the code
  // below gets hold of it.
  component.setData(
      "import QtQuick\nimport QtQuick.Window\nimport Brisel\n"
      "Window { width: 640; height: 480; visible: true; property alias view: page\n"
      "  BrowserWebView { id: page; anchors.fill: parent } }",
      QUrl());
  // Null when the QML fails to compile or to build. As the window is declared after the engine and
  // the component, it is destroyed before them.
  std::unique_ptr<QObject> window(component.createWithInitialProperties({}));
  if (!window) {
    std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
    return 1;
  }
  QObject* view = window->property("view").value<QObject*>();
  // Joins the view to the session that open made; until then the window has no page to show.
  view->setProperty("session", QVariant::fromValue(browser.session()));

  QString title;
  QTimer poll;
  QElapsedTimer waited;
  waited.start();
  // Looks at the title every 100 ms. The prefix "done " tells the result from the page's first
  // title, and after 180,000 ms, three minutes, the loop ends with 1 so that a stuck page cannot
  // hang the bench.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    title = view->property("title").toString();
    if (title.startsWith(QStringLiteral("done "))) application.exit(0);
    if (waited.elapsed() > 180000) application.exit(1);
  });
  poll.start(100);
  if (application.exec() != 0 || (title = view->property("title").toString()).isEmpty()) {
    std::fprintf(stderr, "the page did not finish its round trips\n");
    return 1;
  }
  // The page has already sorted and summed its samples, with the same median and percentile
  // positions as row, so this line is printed directly instead of through row.
  const QStringList done = title.split(' ');
  if (done.size() != 5) return 1;
  const double count = done[1].toDouble(), median = done[2].toDouble(), p99 = done[3].toDouble(),
               total = done[4].toDouble();
  std::printf("%-48s %8.0f %12.2f %12.2f %14.0f\n", "page in the web engine (provider, relay, channel)",
              count, median, p99, count / (total / 1e6));
  // Closed while the service, the sites and the toasts it was given still exist.
  browser.close();
  return 0;
}
