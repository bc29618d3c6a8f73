/*
 * Tests how signature results and connection facts become the check lines of a reply's proof. Each
 * test starts from a Preflight evaluated over reports that are built in memory and chained to one
 * shared test root. The first two feed hand-written values straight into proof and tlsCheck, the
 * third makes real TLS handshakes with two local servers, and the last completes a request against
 * a fake cloud and hands the request and received body to checkSignature. Key seeds link reports
 * and expectations: seed 1 is the model's signer, seed 2 the gateway's and seed 3 a stranger's.
 */
#include "cloud/attestation/AttestationVerifier.h"
#include "cloud/client/VeskCloudAgent.h"
#include "cloud/support/FakeCloud.h"
#include "support/LocalServer.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace brisel::cloud {
namespace {

using core::CloudProof;
using nlohmann::json;
using SignedCheck = VeskCloudAgent::SignedCheck;
using Status = CloudProof::Status;

// Goes into the built reports and into Preflight::evaluate, so both sides must keep using this one
// value.
const std::string kNonce(64, '4');
const std::string kModel = "Qwen/Qwen3.8-27B";

// Built on first use and then shared, so the reports and the root handed to evaluate come from the
// same instance.
const test::QuoteAuthority& authority() {
  static const test::QuoteAuthority a;
  return a;
}

// Evaluates one gateway report plus the given number of model reports. The gateway report claims
// fingerprint as its TLS key, and peers lists the keys the connection is said to have shown. By
// default both are 64 'f's and agree; passing 64 'e's for the first makes them differ. A nullopt
// for peers means no list at all, which is not the same as an empty one.
Preflight preflightWith(int models, const std::string& fingerprint = std::string(64, 'f'),
                        const std::optional<std::vector<std::string>>& peers = std::vector<std::string>{
                            std::string(64, 'f')}) {
  json list = json::array();
  // Each model report has the same signing address, so a count of 2 gives two verified signers
  // that share one key.
  for (int i = 0; i < models; ++i) {
    list.push_back(test::buildReport(
        authority(), {.signingAddress = test::EthKey::fromSeed(1).address, .modelName = kModel}, kNonce));
  }
  const json body = {
      {"gateway_attestation",
       test::buildReport(authority(),
                         {.signingAddress = test::EthKey::fromSeed(2).address, .tlsFingerprint = fingerprint},
                         kNonce)},
      {"model_attestations", list}};
  const auto s = body.dump();
  return Preflight::evaluate(kModel, kNonce, AttestationBundle::parse(platform::Bytes(s.begin(), s.end())),
                             {}, platform::Date::now(), peers, authority().root().der);
}

// Returns the first match as a pointer into p.checks, so it is valid only while p lives and its
// checks stay unchanged. Null means the line is absent.
const CloudProof::Check* find(const CloudProof& p, const std::string& id) {
  for (const auto& c : p.checks) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

TEST(ReplyProof, ChecksOfAReply) {
  const auto pre = preflightWith(1);
  ASSERT_TRUE(pre.passed());
  // By position: a signature was found, its kind, the signed text fits the bytes, the signer is
  // the attested key, and the detail to show.
  const SignedCheck model{true, "provider_tee", true, true, "Recovered 0x123456\u2026abcdef"};
  const SignedCheck gateway{true, "gateway", true, true, "Recovered gw"};
  const SignedCheck missing{false, std::nullopt, false, false, "No signature available for c9"};
  const SignedCheck otherBytes{true, "provider_tee", false, false, "Signature doesn't verify"};

  // signedCount covers completions whose model signature holds in full: {gateway, model} gives 1,
  // while {gateway} and {otherBytes} give 0 although a signature was found for each.
  struct Case {
    const char* name;
    std::vector<SignedCheck> checks;
    std::optional<std::string> kind;
    std::int64_t signedCount;
    std::string sigTitle, sigDetail;
    Status sig, bytes, signer;
    bool gatewayLine;
  };
  // A missing signature fails the signature line and leaves bytes and signer skipped, and it has
  // no kind, so {model, missing} is still provider_tee and not mixed. A signature over other bytes
  // passes the signature line and fails the other two. A gateway signature passes for the bytes
  // but fails the signer line and adds reply.gw. With no completions, the signature and signer
  // lines fail while the bytes line passes.
  const Case cases[] = {
      {"one model signature",
       {model},
       "provider_tee",
       1,
       "Reply signed by the enclave",
       "Signed by the model enclave",
       Status::pass,
       Status::pass,
       Status::pass,
       false},
      {"three",
       {model, model, model},
       "provider_tee",
       3,
       "All 3 completions signed by the enclave",
       "Signed by the model enclave",
       Status::pass,
       Status::pass,
       Status::pass,
       false},
      {"mixed",
       {gateway, model},
       "mixed",
       1,
       "All 2 completions signed by the enclave",
       "Kinds: gateway, provider_tee",
       Status::pass,
       Status::pass,
       Status::fail,
       true},
      {"gateway only",
       {gateway},
       "gateway",
       0,
       "Reply signed by the enclave",
       "Kinds: gateway",
       Status::pass,
       Status::pass,
       Status::fail,
       true},
      {"one missing",
       {model, missing},
       "provider_tee",
       1,
       "All 2 completions signed by the enclave",
       "No signature available for c9",
       Status::fail,
       Status::skipped,
       Status::skipped,
       false},
      {"other bytes",
       {otherBytes},
       "provider_tee",
       0,
       "Reply signed by the enclave",
       "Signed by the model enclave",
       Status::pass,
       Status::fail,
       Status::fail,
       false},
      {"no completions",
       {},
       std::nullopt,
       0,
       "All 0 completions signed by the enclave",
       "Kinds: ",
       Status::fail,
       Status::pass,
       Status::fail,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A nullopt TLS check leaves reply.tls out, which puts reply.sig at index 1.
    const auto p = VeskCloudAgent::proof(pre, c.checks, std::nullopt);
    EXPECT_EQ(p.signatureKind, c.kind);
    EXPECT_EQ(p.completions, static_cast<std::int64_t>(c.checks.size()));
    EXPECT_EQ(p.signedCompletions, c.signedCount);
    EXPECT_EQ(p.checks[0].id, "reply.pre");
    EXPECT_EQ(p.checks[0].title, "Enclave checked before the prompt left this computer");
    // The age is 0s because preflightWith evaluated the evidence with the current time just
    // before.
    EXPECT_EQ(p.checks[0].detail, "Evidence fetched 0s before this reply");
    EXPECT_EQ(p.checks[1].id, "reply.sig");
    EXPECT_EQ(find(p, "reply.sig")->title, c.sigTitle);
    EXPECT_EQ(find(p, "reply.sig")->detail, c.sigDetail);
    EXPECT_EQ(find(p, "reply.sig")->status, c.sig);
    EXPECT_EQ(find(p, "reply.bytes")->status, c.bytes);
    EXPECT_EQ(find(p, "reply.signer")->status, c.signer);
    EXPECT_EQ(find(p, "reply.gw") != nullptr, c.gatewayLine);
    EXPECT_EQ(find(p, "reply.tls"), nullptr);
    for (const auto& check : p.checks) {
      if (check.id.starts_with("reply.")) {
        EXPECT_EQ(check.group, "This reply");
      }
    }
  }
  // The detail has to come from the completion that failed, here the second, and not from the
  // first, which passed.
  EXPECT_EQ(VeskCloudAgent::proof(pre, {model, otherBytes}, std::nullopt).checks[3].detail,
            "Signature doesn't verify");
}

TEST(ReplyProof, SameConnectionVerdicts) {
  // Takes its argument by value, so the caller's preflight stays without a connection. Later uses
  // are compared with the id "a>b" recorded here.
  const auto connected = [](Preflight p) {
    p.connection = std::make_shared<GatewayConnection>();
    p.attestationUse = GatewayConnection::Use{"a>b", false};
    return p;
  };
  const auto pre = connected(preflightWith(1));
  using Uses = std::vector<std::optional<GatewayConnection::Use>>;
  const GatewayConnection::Use reused{"a>b", true};

  EXPECT_FALSE(VeskCloudAgent::tlsCheck(preflightWith(1), {reused}));  // no connection
  // Without a peer list there is no verdict: the optional comes back empty rather than holding a
  // skipped or failed check.
  EXPECT_FALSE(
      VeskCloudAgent::tlsCheck(connected(preflightWith(1, std::string(64, 'f'), std::nullopt)), {reused}));
  EXPECT_FALSE(VeskCloudAgent::tlsCheck(connected(preflightWith(1, std::string(64, 'e'))),
                                        {reused}));  // gw.tls failed

  const auto same = VeskCloudAgent::tlsCheck(pre, {reused, reused});
  ASSERT_TRUE(same);
  EXPECT_EQ(same->id, "reply.tls");
  EXPECT_EQ(same->title, "Prompt sent on that same verified connection");
  EXPECT_EQ(same->status, Status::pass);
  EXPECT_EQ(same->detail, "One connection for the attestation and the prompt, no new handshake");

  // None of these shows that the prompt shared the attestation's connection: no uses, an unknown
  // use, the same id without reuse, and one of two uses on another id. A single doubtful use is
  // enough to lose the pass, but it gives skipped and not fail.
  for (const Uses& uses : {Uses{}, Uses{std::nullopt}, Uses{GatewayConnection::Use{"a>b", false}},
                           Uses{reused, GatewayConnection::Use{"c>b", true}}}) {
    const auto check = VeskCloudAgent::tlsCheck(pre, uses);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->status, Status::skipped);
  }
  // Shown in the reply's proof right after the first line.
  const auto p = VeskCloudAgent::proof(pre, {}, same);
  EXPECT_EQ(p.checks[1].id, "reply.tls");
}

TEST(ReplyProof, AnotherServerKeyOnTheSessionFails) {
  // Both leaves are issued by the root that GatewayConnection is given to trust, so the servers
  // differ in the leaf they present and not in who vouches for it.
  const auto root =
      test::makeCertificate({.commonName = "Root", .basicConstraintsCA = true}, test::TestKey::p256());
  const auto leafA = test::makeCertificate({.commonName = "a", .ipAddresses = {"127.0.0.1"}, .serial = 2},
                                           test::TestKey::p256(), &root);
  const auto leafB = test::makeCertificate({.commonName = "b", .ipAddresses = {"127.0.0.1"}, .serial = 3},
                                           test::TestKey::p256(), &root);
  const auto routes = [](httplib::Server& s) {
    s.Get("/",
          [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
  };
  auto a = test::LocalServer::tls(leafA, routes);
  auto b = test::LocalServer::tls(leafB, routes);
  auto pre = preflightWith(1);
  pre.connection = std::make_shared<GatewayConnection>(root.pem());
  // These requests are made for their handshakes, so the bodies are ignored. Afterwards the
  // connection has met both servers.
  pre.connection->data({.url = a->url("/")});
  pre.connection->data({.url = b->url("/")});
  pre.attestationUse = GatewayConnection::Use{"x", false};
  // Sets the attestation after the first handshake, with server a, so the one with server b counts
  // as later. Uses that don't match gave skipped in the test above; the second key turns that into
  // a failure.
  pre.handshakesAtFetch = 1;
  const auto check = VeskCloudAgent::tlsCheck(pre, {GatewayConnection::Use{"y", false}});
  ASSERT_TRUE(check);
  EXPECT_EQ(check->status, Status::fail);
  EXPECT_EQ(check->detail, "A different server key was seen on this session");
}

TEST(ReplyProof, SignatureVerdictsAgainstTheLocalCloud) {
  test::TempHome home;
  test::FakeCloud fake;
  VeskAICloud::Options o;
  o.endpoints.apiHost = fake.host();
  o.trustedRootsPEM = fake.trustedRootsPEM();
  // Keeps the waits between signature lookups short.
  o.signatureRetryStep = std::chrono::milliseconds(1);
  const VeskAICloud cloud(o);
  const auto pre = preflightWith(1);
  const auto twice = preflightWith(2);
  // The case with two matching reports needs both of them to survive evaluation.
  ASSERT_EQ(twice.verifiedModelSigners().size(), 2u);

  // model is the name the signed text is checked against and may differ from the one the reply was
  // made for. preflight points at pre or twice, which outlive the table.
  struct Case {
    const char* name;
    test::FakeCloud::Reply reply;
    const Preflight* preflight;
    std::string model;
    SignedCheck expect;
  };
  // Details show keys in this short form, except where two reports match and the full address is
  // expected.
  const auto signer = AttestationVerifier::shortKey(test::EthKey::fromSeed(1).address);
  const auto gateway = AttestationVerifier::shortKey(test::EthKey::fromSeed(2).address);
  const auto stranger = AttestationVerifier::shortKey(test::EthKey::fromSeed(3).address);
  // A wrong model name changes the expected text, so bytes and signer are both false even though
  // the right key signed. A key found in two reports passes for the bytes but not as signer,
  // because it doesn't single out one report. An unknown kind is still reported as found, with its
  // name kept.
  const Case cases[] = {
      {"verified", {}, &pre, kModel, {true, "provider_tee", true, true, "Recovered " + signer}},
      {"gateway",
       {.signatureKind = "gateway"},
       &pre,
       kModel,
       {true, "gateway", true, true, "Recovered " + gateway}},
      {"another key",
       {.wrongSigner = true},
       &pre,
       kModel,
       {true, "provider_tee", true, false, "Recovered " + stranger + ", not the attested key"}},
      {"signed for another model",
       {},
       &pre,
       "other/model",
       {true, "provider_tee", false, false, "Signed text is for other bytes"}},
      {"two reports with the key",
       {},
       &twice,
       kModel,
       {true, "provider_tee", true, false,
        "Signer " + test::EthKey::fromSeed(1).address + " matches 2 verified reports"}},
      {"unknown kind",
       {.signatureKind = "relay"},
       &pre,
       kModel,
       {true, "relay", false, false, "Unknown signature kind relay"}},
      {"none",
       {.signatureKind = "none"},
       &pre,
       kModel,
       {false, std::nullopt, false, false, "No signature available for chatcmpl-0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.play({c.reply});
    const auto request = platform::Bytes{'{', '}'};
    const auto sent = cloud.complete(request, "sk", nullptr, std::nullopt);
    // The signed text holds hashes of raw bytes, so the request as sent and the body as received
    // are passed on untouched; parsing and dumping them again could change the hashes.
    EXPECT_EQ(
        VeskCloudAgent::checkSignature(cloud, "chatcmpl-0", "sk", request, sent.body, c.model, *c.preflight),
        c.expect);
  }
}

}  // namespace
}  // namespace brisel::cloud
