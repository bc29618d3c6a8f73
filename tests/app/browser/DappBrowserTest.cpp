// The browser's session over a real request router (a wallet service with no wallet yet, on a
// manual main loop): the origin rules and bounds of a page's messages, the reply texts, the events
// that reach only the page on screen, the page's notices, and the presenter's use of the app's one
// approval slot.

// First: the router's header cannot follow Qt's (a member of it is named as Qt's emit keyword).
#include "wallet/dapps/DappProvider.h"

#include "app/AppModelFixture.h"
#include "app/appmodel/AppModel.h"
#include "app/browser/DappBrowser.h"
#include "app/browser/DappWebBridge.h"
#include "app/activity/ActivityLedger.h"
#include "app/stores/LocalJSON.h"
#include "app/wallets/ApprovalReview.h"
#include "support/ScriptedAuthenticator.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/rpc/RpcTransport.h"
#include "wallet/service/WalletService.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace brisel::app {
namespace {

using browser::DappWebBridge;
using browser::PageMessage;

// Nothing leaves the computer: every node request fails at once.
class NoNetwork final : public wallet::RpcTransport {
 public:
  wallet::RpcAnswer post(const wallet::RpcRequest&, std::stop_token) override {
    wallet::RpcAnswer answer;
    // Fails with an HTTP status, not an exception, so callers go through their handling of a node
    // that answers with an error.
    answer.status = 503;
    return answer;
  }
};

// Keeps the parts behind the browser as members, so that a test can act on the permissions, the
// model or the ledger directly and then watch what the browser does. No web engine runs: tests
// report addresses and messages by hand, and what the bridge would run in the page is collected in
// evaluated.
class BrowserSessionTest : public test::AppModelTest {
 protected:
  void SetUp() override {
    auth = std::make_shared<support::ScriptedAuthenticator>();
    auto store = std::make_shared<wallet::SecureEnclaveFileStore>(
        wallet::SecureEnclaveFileStore::defaultDirectory(), auth);
    vault = std::make_shared<wallet::KeyVault>(store);
    service = std::make_unique<wallet::WalletService>(
        main, vault, std::make_shared<wallet::AddressBook>(defaults),
        std::make_shared<wallet::SpendLimit>(defaults), std::make_shared<wallet::SendLog>(defaults), defaults,
        std::make_shared<NoNetwork>());
    sites = std::make_unique<wallet::DappPermissions>(defaults, main);
    model = make(false);
    // The browser gets bare pointers to sites, model and ledger, so all three must outlive it. The
    // slot wait is cut to 200 ms so that the deadline test can let it run out.
    browser = std::make_unique<DappBrowser>(DappBrowser::Parts{.main = main,
                                                               .service = [this] { return service.get(); },
                                                               .sites = sites.get(),
                                                               .toasts = toasts,
                                                               .model = model.get(),
                                                               .slotWait = std::chrono::milliseconds(200),
                                                               .activity = &ledger});
  }
  // The browser goes first because it points to the model and the ledger. The ledger is declared
  // after it, so the automatic destruction of members, which runs in reverse, would end the ledger
  // while the browser still lives. The last drain runs what is still queued while the other parts
  // exist.
  void TearDown() override {
    browser.reset();
    model.reset();
    main.drain();
  }

  // Does the web engine's part: opens the session, reports its address and connects the bridge to
  // a page. Calling it again opens another page, which some tests use to end the first one's
  // requests.
  DappBrowserSession& openPage(const std::string& url = "https://app.example.com/") {
    EXPECT_TRUE(browser->open(QString::fromStdString(url)));
    DappBrowserSession& session = *browser->session();
    session.observeUrl(QString::fromStdString(url));
    // The address is read from the session at each call, not copied, so a later observeUrl changes
    // what the bridge compares a message's origin with.
    session.bridge().setPage([&session] { return std::optional(session.url().toStdString()); },
                             [this](const std::string& statement) { evaluated.push_back(statement); });
    return session;
  }
  // Sends one message to the bridge and returns its reply. A reply may come at once or through the
  // main loop, so the loop is drained up to 100 times; after that the text "no answer" makes the
  // comparison fail instead of letting the test hang.
  std::string ask(const PageMessage& message) {
    std::optional<std::string> answer;
    browser->session()->bridge().handle(message, [&](const std::string& text) { answer = text; });
    for (int i = 0; i < 100 && !answer; ++i) main.drain();
    return answer.value_or("no answer");
  }
  // The defaults make a message that the page of openPage may send, so a test changes only the
  // part whose rule it checks.
  static PageMessage message(std::string method, std::optional<std::string> params = "[]",
                             std::string origin = "https://app.example.com", bool mainFrame = true) {
    return {std::move(method), std::move(params), std::move(origin), mainFrame};
  }
  // Lets real time pass while serving both queues: Qt's events, and the manual main loop, which
  // runs nothing unless drained. The steady clock keeps the wait right even if the system time
  // changes.
  void spin(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      main.drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // The nullptr stands where an approval has the work to run once it is approved, so this one is
  // only for tests that never press Approve.
  core::Approval approval(const std::string& title) {
    return core::Approval("Connect a site", title, {}, {}, "Done", std::nullopt, std::nullopt, {}, nullptr);
  }

  std::shared_ptr<support::ScriptedAuthenticator> auth;
  std::shared_ptr<wallet::KeyVault> vault;
  std::unique_ptr<wallet::WalletService> service;
  std::unique_ptr<wallet::DappPermissions> sites;
  std::unique_ptr<AppModel> model;
  std::unique_ptr<DappBrowser> browser;
  // Statements the bridge asked the page to run, in order; they pile up over a whole test, so
  // counts include earlier sends.
  std::vector<std::string> evaluated;
  LocalJSON files{folder(), toasts, main};
  ActivityLedger ledger{files, nullptr};
};

// Three rules apply: the main frame, then an https origin, then the same origin as the page. The
// second row breaks the last two and gets the https text, which fixes their order. Origins are
// compared in normal form, so a capital scheme or an explicit port 443 still matches, while port
// 8443 doesn't, and the page's path "/swap" plays no part.
TEST(BrowserBridgeOrigin, RulesInOrder) {
  const std::optional<std::string> page = "https://app.example.com/swap";
  const struct {
    PageMessage message;
    std::optional<std::string> page;
    std::int64_t code;  // 0: accepted
    const char* text;
  } cases[] = {
      {{"m", "[]", "https://app.example.com", false}, page, 4100, DappWebBridge::framesText},
      {{"m", "[]", "http://app.example.com", true}, page, 4100, DappWebBridge::httpsText},
      {{"m", "[]", "null", true}, page, 4100, DappWebBridge::httpsText},
      {{"m", "[]", "HTTPS://app.example.com", true}, page, 0, ""},
      {{"m", "[]", "https://app.example.com:443", true}, page, 0, ""},
      {{"m", "[]", "https://app.example.com", true}, std::nullopt, 4900, DappWebBridge::changedText},
      {{"m", "[]", "https://app.example.com", true},
       "https://other.example.com/",
       4900,
       DappWebBridge::changedText},
      {{"m", "[]", "https://app.example.com:8443", true}, page, 4900, DappWebBridge::changedText},
  };
  for (const auto& c : cases) {
    const auto result = DappWebBridge::origin(c.message, c.page);
    // The result holds either an origin or an error. Which one is asserted first, because std::get
    // throws on the other.
    if (c.code == 0) {
      ASSERT_TRUE(std::holds_alternative<wallet::DappOrigin>(result)) << c.message.frameOrigin;
      EXPECT_EQ(std::get<wallet::DappOrigin>(result).description(), "https://app.example.com");
    } else {
      ASSERT_TRUE(std::holds_alternative<wallet::DappRPCError>(result)) << c.message.frameOrigin;
      EXPECT_EQ(std::get<wallet::DappRPCError>(result), wallet::DappRPCError(c.code, c.text));
    }
  }
}

// The && lets the statement do nothing in a page where the hook isn't defined. The payload travels
// as JSON text inside a JSON array, so it is escaped twice: ["0xab"] becomes "[\"0xab\"]".
TEST(BrowserBridgeEvents, StatementsNameTheirHook) {
  EXPECT_EQ(
      DappWebBridge::statement("accountsChanged", wallet::JSON::array({"0xab"})),
      R"(window.__briselEthereumEvent && window.__briselEthereumEvent.apply(null, ["accountsChanged","[\"0xab\"]"]))");
  EXPECT_EQ(
      DappWebBridge::statement("solana:accounts", wallet::JSON::array()),
      R"(window.__briselSolanaEvent && window.__briselSolanaEvent.apply(null, ["solana:accounts","[]"]))");
  // The byte 0xff never occurs in valid UTF-8, so this payload has no JSON form and there is no
  // statement to run.
  EXPECT_EQ(DappWebBridge::statement("chainChanged", wallet::JSON(std::string("\xff"))), std::nullopt);
}

TEST_F(BrowserSessionTest, RepliesCarryTheRoutersAnswerOrTheBridgesError) {
  openPage();
  // Chain id 1, Ethereum's mainnet, in the hexadecimal form that the method answers with.
  EXPECT_EQ(ask(message("eth_chainId")), R"({"result":"0x1"})");
  // A site that isn't connected gets an empty list, not an error.
  EXPECT_EQ(ask(message("eth_accounts")), R"({"result":[]})");
  // Params that are no text reach the router as an empty list.
  EXPECT_EQ(ask(message("eth_chainId", std::nullopt)), R"({"result":"0x1"})");
  EXPECT_EQ(ask(message("eth_chainId", "{not json")), R"({"result":"0x1"})");
  const std::string expected = R"({"error":{"code":-32602,"message":"Expected { method, params }"}})";
  // An empty, a missing and an overlong method (300 characters) all get the same error, so none of
  // them reaches the router as a method.
  EXPECT_EQ(ask(message("")), expected);
  EXPECT_EQ(ask({std::nullopt, "[]", "https://app.example.com", true}), expected);
  EXPECT_EQ(ask(message(std::string(300, 'm'))), expected);
  // The origin is right here and only the frame is wrong, so the refusal can come only from the
  // frame rule.
  EXPECT_EQ(
      ask(message("eth_chainId", "[]", "https://app.example.com", false)),
      R"({"error":{"code":4100,"message":"Brisel only answers the page itself, not embedded frames."}})");
  EXPECT_EQ(ask(message("eth_chainId", "[]", "https://evil.example.com")),
            R"({"error":{"code":4900,"message":"The page changed. Try again."}})");
  // Too deep or too long parameters are refused before they are read.
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  // A hundred nested arrays are well-formed JSON of just 200 characters, so the depth is what gets
  // them refused. Text that can't be parsed, as "{not json" above, becomes an empty list instead.
  EXPECT_EQ(ask(message("eth_call", deep)), std::string(R"({"error":{"code":-32602,"message":")") +
                                                wallet::dapp_message::tooLargeText + "\"}}");
}

TEST_F(BrowserSessionTest, APageHasAtMostSixteenRequestsUnderWay) {
  openPage();
  // Requests the node answers stay under way until the main loop hands their answers back.
  std::vector<std::optional<std::string>> answers(DappWebBridge::maxInFlight + 1);
  auto& bridge = browser->session()->bridge();
  // Nothing drains the main loop here, so no request finishes and the count climbs to the limit.
  for (int i = 0; i < DappWebBridge::maxInFlight; ++i) {
    // The index is captured by value, since the callback may run after this turn of the loop;
    // answers is captured by reference and has its full size already, so its places don't move.
    bridge.handle(message("eth_blockNumber"), [&answers, i](const std::string& text) { answers[i] = text; });
  }
  EXPECT_EQ(bridge.inFlight(), DappWebBridge::maxInFlight);
  bridge.handle(message("eth_chainId"), [&](const std::string& text) { answers.back() = text; });
  // Checked without a drain: the refusal must come within handle itself. This request needs no
  // node, so the limit counts for it as well.
  ASSERT_TRUE(answers.back().has_value());
  EXPECT_EQ(*answers.back(),
            std::string(R"({"error":{"code":-32005,"message":")") + DappWebBridge::busyText + "\"}}");
}

TEST_F(BrowserSessionTest, EventsReachOnlyThePageOnScreen) {
  DappBrowserSession& session = openPage();
  const auto here = *wallet::DappOrigin::fromURL("https://app.example.com");
  // The last argument is the origin the event is meant for. It equals the page's, so one statement
  // is run; the same event for b.example adds none.
  session.bridge().send("accountsChanged", wallet::JSON::array(), here);
  ASSERT_EQ(evaluated.size(), 1u);
  session.bridge().send("accountsChanged", wallet::JSON::array(),
                        *wallet::DappOrigin::fromURL("https://b.example"));
  EXPECT_EQ(evaluated.size(), 1u);
  // A disconnection of the site tells its page.
  sites->disconnect("https://app.example.com");
  main.drain();
  // One statement from the first send and two from the disconnection, Ethereum's before Solana's.
  // The size is asserted because the next lines index into the list.
  ASSERT_EQ(evaluated.size(), 3u);
  EXPECT_NE(evaluated[1].find("__briselEthereumEvent"), std::string::npos);
  EXPECT_NE(evaluated[2].find("__briselSolanaEvent"), std::string::npos);
  // An address that becomes empty keeps the last one.
  session.observeUrl("");
  EXPECT_EQ(session.url(), "https://app.example.com/");
}

TEST_F(BrowserSessionTest, NoticesOfLinksAlertsAndTypedText) {
  DappBrowserSession& session = openPage();
  // Drops earlier toasts, because the list below is compared as a whole.
  toasts.shown.clear();
  EXPECT_FALSE(session.allowNavigation("mailto:me@example.com", true));
  EXPECT_FALSE(session.allowNavigation("mailto:me@example.com", false));
  EXPECT_TRUE(session.allowNavigation("data:text/html,x", false));
  session.alert("app.example.com", "Transfer successful!");
  session.load("not an address");
  using Kind = Toasts::Kind;
  // The exact list also proves the silences: the mailto: link in a frame is refused without a
  // toast, and the allowed data: frame gives none either.
  const std::vector<std::pair<std::string, std::optional<Kind>>> expected{
      {"Brisel doesn't open mailto: links", std::nullopt},
      {"app.example.com: Transfer successful!", Kind::info},
      {"That isn't a web address", std::nullopt}};
  EXPECT_EQ(toasts.shown, expected);
  EXPECT_EQ(session.popup("https://b.example/"), "https://b.example/");
  // The session answers an empty string where the plain popup rule gives nullopt.
  EXPECT_EQ(session.popup("mailto:x@y"), "");
  std::vector<QString> loads;
  // Connected only now, so loads holds just what is asked for from here on.
  QObject::connect(&session, &DappBrowserSession::loadRequested,
                   [&](const QString& url) { loads.push_back(url); });
  session.failed("Host not found", false);
  EXPECT_EQ(session.failure(), "Host not found");
  // The second argument marks a load that was stopped, which is no failure: the earlier text must
  // stay.
  session.failed("stopped", true);
  EXPECT_EQ(session.failure(), "Host not found");
  // The engine's error names become the app's own sentences.
  session.failed("net::ERR_CERT_AUTHORITY_INVALID", false);
  EXPECT_EQ(session.failure(), "The server's certificate isn't valid.");
  session.failed("net::ERR_NAME_NOT_RESOLVED", false);
  EXPECT_EQ(session.failure(), "No connection to the server. Check your internet connection.");
  session.load(" b.example ");
  EXPECT_EQ(loads, std::vector<QString>{"https://b.example"});
  EXPECT_EQ(session.failure(), "");
  EXPECT_TRUE(session.secure());
  // Only the scheme differs from the page opened at first, and that is enough to end secure.
  session.observeUrl("http://app.example.com/");
  EXPECT_FALSE(session.secure());
}

TEST_F(BrowserSessionTest, PresenterTakesTheFreeSlotAndHearsWhenItLeaves) {
  openPage();
  int closed = 0;
  core::Approval mine = approval("Connect to app.example.com");
  // Read before the approval is moved into present, to recognise it in the model afterwards.
  const platform::Uuid uid = mine.uid;
  browser->present(std::move(mine), [&] { ++closed; });
  ASSERT_TRUE(model->approval().has_value());
  EXPECT_EQ(model->approval()->uid, uid);
  // The callback reports the end of the request, not its showing, so it stays silent while the
  // approval is in the slot.
  EXPECT_EQ(closed, 0);
  model->setApproval(std::nullopt);  // the user dismissed it
  EXPECT_EQ(closed, 1);
}

TEST_F(BrowserSessionTest, PresenterWaitsForTheSlotUntilItsDeadline) {
  openPage();
  // The slot holds one approval at a time. Filling it first makes the browser's request wait, and
  // present must not push the other one out.
  model->setApproval(approval("Someone else's"));
  int closed = 0;
  browser->present(approval("Connect to app.example.com"), [&] { ++closed; });
  EXPECT_EQ(model->approval()->title, "Someone else's");
  // Twice the 200 ms set in SetUp, to leave a margin on a slow machine. A drain alone would not
  // do, since the deadline needs time to pass.
  spin(std::chrono::milliseconds(400));  // past the (shortened) slot wait
  EXPECT_EQ(closed, 1);
  // Frees the slot after the deadline: a wait that was still registered would take it now.
  model->setApproval(std::nullopt);
  EXPECT_FALSE(model->approval().has_value()) << "a request that gave up never shows";
}

TEST_F(BrowserSessionTest, PresenterWaitingForTheSlotTakesItOnceFree) {
  openPage();
  model->setApproval(approval("Someone else's"));
  int closed = 0;
  browser->present(approval("Connect to app.example.com"), [&] { ++closed; });
  // The waiting request takes the slot within this call, with no drain or spin in between. Its
  // callback stays silent, because the request is now shown, not ended.
  model->setApproval(std::nullopt);
  ASSERT_TRUE(model->approval().has_value());
  EXPECT_EQ(model->approval()->title, "Connect to app.example.com");
  EXPECT_EQ(closed, 0);
}

TEST_F(BrowserSessionTest, AnotherPageEndsAWaitForTheSlot) {
  openPage();
  model->setApproval(approval("Someone else's"));
  int closed = 0;
  browser->present(approval("Connect to app.example.com"), [&] { ++closed; });
  // The wait ends with its page at once, without the 200 ms running out, and its callback is
  // called exactly once.
  openPage("https://b.example/");
  EXPECT_EQ(closed, 1);
  model->setApproval(std::nullopt);
  EXPECT_FALSE(model->approval().has_value());
}

// A page that moves to another site takes its request along: the review of it closes, as Cancel
// would, and the router hears it declined. Moving within the site, or another page's approval,
// closes nothing.
TEST_F(BrowserSessionTest, AReviewClosesWhenItsPageMovesToAnotherSite) {
  struct Case {
    const char* to;
    bool closes;
  };
  // Sites are compared by scheme, host and port. The second row changes only the scheme and the
  // third only the port, and both close the review. A new path, query or fragment, or capitals in
  // the host, leave it open.
  for (const Case& c :
       {Case{"https://other.example/", true}, Case{"http://app.example.com/", true},
        Case{"https://app.example.com:8443/", true}, Case{"https://app.example.com/swap?x=1", false},
        Case{"https://APP.example.com/#top", false}}) {
    SCOPED_TRACE(c.to);
    DappBrowserSession& session = openPage();
    ApprovalReview review;
    review.setApp(model.get());
    int closed = 0;
    browser->present(approval("Connect to app.example.com"), [&] { ++closed; });
    ASSERT_TRUE(model->approval().has_value());
    // Still "ready" means that Approve wasn't pressed, the state in which a move may close the
    // review.
    EXPECT_EQ(review.phase(), "ready");
    session.observeUrl(c.to);
    EXPECT_EQ(model->approval().has_value(), !c.closes);
    EXPECT_EQ(closed, c.closes ? 1 : 0);
    // Where the review has closed, the slot is already empty and this changes nothing; where it
    // stayed, this is what closes it. Either way the callback has run exactly once.
    model->setApproval(std::nullopt);
    EXPECT_EQ(closed, 1);
  }
}

TEST_F(BrowserSessionTest, ARequestWaitingForTheSlotIsDroppedWhenItsPageMovesToAnotherSite) {
  DappBrowserSession& session = openPage();
  model->setApproval(approval("Someone else's"));
  int closed = 0;
  browser->present(approval("Connect to app.example.com"), [&] { ++closed; });
  // Unlike opening another page, this moves the same session to a new site, which must end the
  // wait too.
  session.observeUrl("https://other.example/");
  EXPECT_EQ(closed, 1);
  model->setApproval(std::nullopt);
  EXPECT_FALSE(model->approval().has_value()) << "the request of the site that is gone never shows";
}

// Once Approve was pressed the review stays, whatever the page does: the move is under way and its
// outcome is the user's to see.
TEST_F(BrowserSessionTest, AnApprovedReviewStaysWhenItsPageMoves) {
  DappBrowserSession& session = openPage();
  ApprovalReview review;
  review.setApp(model.get());
  // Holds the signing work at a known point, so the page can move while the review is certainly
  // "signing".
  std::promise<void> release;
  // A shared_future can be copied along with the lambda; a plain future could only be moved.
  std::shared_future<void> released = release.get_future().share();
  core::Approval signing("Signature request from app.example.com", "Sign a message", {}, {}, "Signed",
                         std::nullopt, std::nullopt, {}, [released] {
                           released.wait();
                           return std::string("0xsig");
                         });
  int closed = 0;
  browser->present(std::move(signing), [&] { ++closed; });
  // Returns while the work still waits for the release, so the work must run on another thread; on
  // this one the test would hang here.
  review.approve();
  ASSERT_EQ(review.phase(), "signing");
  session.observeUrl("https://other.example/");
  EXPECT_TRUE(model->approval().has_value());
  EXPECT_EQ(closed, 0);
  // Must come before the wait below, since the work can't end without it.
  release.set_value();
  // Gives the work about two seconds at least and stops as soon as it is done. The spin serves the
  // main loop and Qt's events, through which the outcome may come back.
  for (int i = 0; i < 200 && review.phase() != "done"; ++i) spin(std::chrono::milliseconds(10));
  EXPECT_EQ(review.phase(), "done");
  // A second move, now after the end: a finished review is kept as well, and its callback still
  // hasn't run.
  session.observeUrl("https://third.example/");
  EXPECT_TRUE(model->approval().has_value()) << "its outcome stays in front of the user";
  EXPECT_EQ(closed, 0);
}

TEST_F(BrowserSessionTest, WithoutASessionNothingIsShown) {
  int closed = 0;
  browser->present(approval("Connect to app.example.com"), [&] { ++closed; });
  // With no page to ask for, the request ends at once through its callback, so whoever made it
  // isn't left waiting.
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(model->approval().has_value());
  EXPECT_FALSE(browser->open("not an address"));
}

// Root without the engine's sandbox variable: the browser says so for the page area, and the rest
// (sessions, the router) carries on; the sandbox itself is never switched off.
TEST_F(BrowserSessionTest, WhereTheEngineCantStartThePageAreaSaysWhyAndTheBrowserCarriesOn) {
  // Without a process given, the browser judges its own.
  EXPECT_EQ(browser->engineBlock().isEmpty(), !browser::engineBlock(browser::EngineProcess::current({})));
  // Only the root flag changes between the two turns, so it alone decides whether the block text
  // appears.
  for (const bool root : {true, false}) {
    DappBrowser blocked(DappBrowser::Parts{.main = main,
                                           .service = [this] { return service.get(); },
                                           .sites = sites.get(),
                                           .toasts = toasts,
                                           .model = model.get(),
                                           .engine = browser::EngineProcess{root, false, "", {"brisel"}}});
    EXPECT_EQ(blocked.engineBlock().toStdString(), root ? browser::engineBlockedText : "") << root;
    // Opening must work in both turns: the block concerns the page area, not the session.
    EXPECT_TRUE(blocked.open("https://app.example.com/"));
    ASSERT_NE(blocked.session(), nullptr);
    blocked.close();
  }
}

// A site's transaction goes on the activity list before its broadcast, from the thread that
// broadcasts it, reading "Confirming"; the feed hears of it on the main thread. A broadcast that
// certainly stayed unsent takes the row back.
TEST_F(BrowserSessionTest, ATransactionASiteSendsIsOnTheActivityListBeforeItsBroadcast) {
  int merges = 0;
  // Given the main loop as well, so that the ledger can report there whichever thread records the
  // row.
  ledger.setRecorded([&] { ++merges; }, &main);
  DappBrowserSession& session = openPage();
  const auto& record = session.provider().sentRecord();
  // Both callbacks must be set before the test calls them, the first of them on another thread.
  ASSERT_TRUE(record.ahead);
  ASSERT_TRUE(record.unsent);
  const platform::Uuid wallet = platform::Uuid::random();
  // A real second thread, joined before the ledger is read: the row must be there once ahead has
  // returned, with no main loop involved.
  std::thread broadcaster([&] {
    record.ahead(wallet::DappSentTransaction{wallet::Chain::base(), "0xabc", "Send 5 USDC", "app.example.com",
                                             wallet});
  });
  broadcaster.join();
  ASSERT_EQ(ledger.items().size(), 1u);
  const ActivityItem item = ledger.items()[0];
  EXPECT_EQ(item.id, "0xabc");
  EXPECT_EQ(item.kind, ActivityItem::Kind::sent);
  EXPECT_EQ(item.what, "Send 5 USDC");
  EXPECT_EQ(item.detail, "From app.example.com");
  EXPECT_EQ(item.status, "Confirming");
  EXPECT_EQ(item.walletID, wallet.uuidString());
  EXPECT_EQ(item.link, wallet::Chain::base().explorerTxURL("0xabc"));
  // The callback is queued but the loop hasn't run yet; the drain below delivers it once.
  EXPECT_EQ(merges, 0);  // told on the main thread, not the broadcaster's
  main.drain();
  EXPECT_EQ(merges, 1);
  // Written to the file already: a quit right now keeps it.
  EXPECT_EQ(ActivityLedger(files, nullptr).items().size(), 1u);

  // The hash alone finds the row to take back.
  record.unsent("0xabc");
  EXPECT_TRUE(ledger.items().empty());
  // A new ledger over the same files sees only what was written, so the row must be gone from the
  // file too, not just from memory.
  EXPECT_TRUE(ActivityLedger(files, nullptr).items().empty());
}

}  // namespace
}  // namespace brisel::app
