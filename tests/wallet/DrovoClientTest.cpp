// The Drovo client against a local stand-in of the service: what goes on the wire (address, query,
// headers, body), how answers and error statuses come back, the user's sentences and the route
// minimum, the partner token in force, the token list with its cache, and the date reader.

#include "DrovoFake.h"
#include "core/json/SafeJSON.h"
#include "core/tools/Secrets.h"
#include "platform/AtomicFile.h"
#include "platform/UserDefaults.h"
#include "support/OwnKeyring.h"
#include "support/TempHome.h"
#include "wallet/WalletError.h"
#include "wallet/intents/Drovo.h"
#include "wallet/intents/IntentsTokenCache.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace brisel::wallet {
namespace {

using test::DrovoFake;

// Runs f and returns the text of the exception it throws. A call that doesn't throw gives "(no
// error)", so a missing failure shows up as a plain mismatch in the comparison.
std::string text(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(DrovoClient, RequestsCarryTheirAddressQueryHeadersAndSortedBody) {
  DrovoFake fake;
  // An empty token is no token.
  const Drovo anonymous = fake.client(std::string());
  EXPECT_FALSE(anonymous.authenticated());
  anonymous.request("v0/echo", "GET", {}, std::nullopt);
  // seen(path) gives the recorded requests for that path in the order they came, which is what
  // lets the checks below index them.
  auto seen = fake.seen("/v0/echo");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].query, "");  // no "?" for an empty query
  EXPECT_FALSE(seen[0].authorization);

  const Drovo partner = fake.client("jwt-1");
  EXPECT_TRUE(partner.authenticated());
  // The three calls cover a memo that is absent, empty, and full of characters with a meaning in a
  // query. Escaping turns the "&" into %26 and the "/" into %2F; a raw "&" would end the address
  // and begin another parameter.
  partner.status("0xabc", std::nullopt);
  partner.status("0xabc", std::string());
  partner.status("a b&c", std::string("m/1"));
  seen = fake.seen("/v0/status");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].query, "depositAddress=0xabc");
  EXPECT_EQ(seen[1].query, "depositAddress=0xabc&depositMemo=");  // an empty memo is still sent
  EXPECT_EQ(seen[2].query, "depositAddress=a%20b%26c&depositMemo=m%2F1");
  EXPECT_EQ(seen[0].authorization, "Bearer jwt-1");

  partner.submitDeposit("0xhash", "0xdep", std::nullopt, std::nullopt);
  // The last two arguments are the sender account and the memo. As in the query, an absent one
  // leaves its key out while an empty memo is sent as "". Keys go out in alphabetical order
  // whatever the order of the arguments, so the body can be compared as text.
  partner.submitDeposit("0xhash", "dep.vesk", std::string("me.vesk"), std::string());
  seen = fake.seen("/v0/deposit/submit");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].body, R"({"depositAddress":"0xdep","txHash":"0xhash"})");
  EXPECT_EQ(seen[0].contentType, "application/json");
  EXPECT_EQ(seen[1].body,
            R"({"depositAddress":"dep.vesk","memo":"","txHash":"0xhash","veskSenderAccount":"me.vesk"})");
}

TEST(DrovoClient, ABodyThatCantBeWrittenIsRefusedBeforeAnythingIsSent) {
  DrovoFake fake;
  JSON body = JSON::object();
  // JSON has no form for NaN, so this body can't be written.
  body["x"] = std::nan("");
  EXPECT_EQ(text([&] { fake.client().request("v0/echo", "POST", {}, body); }),
            "Couldn't encode the request.");
  // Without a path, seen() covers all requests: the failure must come before the network is
  // touched.
  EXPECT_TRUE(fake.seen().empty());
}

TEST(DrovoClient, ErrorStatusesBecomeTheirSentences) {
  // `message` is the service's own text, or "HTTP" and the status when the body has no string
  // under "message". `sentence` is what the user reads, and what() must return the same.
  struct Case {
    int status;
    std::string body;
    std::string message;
    std::string sentence;
  };
  // Status and wording both count. A 401 about a partner key gets its own sentence, while a plain
  // "Unauthorized" passes through unchanged. "no route found, liquidity too low" also contains
  // "too low" and must still give the sentence about the missing route, not the one about a small
  // amount.
  const std::vector<Case> cases = {
      {400, R"({"message":"Amount is too low, try at least 1500000"})",
       "Amount is too low, try at least 1500000",
       "That amount is too small for this route. Try a little more."},
      {401, R"({"message":"confidential swaps require a partner key"})",
       "confidential swaps require a partner key",
       "Confidential swaps need a Drovo partner key. Add one in Settings."},
      {401, R"({"message":"Unauthorized"})", "Unauthorized", "Unauthorized"},
      {429, "", "HTTP 429", "Drovo is busy. Try again in a moment."},
      {404, R"({"message":"Not found"})", "Not found", "Drovo doesn't know this deposit."},
      {500, R"({"message":42})", "HTTP 500", "HTTP 500"},
      {500, R"({})", "HTTP 500", "HTTP 500"},
      {400, R"({"message":"no route found, liquidity too low"})", "no route found, liquidity too low",
       "No route for this pair right now. Try a larger or smaller amount, or another token."},
      {400, R"({"message":"Failed to get quote"})", "Failed to get quote",
       "No solver quoted this route right now. Try another amount or token."},
  };
  DrovoFake fake;
  const Drovo drovo = fake.client();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // Sets the answer for the next request, so each case makes exactly one.
    fake.failNext(c.status, c.body);
    try {
      drovo.request("v0/echo", "GET", {}, std::nullopt);
      // Reached when the request returned normally; without this line a client that swallowed the
      // error would pass.
      ADD_FAILURE() << "no error";
    } catch (const DrovoError& e) {
      EXPECT_EQ(e.status(), c.status);
      EXPECT_EQ(e.message(), c.message);
      EXPECT_EQ(e.errorDescription(), c.sentence);
      EXPECT_STREQ(e.what(), c.sentence.c_str());
    }
  }
  // A success without a body is JSON null for the caller, not an error.
  fake.failNext(200, "");
  // The loop used up its failures, so this request meets the bodiless 200 set just above.
  EXPECT_TRUE(drovo.request("v0/echo", "GET", {}, std::nullopt).is_null());
}

TEST(DrovoClient, TheRouteMinimumAndItsSentence) {
  // `minimum` is the number in the token's smallest units as read from the message; `text` is the
  // sentence after shifting it by `decimals`. Either can be none, and a minimum can exist without
  // a sentence.
  struct Case {
    std::string message;
    std::optional<UInt128> minimum;
    int decimals;
    std::string symbol;
    std::optional<std::string> text;
  };
  // 1500000 with 6 decimals is 1.5; with 18 it is 0.0000000000015, shown as 0.000001, the same
  // text that 10^12 units give exactly. Reading stops at the first non-digit, so "12abc" is 12,
  // and the phrase matches in capitals too. The long run of nines doesn't fit 128 bits and gives
  // no minimum. The largest 64-bit value and negative decimals keep the minimum but get no
  // sentence.
  const std::vector<Case> cases = {
      {"Amount is too low, try at least 1500000", 1500000, 6, "USDC",
       "The minimum for this route is 1.5 USDC."},
      {"Amount is too low, try at least 1500000", 1500000, 18, "ETH",
       "The minimum for this route is 0.000001 ETH."},
      {"try at least 12abc", 12, 0, "X", "The minimum for this route is 12 X."},
      {"TRY AT LEAST 7", 7, 2, "X", "The minimum for this route is 0.07 X."},
      {"try at least", std::nullopt, 6, "X", std::nullopt},
      {"try at least 999999999999999999999999999999999999999999", std::nullopt, 6, "X", std::nullopt},
      {"try at least 18446744073709551615", UInt128(UINT64_MAX), 6, "X", std::nullopt},
      {"try at least 5", 5, -1, "X", std::nullopt},
      {"try at least 1000000000000", 1000000000000, 18, "ETH", "The minimum for this route is 0.000001 ETH."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const DrovoError error(400, c.message);
    EXPECT_EQ(error.minimum(), c.minimum);
    EXPECT_EQ(error.minimumText(c.decimals, c.symbol), c.text);
  }
}

TEST(DrovoClient, DatesReadInTheInternetFormOnly) {
  const auto noon = Drovo::date("2025-06-01T12:00:00Z");
  ASSERT_TRUE(noon);
  EXPECT_EQ(noon->unixSeconds(), 1748779200.0);
  // A quarter second is exact in binary, so the fraction can be compared with plain equality.
  EXPECT_EQ(Drovo::date("2025-06-01T12:00:00.250Z")->unixSeconds(), 1748779200.25);
  // The offset is subtracted: 14:00 at +02:00 is the same instant as 12:00Z.
  EXPECT_EQ(Drovo::date("2025-06-01T14:00:00+02:00")->unixSeconds(), 1748779200.0);
  // Refused are a missing time, a space in place of the T, a missing zone, a day the month doesn't
  // have, a point with no digits after it, trailing text and empty input.
  for (const char* bad : {"2025-06-01", "2025-06-01 12:00:00", "2025-06-01T12:00:00", "2025-02-30T12:00:00Z",
                          "2025-06-01T12:00:00.Z", "2025-06-01T12:00:00Zjunk", ""}) {
    EXPECT_FALSE(Drovo::date(bad)) << bad;
  }
  // Milliseconds are written as three digits even when they are zero, so a whole second ends in
  // ".000Z".
  EXPECT_EQ(Drovo::dateText(platform::Date::fromUnix(1748779200.25)), "2025-06-01T12:00:00.250Z");
  EXPECT_EQ(Drovo::dateText(platform::Date::fromUnix(1748779200)), "2025-06-01T12:00:00.000Z");
}

TEST(DrovoClient, ExplorerLinksEndWithTheDepositAddress) {
  const auto link = Drovo::explorer("0xabc");
  ASSERT_TRUE(link);
  EXPECT_TRUE(link->ends_with("/transactions/0xabc"));
  // An address with a space gives no link at all rather than an escaped one.
  EXPECT_FALSE(Drovo::explorer("a b"));
}

TEST(DrovoClient, ThePartnerTokenInForce) {
  brisel::test::TempHome home;
  platform::UserDefaults defaults(home.configHome() / "Brisel" / "defaults.json");
  brisel::test::ownKeyring(defaults);
  // The environment outranks saved keys, as checked further down, so a value inherited from the
  // shell has to go before the first read.
  unsetenv("DROVO_JWT");
  core::Secrets::set(defaults, std::nullopt, Drovo::jwtDefaultsKey);
  EXPECT_EQ(Drovo::configuredJWT(defaults), std::nullopt);

  // A key left in the settings by an older version moves into the keychain.
  defaults.set(Drovo::jwtDefaultsKey, "old-key");
  EXPECT_EQ(Drovo::configuredJWT(defaults), "old-key");
  EXPECT_FALSE(defaults.value(Drovo::jwtDefaultsKey));
  EXPECT_EQ(core::Secrets::get(defaults, Drovo::jwtDefaultsKey), "old-key");
  // The settings no longer hold the key, so this second read has to find it in the keychain.
  EXPECT_EQ(Drovo::configuredJWT(defaults), "old-key");

  setenv("DROVO_JWT", "", 1);  // empty: skipped
  EXPECT_EQ(Drovo::configuredJWT(defaults), "old-key");
  // A non-empty variable wins although "old-key" is still saved.
  setenv("DROVO_JWT", "from-env", 1);
  EXPECT_EQ(Drovo::configuredJWT(defaults), "from-env");
  // Both the variable and the saved key have to go, or either would hide the built-in token in the
  // checks that follow.
  unsetenv("DROVO_JWT");
  core::Secrets::set(defaults, std::nullopt, Drovo::jwtDefaultsKey);

  // The build's own token serves only when the user saved none.
  core::Secrets::set(defaults, "built-in", Drovo::builtInJWTKey);
  EXPECT_EQ(Drovo::configuredJWT(defaults), "built-in");
  core::Secrets::set(defaults, "mine", Drovo::jwtDefaultsKey);
  EXPECT_EQ(Drovo::configuredJWT(defaults), "mine");
  core::Secrets::set(defaults, std::nullopt, Drovo::jwtDefaultsKey);
  // The user's key was removed just before, so the empty built-in entry is the only one left, and
  // it must not come back as an empty token.
  core::Secrets::set(defaults, "", Drovo::builtInJWTKey);  // empty: none
  EXPECT_EQ(Drovo::configuredJWT(defaults), std::nullopt);
  core::Secrets::set(defaults, std::nullopt, Drovo::builtInJWTKey);
}

// The token list through a cache on a clock the test moves.
class DrovoTokens : public ::testing::Test {
 protected:
  // The first token has both a price and a contract address. The second has a null price, no
  // address and a key the client doesn't know, so reading it covers the optional fields and
  // unknown input.
  void SetUp() override {
    fake.setTokens(R"([{"assetId":"a:1","decimals":6,"blockchain":"eth","symbol":"USDC","price":1,
                       "contractAddress":"0xa0b8"},{"assetId":"a:2","decimals":18,"blockchain":"eth",
                       "symbol":"ETH","price":null,"extra":true}])");
  }
  // Each call makes a cache with an empty memory copy over the same file, which is how the tests
  // play a restart. The clock reads `now` through this on each use, so moving `now` ages a cache
  // already made; the cache must not outlive the fixture.
  std::shared_ptr<IntentsTokenCache> cache() {
    return std::make_shared<IntentsTokenCache>(file, [this] { return now; });
  }
  // Counts the list requests that reached the service; an unchanged count means that a cache
  // answered.
  std::size_t fetches() const { return fake.seen("/v0/tokens").size(); }
  // Sets the file's modification time `age` seconds before the test clock.
  void age(double seconds) {
    const double at = now.unixSeconds() - seconds;
    timeval times[2];
    for (auto& t : times) {
      // The cast drops the fraction, so the file can come out up to a second older than asked,
      // never younger. An age of 599 stays under the 600 s limit and 600 reaches it.
      t.tv_sec = static_cast<time_t>(at);
      t.tv_usec = 0;
    }
    // A failed ASSERT returns from age() only; the calling test goes on, with the failure
    // recorded.
    ASSERT_EQ(::utimes(file.c_str(), times), 0);
  }

  brisel::test::TempHome home;
  DrovoFake fake;
  // Uses `home`, so it must be declared after it: members are initialized in the order of
  // declaration.
  std::filesystem::path file = home.cacheHome() / "Brisel" / IntentsTokenCache::fileName;
  // Starts at the real time because the file system stamps new files with it; a made-up start
  // would give a file just written a senseless age.
  platform::Date now = platform::Date::now();
};

TEST_F(DrovoTokens, AListIsFetchedOnceWhileFreshAndAgainWhenForced) {
  const Drovo drovo = fake.client(std::nullopt, cache());
  const auto list = drovo.tokens(false);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].contractAddress, "0xa0b8");
  EXPECT_EQ(list[0].price, 1.0);
  EXPECT_EQ(list[1].price, std::nullopt);
  EXPECT_EQ(list[1].contractAddress, std::nullopt);
  EXPECT_EQ(drovo.tokens(false), list);
  EXPECT_EQ(fetches(), 1u);
  // Forcing goes to the service although the copy is fresh, and restarts its 600 s. That is why
  // the list is still served 599 s later.
  drovo.tokens(true);
  EXPECT_EQ(fetches(), 2u);
  now = now.adding(599);
  drovo.tokens(false);
  EXPECT_EQ(fetches(), 2u);
  // Exactly 600 s is already expired. The file was written a moment after `now` was first taken,
  // so by this clock it would be just short of 600 s and could still answer if age() didn't set it
  // back.
  now = now.adding(1);
  age(600);  // the file, written by the fetch, expires with the memory copy
  drovo.tokens(false);
  EXPECT_EQ(fetches(), 3u);
  // Written without spaces, "price" and "contractAddress" left out when none.
  EXPECT_EQ(
      *platform::readFile(file),
      R"([{"assetId":"a:1","decimals":6,"blockchain":"eth","symbol":"USDC","price":1.0,"contractAddress":"0xa0b8"},)"
      R"({"assetId":"a:2","decimals":18,"blockchain":"eth","symbol":"ETH"}])");
}

TEST_F(DrovoTokens, TheFileServesANewProcessUntilItsOwnAgeRunsOut) {
  // The client and its cache are temporaries and end with this statement; only the file stays for
  // the cases below.
  fake.client(std::nullopt, cache()).tokens(false);
  ASSERT_EQ(fetches(), 1u);
  struct Case {
    double fileAge;
    bool fetched;
  };
  // The two sides of the limit: 599 s is still served, 600 s is fetched.
  for (const auto& c : std::vector<Case>{{599, false}, {600, true}}) {
    SCOPED_TRACE(c.fileAge);
    age(c.fileAge);
    // Counted anew in each round, so the check is on this round's requests and not on the sum.
    const auto before = fetches();
    fake.client(std::nullopt, cache()).tokens(false);  // a new process: an empty memory copy
    EXPECT_EQ(fetches() - before, c.fetched ? 1u : 0u);
  }
  // Read from a file 500 s old, the memory copy expires 100 s later, not 600 s after the read.
  age(500);
  const auto restarted = fake.client(std::nullopt, cache());
  const auto before = fetches();
  restarted.tokens(false);
  EXPECT_EQ(fetches(), before);
  // 500 s in the file and 100 s here make 600. Had the memory copy started its own 600 s at the
  // read, it would still answer and the count would stay the same.
  now = now.adding(100);
  age(600);  // the file expires with it
  restarted.tokens(false);
  EXPECT_EQ(fetches(), before + 1);
}

TEST_F(DrovoTokens, ABrokenFileIsRefetchedAndReplaced) {
  // Nothing has been fetched yet, so the cache folder may not exist, and ofstream doesn't create
  // folders.
  std::filesystem::create_directories(file.parent_path());
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the cache reads it.
  std::ofstream(file) << "{not json";
  fake.client(std::nullopt, cache()).tokens(false);
  EXPECT_EQ(fetches(), 1u);
  // Finding both tokens shows that the fetched list was written over the broken text, not just
  // returned.
  EXPECT_EQ(readJSON(*platform::readFile(file)).size(), 2u);
}

TEST_F(DrovoTokens, UnusableListsFailTheCallAndLeaveTheCache) {
  const auto shared = cache();
  const Drovo drovo = fake.client(std::nullopt, shared);
  drovo.tokens(false);
  // The file's bytes after a good fetch; each failed one must leave them exactly so.
  const auto written = platform::readFile(file);
  struct Case {
    std::string answer;
    std::string error;
  };
  // An empty list has its own error. The others are a token without decimals, an object where an
  // array belongs and a price given as text. A price may be null or absent, as in the fixture's
  // list, but not a string.
  const std::vector<Case> cases = {
      {"[]", "Drovo returned no tokens"},
      {R"([{"assetId":"a","blockchain":"eth","symbol":"X"}])",
       WalletError::badResponse("Drovo token list").what()},
      {R"({"assetId":"a"})", WalletError::badResponse("Drovo token list").what()},
      {R"([{"assetId":"a","decimals":6,"blockchain":"eth","symbol":"X","price":"1"}])",
       WalletError::badResponse("Drovo token list").what()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    fake.setTokens(c.answer);
    // Forced, because the good copy is still fresh and would answer without asking for the bad
    // list.
    EXPECT_EQ(text([&] { drovo.tokens(true); }), c.error);
    EXPECT_EQ(platform::readFile(file), written);
    EXPECT_EQ(drovo.tokens(false).size(), 2u);  // the memory copy too
  }
}

TEST_F(DrovoTokens, AnEmptyMemoryCopyStillConsultsTheFile) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "[]";
  // Ten seconds is well within the 600, so the file's age can't be the reason for an empty result.
  age(10);
  const auto list = cache()->fresh();
  // Tells "no fresh list" from "a fresh list with no tokens". The cache hands out the empty list
  // as it is; the refusal of an empty answer is seen in the client's tokens().
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->empty());
}

}  // namespace
}  // namespace brisel::wallet
