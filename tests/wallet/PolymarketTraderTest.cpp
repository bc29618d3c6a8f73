// The Polymarket trader end to end: a wallet in a real vault (sealed files, the wallet password asked
// through a scripted prompt), its API credentials in the session's Secret Service, the order book a
// local stand-in. A market buy signs in once, keeps the credentials under the wallet's item and is
// posted with the order signature and the HMAC headers the published client makes for the same
// inputs. Every refusal before signing signs nothing, and the order book's refusals end in their
// plain sentences.

#include "PolymarketFake.h"

#include "platform/SecretStore.h"
#include "platform/Text.h"
#include "platform/Uuid.h"
#include "support/NodePeer.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/WalletError.h"
#include "wallet/defi/PolymarketTrader.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace brisel::wallet {
namespace {

namespace PM = Polymarket;
using nlohmann::json;
using Answer = test::PolymarketFake::Answer;
using Request = test::PolymarketFake::Request;

constexpr const char* kPassword = "correct horse";
constexpr const char* kPhrase =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";
// The phrase's EVM key, given to the published client only.
constexpr const char* kKey = "0x1ab42cc412b618bdea3a599e3c9bae199ebf030895b039e9db1e30dafb12b727";
// The trader's clock returns this fixed second, and the same number goes to the Node peer as the
// timestamp, so both sides sign the same moment and their headers can be compared for equality.
constexpr std::int64_t kNow = 1734567890;
// Holds both `_` and `-` and has no padding, so the HMAC headers agree with the peer's only if the
// URL-safe form of Base64 is read.
constexpr const char* kSecret = "c2VjcmV0LWtleS1ieXRlcz8_-w";
// Serves twice: as the order book's answer to a create request and as the exact content expected
// in the secret store, so the trader has to keep the member names of the answer.
const json kCredentials{{"apiKey", "api-key-1"}, {"secret", kSecret}, {"passphrase", "pass-1"}};

// Each test gets a fresh home, vault, wallet, secret item and order book. The fake's handler
// answers from the members `fee_`, `derive_`, `create_` and `order_`, so a test steers the order
// book by changing those under `mutex_` and then calls `trader()`.
class PolymarketTrading : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    auth_ = std::make_shared<support::ScriptedAuthenticator>();
    vault_ = std::make_unique<KeyVault>(
        std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(), auth_, true));
    // Queued before the import because the import itself asks for a password. That prompt becomes
    // `prompts()[0]`, so the tests count their own prompts from index 1.
    auth_->willAnswer(kPassword);
    wallet_ = vault_->importPhrase(kPhrase, "Betting");
    // The handler takes the same mutex as `answers()`, since the tests swap the answers while the
    // server is up. A path or method that isn't listed gets a 404, so an unexpected request shows
    // up as a refusal instead of passing quietly.
    fake_.respondWith([this](const Request& r) -> Answer {
      std::lock_guard lock(mutex_);
      if (r.service != "clob") return {404, "{}"};
      if (r.path == "/fee-rate") return Answer::json({{"base_fee", fee_}});
      if (r.path == "/auth/derive-api-key" && r.method == "GET") return derive_;
      if (r.path == "/auth/api-key" && r.method == "POST") return create_;
      if (r.path == "/order" && r.method == "POST") return order_;
      return {404, "{}"};
    });
  }
  // The secret item lives outside the temporary home and would outlast the test. gtest also runs
  // this after a failed assertion, so a broken test leaves no item under this account.
  void TearDown() override { store_.remove(account()); }

  // Builds the item's name without the trader's help, so `stored()` finds something only if the
  // trader writes under the same name. Lowercasing gives one item per address, whatever the letter
  // case the address is written in.
  std::string account() const { return "pm.creds." + platform::asciiLowercased(wallet_.evmAddress); }
  // Returns void because gtest's ASSERT macros need it. A failure here marks the test as failed
  // and leaves this helper, not the test that called it.
  void storeCredentials(const json& value) {
    ASSERT_EQ(store_.add(account(), value.dump()), platform::SecretStore::Status::success);
  }
  // A missing item and a failed read both come back as nullopt. An item that is no JSON throws
  // from `parse`, which gtest reports as a failure of the test.
  std::optional<json> stored() const {
    const auto lookup = store_.read(account());
    if (lookup.status != platform::SecretStore::Status::success) return std::nullopt;
    return json::parse(lookup.value);
  }
  // Swaps the three answers under one lock, so no request sees a mix of old and new. Tests pass
  // `{}` for an endpoint they don't expect to be reached.
  void answers(Answer derive, Answer create, Answer order) {
    std::lock_guard lock(mutex_);
    derive_ = std::move(derive);
    create_ = std::move(create);
    order_ = std::move(order);
  }
  // Makes a new trader on each call, so nothing a trader remembers in itself carries over. When a
  // second order needs no sign-in, the credentials must have come from `store_`.
  PolymarketTrader trader() {
    return PolymarketTrader(*vault_, wallet_, client_, store_, [] { return kNow; });
  }
  // Builds a buy for 10 USDC at a price of 0.53 with a tick of 0.01. The fee rate becomes part of
  // the order, and `place()` compares it with what `/fee-rate` answers, so a test sets
  // `feeRateBps` and `fee_` apart to provoke a refusal.
  PM::Order buy(int feeRateBps = 0) {
    return PM::marketBuy(wallet_.evmAddress,
                         "71321045679252212594626385532706912750332728571942532289631379312455583992563", 10,
                         0.53, 0.01, false, feeRateBps)
        .order;
  }
  // Filters by path alone, so a GET and a POST to the same path would both count.
  std::vector<Request> requests(const std::string& path) const {
    std::vector<Request> out;
    for (auto& r : fake_.requests()) {
      if (r.path == path) out.push_back(r);
    }
    return out;
  }
  // Turns an exception into its text. The marker "(no error)" makes a call that should have thrown
  // show up as a mismatch in the comparison.
  std::string failure(const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(no error)";
  }

  // Declared first, so it is destroyed last: the vault whose files lie in this home is gone before
  // the home is.
  brisel::test::TempHome home_;
  std::shared_ptr<support::ScriptedAuthenticator> auth_;
  std::unique_ptr<KeyVault> vault_;
  WalletRecord wallet_;
  // The random part gives each test its own service name, so tests running side by side, or a real
  // item of the user, can't meet.
  platform::SecretStore store_{"app.brisel.test." + platform::Uuid::random().uuidString()};
  std::mutex mutex_;
  int fee_ = 0;
  // Derive is refused by default, which sends a sign-in on to the create request unless a test
  // says otherwise.
  Answer derive_{400, R"({"error": "no key yet"})"};
  Answer create_ = Answer::json(kCredentials);
  Answer order_ = Answer::json({{"success", true}, {"errorMsg", ""}, {"orderID", "0xabc"}});
  // Declared after the mutex and the answers its handler reads, so it is destroyed before them. It
  // also has to stand before `client_`, which is built from its endpoints.
  test::PolymarketFake fake_;
  PM::Client client_{fake_.endpoints(), std::make_shared<platform::HttpSession>()};
};

// Keeps the `POLY_` headers and drops those of the transport, such as Host or Content-Length.
// Comparing the whole object with the peer's then catches a header too many as well as a missing
// or wrong one.
json headersOf(const Request& r) {
  json out = json::object();
  for (const auto& [name, value] : r.headers) {
    if (name.starts_with("POLY_")) out[name] = value;
  }
  return out;
}

TEST_F(PolymarketTrading, MarketBuySignsInOnceAndPostsWhatThePublishedClientSigns) {
  const PM::Order order = buy();
  auth_->willAnswer(kPassword);  // the sign-in
  auth_->willAnswer(kPassword);  // the order
  EXPECT_EQ(trader().place(order, "Buy Yes for 10 USDC"), "0xabc");

  // Derive failed, so the credentials were created, and now live under the wallet's item.
  const auto prompts = auth_->prompts();
  ASSERT_EQ(prompts.size(), 3u);  // choosing the password at the import, then these two
  EXPECT_EQ(prompts[1], "Sign in to Polymarket");
  EXPECT_EQ(prompts[2], "Buy Yes for 10 USDC");
  EXPECT_EQ(stored(), kCredentials);
  ASSERT_EQ(requests("/auth/derive-api-key").size(), 1u);
  ASSERT_EQ(requests("/auth/api-key").size(), 1u);
  const auto posted = requests("/order");
  ASSERT_EQ(posted.size(), 1u);

  // Parsed for the checks on single members only. The peer below gets the raw text, because the
  // HMAC covers the exact bytes that were sent and a re-serialised body could differ in key order
  // or spacing.
  const json body = json::parse(posted[0].body);
  const json& o = body["order"];
  EXPECT_EQ(body["owner"], "api-key-1");
  // Fill-or-kill: the order is matched in full at once or cancelled, so no rest of it stays on the
  // book.
  EXPECT_EQ(body["orderType"], "FOK");
  EXPECT_EQ(o["salt"], order.salt);
  EXPECT_EQ(o["maker"], wallet_.evmAddress);
  EXPECT_EQ(o["signer"], wallet_.evmAddress);
  EXPECT_EQ(o["taker"], PM::zeroAddress);
  EXPECT_EQ(o["tokenId"], order.tokenID);
  // Amounts are in millionths: 10 USDC is 10000000. The 18.18 shares are 10 / 0.55 = 18.1818 cut
  // to two decimals, so the order accepts up to about 0.55, two ticks above the 0.53 passed in; at
  // 0.53 it would ask for 18.86.
  EXPECT_EQ(o["makerAmount"], "10000000");
  EXPECT_EQ(o["takerAmount"], "18180000");
  EXPECT_EQ(o["expiration"], "0");
  EXPECT_EQ(o["nonce"], "0");
  EXPECT_EQ(o["feeRateBps"], "0");
  EXPECT_EQ(o["side"], "BUY");
  EXPECT_EQ(o["signatureType"], 0);

  const json creds{{"key", "api-key-1"}, {"secret", kSecret}, {"passphrase", "pass-1"}};
  // The answers come back in the order of the jobs: `peer[0]` has the sign-in headers, `peer[1]`
  // the order's signature and `peer[2]` the HMAC headers. The salt is copied from the order, since
  // another salt would give another signature.
  const json peer = brisel::test::runNodePeer(
      "polymarket-crosscheck.mjs",
      json::array({{{"kind", "clobAuth"}, {"key", kKey}, {"timestamp", kNow}, {"nonce", 0}},
                   {{"kind", "order"},
                    {"key", kKey},
                    {"negRisk", false},
                    {"order",
                     {{"salt", order.salt},
                      {"maker", wallet_.evmAddress},
                      {"tokenId", order.tokenID},
                      {"makerAmount", "10000000"},
                      {"takerAmount", "18180000"},
                      {"side", 0},
                      {"feeRateBps", "0"}}}},
                   {{"kind", "l2"},
                    {"key", kKey},
                    {"creds", creds},
                    {"method", "POST"},
                    {"path", "/order"},
                    {"body", posted[0].body},
                    {"timestamp", kNow}}}));
  EXPECT_EQ(headersOf(requests("/auth/derive-api-key")[0]), peer[0]);
  // The create request repeats the headers of the refused derive request, so one signature, and
  // with it one prompt, covers both.
  EXPECT_EQ(headersOf(requests("/auth/api-key")[0]), peer[0]);
  EXPECT_EQ(o["signature"], peer[1]["signature"]);
  EXPECT_EQ(headersOf(posted[0]), peer[2]);
  EXPECT_EQ(posted[0].headers.at("Content-Type"), "application/json");

  // The next order reuses the stored credentials: one prompt, no sign-in.
  auth_->willAnswer(kPassword);
  EXPECT_EQ(trader().place(buy(), "Buy Yes for 10 USDC"), "0xabc");
  EXPECT_EQ(auth_->prompts().size(), 4u);
  EXPECT_EQ(requests("/auth/derive-api-key").size(), 1u);
  EXPECT_EQ(requests("/order").size(), 2u);
}

TEST_F(PolymarketTrading, SignInKeepsDerivedCredentialsAndReplacesAnUnreadableItem) {
  storeCredentials({{"apiKey", "old"}});  // no secret: unreadable
  // Derive succeeds here, so create must stay untouched. Should it be called anyway, its 500 would
  // surface as an error and the count of requests below would no longer be zero.
  answers(Answer::json({{"apiKey", "derived"}, {"secret", kSecret}, {"passphrase", "p2"}}),
          {500, "create must not be called"}, {});
  auth_->willAnswer(kPassword);
  const PM::Credentials credentials = trader().credentials();
  EXPECT_EQ(credentials.apiKey, "derived");
  EXPECT_EQ(stored(), (json{{"apiKey", "derived"}, {"secret", kSecret}, {"passphrase", "p2"}}));
  EXPECT_TRUE(requests("/auth/api-key").empty());
}

TEST_F(PolymarketTrading, SignInFailures) {
  struct Case {
    std::string name;
    Answer create;
    std::string sentence;
  };
  const std::vector<Case> cases{
      {"create refused with a text of its own",
       {400, R"({"error": "Could not create api key"})"},
       "Could not create api key"},
      {"create refused without a text", {502, "bad gateway"}, "Polymarket error 502"},
      {"answer without a passphrase", Answer::json({{"apiKey", "k"}, {"secret", kSecret}}),
       "Unexpected response: Polymarket didn't return API credentials"},
      {"region", {403, R"({"error": "fine"})"}, "Polymarket isn't available in your country."},
  };
  for (const Case& c : cases) {
    // Derive is refused in each round, so the sentence comes from the create answer. A text in
    // `error` is passed on as it is, a body without one yields the status, and a 403 wins over its
    // own text "fine".
    answers({400, "{}"}, c.create, {});
    auth_->willAnswer(kPassword);
    EXPECT_EQ(failure([&] { trader().credentials(); }), c.sentence) << c.name;
    // Also keeps the rounds independent: credentials left behind by one case would spare the next
    // its sign-in, and its create answer would never be asked for.
    EXPECT_EQ(stored(), std::nullopt) << c.name;
  }
  // A cancelled prompt asks the order book nothing.
  const auto before = fake_.requests().size();
  auth_->willCancel();
  // The total over all paths stays the same, which shows that the signature is asked for before
  // the derive request goes out, not between derive and create.
  EXPECT_THROW(trader().credentials(), WalletError);
  EXPECT_EQ(fake_.requests().size(), before);
}

TEST_F(PolymarketTrading, TheOrderBooksRefusalsInPlainSentences) {
  // With credentials in place no sign-in happens, so each case needs a single prompt answer, the
  // one for its order.
  storeCredentials(kCredentials);
  struct Case {
    Answer answer;
    std::string outcome;  // the order id, or the sentence
  };
  // A refusal can come with status 200 and an `errorMsg`, or as an HTTP error. "RESTRICTED"
  // matches in capitals and without a `success` member, a 403 is a refusal even when its body
  // claims success, and a success without an `orderID` gives an empty id.
  const std::vector<Case> cases{
      {Answer::json({{"success", false}, {"errorMsg", "not enough balance / allowance"}}),
       "Not enough USDC.e on Polygon (or approvals missing)."},
      {Answer::json(
           {{"success", false}, {"errorMsg", "order couldn't be fully filled. fok orders are killed"}}),
       "Not enough sellers at this price. Try a smaller amount."},
      {Answer::json({{"errorMsg", "Trading is RESTRICTED here"}}),
       "Polymarket isn't available in your country."},
      {Answer::json({{"success", false}, {"errorMsg", ""}}), "Polymarket didn't fill the order. Try again."},
      {Answer::json({{"success", true}, {"errorMsg", ""}, {"orderID", "0x1"}}), "0x1"},
      {Answer::json({{"success", true}}), ""},
      {{403, R"({"success": true, "orderID": "0x2"})"}, "Polymarket isn't available in your country."},
      {{400, R"({"error": "invalid signature"})"}, "invalid signature"},
      {{400, R"({"error": "the FOK order was killed"})"},
       "Not enough sellers at this price. Try a smaller amount."},
      {{500, "<html>oops</html>"}, "Polymarket error 500"},
  };
  for (const Case& c : cases) {
    answers({}, {}, c.answer);
    auth_->willAnswer(kPassword);
    // Throwing the returned order id lets `failure()` hand back either the id or the refusal's
    // sentence, so one column of the table covers both outcomes.
    EXPECT_EQ(failure([&] { throw std::runtime_error(trader().place(buy(), "Buy")); }), c.outcome)
        << c.answer.body;
  }
  // One post per case, the 500 included: a refused order is not sent again.
  EXPECT_EQ(requests("/order").size(), cases.size());
  EXPECT_TRUE(requests("/auth/derive-api-key").empty());
}

TEST_F(PolymarketTrading, RefusalsBeforeSigningSignNothing) {
  storeCredentials(kCredentials);
  PM::Order otherMaker = buy();
  otherMaker.maker = "0x0000000000000000000000000000000000000001";
  PM::Order unreadableMaker = buy();
  unreadableMaker.maker = "me";
  struct Case {
    std::string name;
    PM::Order order;
    int fee;
    std::string sentence;
  };
  // The maker cases have a matching fee of 0, so only the address can be what refuses them. The
  // fee cases go both ways, 0 to 100 and 100 to 0, because a lower fee is refused as well as a
  // higher one.
  const std::vector<Case> cases{
      {"an order for another address", otherMaker, 0, PolymarketTrader::otherMakerText},
      {"an order whose maker is no address", unreadableMaker, 0, PolymarketTrader::otherMakerText},
      {"a fee that changed since the review", buy(0), 100, PolymarketTrader::feeChangedText},
      {"a fee that was dropped since the review", buy(100), 0, PolymarketTrader::feeChangedText},
  };
  // No password is queued for the loop, and this count, taken after the import's prompt, must be
  // the same when it ends.
  const auto prompts = auth_->prompts().size();
  for (const Case& c : cases) {
    {
      std::lock_guard lock(mutex_);
      fee_ = c.fee;
    }
    EXPECT_EQ(failure([&] { trader().place(c.order, "Buy"); }), c.sentence) << c.name;
  }
  EXPECT_EQ(auth_->prompts().size(), prompts);
  EXPECT_TRUE(requests("/order").empty());
  // The maker check comes before any request.
  EXPECT_EQ(requests("/fee-rate").size(), 2u);

  // A signature that does not recover to the wallet's address never leaves: here the record names
  // another address than its key's, and the order is made out to that address.
  WalletRecord mismatched = wallet_;
  mismatched.evmAddress = "0x0000000000000000000000000000000000000001";
  PolymarketTrader confused(*vault_, mismatched, client_, store_, [] { return kNow; });
  // Credentials under the false address spare this trader the sign-in, so the one queued password
  // goes to the order. Maker, record and fee all agree, which leaves the check of the finished
  // signature as the step that refuses.
  store_.add("pm.creds.0x0000000000000000000000000000000000000001", kCredentials.dump());
  {
    std::lock_guard lock(mutex_);
    fee_ = 0;
  }
  auth_->willAnswer(kPassword);
  EXPECT_EQ(failure([&] { confused.place(otherMaker, "Buy"); }), PolymarketTrader::selfCheckText);
  // Removed by hand, because `TearDown` clears the item of the wallet's real address only.
  store_.remove("pm.creds.0x0000000000000000000000000000000000000001");
  EXPECT_TRUE(requests("/order").empty());

  // A cancelled prompt sends nothing.
  {
    std::lock_guard lock(mutex_);
    fee_ = 0;
  }
  auth_->willCancel();
  EXPECT_THROW(trader().place(buy(), "Buy"), WalletError);
  EXPECT_TRUE(requests("/order").empty());
}

}  // namespace
}  // namespace brisel::wallet
