// Absolute URLs through libcurl's parser: parts, building without reaching into other parts, and
// clear refusals.
#include "platform/Url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brisel::platform {
namespace {

// Url::parse throws on refusal, so a rejected row ends this test with an exception instead of
// showing up as a mismatch in one part.
TEST(Url, ReadsEveryPart) {
  struct Case {
    std::string text;
    std::string scheme, host;
    std::optional<int> port;
    int effectivePort;
    std::string path;
    std::optional<std::string> query;
  };
  // The scheme comes back in lower case but the host keeps its spelling, and an empty path reads
  // as "/". User and password stay out of the host, IPv6 brackets are dropped, and the query
  // excludes both "?" and the fragment.
  const std::vector<Case> cases = {
      {"https://api.example.com/v1", "https", "api.example.com", std::nullopt, 443, "/v1", std::nullopt},
      {"HTTP://Example.com", "http", "Example.com", std::nullopt, 80, "/", std::nullopt},
      {"https://127.0.0.1:8443/a/b?x=1&y", "https", "127.0.0.1", 8443, 8443, "/a/b", "x=1&y"},
      {"https://user:pw@rpc.example.org:8545/v1?k#frag", "https", "rpc.example.org", 8545, 8545, "/v1", "k"},
      {"http://[::1]:8545", "http", "::1", 8545, 8545, "/", std::nullopt},
  };
  for (const auto& c : cases) {
    const Url url = Url::parse(c.text);
    EXPECT_EQ(url.scheme(), c.scheme) << c.text;
    EXPECT_EQ(url.host(), c.host) << c.text;
    EXPECT_EQ(url.port(), c.port) << c.text;
    EXPECT_EQ(url.effectivePort(), c.effectivePort) << c.text;
    EXPECT_EQ(url.path(), c.path) << c.text;
    EXPECT_EQ(url.query(), c.query) << c.text;
    EXPECT_TRUE(url.isHttp()) << c.text;
  }
}

TEST(Url, RefusesWhatIsNotAnAbsoluteUrlWithAHost) {
  const std::vector<std::string> refused = {"",
                                            "example.com/v1",
                                            "/v1/models",
                                            "https://",
                                            "https:///path",
                                            "file:///tmp/x",
                                            "https://exa mple.com/",
                                            "https://example.com:99999/",
                                            "https://example.com:port/",
                                            "ht tp://example.com",
                                            std::string("https://a\0b.com", 15),
                                            "https://a.com/\r\nHost: b"};
  for (const auto& bad : refused) {
    EXPECT_FALSE(Url::tryParse(bad)) << bad;
    // Both entry points must agree: tryParse comes back empty where parse throws, and ADD_FAILURE
    // is reached only if parse returned normally.
    try {
      (void)Url::parse(bad);
      ADD_FAILURE() << bad;
    } catch (const UrlError& error) {
      // The message is the same for every row, so it does not repeat the rejected text.
      EXPECT_EQ(std::string(error.what()), "The address is not a valid absolute URL with a host.");
    }
  }
}

TEST(Url, BuildsFromAHostSettingAndNothingMore) {
  EXPECT_EQ(Url::from("https", "api.example.com", "/v1").string(), "https://api.example.com/v1");
  EXPECT_EQ(Url::from("https", "127.0.0.1:8443", "/v1").port(), 8443);
  // A setting that tries to bring its own path, query, user or fragment along is refused.
  for (const char* authority : {"", "evil.example/x", "evil.example?x=", "user@api.example.com",
                                "evil.example#", "a.com:1/..", "a b.com", "a.com\\x"}) {
    EXPECT_THROW((void)Url::from("https", authority, "/v1"), UrlError) << authority;
  }
  // A path needs its leading slash; simply joined on, "v1" would run into the host as
  // "api.example.comv1".
  EXPECT_THROW((void)Url::from("https", "api.example.com", "v1"), UrlError);
  EXPECT_THROW((void)Url::from("", "api.example.com"), UrlError);
}

TEST(Url, AppendedSegmentsAndItemsStayInTheirPart) {
  Url url = Url::parse("https://api.example.com/v1/signature");
  // The whole text becomes one segment: its slashes turn into %2F, so the dots cannot climb out of
  // /v1/signature, and "?" and "#" cannot open a query or fragment.
  url.appendPathSegment("../../admin?x=1#y/z");
  url.appendQueryItem("signing_algo", "ecdsa").appendQueryItem("model", "Qwen/Qwen3 8B&x=y");
  EXPECT_EQ(url.string(),
            "https://api.example.com/v1/signature/..%2F..%2Fadmin%3Fx%3D1%23y%2Fz"
            "?signing_algo=ecdsa&model=Qwen%2FQwen3%208B%26x%3Dy");
  EXPECT_EQ(url.host(), "api.example.com");
  // Reading the items back undoes the encoding, so the "&" and "=" inside the model value do not
  // split it into further items.
  EXPECT_EQ(url.queryItems(), (std::vector<std::pair<std::string, std::string>>{
                                  {"signing_algo", "ecdsa"}, {"model", "Qwen/Qwen3 8B&x=y"}}));
  // A copy is its own URL.
  Url copy = url;
  copy.appendQueryItem("more", "1");
  EXPECT_NE(copy, url);
  // An item without "=" has an empty value, and one that starts with "=" keeps its empty name.
  EXPECT_EQ(Url::parse("https://h/?a=%41&b&=c").queryItems(),
            (std::vector<std::pair<std::string, std::string>>{{"a", "A"}, {"b", ""}, {"", "c"}}));
}

TEST(Url, ResolvesALocationAgainstItself) {
  const Url base = Url::parse("https://a.test:8443/logos/x/b.png?q=1");
  struct Case {
    const char* reference;
    const char* resolved;  // "" when none
  };
  // "c.png" replaces only b.png, and the base's q=1 is not carried over. "//other.test/z.png"
  // inherits just the scheme, so port 8443 goes too. An empty reference gives no result rather
  // than the base.
  for (const Case& c : std::vector<Case>{
           {"c.png", "https://a.test:8443/logos/x/c.png"},
           {"/top.png", "https://a.test:8443/top.png"},
           {"../up.png?v=2", "https://a.test:8443/logos/up.png?v=2"},
           {"//other.test/z.png", "https://other.test/z.png"},
           {"http://plain.test/p.png", "http://plain.test/p.png"},
           {"https:///nohost", ""},
           {"", ""},
       }) {
    const auto resolved = base.resolved(c.reference);
    EXPECT_EQ(resolved ? resolved->string() : "", c.resolved) << c.reference;
  }
  EXPECT_EQ(base.string(), "https://a.test:8443/logos/x/b.png?q=1");  // the base is untouched
}

TEST(Url, PercentEncodingKeepsOnlyUnreservedBytes) {
  EXPECT_EQ(percentEncoded("aZ09-._~"), "aZ09-._~");
  // Encoding works byte by byte with upper-case digits, so the two-byte é becomes %C3%A9. A space
  // is %20, never "+", and a real plus becomes %2B.
  EXPECT_EQ(percentEncoded(" /?#&=+%\xC3\xA9"), "%20%2F%3F%23%26%3D%2B%25%C3%A9");
  EXPECT_EQ(percentEncoded(""), "");
}

}  // namespace
}  // namespace brisel::platform
