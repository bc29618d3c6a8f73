// The market data door against a local server: the request it sends, the status rule, the caps on
// size and depth, the lenient number reader, and the cache of GET answers (served unasked while
// fresh, revalidated with its validators, never read by a fresh request, trimmed to its budget).

#include "MarketFake.h"

#include "platform/Hex.h"
#include "platform/crypto/Digest.h"
#include "support/TempHome.h"
#include "wallet/market/MarketError.h"
#include "wallet/market/MarketHTTP.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace brisel::wallet {
namespace {

using Answer = test::MarketFake::Answer;

// Runs `f` and turns the outcome into text that a test can compare. A MarketError gives its own
// message, while another std::exception gets "other: " in front, so an unexpected exception type
// cannot pass for a MarketError that carries the same words. Handlers are tried in order, which is
// why the MarketError one comes first.
std::string failure(const std::function<void()>& f) {
  try {
    f();
  } catch (const MarketError& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("other: ") + e.what();
  }
  return "(no error)";
}

TEST(MarketNumbers, ReadDecimalTextAndJSONNumbersOnly) {
  struct Case {
    JSON value;
    std::optional<double> expected;
  };
  // Text must be a number from its first to its last character, so " 1", "1 " and "1.2.3" give
  // nothing. "1e999" is well formed but lies beyond the largest double (about 1.8e308) and also
  // gives nothing instead of infinity. 18446744073709551615 is 2^64 - 1, which a double cannot
  // hold; both columns round to 2^64, so they compare equal.
  const std::vector<Case> cases{
      {"0.0123", 0.0123},
      {"1e3", 1000},
      {"-2.5", -2.5},
      {"+4", 4},
      {"42", 42},
      {".5", 0.5},
      {"", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.2.3", std::nullopt},
      {"0x10", std::nullopt},
      {"NaN", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"-Infinity", std::nullopt},
      {"1e999", std::nullopt},
      {"1e", std::nullopt},
      {"e3", std::nullopt},
      {"--1", std::nullopt},
      {"1,5", std::nullopt},
      {3, 3.0},
      {-7, -7.0},
      {2.25, 2.25},
      {18446744073709551615ULL, 18446744073709551615.0},
      {true, std::nullopt},
      {false, std::nullopt},
      {nullptr, std::nullopt},
      {JSON::array({1}), std::nullopt},
      {JSON::object(), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MarketHTTP::num(&c.value), c.expected) << c.value.dump();
  }
  // A null pointer and an absent key both read as no number, so a caller need not look for the
  // field first.
  EXPECT_EQ(MarketHTTP::num(nullptr), std::nullopt);
  EXPECT_EQ(MarketHTTP::num(JSON{{"a", "1"}}, "b"), std::nullopt);
  EXPECT_EQ(MarketHTTP::num(JSON{{"a", "1"}}, "a"), 1.0);
}

// Tests of a door that is given no cache folder. GoogleTest builds a new fixture for each test, so
// the fake's record starts empty every time.
class MarketDoor : public ::testing::Test {
 protected:
  MarketHTTP door(std::size_t maxAnswerBytes = MarketHTTP::defaultMaxAnswerBytes) {
    return MarketHTTP(MarketHTTP::Options{.maxAnswerBytes = maxAnswerBytes});
  }
  test::MarketFake fake_;
};

TEST_F(MarketDoor, PostsJSONBodiesAndGetsWithoutOne) {
  fake_.respondWith([](const auto&) { return Answer{200, R"({"ok":true})"}; });
  const MarketHTTP http = door();
  // The second argument picks the method: a body makes it a POST, nullopt a GET. The last one asks
  // for a fresh read.
  EXPECT_EQ(http.data(fake_.url("/info"), std::string(R"({"type":"l2Book"})"), true), R"({"ok":true})");
  EXPECT_EQ(http.data(fake_.url("/markets?limit=40"), std::nullopt, true), R"({"ok":true})");
  const auto requests = fake_.requests();
  // An assertion, not an expectation, because the lines below index into the list.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].raw, R"({"type":"l2Book"})");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].header("Accept"), "application/json");
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].query, "limit=40");
  EXPECT_EQ(requests[1].raw, "");
  // The fake's header() gives "" for a header that was not sent, so this expects a GET without a
  // content type.
  EXPECT_EQ(requests[1].header("Content-Type"), "");
  EXPECT_EQ(requests[1].header("Accept"), "application/json");
}

TEST_F(MarketDoor, OnlyTwoHundredsAnswer) {
  const MarketHTTP http = door();
  // 200 and 299 are the two ends of the accepted range. 204 means no content, so it is answered
  // with an empty body, and that must not count as a failure.
  for (const int status : {200, 201, 204, 299}) {
    fake_.respondWith([status](const auto&) { return Answer{status, status == 204 ? "" : "[]"}; });
    EXPECT_NO_THROW(http.data(fake_.url("/x"), std::nullopt, true)) << status;
  }
  // A 304 is a failure here because the request was not a revalidation: there is no copy whose
  // body it could confirm.
  for (const int status : {301, 304, 404, 429, 500, 503}) {
    fake_.respondWith([status](const auto&) { return Answer{status, "[]"}; });
    EXPECT_EQ(failure([&] { http.data(fake_.url("/x"), std::nullopt, true); }),
              "The server answered " + std::to_string(status));
  }
  // failure() keeps just the message, so kind and status need a catch of their own. The "{}" body
  // makes this a POST, which shows the status rule on that method too.
  try {
    fake_.respondWith([](const auto&) { return Answer{429, "slow down"}; });
    http.data(fake_.url("/x"), "{}", true);
    FAIL();
  } catch (const MarketError& e) {
    EXPECT_EQ(e.kind(), MarketError::Kind::http);
    EXPECT_EQ(e.status(), 429);
  }
}

TEST_F(MarketDoor, RefusesWhatIsNotAURLAndAnswersOverTheCap) {
  const MarketHTTP http = door(1024);
  for (const std::string url : {"", "not a url", "ftp://127.0.0.1/x", "/info"}) {
    EXPECT_EQ(failure([&] { http.data(url, std::nullopt, true); }), "Unexpected response") << url;
  }
  // The bad URLs were refused without a request reaching the fake.
  EXPECT_TRUE(fake_.requests().empty());
  // The body is 2002 bytes against a cap of 1024; the next one, at 1002, passes. Spaces inside
  // brackets are valid JSON, so size is the one thing that differs between the two.
  fake_.respondWith([](const auto&) { return Answer{200, "[" + std::string(2000, ' ') + "]"}; });
  EXPECT_EQ(failure([&] { http.data(fake_.url("/big"), std::nullopt, true); }), "Unexpected response");
  fake_.respondWith([](const auto&) { return Answer{200, "[" + std::string(1000, ' ') + "]"}; });
  EXPECT_NO_THROW(http.data(fake_.url("/big"), std::nullopt, true));
}

TEST_F(MarketDoor, CapsJSONDepthAndPassesTheReadersOwnErrorOn) {
  const MarketHTTP http = door();
  // nested(2) is "[[]]", two levels deep. The limit itself is allowed and one level more is
  // refused.
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_NO_THROW(http.decode(nested(MarketHTTP::defaultMaxDepth)));
  EXPECT_EQ(failure([&] { http.decode(nested(MarketHTTP::defaultMaxDepth + 1)); }), "Unexpected response");
  // At this depth a reader that recursed once per level could run out of stack, so the refusal has
  // to come before that.
  EXPECT_EQ(failure([&] { http.decode(nested(100000)); }), "Unexpected response");
  // Broken JSON surfaces as the JSON library's own exception and not as a MarketError, so code
  // that calls decode has to expect both.
  EXPECT_THROW(http.decode("{\"a\":"), nlohmann::json::parse_error);
}

// ---- the cache of GET answers ----

class MarketCache : public ::testing::Test {
 protected:
  // Each call makes a new MarketHTTP over the same folder in the temporary home. Its clock reads
  // now_ through `this`, so a test ages copies by moving now_ instead of waiting, and the door
  // must not outlive the fixture.
  MarketHTTP door(std::size_t bytes = MarketHTTPCache::defaultBytes) {
    return MarketHTTP(MarketHTTP::Options{.cacheFolder = home_.cacheHome() / "market-http",
                                          .cacheBytes = bytes,
                                          .now = [this] { return now_; }});
  }
  // Requests that reached the fake so far. A read that leaves this unchanged was answered from a
  // copy.
  std::size_t asked() const { return fake_.requests().size(); }

  brisel::test::TempHome home_;
  platform::Date now_ = platform::Date::fromUnix(1'800'000'000);
  test::MarketFake fake_;
};

TEST_F(MarketCache, ServesAFreshCopyUnaskedWhileFreshAlwaysAsks) {
  int version = 0;
  fake_.respondWith([&](const auto&) {
    // Every answer has a different number, so a body tells which request it came from.
    ++version;
    return Answer{200, "[" + std::to_string(version) + "]", {{"Cache-Control", "public, max-age=60"}}};
  });
  const MarketHTTP http = door();
  const std::string url = fake_.url("/pools");
  EXPECT_EQ(http.data(url, std::nullopt, false), "[1]");
  // One second short of max-age=60, so the copy still counts as fresh.
  now_ = now_.adding(59);
  EXPECT_EQ(http.data(url, std::nullopt, false), "[1]");
  EXPECT_EQ(asked(), 1u);
  // A fresh read never takes the copy.
  EXPECT_EQ(http.data(url, std::nullopt, true), "[2]");
  EXPECT_EQ(asked(), 2u);
  // Past its lifetime the copy is asked for again (it has no validators).
  now_ = now_.adding(2);
  // The first copy is now 59 + 2 = 61 seconds old. Had the fresh read's "[2]" been stored, it
  // would be 2 seconds old and be served here; "[3]" shows that it was not.
  EXPECT_EQ(http.data(url, std::nullopt, false), "[3]");
  EXPECT_EQ(asked(), 3u);
  // Another URL is another copy; a POST is never cached.
  EXPECT_EQ(http.data(url + "?a=1", std::nullopt, false), "[4]");
  // The copy "[3]" of this same URL is still fresh, so "[5]" shows that a POST does not read a
  // GET's copy either.
  EXPECT_EQ(http.data(url, "{}", false), "[5]");
  EXPECT_EQ(http.data(url, "{}", false), "[6]");
}

TEST_F(MarketCache, RevalidatesWithETagAndLastModified) {
  const std::string etag = "\"v1\"";
  const std::string date = "Wed, 01 Jan 2026 00:00:00 GMT";
  // Answers 304 just when the validator comes back exactly as it was given out. "no-cache" lets
  // the copy be kept but asks for a check before each use; "/dated" names no lifetime at all, and
  // its copy is checked each time too.
  fake_.respondWith([&](const test::MarketFake::Request& r) {
    if (r.path == "/etag") {
      if (r.header("If-None-Match") == etag) return Answer{304, "", {{"Cache-Control", "max-age=0"}}};
      return Answer{200, "[\"etag\"]", {{"ETag", etag}, {"Cache-Control", "no-cache"}}};
    }
    if (r.header("If-Modified-Since") == date) return Answer{304, ""};
    return Answer{200, "[\"dated\"]", {{"Last-Modified", date}}};
  });
  const MarketHTTP http = door();
  for (const std::string path : {"/etag", "/dated"}) {
    const std::string url = fake_.url(path);
    const auto body = http.data(url, std::nullopt, false);
    EXPECT_EQ(http.data(url, std::nullopt, false), body);
    EXPECT_EQ(http.data(url, std::nullopt, false), body);
  }
  const auto requests = fake_.requests();
  ASSERT_EQ(requests.size(), 6u);  // every read asks, but only the first one is sent the body
  EXPECT_EQ(requests[0].header("If-None-Match"), "");
  EXPECT_EQ(requests[1].header("If-None-Match"), etag);
  // The 304 before this one carried no ETag, so the validator stored with the copy has to survive
  // a revalidation that does not repeat it.
  EXPECT_EQ(requests[2].header("If-None-Match"), etag);
  EXPECT_EQ(requests[3].header("If-Modified-Since"), "");
  EXPECT_EQ(requests[4].header("If-Modified-Since"), date);
  // A 304 with a lifetime makes the copy fresh again.
  fake_.respondWith([&](const auto&) { return Answer{304, "", {{"Cache-Control", "max-age=100"}}}; });
  // The fake now answers everything with an empty 304, so the body can come from nowhere but the
  // copy. The first read is the seventh request; its max-age=100 then covers the second read, as
  // now_ has not moved.
  const std::string url = fake_.url("/etag");
  EXPECT_EQ(http.data(url, std::nullopt, false), "[\"etag\"]");
  EXPECT_EQ(http.data(url, std::nullopt, false), "[\"etag\"]");
  EXPECT_EQ(fake_.requests().size(), 7u);
}

TEST_F(MarketCache, KeepsNothingItMayNotKeep) {
  int version = 0;
  // Captured by reference below, so assigning to it changes the next answer's header without a new
  // responder.
  std::string control = "max-age=600";
  fake_.respondWith([&](const auto&) {
    ++version;
    return Answer{200, "[" + std::to_string(version) + "]", {{"Cache-Control", control}}};
  });
  const MarketHTTP http = door();
  const std::string url = fake_.url("/list");
  EXPECT_EQ(http.data(url, std::nullopt, false), "[1]");
  EXPECT_EQ(http.data(url, std::nullopt, true), "[2]");
  // The fresh read got "[2]" but did not replace the copy, which is still within its 600 seconds.
  EXPECT_EQ(http.data(url, std::nullopt, false), "[1]");
  // A no-store answer (from a fresh read or not) is not kept, and it drops the copy before it.
  control = "no-store";
  // One second past the lifetime, so that the next read asks and meets the no-store answer.
  now_ = now_.adding(601);
  EXPECT_EQ(http.data(url, std::nullopt, false), "[3]");
  EXPECT_EQ(http.data(url, std::nullopt, false), "[4]");
  // Neither a lifetime nor a validator: nothing to serve later.
  control = "";
  EXPECT_EQ(http.data(url, std::nullopt, false), "[5]");
  EXPECT_EQ(http.data(url, std::nullopt, false), "[6]");
  // Failures are never kept.
  fake_.respondWith([](const auto&) { return Answer{500, "[]", {{"Cache-Control", "max-age=600"}}}; });
  EXPECT_EQ(failure([&] { http.data(url, std::nullopt, false); }), "The server answered 500");
  // A kept 500 would show up here as an ordinary "[]" instead of a second error.
  EXPECT_EQ(failure([&] { http.data(url, std::nullopt, false); }), "The server answered 500");
}

TEST_F(MarketCache, DropsTheOldestCopiesPastItsBudget) {
  fake_.respondWith([](const test::MarketFake::Request& r) {
    return Answer{200, "[\"" + r.path + std::string(1000, 'x') + "\"]", {{"Cache-Control", "max-age=600"}}};
  });
  // Each body is 1006 bytes (a two-character path, 1000 x's and four of punctuation). Two make
  // 2012, which leaves 588 for what is stored beside them; three make 3018 and exceed the budget.
  const MarketHTTP http = door(2600);  // two copies fit, not three
  const auto read = [&](const std::string& path) { return http.data(fake_.url(path), std::nullopt, false); };
  // A copy's file is named after the SHA-256 of the whole URL, origin included.
  const auto file = [&](const std::string& path) {
    return home_.cacheHome() / "market-http" /
           (platform::hexEncode(platform::sha256(platform::asBytes(fake_.url(path)))) + ".answer");
  };
  read("/b");
  read("/a");
  ASSERT_TRUE(std::filesystem::exists(file("/a")));
  // /a is made the oldest copy, though it was written last.
  const auto now = std::filesystem::file_time_type::clock::now();
  // Trimming goes by the files' modification times and not by now_, so the test sets them
  // directly, on the clock that last_write_time takes.
  std::filesystem::last_write_time(file("/a"), now - std::chrono::hours(2));
  std::filesystem::last_write_time(file("/b"), now - std::chrono::hours(1));
  read("/c");
  EXPECT_FALSE(std::filesystem::exists(file("/a")));
  EXPECT_TRUE(std::filesystem::exists(file("/b")));
  EXPECT_TRUE(std::filesystem::exists(file("/c")));
  const auto before = fake_.requests().size();
  read("/b");
  read("/c");
  EXPECT_EQ(fake_.requests().size(), before);
  // Comes last because it stores /a again, which can push out another copy.
  read("/a");
  EXPECT_EQ(fake_.requests().size(), before + 1);
}

TEST_F(MarketCache, AnAnswerLargerThanTheBudgetIsNotKept) {
  // The body alone is 5004 bytes against a budget of 4096, so both reads have to ask.
  fake_.respondWith([](const auto&) {
    return Answer{200, "[\"" + std::string(5000, 'y') + "\"]", {{"Cache-Control", "max-age=600"}}};
  });
  const MarketHTTP http = door(4096);
  http.data(fake_.url("/huge"), std::nullopt, false);
  http.data(fake_.url("/huge"), std::nullopt, false);
  EXPECT_EQ(fake_.requests().size(), 2u);
}

TEST_F(MarketCache, APictureCacheKeepsEveryAnswerAndServesItAtAnyAge) {
  const auto folder = home_.cacheHome() / "logos";
  // Used directly, with no door or server: the URLs serve just as keys.
  MarketHTTPCache cache(
      folder, 4096, [this] { return now_; }, MarketHTTPCache::Policy::anyAge);
  const auto head = [](std::vector<platform::HttpHeader> headers) {
    platform::HttpResponseHead h;
    h.status = 200;
    h.headers = std::move(headers);
    return h;
  };
  cache.store("https://a.test/plain.png", head({}), "plain");
  cache.store("https://a.test/nocache.png", head({{"Cache-Control", "no-cache"}}), "nocache");
  // With an Age of 5 against a max-age of 1, this answer is past its lifetime on arrival, yet
  // anyAge must still call it fresh. The no-store below is the one directive here that keeps an
  // answer out.
  cache.store("https://a.test/short.png", head({{"Cache-Control", "max-age=1"}, {"Age", "5"}}), "short");
  cache.store("https://a.test/nostore.png", head({{"Cache-Control", "no-store"}}), "nostore");
  now_ = now_.adding(365 * 86400);
  for (const char* name : {"plain", "nocache", "short"}) {
    const auto kept = cache.find(std::string("https://a.test/") + name + ".png");
    ASSERT_TRUE(kept) << name;
    EXPECT_TRUE(kept->fresh) << name;
    EXPECT_EQ(kept->body, name);
  }
  EXPECT_FALSE(cache.find("https://a.test/nostore.png"));

  // The budget holds as copies are added and written over, and the oldest go first.
  const auto bytes = [&] {
    std::uintmax_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) total += entry.file_size();
    return total;
  };
  // Twelve stores over six names: from i = 6 on each one overwrites a file, 0.png growing from 600
  // to 606 bytes, so the budget is checked for replacements as well as additions.
  for (int i = 0; i < 12; ++i) {
    cache.store("https://a.test/" + std::to_string(i % 6) + ".png", head({}), std::string(600 + i, 'z'));
    EXPECT_LE(bytes(), 4096u) << i;
  }
  EXPECT_TRUE(cache.find("https://a.test/5.png"));
  EXPECT_FALSE(cache.find("https://a.test/plain.png"));
  // A second cache on the folder (the next run) counts what is there.
  MarketHTTPCache again(
      folder, 2048, [this] { return now_; }, MarketHTTPCache::Policy::anyAge);
  // This cache has made no stores of its own, so it must take the files left by the first one into
  // account. Its newest copy has to survive the trimming.
  again.store("https://a.test/next.png", head({}), "next");
  EXPECT_LE(bytes(), 2048u);
  EXPECT_TRUE(again.find("https://a.test/next.png"));
}

}  // namespace
}  // namespace brisel::wallet
