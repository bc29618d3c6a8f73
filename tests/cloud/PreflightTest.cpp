/*
 * Checks how attestation evidence becomes a list of checks, a verdict and a proof. Most tests
 * build a JSON report signed by a test authority, alter one part and pass it to
 * Preflight::evaluate with a fixed time, nonce and list of seen server keys, so nothing touches
 * the network. They then look up checks by id and compare passed(), gpuVerdicts() and the verified
 * signers. The last tests call Preflight::run against a fake cloud, where the nonce is made and
 * the evidence fetched over a real local connection.
 */
#include "cloud/client/Preflight.h"
#include "cloud/support/FakeCloud.h"
#include "cloud/support/StandInOptions.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace brisel::cloud {
namespace {

using core::CloudProof;
using nlohmann::json;
using Status = CloudProof::Status;

// A fixed time keeps the verdicts the same on whatever day the tests run.
const platform::Date kNow = platform::Date::fromUnix(1797465600);
const std::string kNonce = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
const std::string kModel = "Qwen/Qwen3.8-27B";
// 64 hex digits, as for a SHA-256. Check details show only the first 16, ab12cd34ef56ab12.
const std::string kFingerprint = "ab12cd34ef56ab12cd34ef56ab12cd34ef56ab12cd34ef56ab12cd34ef56ab12";

// Built once and shared, because the root given to evaluate must be the one that the reports were
// made under.
const test::QuoteAuthority& authority() {
  static const test::QuoteAuthority a;
  return a;
}

AttestationBundle bundleOf(const json& body) {
  const auto s = body.dump();
  return AttestationBundle::parse(platform::Bytes(s.begin(), s.end()));
}

// The seed decides the signing address, so a test can name the expected signer from the seed
// alone. The nonce is always kNonce, which evaluate also expects.
json report(std::uint8_t seed, std::optional<std::string> name, bool gpu,
            std::optional<std::string> tls = std::nullopt) {
  return test::buildReport(authority(),
                           {.signingAddress = test::EthKey::fromSeed(seed).address,
                            .tlsFingerprint = tls,
                            .modelName = std::move(name),
                            .gpu = gpu},
                           kNonce);
}

// The gateway uses seed 2 and the models 10, 11 and so on, so every signer is distinct. Tests
// change one part of this passing body so that a failure has a single cause.
json goodBody(int models = 1) {
  json list = json::array();
  for (int i = 0; i < models; ++i) list.push_back(report(static_cast<std::uint8_t>(10 + i), kModel, true));
  return {{"gateway_attestation", report(2, std::nullopt, false, kFingerprint)},
          {"model_attestations", list}};
}

// By default peers holds one handshake with the attested key. An empty list means no handshake was
// seen, which fails; nullopt means the binding was not asked for and leaves the check out.
Preflight evaluate(const json& body, const Preflight::GPUVerdicts& gpu,
                   const std::optional<std::vector<std::string>>& peers = std::vector<std::string>{
                       kFingerprint}) {
  return Preflight::evaluate(kModel, kNonce, bundleOf(body), gpu, kNow, peers, authority().root().der);
}

// The pointer leads into the given vector, so it is valid only while that vector lives unchanged.
// Null means that no check has the id, which some tests expect.
const CloudProof::Check* find(const std::vector<CloudProof::Check>& checks, const std::string& id) {
  for (const auto& c : checks) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

// Keyed by the model's position in model_attestations. The optional bool is the verdict, and the
// text becomes the check's detail.
const Preflight::GPUVerdicts kGPUPass{{0, {true, "Verdict from NVIDIA NRAS"}}};

TEST(Preflight, GoodEvidencePassesWithModelIdsRenumbered) {
  const auto p = evaluate(goodBody(2), {{0, {true, "ok"}}, {1, {true, "ok"}}});
  EXPECT_TRUE(p.passed());
  EXPECT_TRUE(p.gpuVerdicts());
  // The gateway's checks come first, with gw.tls as the last of them at 11, so the first model
  // starts at 12. Adding or removing a gateway check shifts both positions.
  EXPECT_EQ(p.checks[11].id, "gw.tls");
  EXPECT_EQ(p.checks[11].status, Status::pass);
  EXPECT_EQ(p.checks[11].detail,
            "Server certificate key SHA-256 ab12cd34ef56ab12, read on the same connection");
  EXPECT_EQ(p.checks[12].id, "model0.name");
  EXPECT_EQ(find(p.checks, "model0.signer")->group, "Model enclave");
  EXPECT_NE(find(p.checks, "model1.nras"), nullptr);
  EXPECT_EQ(find(p.checks, "model1.nras")->source, CloudProof::Source::remote);
  EXPECT_EQ(p.verifiedModelSigners(), (std::vector<std::string>{test::EthKey::fromSeed(10).address,
                                                                test::EthKey::fromSeed(11).address}));
  EXPECT_EQ(p.gatewaySigner(), test::EthKey::fromSeed(2).address);
}

// The binding passes only with exactly one handshake whose key equals the attested one, whatever
// the letter case. Two handshakes fail even when both show the right key.
TEST(Preflight, TLSBindingVerdicts) {
  struct Case {
    const char* name;
    std::optional<std::string> fingerprint;
    std::optional<std::vector<std::string>> peers;
    std::optional<Status> status;  // none: no TLS check at all
    std::string detail;
  };
  const std::string other(64, 'e');
  const Case cases[] = {
      {"binding not asked", kFingerprint, std::nullopt, std::nullopt, ""},
      {"one handshake, attested key", kFingerprint, std::vector{kFingerprint}, Status::pass,
       "Server certificate key SHA-256 ab12cd34ef56ab12, read on the same connection"},
      {"upper-case fingerprint in the report",
       "AB12CD34EF56AB12CD34EF56AB12CD34EF56AB12CD34EF56AB12CD34EF56AB12", std::vector{kFingerprint},
       Status::pass, "Server certificate key SHA-256 ab12cd34ef56ab12, read on the same connection"},
      {"no handshake", kFingerprint, std::vector<std::string>{}, Status::fail, "No TLS handshake seen"},
      {"another key", kFingerprint, std::vector{other}, Status::fail,
       "Server key eeeeeeeeeeeeeeee is not the attested ab12cd34ef56ab12"},
      {"two handshakes, both attested", kFingerprint, std::vector{kFingerprint, kFingerprint}, Status::fail,
       "Server key ab12cd34ef56ab12 is not the attested ab12cd34ef56ab12"},
      {"no fingerprint in the report", std::nullopt, std::vector{kFingerprint}, Status::fail,
       "No TLS fingerprint in the report"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json body = goodBody();
    body["gateway_attestation"] = report(2, std::nullopt, false, c.fingerprint);
    const auto p = evaluate(body, kGPUPass, c.peers);
    const auto* tls = find(p.checks, "gw.tls");
    if (!c.status) {
      EXPECT_EQ(tls, nullptr);
      continue;
    }
    ASSERT_NE(tls, nullptr);
    EXPECT_EQ(tls->status, *c.status);
    EXPECT_EQ(tls->detail, c.detail);
    EXPECT_EQ(tls->title, "This connection ends at the key the quote binds");
    // The rest of the evidence is good, so the overall verdict follows this one check.
    EXPECT_EQ(p.passed(), *c.status == Status::pass);
  }
}

// Two answers are kept apart: passed() turns false only on a failed verdict, while gpuVerdicts()
// needs a positive one. An unreachable service therefore leaves passed() true and gpuVerdicts()
// false. The source also separates a question never asked (none) from one asked without an answer
// (remote).
TEST(Preflight, GPUVerdictsDecideSeparately) {
  struct Case {
    const char* name;
    Preflight::GPUVerdicts verdicts;
    Status status;
    CloudProof::Source source;
    std::string detail;
    bool gpuVerdicts;
  };
  const Case cases[] = {
      {"not asked", {}, Status::skipped, CloudProof::Source::none, "Not asked", false},
      {"pass", {{0, {true, "fine"}}}, Status::pass, CloudProof::Source::remote, "fine", true},
      {"fail",
       {{0, {false, "NVIDIA NRAS verdict: false"}}},
       Status::fail,
       CloudProof::Source::remote,
       "NVIDIA NRAS verdict: false",
       false},
      {"unreachable",
       {{0, {std::nullopt, "NVIDIA NRAS unreachable"}}},
       Status::skipped,
       CloudProof::Source::remote,
       "NVIDIA NRAS unreachable",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = evaluate(goodBody(), c.verdicts);
    const auto* gpu = find(p.checks, "model0.nras");
    ASSERT_NE(gpu, nullptr);
    EXPECT_EQ(gpu->status, c.status);
    EXPECT_EQ(gpu->source, c.source);
    EXPECT_EQ(gpu->detail, c.detail);
    EXPECT_EQ(p.gpuVerdicts(), c.gpuVerdicts);
    EXPECT_EQ(p.passed(), c.status != Status::fail);  // a skipped check is no failure
  }
  // Without GPU evidence there is no verdict to miss.
  json body = goodBody();
  body["model_attestations"][0] = report(10, kModel, false);
  const auto p = evaluate(body, {});
  EXPECT_EQ(find(p.checks, "model0.nras"), nullptr);
  EXPECT_TRUE(p.gpuVerdicts());
}

TEST(Preflight, ModelEvidenceProblems) {
  // No model reports at all.
  json none = goodBody();
  // With the key gone the body still parses, and the lack of models shows up as a failed check
  // instead of an exception.
  none.erase("model_attestations");
  const auto empty = evaluate(none, {});
  EXPECT_EQ(empty.checks.back().id, "model.present");
  EXPECT_EQ(empty.checks.back().detail, "None for " + kModel);
  EXPECT_EQ(empty.checks.back().status, Status::fail);
  EXPECT_FALSE(empty.passed());
  EXPECT_TRUE(empty.verifiedModelSigners().empty());
  const auto proof = empty.proof(0, 0, std::nullopt, {});
  EXPECT_FALSE(proof.modelSigner);
  EXPECT_TRUE(proof.measurements.empty());
  // The GPU part of this text comes from model evidence, so without models only the CPU technology
  // is named.
  EXPECT_EQ(proof.tee, "Intel TDX");

  // A name differing in case fails; an absent name reads "unnamed".
  for (const auto& [name, detail] : std::vector<std::pair<std::optional<std::string>, std::string>>{
           {"qwen/qwen3.8-27b", "qwen/qwen3.8-27b"}, {std::nullopt, "unnamed"}}) {
    json body = goodBody();
    body["model_attestations"][0] = report(10, name, true);
    const auto p = evaluate(body, kGPUPass);
    EXPECT_EQ(find(p.checks, "model0.name")->status, Status::fail);
    EXPECT_EQ(find(p.checks, "model0.name")->detail, detail);
    // A model whose name does not match is not a verified signer, even though its other evidence
    // is good.
    EXPECT_TRUE(p.verifiedModelSigners().empty());
  }

  // A failure in the second model's evidence removes only its signer.
  json two = goodBody(2);
  // Changed after the report was built, so the echoed nonce no longer equals kNonce. Only the
  // signer from seed 11 drops out, but the whole preflight still fails.
  two["model_attestations"][1]["request_nonce"] = std::string(64, '1');
  const auto p = evaluate(two, {{0, {true, "ok"}}, {1, {true, "ok"}}});
  EXPECT_EQ(find(p.checks, "model1.echo")->status, Status::fail);
  EXPECT_EQ(p.verifiedModelSigners(), std::vector<std::string>{test::EthKey::fromSeed(10).address});
  EXPECT_FALSE(p.passed());
}

TEST(Preflight, StandaloneProofLayout) {
  const auto p = evaluate(goodBody(), kGPUPass);
  const auto proof = p.proof(0, 0, std::nullopt, {});
  // A proof is the preflight's checks in their order, followed by the three fixed entries for what
  // is not checked. Those are skipped, not failed, so they do not count against the result.
  ASSERT_EQ(proof.checks.size(), p.checks.size() + 3);
  EXPECT_TRUE(std::equal(p.checks.begin(), p.checks.end(), proof.checks.begin()));
  EXPECT_EQ(proof.checks[p.checks.size()].id, "nc.tcb");
  EXPECT_TRUE(proof.checks[p.checks.size()].detail.starts_with(
      "Needs Intel's collateral (TCB info, QE identity, CRLs)."));
  EXPECT_EQ(proof.checks.back().detail,
            "TLS binding covers the computer-to-gateway connection. VESK doesn't yet prove which model "
            "instance served "
            "a request");
  for (const auto& nc : Preflight::notChecked()) {
    EXPECT_EQ(nc.group, "Not checked on this computer");
    EXPECT_EQ(nc.status, Status::skipped);
    EXPECT_EQ(nc.source, CloudProof::Source::none);
  }
  // The counts and the missing signature kind are the values passed to proof(), as no completion
  // has been made yet.
  EXPECT_EQ(proof.completions, 0);
  EXPECT_EQ(proof.signedCompletions, 0);
  EXPECT_FALSE(proof.signatureKind);
  EXPECT_EQ(proof.modelSigner, test::EthKey::fromSeed(10).address);
  EXPECT_EQ(proof.gatewaySigner, test::EthKey::fromSeed(2).address);
  EXPECT_EQ(proof.tee, "Intel TDX + 8 Hopper GPUs in confidential mode");
  EXPECT_EQ(proof.nonce, kNonce);
  EXPECT_EQ(proof.fetchedAt, kNow);
  EXPECT_EQ(proof.measurements.size(), 9u);
}

// ---- Against the local cloud ----

class PreflightRunTest : public ::testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse, so the temporary home exists before
  // the fake cloud and outlasts it.
  test::TempHome home;
  test::FakeCloud fake;
  VeskAICloud cloud() {
    return VeskAICloud(test::standInOptions(fake));
  }
};

TEST_F(PreflightRunTest, FetchesFreshEvidenceOnARecordingConnection) {
  const auto c = cloud();
  const auto p = Preflight::run(kModel, c, true, true);
  // Going through the checks one by one names the failing id and its detail, which passed() alone
  // would not.
  for (const auto& check : p.checks)
    EXPECT_NE(check.status, Status::fail) << check.id << ": " << check.detail;
  EXPECT_TRUE(p.passed());
  EXPECT_TRUE(p.gpuVerdicts());
  ASSERT_TRUE(p.connection);
  // The count taken at the fetch lets a later handshake on the same connection be noticed. Here
  // one handshake fetched the evidence, on a connection that was not reused.
  EXPECT_EQ(p.handshakesAtFetch, 1u);
  EXPECT_EQ(p.connection->handshakes(), std::vector<std::string>{fake.tlsFingerprint()});
  ASSERT_TRUE(p.attestationUse);
  EXPECT_FALSE(p.attestationUse->reused);
  // The nonce in the result must be the one the server was asked with. This is compared before the
  // second run, which sends a nonce of its own.
  EXPECT_EQ(fake.attestationNonces, std::vector<std::string>{p.nonce});

  // With both flags false no recording connection is kept, so there is no TLS check and the GPU
  // check reads as not asked. A new nonce is still drawn, so evidence from an earlier run cannot
  // answer this one.
  const auto again = Preflight::run(kModel, c, false, false);
  EXPECT_NE(again.nonce, p.nonce);
  EXPECT_FALSE(again.connection);
  EXPECT_EQ(again.handshakesAtFetch, 0u);
  EXPECT_EQ(find(again.checks, "gw.tls"), nullptr);
  EXPECT_EQ(find(again.checks, "model0.nras")->detail, "Not asked");
  EXPECT_FALSE(again.gpuVerdicts());
}

TEST_F(PreflightRunTest, AFailedFetchIsThrownUnchanged) {
  fake.attestationStatus = 503;
  EXPECT_THROW(Preflight::run(kModel, cloud(), true, true), VeskAICloud::Failure);
  // The status goes back to 200 so that the body is what fails. It has no gateway_attestation, and
  // the error then comes from reading the report, with a type of its own, not from the request.
  fake.attestationStatus = 200;
  fake.attestationRawBody = R"({"model_attestations":[]})";
  EXPECT_THROW(Preflight::run(kModel, cloud(), true, true), VeskReport::Failure);
}

}  // namespace
}  // namespace brisel::cloud
