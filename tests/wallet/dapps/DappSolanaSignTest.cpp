// A Solana site's message signatures and sign-ins through the request router, over the real wallet
// service (a sealed wallet in a temporary home). The sign-in texts and signatures are checked with
// @solana/wallet-standard-util. A presenter plays the browser: it records the approvals and notices,
// and the test approves or declines.

#include "DappTestSupport.h"

#include "platform/Base64.h"
#include "platform/crypto/Ed25519.h"
#include "support/ManualExecutor.h"
#include "support/NodePeer.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/RpcTestSupport.h"
#include "wallet/dapps/DappProvider.h"
#include "wallet/dapps/SolanaWireFixture.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/service/WalletService.h"
#include "wallet/solana/Base58.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace brisel::wallet {
namespace {

using test::FakePresenter;
using test::hasRow;
using test::rowValue;
using test::ToOneEndpoint;

// SetUp scripts this answer for the wallet's creation and approve() scripts the same one for each
// approval, so both stand for one user's password.
constexpr const char* kPassword = "correct horse";
// Sign-in and message reviews must both end their list of checks with this line; the tests compare
// it with checks.back(), so a check added after it would fail them.
constexpr const char* kPlainCheck = "A plain message, not a transaction: it can't move funds";

platform::Bytes bytesOf(std::string_view text) { return platform::Bytes(text.begin(), text.end()); }

class DappSolanaSign : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the store and the vault exist. The last argument makes it replace a value already
    // in the environment, so a developer's own setting can't change the run.
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    auth = std::make_shared<support::ScriptedAuthenticator>();
    auto store = std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(), auth);
    vault = std::make_shared<KeyVault>(store);
    // The answer has to be scripted before create() runs on the next line, since nobody is there
    // to type one.
    auth->willAnswer(kPassword);
    wallet = vault->create("Main", 12);
    // The same address as raw key bytes, which accountObject() and the signature checks encode as
    // Base64.
    walletKey = *SolanaPublicKey::parse(wallet.solanaAddress);
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
    // The address book, the spend limit, the send log, the service and, below, the site
    // permissions all share one defaults object, so they work on the same stored state.
    service = std::make_unique<WalletService>(
        executor, vault, std::make_shared<AddressBook>(defaults), std::make_shared<SpendLimit>(defaults),
        std::make_shared<SendLog>(defaults), defaults, test::testTransport());
    service->setSelectedWalletID(wallet.id);
    sites = std::make_unique<DappPermissions>(defaults, executor);
    provider = std::make_unique<DappProvider>(executor, *service, *sites);
    provider->setPresenter(presenter);
    // Events are kept as plain text and JSON in the order they come, so a test can check both that
    // the page heard something and that it heard nothing.
    provider->setEmit([this](const DappOrigin& to, const std::string& event, const JSON& payload) {
      events.push_back({to.description(), event, payload});
    });
  }
  // The reverse of SetUp's order: the provider was built on *service and *sites, so it has to go
  // before either of them.
  void TearDown() override {
    provider.reset();
    sites.reset();
    service.reset();
  }

  // Plays the main thread's loop: it runs the queued jobs, and while the condition is still false
  // it waits for a worker to post another. The 60 seconds limit each single wait, not the whole
  // call, and a wait that ends without a job throws, so a stuck request fails its test instead of
  // hanging it.
  void drainUntil(const std::function<bool()>& finished) {
    executor.drain();
    while (!finished()) {
      if (!executor.waitForJob(std::chrono::seconds(60)))
        throw std::runtime_error("the request never finished");
      executor.drain();
    }
  }
  // Runs until the request is answered or shows its review.
  std::shared_ptr<std::optional<DappAnswer>> request(const std::string& method, const JSON& params,
                                                     const DappOrigin& from) {
    // Counted before the request is handed over, because earlier reviews stay in the list. With
    // one already there, a new review is seen when the count reaches two.
    const std::size_t before = presenter->shown.size();
    // The callback holds its own share of the slot, so an answer that comes long after this method
    // returned, once the test has approved or declined, still has a place to go.
    auto slot = std::make_shared<std::optional<DappAnswer>>();
    provider->handle(method, JSON::array({params}), from,
                     [slot](DappAnswer answer) { *slot = std::move(answer); });
    // A refused request fills the slot and shows nothing; one that reaches its review leaves the
    // slot empty until the sheet closes. Callers tell the two apart by the length of
    // presenter->shown.
    drainUntil([&] { return slot->has_value() || presenter->shown.size() > before; });
    return slot;
  }
  std::shared_ptr<std::optional<DappAnswer>> request(const std::string& method, const JSON& params) {
    return request(method, params, origin);
  }
  // Needs a request that can finish by itself. If its review is still open, the test must call
  // approve() or closed() first, or drainUntil() waits in vain and throws.
  DappAnswer answerOf(const std::shared_ptr<std::optional<DappAnswer>>& slot) {
    drainUntil([&] { return slot->has_value(); });
    return **slot;
  }
  // A success becomes an error with code 0, so comparing it with an expected refusal fails with a
  // readable difference instead of reading an empty optional.
  static DappRPCError errorOf(const DappAnswer& a) { return a.error.value_or(DappRPCError(0, "no error")); }
  // Text for a failed count of reviews: the refusal that came in place of the review, or nothing
  // when the slot is empty or holds a result.
  static std::string describe(const std::shared_ptr<std::optional<DappAnswer>>& slot) {
    return slot->has_value() && (*slot)->error ? (*slot)->error->message() : "";
  }

  // The sheet's approve: the operation on a worker, then the sheet closes. The error it showed.
  // `cancel`: the wallet password prompt is cancelled.
  std::optional<std::string> approve(std::size_t index, bool cancel = false) {
    // Scripted before the operation runs, because the password is asked for while it is running.
    if (cancel) {
      auth->willCancel();
    } else {
      auth->willAnswer(kPassword);
    }
    const auto perform = presenter->shown.at(index).approval.perform;
    const auto error = test::performAsTheSheet(perform, executor);
    // Taken out of the entry before it is called, so a test mustn't call closed on an entry that
    // approve() has handled.
    auto closed = std::move(presenter->shown.at(index).closed);
    closed();
    // Closing may queue more work; running it here lets a test look at the answer and the events
    // straight away.
    executor.drain();
    return error;
  }
  // The one form in which a page sees the account: the address in Base58 and the same key's bytes
  // in Base64. The sign-in result, sol_accounts and the accounts event are all compared with it.
  JSON accountObject() const {
    return JSON{{"address", wallet.solanaAddress}, {"publicKey", platform::base64Encode(walletKey.bytes())}};
  }

  struct Event {
    std::string origin;
    std::string name;
    JSON payload;
  };

  // Members are destroyed in reverse order, so the temporary home and then the executor, declared
  // first, outlast everything that was built on them.
  brisel::test::TempHome home;
  support::ManualExecutor executor;
  std::shared_ptr<support::ScriptedAuthenticator> auth;
  std::shared_ptr<KeyVault> vault;
  WalletRecord wallet;
  SolanaPublicKey walletKey{SolanaPublicKey::Bytes32{}};
  std::shared_ptr<platform::UserDefaults> defaults;
  std::unique_ptr<WalletService> service;
  std::unique_ptr<DappPermissions> sites;
  std::unique_ptr<DappProvider> provider;
  std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>();
  std::vector<Event> events;
  // The site has no port of its own, which matters for the sign-in domains: app.example.com:8443
  // is still accepted as this site.
  DappOrigin origin{"https", "app.example.com", std::nullopt};
};

// Every input goes through its own review and approval, and the results are checked in one Node
// run at the end. The cases, signed_ and signIns share their indexes, so a new case must add one
// entry to each.
TEST_F(DappSolanaSign, SignInTextsMatchTheReferenceAndVerify) {
  // Valid values in less common forms: a percent escape in the URI, a fraction of a second, a time
  // zone offset, and a request ID with a colon and an at sign. The wallet must carry them into the
  // text as they are.
  const JSON all = {{"domain", "app.example.com"},
                    {"statement", "Sign in to App."},
                    {"uri", "https://app.example.com/?a=%2F"},
                    {"version", "1"},
                    {"chainId", "solana:devnet"},
                    {"nonce", "oBbLoEldZs8q"},
                    {"issuedAt", "2026-12-20T04:30:00.000Z"},
                    {"expirationTime", "2026-12-20T05:30:00Z"},
                    {"notBefore", "2026-12-20T04:29:00+01:00"},
                    {"requestId", "req-7:a@b"},
                    {"resources", {"ipfs://bafybeiemxf5abjw/", "https://app.example.com/t"}}};
  struct Case {
    std::string name;
    JSON input;
  };
  std::vector<Case> cases = {
      {"minimal", JSON::object()},
      {"all fields", all},
      {"resources only", JSON{{"resources", {"https://app.example.com/a", "urn:uuid:6e8bc430-9c3a"}}}},
      {"the domain with a port", JSON{{"domain", "app.example.com:8443"}, {"nonce", "12345678"}}},
      {"the wallet's own address", JSON{{"address", wallet.solanaAddress}, {"statement", "Hello"}}},
      {"a statement beyond ASCII and a bare cluster name",
       JSON{{"statement", "Gr\u00fc\u00df dich \U0001F44B"}, {"chainId", "localnet"}}},
  };
  // Drops one field at a time to check the layout around each gap. The 11 fields here and the 6
  // cases above make 17 sign-ins.
  for (const auto& [key, value] : all.items()) {
    JSON without = all;
    without.erase(key);
    cases.push_back({"all but " + key, without});
  }

  JSON signIns = JSON::array();
  std::vector<std::string> signed_;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    auto slot = request("sol_signIn", JSON{{"input", c.input}});
    // One more review per case. If the wallet refused the input, the count stays at i and the
    // message tells why.
    ASSERT_EQ(presenter->shown.size(), i + 1) << describe(slot);
    const auto& a = presenter->shown[i].approval;
    EXPECT_EQ(a.kind, "Sign-in request from app.example.com");
    EXPECT_EQ(a.title, "Sign in to app.example.com");
    EXPECT_EQ(a.success, "Signed in to app.example.com");
    EXPECT_EQ(a.lines.front(), (std::vector<std::string>{"Site", "app.example.com"}));
    // There is no network row even when the input names a chain: the chain is part of the text,
    // and nothing is sent to a network.
    EXPECT_FALSE(rowValue(a, "Network"));
    EXPECT_EQ(a.checks.back(), kPlainCheck);
    EXPECT_TRUE(a.warnings.empty());
    const auto shownText = rowValue(a, "Message");
    ASSERT_TRUE(shownText);
    EXPECT_EQ(approve(i), std::nullopt);
    const auto answer = answerOf(slot);
    ASSERT_TRUE(answer.result) << errorOf(answer).message();
    EXPECT_EQ((*answer.result)["account"], accountObject());
    const auto message = platform::base64Decode((*answer.result)["signedMessage"].get<std::string>());
    ASSERT_TRUE(message);
    EXPECT_EQ(std::string(message->begin(), message->end()), *shownText);  // short enough to be shown whole
    signed_.push_back(*shownText);
    // The domain goes beside the input because an input may leave it out, as the minimal one does,
    // while the signed text still opens with the site's host.
    signIns.push_back({{"input", c.input}, {"domain", "app.example.com"}, {"output", *answer.result}});
  }
  // The smallest text, written out in full here so that it is pinned without the Node check: the
  // heading and the address, with no blank line or line break after them.
  EXPECT_EQ(signed_[0],
            "app.example.com wants you to sign in with your Solana account:\n" + wallet.solanaAddress);

  const auto checked = brisel::test::runNodePeer("solana-sign-in.mjs", {{"signIns", signIns}});
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Two separate checks: equal text shows that the fields are laid out as the reference does it,
    // and the verified flag shows that the signature fits.
    EXPECT_EQ(checked["signIns"][i]["text"], signed_[i]);
    EXPECT_EQ(checked["signIns"][i]["verified"], true);
  }
}

TEST_F(DappSolanaSign, ASignInConnectsTheSiteAndTellsThePage) {
  // A site that isn't connected gets null as its result, not an error.
  EXPECT_EQ(*answerOf(request("sol_accounts", JSON::object())).result, JSON(nullptr));
  // Declined: nothing is connected and the page hears nothing.
  auto slot = request("sol_signIn", JSON::object());  // no input: an empty one
  ASSERT_EQ(presenter->shown.size(), 1u) << describe(slot);
  EXPECT_EQ(rowValue(presenter->shown[0].approval, "Message"),
            "app.example.com wants you to sign in with your Solana account:\n" + wallet.solanaAddress);
  // Closing the sheet without running its operation is how the user declines.
  presenter->shown[0].closed();
  EXPECT_EQ(errorOf(answerOf(slot)), DappRPCError::rejected());
  EXPECT_EQ(*answerOf(request("sol_accounts", JSON::object())).result, JSON(nullptr));
  EXPECT_TRUE(events.empty());

  // A password that fails leaves it so too.
  slot = request("sol_signIn", JSON{{"input", JSON::object()}});
  ASSERT_EQ(presenter->shown.size(), 2u);
  // The cancelled prompt makes approve() return the error the sheet showed. The sheet then closes
  // without a signature, so the page gets the same rejection as for a plain decline.
  EXPECT_TRUE(approve(1, true));
  EXPECT_EQ(errorOf(answerOf(slot)), DappRPCError::rejected());
  EXPECT_EQ(*answerOf(request("sol_accounts", JSON::object())).result, JSON(nullptr));

  // Approved: connected before the page hears, and the page gets its accounts event.
  slot = request("sol_signIn", JSON{{"input", JSON::object()}});
  ASSERT_EQ(presenter->shown.size(), 3u);
  EXPECT_EQ(approve(2), std::nullopt);
  ASSERT_TRUE(answerOf(slot).result);
  // Exactly one event after three attempts: the declined and the cancelled one added none.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].origin, origin.description());
  EXPECT_EQ(events[0].name, "solana:accounts");
  // The event carries a list of accounts, while sol_accounts below answers with the bare object.
  EXPECT_EQ(events[0].payload, JSON::array({accountObject()}));
  EXPECT_EQ(*answerOf(request("sol_accounts", JSON::object())).result, accountObject());
}

TEST_F(DappSolanaSign, UnsafeSignInFieldsAreRefusedBeforeAnyReview) {
  // Builds the whole refusal from the label and the problem: "URI" and "is empty" give "Brisel
  // refused the sign-in: its URI field is empty." The labels are those of the signed text, so
  // requestId is named "Request ID".
  const auto field = [](const char* label, const std::string& problem) {
    return "Brisel refused the sign-in: its " + std::string(label) + " field " + problem + ".";
  };
  const std::string lineBreak =
      "holds a line break, which would add lines of the site's choosing to the message you sign";
  const std::string date = "isn't an RFC 3339 date and time";
  // Malformed fields give a parameter error; well-formed ones that name another site or account
  // give 4100. The line break is reported ahead of the field's own format: a URI ending in a
  // carriage return gets the line break text, not "isn't a URI". Hosts are compared without the
  // port, so evil.example:443 is refused as evil.example. The nonce needs both rules: "abc123" has
  // 6 characters, and "abcd-1234" has 9 but holds a dash.
  struct Case {
    const char* name;
    JSON input;
    DappRPCError error;
  } cases[] = {
      {"a forged field line in the statement",
       {{"statement", "Hi\nURI: https://evil.example"}},
       DappRPCError::params(field("Statement", lineBreak))},
      {"a carriage return in the URI",
       {{"uri", "https://app.example.com\r"}},
       DappRPCError::params(field("URI", lineBreak))},
      {"a line separator in the statement",
       {{"statement", "Hi\u2028Nonce: 12345678"}},
       DappRPCError::params(field("Statement", lineBreak))},
      {"a line feed in the nonce",
       {{"nonce", "12345678\nVersion: 2"}},
       DappRPCError::params(field("Nonce", lineBreak))},
      {"a line feed in a resource",
       {{"resources", {"https://a.example", "https://b.example\n- https://c.example"}}},
       DappRPCError::params(field("Resources", lineBreak))},
      {"a line feed in the request id",
       {{"requestId", "a\nb"}},
       DappRPCError::params(field("Request ID", lineBreak))},
      {"a line feed in the domain",
       {{"domain", "app.example.com\nevil.example"}},
       DappRPCError::params(field("Domain", lineBreak))},
      {"a URI without a scheme",
       {{"uri", "app.example.com/login"}},
       DappRPCError::params(field("URI", "isn't a URI"))},
      {"a URI with a space",
       {{"uri", "https://app.example.com/a b"}},
       DappRPCError::params(field("URI", "isn't a URI"))},
      {"an empty URI", {{"uri", ""}}, DappRPCError::params(field("URI", "is empty"))},
      {"version 2", {{"version", "2"}}, DappRPCError::params(field("Version", "must be 1"))},
      {"another chain",
       {{"chainId", "eip155:1"}},
       DappRPCError::params(
           field("Chain ID", "isn't a Solana network (mainnet, testnet, devnet or localnet)"))},
      {"a short nonce",
       {{"nonce", "abc123"}},
       DappRPCError::params(field("Nonce", "must be at least 8 letters and digits"))},
      {"a nonce with a dash",
       {{"nonce", "abcd-1234"}},
       DappRPCError::params(field("Nonce", "must be at least 8 letters and digits"))},
      {"a date without a time", {{"issuedAt", "2026-12-20"}}, DappRPCError::params(field("Issued At", date))},
      {"a month 13",
       {{"expirationTime", "2026-13-20T04:30:00Z"}},
       DappRPCError::params(field("Expiration Time", date))},
      {"a time without an offset",
       {{"notBefore", "2026-12-20T04:30:00"}},
       DappRPCError::params(field("Not Before", date))},
      {"a request id with a space",
       {{"requestId", "a b"}},
       DappRPCError::params(field("Request ID", "holds characters a request ID can't have"))},
      {"a resource that is no URI",
       {{"resources", {"https://a.example", "not a uri"}}},
       DappRPCError::params(field("Resources", "holds an entry that isn't a URI"))},
      {"a domain with a path",
       {{"domain", "app.example.com/login"}},
       DappRPCError::params(field("Domain", "isn't a host name with an optional port"))},
      {"another site's domain",
       {{"domain", "bank.example"}},
       DappRPCError(4100,
                    "This sign-in is for bank.example, but the page asking is app.example.com. Brisel only "
                    "signs you in to the site you're on.")},
      {"a subdomain",
       {{"domain", "login.app.example.com"}},
       DappRPCError(4100,
                    "This sign-in is for login.app.example.com, but the page asking is app.example.com. "
                    "Brisel only signs you in to the site you're on.")},
      {"another site on this site's port",
       {{"domain", "evil.example:443"}},
       DappRPCError(4100,
                    "This sign-in is for evil.example, but the page asking is app.example.com. Brisel only "
                    "signs you in to the site you're on.")},
      {"another account",
       {{"address", "11111111111111111111111111111111"}},
       DappRPCError(4100, "The site asked for an account that isn't this wallet.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // If a case wrongly reached its review, the slot would stay empty and answerOf() would throw,
    // so the case can't pass by accident.
    EXPECT_EQ(errorOf(answerOf(request("sol_signIn", JSON{{"input", c.input}}))), c.error);
  }
  // The lists are never cleared in this test, so one look after the loop covers every case.
  EXPECT_TRUE(presenter->shown.empty());
  EXPECT_TRUE(presenter->notices.empty());
  EXPECT_EQ(*answerOf(request("sol_accounts", JSON::object())).result, JSON(nullptr));
}

TEST_F(DappSolanaSign, ALongSignInIsCutInTheReviewOnly) {
  // 421 characters in all, some of them of several code points each.
  const std::string head =
      "app.example.com wants you to sign in with your Solana account:\n" + wallet.solanaAddress;
  std::string statement;
  // The 2 stands for the blank line between the heading and the statement. The heading is ASCII,
  // so its bytes count as characters. With an address of 44 characters the heading has 107, and
  // the loop adds 421 - 109 = 312 characters of two code points and 3 bytes each.
  for (std::size_t n = head.size() + 2; n < 421; ++n) statement += "e\u0301";
  auto slot = request("sol_signIn", JSON{{"input", {{"statement", statement}}}});
  ASSERT_EQ(presenter->shown.size(), 1u) << describe(slot);
  const std::string full = head + "\n\n" + statement;
  // 421 characters are one too many: the review keeps the first 420 and adds an ellipsis. The last
  // "e" goes together with its accent, all 3 bytes, so a cut by bytes or code points would fail
  // here.
  const std::string cut = full.substr(0, full.size() - std::string("e\u0301").size()) + "\u2026";
  EXPECT_EQ(rowValue(presenter->shown[0].approval, "Message"), cut);
  EXPECT_EQ(approve(0), std::nullopt);
  const auto answer = answerOf(slot);
  ASSERT_TRUE(answer.result);
  // The signature covers the uncut text, the last character included.
  EXPECT_EQ(*platform::base64Decode((*answer.result)["signedMessage"].get<std::string>()), bytesOf(full));
}

TEST_F(DappSolanaSign, MessagesAreShownThenSigned) {
  // Connects the site directly, without a review, so that the reviews counted below are those of
  // the messages and the event list stays empty.
  sites->connectSolana(origin, wallet.id, wallet.solanaAddress);
  // The text after the domain. Putting different domains in front of it gives the sign-in messages
  // of the table.
  const std::string signIn = " wants you to sign in with your Solana account:\n" + wallet.solanaAddress;
  const std::string phishing =
      "This sign-in message is for bank.example, but the page asking is app.example.com. "
      "Phishing sites do this to steal a login.";
  struct Case {
    const char* name;
    platform::Bytes message;
    std::string title;
    std::vector<std::vector<std::string>> rows;  // after the header rows
    std::vector<std::string> warnings;
  } cases[] = {
      {"plain text",
       bytesOf("Hello from the site"),
       "Sign a message",
       {{"Message", "Hello from the site"}},
       {}},
      {"a sign-in text of this site",
       bytesOf("app.example.com" + signIn),
       "Sign in to app.example.com",
       {{"Message", "app.example.com" + signIn}},
       {}},
      {"a sign-in text of another site",
       bytesOf("bank.example" + signIn),
       "Sign in to bank.example",
       {{"Message", "bank.example" + signIn}},
       {phishing}},
      {"with a scheme and a port",
       bytesOf("https://bank.example:8443" + signIn),
       "Sign in to bank.example",
       {{"Message", "https://bank.example:8443" + signIn}},
       {phishing}},
      {"not UTF-8",
       {0xff, 0xfe, 0x41},
       "Sign a message",
       {{"Message", "0xfffe41"}, {"Length", "3 bytes"}},
       {"This message isn't readable text. Only sign it if you trust the site."}},
  };
  JSON messages = JSON::array();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    auto slot = request("sol_signMessage", JSON{{"message", platform::base64Encode(c.message)}});
    ASSERT_EQ(presenter->shown.size(), i + 1) << describe(slot);
    const auto& a = presenter->shown[i].approval;
    EXPECT_EQ(a.kind, "Signature request from app.example.com");
    EXPECT_EQ(a.title, c.title);
    EXPECT_EQ(a.success, "Signed for app.example.com");
    // Stops the case here if rows are missing, since the next lines index into them. Plain text
    // has 3 rows, and the bytes that aren't UTF-8 have 4 because of their length row.
    ASSERT_EQ(a.lines.size(), 2 + c.rows.size());  // site and wallet, no network
    EXPECT_EQ(a.lines[0], (std::vector<std::string>{"Site", "app.example.com"}));
    EXPECT_EQ(a.lines[1][0], "Wallet");
    EXPECT_EQ(std::vector(a.lines.begin() + 2, a.lines.end()), c.rows);
    EXPECT_EQ(a.checks.back(), kPlainCheck);
    EXPECT_EQ(a.warnings, c.warnings);
    EXPECT_EQ(approve(i), std::nullopt);  // a warning is no refusal
    const auto answer = answerOf(slot);
    ASSERT_TRUE(answer.result) << errorOf(answer).message();
    const auto signature = platform::base64Decode((*answer.result)["signature"].get<std::string>());
    ASSERT_TRUE(signature);
    ASSERT_EQ(signature->size(), 64u);
    messages.push_back({{"message", platform::base64Encode(c.message)},
                        {"signature", (*answer.result)["signature"]},
                        {"publicKey", platform::base64Encode(walletKey.bytes())}});
  }
  const auto checked = brisel::test::runNodePeer("solana-sign-in.mjs", {{"messages", messages}});
  // Compares the whole list with five times true, so a missing result fails as well as a false
  // one.
  EXPECT_EQ(checked["messages"], JSON(std::vector<bool>(std::size(cases), true)));
  // Signing a message connects nothing and asks nothing of the page's accounts.
  EXPECT_TRUE(events.empty());

  // Declined: 4001.
  auto slot = request("sol_signMessage", JSON{{"message", platform::base64Encode(bytesOf("again"))}});
  ASSERT_EQ(presenter->shown.size(), std::size(cases) + 1);
  presenter->shown.back().closed();
  EXPECT_EQ(errorOf(answerOf(slot)), DappRPCError::rejected());
}

TEST_F(DappSolanaSign, MessageRefusals) {
  // Not connected: refused before anything else, even for a transaction.
  test::WireBuilder builder;
  // A real transfer layout: the instruction names key 2 as its program and keys 0 and 1 as its
  // accounts, with 4 and then 8 bytes of data. The wallet is the first key, so the transaction is
  // one it could really be asked to sign.
  builder.keys = {walletKey, test::keyOf(2), test::keyOf(0)};
  builder.readonlyUnsigned = 1;
  builder.instructions = {{2, {0, 1}, test::cat({test::le(2, 4), test::le(1000, 8)})}};
  // Encoded before the builder is switched to v0 further down, so this text stays the legacy form
  // for the table.
  const std::string transaction = platform::base64Encode(builder.wire());
  EXPECT_EQ(errorOf(answerOf(request("sol_signMessage", JSON{{"message", transaction}}))),
            DappRPCError::unauthorized());

  sites->connectSolana(origin, wallet.id, wallet.solanaAddress);
  const DappRPCError refused(
      4100, "This message is a Solana transaction. Brisel only signs transactions it can show you.");
  const std::string notice = "Brisel refused: the site asked to sign a transaction as a message";
  // Has to come before the table, which encodes the v0 transaction and the bare message while it
  // is being filled.
  builder.version = test::WireBuilder::Version::v0;
  // The notice flag marks the refusals that the user is told about as well as the page. A
  // transaction offered as a message raises one, also when it comes without its signatures; input
  // that can't be read gets a plain parameter error.
  struct Case {
    const char* name;
    JSON params;
    DappRPCError error;
    bool notice;
  } cases[] = {
      {"a legacy transaction", JSON{{"message", transaction}}, refused, true},
      {"a v0 transaction", JSON{{"message", platform::base64Encode(builder.wire())}}, refused, true},
      {"a bare message", JSON{{"message", platform::base64Encode(builder.message())}}, refused, true},
      {"not Base64", JSON{{"message", "AAA A"}}, DappRPCError::params("Expected base64 'message'."), false},
      {"no message", JSON::object(), DappRPCError::params("Expected base64 'message'."), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, so the comparison below also catches a notice given twice.
    presenter->notices.clear();
    EXPECT_EQ(errorOf(answerOf(request("sol_signMessage", c.params))), c.error);
    EXPECT_EQ(presenter->notices, c.notice ? std::vector<std::string>{notice} : std::vector<std::string>{});
  }
  EXPECT_TRUE(presenter->shown.empty());
}

}  // namespace
}  // namespace brisel::wallet
