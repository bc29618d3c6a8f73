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
#include "support/OwnKeyring.h"
#include "support/CertFactory.h"
#include "support/LocalServer.h"
#include "support/NodePeer.h"
#include "support/ScriptedAuthenticator.h"
#include "ui/Fonts.h"
#include "ui/browser/BrowserEngine.h"
#include "ui/fixtures/Doubles.h"
#include "ui/fixtures/EarnFixtures.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/LocalEvmNode.h"
#include "wallet/dapps/SiteTokens.h"
#include "wallet/evm/ERC20.h"
#include "wallet/rpc/HttpRpcTransport.h"
#include "wallet/service/WalletService.h"
#include "wallet/solana/SolanaPublicKey.h"
#include "platform/Random.h"
#include "platform/crypto/Ed25519.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

// Refers to the plugin by name so that the linker keeps it: a static plugin that nothing mentions
// would be left out, and the QML module with it.
Q_IMPORT_QML_PLUGIN(BriselPlugin)

namespace {

// Raised by onMessage and read by cleanupTestCase, which turns a count above zero into a failed
// run.
int warnings = 0;
// The handler that onMessage replaced. Once set, it also tells qmlEngineAvailable that the steps
// needed once per run are done.
QtMessageHandler previous = nullptr;

// Sees every Qt message of the run and counts those of warning level or above that concern QML.
void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // The category pointer may be null, and then reads as an empty category.
  const QString category = QString::fromLatin1(context.category ? context.category : "");
  // Two ways to recognise QML: by category, or by a file name or qrc path in the text, for
  // messages logged under another category. A warning under "qt.qml.binding" counts, while a debug
  // line under "qml" does not.
  if (type != QtDebugMsg && type != QtInfoMsg &&
      (category == "qml" || category == "js" || category.startsWith("qt.qml") ||
       category.startsWith("qt.quick") || message.contains(".qml") || message.contains("qrc:/"))) {
    ++warnings;
  }
  // Counted or not, the message is passed on, so the test output stays complete.
  if (previous) previous(type, context, message);
}

// Every EVM chain's requests go to the local node, the Solana rows' to the local SVM.
class ToLocalNode final : public brisel::wallet::RpcTransport {
 public:
  // The first address serves the EVM chains, the second the two Solana rows.
  ToLocalNode(std::string url, std::string svm) : url_(std::move(url)), svm_(std::move(svm)) {}
  brisel::wallet::RpcAnswer post(const brisel::wallet::RpcRequest& request, std::stop_token stop) override {
    // The request is const, so its copy is given the new address; everything else in it goes out
    // as the service made it.
    brisel::wallet::RpcRequest copy = request;
    // Matches the exact RPC addresses of the two Solana rows. Every other address, a mistyped one
    // included, falls through to the EVM node.
    const bool solana = request.url == brisel::wallet::Chain::solana().rpc ||
                        request.url == brisel::wallet::Chain::solanaDevnet().rpc;
    copy.url = solana ? svm_ : url_;
    return inner_.post(copy, stop);
  }

 private:
  std::string url_;
  std::string svm_;
  // One HTTP session serves all requests posted through this transport.
  brisel::wallet::HttpRpcTransport inner_{std::make_shared<brisel::platform::HttpSession>()};
};

// The test page: it reports what it sees of the providers through `state()`; `connect()` asks for
// the accounts; its iframe posts a request of its own to the page's window.
constexpr const char* pageHTML = R"HTML(<!doctype html>
<html><head><title>Brisel test dapp</title></head><body>
<iframe src="/frame"></iframe>
<script>
  const seen = { announced: [], chainId: null, accounts: null, events: [], frame: null, block: null, connect: null,
                 sent: null, signed: null };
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
  window.send = (tx) => window.ethereum.request({ method: "eth_sendTransaction", params: [tx] })
    .then((h) => (seen.sent = h), (e) => (seen.sent = "error " + e.code + " " + e.message));
  // Signatures are checked here by ethers (loaded only then): the address it recovers is the signer.
  const signed = (recover) => async (s) => (seen.signed = { signature: s, signer: (await recover(s)).toLowerCase() });
  const refused = (e) => (seen.signed = "error " + e.code + " " + e.message);
  window.signMessage = (message) => { seen.signed = null; return window.ethereum
    .request({ method: "personal_sign", params: [message, seen.accounts[0]] })
    .then(signed(async (s) => (await import("/ethers.js")).verifyMessage(message, s)), refused); };
  window.signTyped = (doc) => { seen.signed = null; const types = Object.assign({}, doc.types); delete types.EIP712Domain;
    return window.ethereum.request({ method: "eth_signTypedData_v4", params: [seen.accounts[0], JSON.stringify(doc)] })
      .then(signed(async (s) => (await import("/ethers.js")).verifyTypedData(doc.domain, types, doc.message, s)), refused); };
  window.state = () => JSON.stringify(Object.assign({ isBrisel: !!(window.ethereum && window.ethereum.isBrisel) }, seen));
</script></body></html>)HTML";

// Posts a request in the relay's own format from inside a frame, and hands any reply that reaches
// the frame to the page as frameReply. The page keeps that in seen.frame, so null there means the
// frame heard nothing back.
constexpr const char* frameHTML = R"HTML(<!doctype html>
<html><body><script>
  window.addEventListener("message", (e) => {
    if (e.data && e.data.brisel === "reply") parent.postMessage({ frameReply: e.data.text }, "*");
  });
  parent.postMessage({ brisel: "request", id: "frame-1", method: "eth_chainId", params: "[]" }, "*");
</script></body></html>)HTML";

// The Solana test page: it finds the wallet through the wallet standard (@wallet-standard/app),
// connects, and builds its transactions with @solana/web3.js on the blockhash its own server reads
// from the local SVM.
constexpr const char* solanaHTML = R"HTML(<!doctype html>
<html><head><title>Brisel Solana test dapp</title><script src="/web3.js"></script></head><body>
<script type="module">
  import { getWallets } from "/wallet-standard.js";
  const web3 = window.solanaWeb3;
  const seen = { wallets: [], account: null, sent: null, signed: null, failed: null };
  const { get, on } = getWallets();
  const names = () => (seen.wallets = get().map((w) => w.name));
  names();
  on("register", names);
  const wallet = () => get().find((w) => w.name === "Brisel");
  const blockhash = async () => (await (await fetch("/blockhash")).json()).blockhash;
  const b64 = (bytes) => btoa(String.fromCharCode(...bytes));
  const transfer = async (feePayer, to, lamports) => {
    const from = new web3.PublicKey(wallet().accounts[0].address);
    return new web3.Transaction({ feePayer, recentBlockhash: await blockhash() })
      .add(web3.SystemProgram.transfer({ fromPubkey: from, toPubkey: new web3.PublicKey(to), lamports }));
  };
  const bytesOf = (tx) => tx.serialize({ requireAllSignatures: false, verifySignatures: false });
  window.connect = async () => {
    try {
      const { accounts } = await wallet().features["standard:connect"].connect();
      seen.account = accounts[0].address;
    } catch (e) { seen.failed = e.code + " " + e.message; }
  };
  window.send = async (to, lamports) => {
    seen.sent = null; seen.failed = null;
    try {
      const tx = await transfer(new web3.PublicKey(wallet().accounts[0].address), to, lamports);
      const [r] = await wallet().features["solana:signAndSendTransaction"].signAndSendTransaction(
        { account: wallet().accounts[0], chain: "solana:devnet", transaction: bytesOf(tx) });
      seen.sent = r.signature.length;
    } catch (e) { seen.failed = e.code + " " + e.message; }
  };
  window.signOnly = async (to) => {
    try {
      const cosigner = web3.Keypair.generate();
      const tx = await transfer(cosigner.publicKey, to, 1000);
      const [r] = await wallet().features["solana:signTransaction"].signTransaction(
        { account: wallet().accounts[0], chain: "solana:devnet", transaction: bytesOf(tx) });
      const signed = web3.Transaction.from(r.signedTransaction);
      seen.signed = { cosignerSlotEmpty: signed.signatures[0].signature === null,
                      walletSigned: signed.signatures[1].signature !== null && signed.verifySignatures(false),
                      sameMessage: b64(signed.serializeMessage()) === b64(tx.serializeMessage()) };
    } catch (e) { seen.failed = e.code + " " + e.message; }
  };
  // Messages and sign-ins: what the page got back, for the test to check with the reference library.
  const watch = () => {
    if (seen.watching || !wallet()) return;
    seen.watching = true;
    wallet().features["standard:events"].on("change", ({ accounts }) => seen.changes.push(accounts.map((a) => a.address)));
  };
  Object.assign(seen, { signIn: null, message: null, raw: null, changes: [], watching: false });
  watch();
  on("register", watch);
  window.signIn = async (input) => {
    seen.signIn = null; seen.failed = null;
    try {
      const [r] = await wallet().features["solana:signIn"].signIn(input);
      seen.signIn = { input, output: { account: { address: r.account.address, publicKey: b64(r.account.publicKey) },
                                       signedMessage: b64(r.signedMessage), signature: b64(r.signature) } };
    } catch (e) { seen.failed = e.code + " " + e.message; }
  };
  window.signMessage = async (bytes) => {
    seen.message = null; seen.failed = null;
    try {
      const account = wallet().accounts[0];
      const [r] = await wallet().features["solana:signMessage"].signMessage({ account, message: bytes });
      seen.message = { message: b64(r.signedMessage), signature: b64(r.signature), publicKey: b64(account.publicKey) };
    } catch (e) { seen.failed = e.code + " " + e.message; }
  };
  window.signText = (text) => window.signMessage(new TextEncoder().encode(text));
  window.transactionAsMessage = async (to) => {
    const tx = await transfer(new web3.PublicKey(wallet().accounts[0].address), to, 1000);
    await window.signMessage(tx.serializeMessage());
  };
  window.disconnect = async () => {
    await wallet().features["standard:disconnect"].disconnect();
    seen.account = null;
  };
  // A sign-in asked straight through the relay: the wallet object learns of the account only from the
  // accounts event.
  window.rawSignIn = () => {
    seen.raw = null;
    window.addEventListener("message", (e) => {
      if (e.source === window && e.data && e.data.brisel === "reply" && e.data.id === "raw-sign-in")
        seen.raw = JSON.parse(e.data.text);
    });
    window.postMessage({ brisel: "request", id: "raw-sign-in", method: "sol_signIn", params: JSON.stringify([{}]) },
                       window.location.origin);
  };
  window.state = () => JSON.stringify(Object.assign({ walletAccounts: wallet() ? wallet().accounts.map((a) => a.address) : [] }, seen));
</script></body></html>)HTML";

// A file of the test peers' npm packages.
std::string peerFile(const std::string& path) {
  // Opened as binary so that the bytes are served exactly as they lie in the package.
  std::ifstream in(std::string(BRISEL_PEERS_DIR) + "/node_modules/" + path, std::ios::binary);
  // Stops the run at once: an empty script would only show up later as a page that does not work.
  if (!in) qFatal("missing test peer file %s", path.c_str());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the test files read of the fixture.
class BrowserFixtures : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString pageUrl MEMBER pageUrl CONSTANT)
  Q_PROPERTY(QString address MEMBER address CONSTANT)
  Q_PROPERTY(QString host MEMBER host CONSTANT)
  Q_PROPERTY(QString usdc MEMBER usdc CONSTANT)
  Q_PROPERTY(QString payee MEMBER payee CONSTANT)
  Q_PROPERTY(QString solanaPageUrl MEMBER solanaPageUrl CONSTANT)
  Q_PROPERTY(QString solanaAddress MEMBER solanaAddress CONSTANT)
  Q_PROPERTY(QString recipient MEMBER recipient CONSTANT)
  Q_PROPERTY(QString hostPort MEMBER hostPort CONSTANT)

 public:
  // The properties are CONSTANT and have no change signal, so QML will not notice a later
  // assignment. Setup fills them in before it hands the object to the engine.
  QString pageUrl;
  QString address;  // the wallet's EVM address, lower case
  QString host;
  QString usdc;   // the token table's USDC on Ethereum, holding the test token's code on the node
  QString payee;  // a fresh address the page pays
  // Both functions are supplied by Setup and must be set before QML calls the methods below,
  // because calling an empty std::function throws.
  std::function<void()> answerPassword;
  std::function<QString(QString)> balanceOf;

  // The next wallet-password prompt is answered with the wallet's password.
  Q_INVOKABLE void willAnswerPassword() { answerPassword(); }
  // The test token's balance of `owner` on the node, in base units.
  Q_INVOKABLE QString tokenBalance(const QString& owner) { return balanceOf(owner); }
  // Address of the Solana page on the same local server as pageUrl, at the path /solana.
  QString solanaPageUrl;
  QString solanaAddress;
  QString recipient;  // a fresh Solana account
  // Used by lamports(), so it has to be set before the first balance is read.
  std::string svm;
  std::shared_ptr<brisel::support::ScriptedAuthenticator> auth;

  // Lamports of a Solana account on the local SVM.
  Q_INVOKABLE double lamports(const QString& address) const {
    // The balance is not the result itself but its "value" member, since the node wraps it in an
    // object.
    const auto answer = svmCall(svm, "getBalance", nlohmann::json::array({address.toStdString()}));
    // QML numbers are doubles, which hold whole lamports exactly up to 2^53, far more than these
    // tests move.
    return answer["value"].get<double>();
  }
  // Makes one JSON-RPC call over a connection of its own and returns the "result" member. It is
  // static and keeps no state, so the page server's handler can use it as well. A failure of any
  // kind ends the run through qFatal, so callers have no error to check.
  static nlohmann::json svmCall(const std::string& url, const std::string& method,
                                const nlohmann::json& params) {
    httplib::Client http(url);
    const auto answer = http.Post(
        "/", nlohmann::json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}}.dump(),
        "application/json");
    // Without a connection the answer is empty, so it is tested before its status is read.
    if (!answer || answer->status != 200) qFatal("the local SVM did not answer %s", method.c_str());
    const auto body = nlohmann::json::parse(answer->body);
    // A JSON-RPC error can arrive with HTTP status 200, so the body is checked too.
    if (body.contains("error"))
      qFatal("the local SVM refused %s: %s", method.c_str(), body["error"].dump().c_str());
    return body["result"];
  }
  QString hostPort;  // what a user types for the page's site: host and port, no scheme

  // The Solana sign-ins and message signatures a page got, checked with the reference library
  // (tests/peers/solana-sign-in.mjs): its answer as JSON text.
  Q_INVOKABLE QString solanaSignatureCheck(const QString& input) const {
    // The input has to be JSON text, since parse throws on anything else. The answer goes back as
    // text for QML to parse.
    return QString::fromStdString(
        brisel::test::runNodePeer("solana-sign-in.mjs", nlohmann::json::parse(input.toStdString())).dump());
  }
};

// Builds what the QML test files run against. Qt Quick Test finds the slots by name, so renaming
// one would silently stop it from being called. The constructor runs before the application
// exists, qmlEngineAvailable runs for each engine, and cleanupTestCase runs when the tests are
// over. The app, wallet service and fixtures are rebuilt for each engine, while the page server,
// its certificate and the node lock last for the run.
class Setup : public QObject {
  Q_OBJECT

 public:
  // The environment is set here because the web engine and the app's own code read it later, once
  // they start.
  Setup() {
    // Root runs these tests: the engine's sandbox cannot start under it.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("BRISEL_PASSWORD_COST", "256,1,1");
    // The data, settings and caches of the run go to a folder of its own.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
      qputenv(name, (home_.path() + "/" + name).toUtf8());
    // Qt requires this call before the application object is created, which is why main constructs
    // Setup first.
    QtWebEngineQuick::initialize();
  }

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    // Runs for the first engine only. Installed a second time, onMessage would get itself back as
    // the previous handler and call itself without end.
    if (!previous) {
      previous = qInstallMessageHandler(onMessage);
      brisel::ui::registerFonts();
      brisel::app::registerQmlTypes();
    }
    // Taken down from the user to the used: the app holds pointers to the service and the sites,
    // and those two were built on the executor that is replaced below. Any other order would leave
    // one of them with a dangling reference for a while.
    app_.reset();
    fixtures_.reset();
    sites_.reset();
    service_.reset();
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    main_ = std::make_unique<brisel::app::QtMainExecutor>(*QCoreApplication::instance());
    // The folder lasts for the whole run, so each test file's settings use the same path.
    const std::filesystem::path folder = folder_.path().toStdString();
    defaults_ = std::make_shared<brisel::platform::UserDefaults>(folder / "defaults.json");
    brisel::test::ownKeyring(*defaults_, "browser.");
    cloudSettings_ = std::make_unique<brisel::cloud::CloudSettings>(*defaults_);

    // The chain id 1 node: a page's transaction goes to the site's chain of the table, Ethereum.
    const char* node = std::getenv("BRISEL_TEST_EVM_MAINNET_RPC");
    // A variable that is set but empty is treated like a missing one.
    if (!node || !*node)
      qFatal("BRISEL_TEST_EVM_MAINNET_RPC is not set: run the tests under scripts/with-services");
    // Taken before the first transaction and then kept. Without the check, a second lock would be
    // constructed while the first is still held, since the old one is released only on assignment.
    if (!nodeLock_) nodeLock_ = std::make_unique<brisel::wallet::test::NodeLock>(node);
    const char* svm = std::getenv("BRISEL_TEST_SVM_RPC");
    if (!svm || !*svm) qFatal("BRISEL_TEST_SVM_RPC is not set: run the tests under scripts/with-services");
    auth_ = std::make_shared<brisel::support::ScriptedAuthenticator>();
    auto store = std::make_shared<brisel::wallet::SecureEnclaveFileStore>(
        brisel::wallet::SecureEnclaveFileStore::defaultDirectory(), auth_);
    vault_ = std::make_shared<brisel::wallet::KeyVault>(store);
    // The answer is scripted ahead of create, so that a password prompt there finds it waiting.
    auth_->willAnswer("correct horse");
    const auto record = vault_->create("Main", 12);
    // The address book, spend limit and send log all share the one settings store. With
    // ToLocalNode as its transport, the service keeps using the addresses of the chain table while
    // the requests go to the local nodes.
    service_ = std::make_unique<brisel::wallet::WalletService>(
        *main_, vault_, std::make_shared<brisel::wallet::AddressBook>(defaults_),
        std::make_shared<brisel::wallet::SpendLimit>(defaults_),
        std::make_shared<brisel::wallet::SendLog>(defaults_), defaults_,
        std::make_shared<ToLocalNode>(node, svm));
    // Each test file makes a wallet of its own; the vault keeps the earlier ones: this one is the
    // wallet the pages connect to.
    service_->setSelectedWalletID(record.id);
    sites_ = std::make_unique<brisel::wallet::DappPermissions>(defaults_, *main_);

    // The app gets its wallet list from this source, so it shows the one new wallet and not those
    // that earlier test files left in the vault.
    auto source = std::make_shared<brisel::app::FixedWalletSource>();
    source->records.push_back(record);
    // A bundle of ready-made parts, adjusted below before it is moved into the AppRoot; changes
    // made after the move would have no effect.
    auto parts = brisel::fixtures::rootParts(
        *main_, defaults_, *cloudSettings_,
        [] { return brisel::cloud::VeskAICloud(brisel::cloud::VeskAICloud::Options{}); },
        std::make_shared<brisel::fixtures::SilentAgent>(), source, folder);
    // Looks service_ up when called and does not store the pointer. It captures this, which holds
    // because Setup owns the app and outlives it.
    parts.dappService = [this] { return service_.get(); };
    // The outcomes of the service's pending transactions reach the activity rows, as in the program.
    parts.watchSettled = [this](brisel::wallet::PendingSends::Settled settled) {
      service_->pendingSends()->setSettled(std::move(settled));
    };
    // A plain pointer: sites_ has to stay alive until app_ is gone, which the order of the resets
    // above and of the members below ensures.
    parts.dappSites = sites_.get();
    // Earn's pools, so that a pool's own Open button can be clicked.
    brisel::fixtures::earnParts(parts, folder, brisel::fixtures::earnPools(), {});
    app_ = std::make_unique<brisel::app::AppRoot>(std::move(parts));
    app_->wallets()->refresh();

    // The server is started once per run, so its port, and with it the pages' origin, stays the
    // same from one test file to the next.
    if (!server_) {
      brisel::test::CertOptions options;
      options.commonName = "127.0.0.1";
      // The pages are opened by IP address, and browsers match that against the certificate's list
      // of addresses, not its common name.
      options.ipAddresses = {"127.0.0.1"};
      const auto key = brisel::test::TestKey::p256();
      certificate_ =
          std::make_unique<brisel::test::TestCertificate>(brisel::test::makeCertificate(options, key));
      // None of the handlers captures anything. The server outlives the per-engine objects, so a
      // handler holding on to one of those would be left with a dangling reference.
      server_ = brisel::test::LocalServer::tls(*certificate_, [](httplib::Server& s) {
        s.Get("/",
              [](const httplib::Request&, httplib::Response& r) { r.set_content(pageHTML, "text/html"); });
        s.Get("/frame",
              [](const httplib::Request&, httplib::Response& r) { r.set_content(frameHTML, "text/html"); });
        s.Get("/solana",
              [](const httplib::Request&, httplib::Response& r) { r.set_content(solanaHTML, "text/html"); });
        // The libraries are read from the peers' packages on each request, under the paths that
        // the pages' script tags and imports name.
        s.Get("/web3.js", [](const httplib::Request&, httplib::Response& r) {
          r.set_content(peerFile("@solana/web3.js/lib/index.iife.min.js"), "text/javascript");
        });
        // The page imports this when it has a signature to check, not while loading.
        s.Get("/ethers.js", [](const httplib::Request&, httplib::Response& r) {
          r.set_content(peerFile("ethers/dist/ethers.min.js"), "text/javascript");
        });
        s.Get("/wallet-standard.js", [](const httplib::Request&, httplib::Response& r) {
          r.set_content(peerFile("@wallet-standard/app/lib/esm/wallets.js"), "text/javascript");
        });
        // The page asks its own server for the blockhash, so it needs no cross-origin access to
        // the local SVM.
        s.Get("/blockhash", [](const httplib::Request&, httplib::Response& r) {
          // The node's {"value":{"blockhash":"..."}} is cut down to {"blockhash":"..."}, which is
          // what the page's script reads.
          const auto answer = BrowserFixtures::svmCall(std::getenv("BRISEL_TEST_SVM_RPC"),
                                                       "getLatestBlockhash", nlohmann::json::array());
          r.set_content(nlohmann::json{{"blockhash", answer["value"]["blockhash"]}}.dump(),
                        "application/json");
        });
        s.Get("/second", [](const httplib::Request&, httplib::Response& r) {
          r.set_content("<!doctype html><html><head><title>Second page</title></head><body>2</body></html>",
                        "text/html");
        });
      });
      // Done once, together with the server, since the certificate does not change during the run.
      // The QByteArray makes its own copy of the DER bytes.
      brisel::ui::BrowserEngine::trustForTests(
          QByteArray(reinterpret_cast<const char*>(certificate_->der.data()),
                     static_cast<int>(certificate_->der.size())));
    }
    // The wallet gets coin for fees, and 1000 USDC of the test token placed at the listed address.
    const brisel::wallet::EVMClient chain(node, std::make_shared<brisel::wallet::HttpRpcTransport>(
                                                    std::make_shared<brisel::platform::HttpSession>()));
    const auto owner = *brisel::wallet::EVMAddress::parse(record.evmAddress);
    const auto usdc = *brisel::wallet::EVMAddress::parse("0xA0b86991c6218b36c1d19D4a2e9Eb0cE3606eB48");
    using brisel::wallet::test::kFunder;
    // The value 0xde0b6b3a7640000 is 10^18 wei, which is one whole coin.
    brisel::wallet::test::sendFromNodeAccount(
        chain, {{"from", kFunder}, {"to", record.evmAddress}, {"value", "0xde0b6b3a7640000"}});
    // Deploys the test token at whatever address the node assigns. The call returns the
    // transaction's hash, and the contract's address is read from the receipt below.
    const std::string deployed = brisel::wallet::test::sendFromNodeAccount(
        chain, {{"from", kFunder},
                {"data", brisel::wallet::test::siteTokenCode(brisel::wallet::test::abiStringHex("USDC"),
                                                             brisel::wallet::test::abiWordHex(6))},
                {"gas", "0x400000"}});
    const auto code = brisel::wallet::EVMAddress::parse(
        chain.rpc().call("eth_getTransactionReceipt", {deployed}).value("contractAddress", ""));
    // Copies the deployed code to the listed USDC address, so the wallet meets the token where its
    // table expects it. Only code is set, not storage: balances at the deployed address would not
    // come along, so the tokens are credited afterwards at the listed address.
    chain.rpc().call("evm_setAccountCode",
                     {usdc.checksummed(), brisel::platform::hexEncode0x(chain.getCode(*code))});
    // The call data is a 4-byte selector followed by two 32-byte words. The address has 40 hex
    // digits, so 24 zeros fill its word to 64. The amount is in base units: with 6 decimals, 1000
    // tokens are 1000 × 10^6 = 1000000000.
    brisel::wallet::test::sendFromNodeAccount(
        chain, {{"from", kFunder},
                {"to", usdc.checksummed()},
                {"data", "0x40c10f19" + std::string(24, '0') + brisel::platform::hexEncode(owner.bytes()) +
                             brisel::wallet::test::abiWordHex(1000000000)}});

    fixtures_ = std::make_unique<BrowserFixtures>();
    fixtures_->usdc = QString::fromStdString(usdc.checksummed());
    brisel::wallet::EVMAddress::Bytes20 fresh{};
    // A UUID gives 16 bytes, so the last 4 of the 20 stay zero. That is random enough for an
    // address no earlier test has paid.
    const auto random = brisel::platform::Uuid::random().bytes();
    std::copy(random.begin(), random.end(), fresh.begin());
    fixtures_->payee = QString::fromStdString(brisel::wallet::EVMAddress(fresh).checksummed());
    // Reads auth_ when called, so it scripts the authenticator that the current vault uses.
    fixtures_->answerPassword = [this] { auth_->willAnswer("correct horse"); };
    // Reads the chain through a client of its own, not through the wallet service, so a test can
    // check the service's work independently. The node address is copied into the closure because
    // the call comes after this method has returned.
    fixtures_->balanceOf = [node = std::string(node), usdc](const QString& who) {
      const brisel::wallet::EVMClient reader(node, std::make_shared<brisel::wallet::HttpRpcTransport>(
                                                       std::make_shared<brisel::platform::HttpSession>()));
      // Text that is no address gives an empty string, which a test can tell from a balance of
      // "0". The balance is returned as decimal text because a token amount can be too large for a
      // QML number.
      const auto address = brisel::wallet::EVMAddress::parse(who.toStdString());
      return address
                 ? QString::fromStdString(brisel::wallet::decimalString(reader.tokenBalance(usdc, *address)))
                 : QString();
    };
    fixtures_->pageUrl = QString::fromStdString(server_->url("/"));
    // The page puts the signer it recovers in lower case, so the two can be compared as plain
    // text.
    fixtures_->address = QString::fromStdString(brisel::platform::asciiLowercased(record.evmAddress));
    fixtures_->host = QStringLiteral("127.0.0.1");
    fixtures_->solanaPageUrl = QString::fromStdString(server_->url("/solana"));
    // The wallet the router connects: the service's selected one (an earlier test file's wallet stays
    // in the vault and comes first).
    const std::string solanaAddress = service_->selected()->solanaAddress;
    fixtures_->solanaAddress = QString::fromStdString(solanaAddress);
    // Has to be set before the balance check below, which goes through lamports(). That check
    // sends 2,000,000,000 lamports, or 2 SOL, when the wallet holds less than 1 SOL.
    fixtures_->svm = svm;
    fixtures_->auth = auth_;
    // The wallet holds SOL on the local SVM; the recipient is new.
    // (Each test file's engine comes here with the same wallet; the node refuses a repeated airdrop.)
    if (fixtures_->lamports(fixtures_->solanaAddress) < 1e9)
      BrowserFixtures::svmCall(svm, "brisel_airdrop", nlohmann::json::array({solanaAddress, 2'000'000'000}));
    // Only the public key made from this random seed is kept, so the recipient can receive but
    // nothing here can spend from it.
    std::array<std::uint8_t, 32> seed{};
    brisel::platform::secureRandomBytes(seed);
    fixtures_->recipient = QString::fromStdString(
        brisel::wallet::SolanaPublicKey(*brisel::platform::Ed25519::publicKey(seed)).description());
    fixtures_->hostPort = QStringLiteral("127.0.0.1:") + QString::number(server_->port());
    // Comes last, when both objects are complete, because QML may read the constant properties as
    // soon as the names exist. The engine does not take ownership: app_ and fixtures_ stay with
    // Setup.
    engine->rootContext()->setContextProperty("browserApp", app_.get());
    engine->rootContext()->setContextProperty("browserFixtures", fixtures_.get());
  }

  // The app is destroyed before the count is read, so warnings raised while it comes down fail the
  // run too.
  void cleanupTestCase() {
    app_.reset();
    if (warnings) {
      std::fprintf(stderr, "%d QML warning(s): failing the run\n", warnings);
      std::fflush(stderr);
      // Ends the process with status 1 even if every test passed. _Exit runs no destructors and
      // need not flush streams, hence the explicit flush before it.
      std::_Exit(1);
    }
  }

 private:
  // Initialised before the constructor's body runs, which already uses its path for the data,
  // settings and cache folders.
  QTemporaryDir home_;
  QTemporaryDir folder_;
  // Members are destroyed in reverse order, so the order here matters: app_ goes before sites_ and
  // service_, and the executor outlives all three.
  std::unique_ptr<brisel::app::QtMainExecutor> main_;
  std::shared_ptr<brisel::platform::UserDefaults> defaults_;
  std::unique_ptr<brisel::cloud::CloudSettings> cloudSettings_;
  std::shared_ptr<brisel::support::ScriptedAuthenticator> auth_;
  std::shared_ptr<brisel::wallet::KeyVault> vault_;
  std::unique_ptr<brisel::wallet::WalletService> service_;
  std::unique_ptr<brisel::wallet::DappPermissions> sites_;
  std::unique_ptr<brisel::app::AppRoot> app_;
  // Stands before server_, so the certificate is still there while the server shuts down.
  std::unique_ptr<brisel::test::TestCertificate> certificate_;
  std::unique_ptr<brisel::test::LocalServer> server_;
  std::unique_ptr<BrowserFixtures> fixtures_;
  std::unique_ptr<brisel::wallet::test::NodeLock> nodeLock_;  // the node is this run's while it lasts
};

}  // namespace

int main(int argc, char** argv) {
  Setup setup;  // before the application: the web engine is set up first
  // No source folder is passed, so the test files have to be named from outside, for instance with
  // the -input option. The result is the exit status unless cleanupTestCase has already ended the
  // process.
  return quick_test_main_with_setup(argc, argv, "brisel_browser", nullptr, &setup);
}

#include "main.moc"
