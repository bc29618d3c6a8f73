/*
 * Drives the cloud client, its settings and its failure texts against a local fake service and
 * freshly minted tokens. Fixture tests build a client whose API and attestation hosts point at the
 * fake, make calls, then compare the returned values with what the fake recorded, such as bodies,
 * bearer keys and nonces. Key and allowance tests work on a defaults file in a temporary home,
 * where stored values decide which key is handed out. The token tests need no server: they sign
 * claims, hand over a key set and a fixed time, and check both the verdict and its sentence.
 * Several tests change the fake or the defaults step by step, so the order of statements inside
 * them matters.
 */
#include "cloud/client/CloudSettings.h"
#include "cloud/client/VeskAICloud.h"
#include "cloud/support/FakeCloud.h"
#include "core/tools/Secrets.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "support/OwnKeyring.h"
#include "support/NodePeer.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>

namespace brisel::cloud {
namespace {

using nlohmann::json;
using KeyCheck = VeskAICloud::KeyCheck;

platform::Bytes bytes(const std::string& s) { return platform::Bytes(s.begin(), s.end()); }

class CloudClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs after the members are built and before the test body, so defaults already exists when
    // it is passed on.
    test::ownKeyring(defaults);
  }
  // Declaration order is construction order: defaults takes its path from home, and settings is
  // built on defaults, so neither can move above what it uses.
  test::TempHome home;
  platform::UserDefaults defaults{home.configHome() / "Brisel" / "defaults.json"};
  CloudSettings settings{defaults};
  test::FakeCloud fake;
  // Builds a client wired to this fixture's fake. The retry step scales the waits between
  // signature attempts: five attempts wait 1+2+3+4 = 10 steps, which is 6 seconds at the default
  // 600 ms, so a test that lets them run out should pass a small step.
  VeskAICloud cloud(std::chrono::milliseconds retry = std::chrono::milliseconds(600)) {
    VeskAICloud::Options o;
    o.endpoints.apiHost = fake.host();
    // Used for building links here, so a name that leads nowhere is enough.
    o.endpoints.consoleHost = "console.test";
    o.endpoints.nrasHost = fake.nrasHost();
    // Has to equal the iss claim in the fake's tokens exactly, otherwise a genuine token is
    // refused as coming from another issuer.
    o.endpoints.nrasIssuer = "https://" + fake.nrasHost();
    // The client trusts the fake's own roots, which is what lets its https connections to the fake
    // succeed.
    o.trustedRootsPEM = fake.trustedRootsPEM();
    o.signatureRetryStep = retry;
    return VeskAICloud(o);
  }
};

// Starts from an entry that qualifies and bends one property at a time, so a model missing from
// the result points to the rule that dropped it.
TEST(CloudModels, ListingKeepsOnlyReadyToolModelsDefaultFirst) {
  const json base = {{"owned_by", "veskai"}, {"supported_features", {"tools", "json"}}};
  const auto entry = [&](const std::string& id, json extra = json::object()) {
    json e = base;
    // update() replaces whole top-level values. An extra supported_features of just "json"
    // therefore removes "tools" instead of being merged with the base list.
    e["id"] = id;
    e.update(extra);
    return e;
  };
  const json listing = {
      {"data",
       {entry("zeta/z",
              {{"name", "Zeta"}, {"context_length", 32768}, {"pricing", {{"input", 0.5}, {"output", 1.5}}}}),
        entry("other/owner", {{"owned_by", "someone"}}), entry("no/owner", {{"owned_by", nullptr}}),
        entry("no/features", {{"supported_features", nullptr}}),
        entry("no/tools", {{"supported_features", {"json"}}}), entry("not/ready", {{"is_ready", false}}),
        entry("odd/ready", {{"is_ready", "no"}}), entry("image/only", {{"output_modalities", {"image"}}}),
        entry("x/Model-ABLITERATED"), entry("Qwen/Qwen3.8-27B"),
        entry("alpha/a", {{"context_length", 1.5}})}}};
  const auto models = VeskAICloud::teeModels(bytes(listing.dump()));
  std::vector<std::string> ids;
  for (const auto& m : models) ids.push_back(m.id);
  // The listing has zeta, odd, Qwen, alpha in that order, so the result is sorted, not passed
  // through. "odd/ready" stays because its is_ready is the string "no", and just a real false
  // excludes a model; leaving is_ready out is fine too. Null owners and null features drop the
  // entry without throwing.
  EXPECT_EQ(ids, (std::vector<std::string>{"Qwen/Qwen3.8-27B", "alpha/a", "odd/ready", "zeta/z"}));
  // Missing fields have fallbacks: the name becomes the id and prices become 0. A context_length
  // of 1.5 is not a whole number, so it also becomes 0 instead of being rounded.
  EXPECT_EQ(models[1], (VeskAICloud::Model{"alpha/a", "alpha/a", 0, 0, 0, true}));
  EXPECT_EQ(models[3], (VeskAICloud::Model{"zeta/z", "Zeta", 32768, 0.5, 1.5, true}));

  for (const std::string bad :
       {"", "[]", R"({"data":{}})", R"({"data":[1]})", R"({"data":[{"id":"a"}, 2]})"}) {
    // Unusable bodies, from no bytes at all to a list holding a number, give an empty list; an
    // exception would fail the test.
    EXPECT_TRUE(VeskAICloud::teeModels(bytes(bad)).empty()) << bad;
  }
}

// A host setting is either taken whole, with its port, or ignored whole in favour of the built-in
// host. Port 99999 is above 65535, so that setting falls back entirely and does not merely lose
// its port.
TEST(CloudEndpointsTest, HostSettingsNameAHostAndNothingMore) {
  test::TempHome home;
  platform::UserDefaults defaults(home.configHome() / "defaults.json");
  struct Case {
    std::string setting;
    std::string base;
  };
  const Case cases[] = {
      {"api.example.com", "https://api.example.com/v1"},
      {"127.0.0.1:8443", "https://127.0.0.1:8443/v1"},
      {"", "https://api.vesk.ai/v1"},
      // A setting that would bring its own path, query or user along is ignored.
      {"evil.example/x?", "https://api.vesk.ai/v1"},
      {"evil.example#", "https://api.vesk.ai/v1"},
      {"me@evil.example", "https://api.vesk.ai/v1"},
      {"evil.example:99999", "https://api.vesk.ai/v1"},
  };
  for (const auto& c : cases) {
    // The endpoints are read again after each change, because from() takes the values stored at
    // the moment of the call.
    defaults.set(CloudEndpoints::apiHostKey, c.setting);
    EXPECT_EQ(CloudEndpoints::from(defaults).base(), c.base) << c.setting;
  }
  // Both console links follow this one setting. The API host setting still holds the last rejected
  // value and has no effect on them.
  defaults.set(CloudEndpoints::consoleHostKey, "console.example");
  EXPECT_EQ(CloudEndpoints::from(defaults).dashboard(), "https://console.example");
  EXPECT_EQ(CloudEndpoints::from(defaults).verificationCenter(), "https://console.example/verify");
}

TEST(CloudFailure, SentencesForTheUser) {
  test::TempHome home;
  platform::UserDefaults defaults(home.configHome() / "defaults.json");
  defaults.set(CloudEndpoints::consoleHostKey, "console.example");
  const auto endpoints = CloudEndpoints::from(defaults);
  // Longer than the 160 characters a sentence quotes from the server, so the 418 case shows the
  // cut.
  const std::string longMessage(200, 'm');
  struct Case {
    long status;
    std::string body;
    std::string text;
  };
  // The status picks the sentence first: 401, 402, 403, 429 and the redirect have fixed texts, and
  // a message in the body is not quoted there. Other statuses quote error.message, a top-level
  // message or detail. When "error" is a plain string it is passed over, so the second 500 case
  // yields "top". A body that is not JSON leaves the bare status with no trailing colon.
  const Case cases[] = {
      {401, R"({"error":{"message":"bad key"}})",
       "VESK AI Cloud didn't accept the API key. Check it in Settings, Private Cloud."},
      {403, "", "VESK AI Cloud didn't accept the API key. Check it in Settings, Private Cloud."},
      {402, "", "Your VESK AI Cloud credits have run out. Add credits at console.example."},
      {429, "", "VESK AI Cloud is busy. Try again in a moment."},
      {500, R"({"error":{"message":"engine down"}})", "VESK AI Cloud answered 500: engine down"},
      {500, R"({"error":"x","message":"top"})", "VESK AI Cloud answered 500: top"},
      {500, R"({"detail":"why"})", "VESK AI Cloud answered 500: why"},
      {503, "<html>", "VESK AI Cloud answered 503"},
      {418, R"({"message":")" + longMessage + R"("})",
       "VESK AI Cloud answered 418: " + longMessage.substr(0, 160)},
      {307, R"({"message":"moved"})",
       "VESK AI Cloud tried to send the request to another address (HTTP 307). Brisel sends prompts and keys "
       "only to "
       "the address it checked, so nothing was sent there."},
  };
  for (const auto& c : cases) {
    platform::HttpResponse response;
    response.status = c.status;
    response.body = bytes(c.body);
    // Caught by hand instead of with EXPECT_THROW, because the text inside the exception is what
    // is being compared.
    try {
      VeskAICloud::ok(response, endpoints);
      // Reached when ok() returns normally, which for these statuses means an error answer would
      // be treated as a success.
      ADD_FAILURE() << c.status << " passed";
    } catch (const VeskAICloud::Failure& f) {
      EXPECT_EQ(f.description(), c.text);
      EXPECT_EQ(std::string(f.what()), c.text);
    }
  }
  // Success covers more than 200: a 204 without a body passes as well.
  platform::HttpResponse fine;
  fine.status = 204;
  EXPECT_NO_THROW(VeskAICloud::ok(fine, endpoints));
  EXPECT_EQ(VeskAICloud::Failure::noKey().description(),
            "Add your VESK AI Cloud API key in Settings, Private Cloud.");
  EXPECT_EQ(VeskAICloud::Failure::bad("Couldn't build the request.").description(),
            "Couldn't build the request.");
}

// The key chooses the fake's answer. Rejected and noCredits need a clear statement from the
// service; anything inconclusive becomes unchecked, so a server fault does not condemn a good key.
TEST_F(CloudClientTest, KeyCheckVerdicts) {
  const auto c = cloud();
  const std::pair<std::string, KeyCheck> cases[] = {
      {"sk-good", KeyCheck::valid},
      {"sk-false", KeyCheck::rejected},
      {"sk-other", KeyCheck::rejected},   // 401
      {"sk-broke", KeyCheck::noCredits},  // 402
      {"sk-error", KeyCheck::unchecked},  // 500
      // A success that does not say whether the key is valid proves nothing about it.
      {"sk-empty", KeyCheck::unchecked},  // 204, no body
      {"sk-html", KeyCheck::unchecked},   // 200 from something else
  };
  for (const auto& [key, verdict] : cases) EXPECT_EQ(c.checkKey(key), verdict) << key;

  // A copy of the options, so c keeps pointing at the fake while the second client fails to
  // connect. That failure comes back as a verdict, not as an exception.
  VeskAICloud::Options offline = c.options();
  offline.endpoints.apiHost = "127.0.0.1:1";
  EXPECT_EQ(VeskAICloud(offline).checkKey("sk-good"), KeyCheck::unchecked);
}

TEST_F(CloudClientTest, AttestationAskesForTheTLSFingerprintOnlyOnAConnection) {
  const auto c = cloud();
  // Nonces are 64 characters long and use a different letter per request, which lets the recorded
  // list below tell the requests apart. Without a connection there is no TLS session to bind to,
  // hence no use and no fingerprint.
  const auto plain = c.attestation("Qwen/Qwen3.8-27B", std::string(64, 'a'), nullptr);
  EXPECT_FALSE(plain.use);
  EXPECT_FALSE(plain.bundle.gateway.tlsFingerprint);
  EXPECT_EQ(plain.bundle.byteCount, plain.raw.size());

  GatewayConnection connection(fake.trustedRootsPEM());
  const auto bound = c.attestation("Qwen/Qwen3.8-27B", std::string(64, 'b'), &connection);
  ASSERT_TRUE(bound.use);
  // The fingerprint reported in the evidence must be that of the connection it came over; this is
  // what ties the evidence to the host being talked to.
  EXPECT_EQ(bound.bundle.gateway.tlsFingerprint, fake.tlsFingerprint());
  EXPECT_EQ(fake.attestationNonces, (std::vector<std::string>{std::string(64, 'a'), std::string(64, 'b')}));

  // The key the host shows, read without anything of the user's, and evidence fetched pinned to it.
  EXPECT_EQ(c.serverKey(), fake.tlsFingerprint());
  // A new connection for each pin, so the outcome does not depend on one opened earlier.
  GatewayConnection pinned(fake.trustedRootsPEM());
  EXPECT_TRUE(
      c.attestation("Qwen/Qwen3.8-27B", std::string(64, 'c'), &pinned, {}, fake.tlsFingerprint()).use);
  GatewayConnection elsewhere(fake.trustedRootsPEM());
  try {
    // Here the pin differs from the key the fake presents, so the fetch must throw before
    // returning any evidence.
    c.attestation("Qwen/Qwen3.8-27B", std::string(64, 'd'), &elsewhere, {}, std::string(64, '0'));
    ADD_FAILURE() << "fetched from an unexpected key";
  } catch (const platform::HttpError& e) {
    EXPECT_EQ(e.kind(), platform::HttpError::Kind::pinnedKeyMismatch);
  }
}

TEST_F(CloudClientTest, CompletionsGoOnlyToThePinnedKey) {
  const auto c = cloud();
  GatewayConnection connection(fake.trustedRootsPEM());
  const auto body = bytes(R"({"model":"m"})");
  // The pin is the fingerprint the fake presents, so the request goes through. The body must
  // arrive byte for byte, and the key as a bearer credential.
  const auto done = c.complete(body, "sk-good", &connection, fake.tlsFingerprint());
  EXPECT_TRUE(VeskAICloud::teeModels(done.body).empty());
  ASSERT_TRUE(done.use);
  EXPECT_EQ(fake.completionBodies, std::vector<std::string>{R"({"model":"m"})"});
  EXPECT_EQ(fake.completionKeys, std::vector<std::string>{"Bearer sk-good"});

  GatewayConnection fresh(fake.trustedRootsPEM());
  try {
    c.complete(body, "sk-good", &fresh, std::string(64, 'e'));
    ADD_FAILURE() << "sent to an unattested key";
  } catch (const platform::HttpError& e) {
    // The kind matters: a general connection error would also throw, but would not show that the
    // key comparison stopped the request.
    EXPECT_EQ(e.kind(), platform::HttpError::Kind::pinnedKeyMismatch);
  }
  // Still the one completion from before. The pin is checked ahead of sending, so neither the
  // prompt nor the API key reached the host with the wrong key.
  EXPECT_EQ(fake.completionCount(), 1);

  // The empty first entry stands for the completion already served, so the 500 falls on the next
  // one, the second to reach the fake.
  fake.script = {{}, {.status = 500, .rawBody = R"({"error":{"message":"overloaded"}})"}};
  // An error status surfaces as Failure from complete() itself; callers do not have to inspect the
  // status of a returned reply.
  EXPECT_THROW(c.complete(body, "sk-good", nullptr, std::nullopt), VeskAICloud::Failure);
}

TEST_F(CloudClientTest, SignatureIsFetchedOrGivenUpAfterFiveAttempts) {
  // A 5 ms step keeps the exhausted case short: 10 steps come to the 50 ms checked at the end.
  const auto c = cloud(std::chrono::milliseconds(5));
  const auto body = bytes("{}");
  // A completion has to come first, since the signature is then asked for by its chat id, with 0
  // for the first one.
  c.complete(body, "sk-good", nullptr, std::nullopt);
  const auto record = c.signature("chatcmpl-0", "sk-good");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->kind, "provider_tee");
  EXPECT_EQ(record->signingAddress, fake.modelKey.address);

  // Clears the request made by the successful lookup, so the count below covers the failing id
  // alone.
  fake.signatureRequests = 0;
  const auto started = std::chrono::steady_clock::now();
  // The id holds slashes and dots, yet all five attempts still count as signature requests, so it
  // must not be able to alter the request's path. Running out of attempts gives an empty result,
  // not an exception.
  EXPECT_FALSE(c.signature("never/../x", "sk-good"));
  EXPECT_EQ(fake.signatureRequests, 5);
  // Waits of 1, 2, 3 and 4 steps between the attempts.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(50));
}

TEST_F(CloudClientTest, ModelsAndLinks) {
  const auto c = cloud();
  const auto models = c.models();
  // ASSERT stops the test here if the list is empty, which keeps the index below in range.
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0].name, "Qwen 3.8 27B");
  // The slash in the model id becomes %2F so that it stays inside the query value; dots and
  // hyphens are left as they are.
  EXPECT_EQ(c.verifyURL("Qwen/Qwen3.8-27B"), "https://console.test/verify?model=Qwen%2FQwen3.8-27B");
  // Not derived from the API or console host: this link stays the same although both are
  // overridden in the fixture.
  EXPECT_EQ(c.options().endpoints.builders(), "https://builders.vesk.ai/join");
}

// ---- Keys, model choice and the shared allowance ----

TEST_F(CloudClientTest, OwnKeyIsTrimmedAndRemovable) {
  // Nothing is stored at the start, so the keys seen below come from this test's own calls.
  EXPECT_FALSE(settings.ownKey());
  // Surrounding spaces and line breaks, easily picked up when pasting, are removed before storing.
  EXPECT_TRUE(settings.saveOwnKey("  sk-mine\n"));
  EXPECT_EQ(settings.ownKey(), "sk-mine");
  // Reads the store directly to show that the trimmed value is what was saved, rather than being
  // trimmed on each read.
  EXPECT_EQ(core::Secrets::get(defaults, "vesk-ai-cloud.api-key"), "sk-mine");
  // Blank after trimming means removal, the same as passing nullopt below. Both report success, so
  // true does not mean that a key is now present.
  EXPECT_TRUE(settings.saveOwnKey(" \n"));
  EXPECT_FALSE(settings.ownKey());
  EXPECT_TRUE(settings.saveOwnKey("sk-again"));
  EXPECT_TRUE(settings.saveOwnKey(std::nullopt));
  EXPECT_FALSE(settings.ownKey());
}

TEST_F(CloudClientTest, KeyChoiceFollowsOwnKeySharedKeyAndTodaysCount) {
  // With no choice stored, the model is the same one the listing puts first.
  EXPECT_EQ(settings.model(), "Qwen/Qwen3.8-27B");
  settings.setModel("x/y");
  EXPECT_EQ(settings.model(), "x/y");

  // No shared key is built in: with the setting empty there is no key at all.
  EXPECT_FALSE(settings.sharedKey());
  EXPECT_FALSE(settings.apiKey());
  EXPECT_FALSE(settings.usesSharedKey());
}

TEST_F(CloudClientTest, SharedAllowanceCountsPerDay) {
  // Has to be stored before settings is first asked for the shared key, because the answer is
  // resolved once and then kept.
  defaults.set(VeskAICloud::sharedKeySetting, "sk-shared");
  // The count is valid just for the day stored beside it. Without today's date here, the 29 would
  // be read as 0.
  defaults.set(SharedQuota::dayKey, SharedQuota::today());
  defaults.set(SharedQuota::countKey, 29);
  EXPECT_EQ(settings.apiKey(), "sk-shared");
  EXPECT_TRUE(settings.usesSharedKey());
  // The daily allowance is 30, so 29 used leaves 1. The advance below makes it 30 used and 0 left,
  // and apiKey() then stops handing out the shared key.
  EXPECT_EQ(SharedQuota::left(defaults), 1);
  SharedQuota::advance(defaults);
  EXPECT_FALSE(settings.apiKey());
  EXPECT_TRUE(settings.usesSharedKey());  // spent, not absent
  EXPECT_EQ(SharedQuota::left(defaults), 0);

  // An own key takes precedence and is not limited by the allowance, which is already spent at
  // this point.
  ASSERT_TRUE(settings.saveOwnKey("sk-own"));
  EXPECT_EQ(settings.apiKey(), "sk-own");
  EXPECT_FALSE(settings.usesSharedKey());
  ASSERT_TRUE(settings.saveOwnKey(std::nullopt));

  // Yesterday's count does not carry over; the next shared reply starts today's at one.
  defaults.set(SharedQuota::dayKey, "2001-01-01");
  defaults.set(SharedQuota::countKey, 30);
  // Reading does not rewrite anything: the stored 30 is merely disregarded because its day is not
  // today.
  EXPECT_EQ(SharedQuota::used(defaults), 0);
  EXPECT_EQ(SharedQuota::left(defaults), 30);
  // The day and the count must change together. Moving the day alone would turn the old 30 into
  // today's usage and use up the new allowance at once.
  SharedQuota::advance(defaults);
  EXPECT_EQ(defaults.integer(SharedQuota::countKey), 1);
  EXPECT_EQ(defaults.string(SharedQuota::dayKey), SharedQuota::today());
}

TEST_F(CloudClientTest, SharedKeyWithoutTheProviderPrefixIsIgnored) {
  // A usable shared key begins with "sk-", like the one in the allowance test. Anything else
  // counts as no shared key at all.
  defaults.set(VeskAICloud::sharedKeySetting, "not-a-key");
  EXPECT_FALSE(settings.sharedKey());
  EXPECT_FALSE(settings.usesSharedKey());
  // Resolved once: a later change takes effect at the next start.
  defaults.set(VeskAICloud::sharedKeySetting, "sk-later");
  // The first lookup found nothing, and that result is kept too, even though the value stored now
  // is well formed.
  EXPECT_FALSE(settings.sharedKey());
}

// ---- NVIDIA's verdict ----

class NRASTokenTest : public ::testing::Test {
 protected:
  test::TokenIssuer issuer;
  const std::string nonce = std::string(64, 'c');
  const std::string origin = "https://nras.test";
  // A fixed moment, passed to the check explicitly, so results do not depend on the clock of the
  // machine running the test.
  const double now = 1797465600;
  // A set of claims that passes, valid from 10 seconds before now to 10 seconds after. Tests copy
  // it and bend one claim.
  json claims() const {
    return {{"iss", origin},
            {"nbf", now - 10},
            {"exp", now + 10},
            {"eat_nonce", nonce},
            {"x-nvidia-overall-att-result", true}};
  }
  // Nonce and issuer are held constant, so a case varies the token, the key set or the time.
  VeskAICloud::Verdict judge(const std::string& token, const json& keys, double at) const {
    const auto k = keys.dump();
    return VeskAICloud::nrasVerdict(token, bytes(k), nonce, platform::Date::fromUnix(at), origin);
  }
};

TEST_F(NRASTokenTest, TokenChecksInOrder) {
  const std::string pass =
      "Verdict from NVIDIA NRAS: overall attestation true. Token signed by NVIDIA for this request's nonce";
  // Bends the claims before signing, so the signature still verifies and the refusal comes from
  // the claim itself.
  const auto with = [&](std::function<void(json&)> bend) {
    auto c = claims();
    bend(c);
    return issuer.mint(c);
  };
  const auto good = issuer.mint(claims());
  auto tampered = good;
  // Changes one character inside the signature part. Choosing between A and B guarantees that it
  // really differs from what was there.
  tampered[tampered.size() - 2] = tampered[tampered.size() - 2] == 'A' ? 'B' : 'A';
  // Puts a P-256 key with the same kid ahead of the real one. The first key with that kid decides,
  // so the token is refused even though the right key follows.
  json otherCurveFirst = issuer.jwks();
  otherCurveFirst["keys"].insert(
      otherCurveFirst["keys"].begin(),
      {{"kid", issuer.kid}, {"kty", "EC"}, {"crv", "P-256"}, {"x", issuer.x}, {"y", issuer.y}});
  // Another issuer's key under this issuer's kid: the lookup succeeds, and the refusal has to come
  // from the signature.
  json stranger = test::TokenIssuer().jwks();
  stranger["keys"][0]["kid"] = issuer.kid;
  std::string upper = nonce;
  // toupper needs a value in the range of unsigned char; a negative char would be undefined
  // behaviour.
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));

  struct Case {
    const char* name;
    std::string token;
    json keys;
    double at;
    std::optional<bool> ok;
    std::string detail;
  };
  // The dates have 60 seconds of leeway, with unequal edges. Here nbf is 1797465590 and exp is
  // 1797465610, so 1797465530 is still accepted and 1797465529 is not, while 1797465669 is
  // accepted and 1797465670 is not.
  const double exp = now + 10, nbf = now - 10;
  // The cases run from the token's shape through header, key, signature, issuer, dates and nonce
  // to the verdict. A missing exp reads as out of date and a missing verdict as false, so absent
  // claims refuse the token. The issuer must match exactly, and a trailing slash is enough to
  // fail; the nonce is compared without regard to case.
  const Case cases[] = {
      {"genuine", good, issuer.jwks(), now, true, pass},
      {"four parts", good + ".x", issuer.jwks(), now, false, "Unreadable NRAS token"},
      {"two parts", good.substr(0, good.rfind('.')), issuer.jwks(), now, false, "Unreadable NRAS token"},
      {"header not JSON", test::base64URL("{") + good.substr(good.find('.')), issuer.jwks(), now, false,
       "Unreadable NRAS token"},
      {"RS256", issuer.mint(claims(), {{"alg", "RS256"}, {"kid", issuer.kid}}), issuer.jwks(), now, false,
       "NRAS token isn't signed with ES384"},
      {"no kid", issuer.mint(claims(), {{"alg", "ES384"}}), issuer.jwks(), now, false,
       "NRAS token isn't signed with ES384"},
      {"unknown kid", issuer.mint(claims(), {{"alg", "ES384"}, {"kid", "other"}}), issuer.jwks(), now, false,
       "NRAS token key isn't one of NVIDIA's"},
      {"key set not JSON", good, "x", now, false, "NRAS token key isn't one of NVIDIA's"},
      {"first matching key on another curve", good, otherCurveFirst, now, false,
       "NRAS token key isn't one of NVIDIA's"},
      {"signed by another key", good, stranger, now, false, "NRAS token signature doesn't verify"},
      {"signature changed", tampered, issuer.jwks(), now, false, "NRAS token signature doesn't verify"},
      {"another issuer", with([](json& c) { c["iss"] = "https://nras.test/"; }), issuer.jwks(), now, false,
       "NRAS token isn't from NVIDIA's issuer"},
      {"59 s after exp", good, issuer.jwks(), exp + 59, true, pass},
      {"60 s after exp", good, issuer.jwks(), exp + 60, false, "NRAS token is out of date"},
      {"60 s before nbf", good, issuer.jwks(), nbf - 60, true, pass},
      {"61 s before nbf", good, issuer.jwks(), nbf - 61, false, "NRAS token is out of date"},
      {"exp missing", with([](json& c) { c.erase("exp"); }), issuer.jwks(), now, false,
       "NRAS token is out of date"},
      {"another nonce", with([](json& c) { c["eat_nonce"] = std::string(64, 'd'); }), issuer.jwks(), now,
       false, "NRAS token is for another request's nonce"},
      {"nonce in upper case", with([&](json& c) { c["eat_nonce"] = upper; }), issuer.jwks(), now, true, pass},
      {"verdict false", with([](json& c) { c["x-nvidia-overall-att-result"] = false; }), issuer.jwks(), now,
       false, "NVIDIA NRAS verdict: false"},
      {"verdict missing", with([](json& c) { c.erase("x-nvidia-overall-att-result"); }), issuer.jwks(), now,
       false, "NVIDIA NRAS verdict: false"},
  };
  for (const auto& c : cases) {
    // Adds the case name to failure output, since the loop reports the same line for all of them.
    SCOPED_TRACE(c.name);
    const auto v = judge(c.token, c.keys, c.at);
    EXPECT_EQ(v.ok, c.ok);
    EXPECT_EQ(v.detail, c.detail);
  }
  // Reads the claims without a key set, so getting them back says nothing about the signature.
  // Text without separate parts gives no claims.
  EXPECT_EQ(VeskAICloud::jwtClaims(good)->at("eat_nonce"), nonce);
  EXPECT_FALSE(VeskAICloud::jwtClaims("onlyone"));
}

TEST_F(NRASTokenTest, TokensOfAnIndependentSigner) {
  const auto c = claims();
  auto failed = c;
  failed["x-nvidia-overall-att-result"] = false;
  // The tokens are signed by a separate Node program, so a mistake shared by the C++ issuer and
  // the verifier would show up here.
  const auto out = test::runNodePeer("cloud-nras-token.mjs", {{"kid", "peer-key"}, {"tokens", {c, failed}}});
  const std::string good = out.at("tokens").at(0), refused = out.at("tokens").at(1);
  EXPECT_EQ(judge(good, out.at("jwks"), now).ok, std::optional<bool>(true));
  EXPECT_EQ(judge(refused, out.at("jwks"), now), (VeskAICloud::Verdict{false, "NVIDIA NRAS verdict: false"}));
  // The refused token's claims under the good token's signature.
  const auto spliced = good.substr(0, good.find('.')) +
                       refused.substr(refused.find('.'), refused.rfind('.') - refused.find('.')) +
                       good.substr(good.rfind('.'));
  // The claims say false, but the reported reason is the signature: it covers header and claims,
  // and is judged before the verdict is read.
  EXPECT_EQ(judge(spliced, out.at("jwks"), now),
            (VeskAICloud::Verdict{false, "NRAS token signature doesn't verify"}));
}

TEST_F(CloudClientTest, NvidiaVerdictFromTheService) {
  const auto c = cloud();
  const std::string nonce(64, '9');
  // The evidence carries the same nonce that is passed as the expected one.
  const std::string evidence = json{{"nonce", nonce}, {"evidence_list", json::array()}}.dump();
  EXPECT_EQ(c.nvidiaVerdict(evidence, nonce).ok, std::optional<bool>(true));

  fake.nrasStatus = 500;
  // An error answer from the service counts as a refusal, false. Failing to get the keys or to
  // connect, as below, leaves ok empty, because nothing could be judged.
  EXPECT_EQ(c.nvidiaVerdict(evidence, nonce), (VeskAICloud::Verdict{false, "NVIDIA NRAS answered 500"}));
  // Settings on the fake persist between calls, so the earlier fault is undone before the next one
  // is tried.
  fake.nrasStatus = 200;
  fake.keysStatus = 404;
  EXPECT_EQ(c.nvidiaVerdict(evidence, nonce),
            (VeskAICloud::Verdict{std::nullopt, "NVIDIA's token keys unreachable"}));
  fake.keysStatus = 200;
  // The claim is bent before the fake signs, which is why the issuer is named as the reason and
  // not the signature.
  fake.bendClaims = [](json& claims) { claims["iss"] = "https://elsewhere"; };
  EXPECT_EQ(c.nvidiaVerdict(evidence, nonce),
            (VeskAICloud::Verdict{false, "NRAS token isn't from NVIDIA's issuer"}));

  // Changes a copy of the options, so just this second client loses the service.
  VeskAICloud::Options gone = c.options();
  gone.endpoints.nrasHost = "127.0.0.1:1";
  EXPECT_EQ(VeskAICloud(gone).nvidiaVerdict(evidence, nonce),
            (VeskAICloud::Verdict{std::nullopt, "NVIDIA NRAS unreachable"}));
}

}  // namespace
}  // namespace brisel::cloud
