#include "cloud/attestation/AttestationVerifier.h"
#include "platform/Hex.h"
#include "cloud/client/Preflight.h"
#include "cloud/attestation/TDXQuote.h"
#include "cloud/attestation/VeskReport.h"
#include "cloud/support/FakeCloud.h"
#include "cloud/support/Fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>

namespace brisel::cloud {
namespace {

using core::CloudProof;
using nlohmann::json;
using Status = CloudProof::Status;

const platform::Date kNow = platform::Date::fromUnix(1797465600);  // 2026-12-17
const std::string kNonce = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
const std::string kModel = "Qwen/Qwen3.8-27B";

const test::QuoteAuthority& authority() {
  static const test::QuoteAuthority a;
  return a;
}
std::span<const std::uint8_t> root() { return authority().root().der; }

const test::EthKey& modelKey() {
  static const auto k = test::EthKey::fromSeed(1);
  return k;
}

json modelReport(const std::string& nonce = kNonce) {
  return test::buildReport(authority(),
                           {.signingAddress = modelKey().address, .modelName = kModel, .gpu = true}, nonce);
}

json gatewayReport(const std::optional<std::string>& tls = std::string(64, 'a')) {
  return test::buildReport(
      authority(), {.signingAddress = test::EthKey::fromSeed(2).address, .tlsFingerprint = tls}, kNonce);
}

std::vector<std::string> idsOf(const std::vector<CloudProof::Check>& checks) {
  std::vector<std::string> ids;
  for (const auto& c : checks) ids.push_back(c.id);
  return ids;
}

const CloudProof::Check* find(const std::vector<CloudProof::Check>& checks, const std::string& id) {
  for (const auto& c : checks) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

TEST(AttestationVerifier, AConsistentReportPassesEveryCheckInOrder) {
  const VeskReport report(modelReport());
  const auto checks = AttestationVerifier::checks(report, kNonce, CloudProof::modelGroup, kNow, root());
  EXPECT_EQ(idsOf(checks),
            (std::vector<std::string>{"model.tdx", "model.qsig", "model.qe", "model.root", "model.debug",
                                      "model.echo", "model.nonce", "model.signer", "model.rdata",
                                      "model.config", "model.rtmr3", "model.gpunonce"}));
  for (const auto& c : checks) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.status, Status::pass) << c.detail;
    EXPECT_EQ(c.group, "Model enclave");
    EXPECT_EQ(c.source, CloudProof::Source::device);
  }
  EXPECT_EQ(find(checks, "model.tdx")->detail, "TEE type 0x81");
  EXPECT_EQ(find(checks, "model.qe")->detail, "QE report signed by the Test PCK Certificate key");
  EXPECT_EQ(find(checks, "model.root")->detail, "Root byte-identical to Intel's, all in date");
  EXPECT_EQ(find(checks, "model.debug")->detail, "TD_ATTRIBUTES 0000000000000000");
  EXPECT_EQ(find(checks, "model.signer")->detail, AttestationVerifier::shortKey(modelKey().address));
  EXPECT_EQ(find(checks, "model.rtmr3")->detail, "2 runtime events");
  EXPECT_EQ(find(checks, "model.gpunonce")->detail, "8 Hopper GPUs");
  EXPECT_EQ(find(checks, "model.nonce")->title, "Quote contains this computer's nonce");

  // The gateway's TLS-bound report gets the "gw." prefix and binds the key with the fingerprint.
  const auto gw = AttestationVerifier::checks(VeskReport(gatewayReport()), kNonce, CloudProof::gatewayGroup,
                                              kNow, root());
  for (const auto& c : gw) {
    EXPECT_TRUE(c.id.starts_with("gw.")) << c.id;
    EXPECT_EQ(c.status, Status::pass) << c.id << ": " << c.detail;
  }
  EXPECT_EQ(find(gw, "gw.gpunonce"), nullptr);
}

TEST(AttestationVerifier, ProductionAnchorIsIntelsRoot) {
  // The same well-signed quote under a test root does not reach Intel's root.
  const auto checks =
      AttestationVerifier::checks(VeskReport(modelReport()), kNonce, CloudProof::modelGroup, kNow);
  EXPECT_EQ(find(checks, "model.root")->status, Status::fail);
  EXPECT_EQ(find(checks, "model.root")->detail, "Chain does not reach Intel's root");
  EXPECT_EQ(find(checks, "model.qsig")->status, Status::pass);

  // A real production quote reaches it.
  json real = modelReport();
  real["intel_quote"] = platform::hexEncode(test::fixture("tdx-quote-v4.dat"));
  const auto realChecks = AttestationVerifier::checks(VeskReport(real), kNonce, CloudProof::modelGroup, kNow);
  for (const char* id : {"model.tdx", "model.qsig", "model.qe", "model.root", "model.debug"}) {
    EXPECT_EQ(find(realChecks, id)->status, Status::pass) << id << ": " << find(realChecks, id)->detail;
  }
  EXPECT_EQ(find(realChecks, "model.nonce")->status, Status::fail);  // made for another request
}

TEST(AttestationVerifier, EachDefectFailsItsOwnCheck) {
  struct Case {
    const char* name;
    std::function<void(json&)> bend;
    std::string nonce;  // the nonce the device sent
    std::string failing;
    std::string detail;
  };
  const auto otherNonce = std::string(64, '7');
  const Case cases[] = {
      {"nonce echoed for another request", [&](json& r) { r["request_nonce"] = otherNonce; }, kNonce, "echo",
       ""},
      {"quote made for another nonce",
       [&](json& r) {
         r = modelReport(otherNonce);
         r["request_nonce"] = kNonce;
         r["nvidia_payload"] = json{{"nonce", kNonce}, {"evidence_list", json::array()}}.dump();
         r.erase("report_data");
       },
       kNonce, "nonce", "Proves the quote was made for this request"},
      {"31-byte nonce", [](json&) {}, kNonce.substr(0, 62), "nonce",
       "Proves the quote was made for this request"},
      {"non-hex nonce", [](json&) {}, "zz" + kNonce.substr(2), "nonce",
       "Proves the quote was made for this request"},
      {"ed25519 with an address-sized key", [](json& r) { r["signing_algo"] = "ed25519"; }, kNonce, "signer",
       ""},
      {"unknown algorithm", [](json& r) { r["signing_algo"] = "rsa"; }, kNonce, "signer", ""},
      {"another signing key", [](json& r) { r["signing_address"] = test::EthKey::fromSeed(9).address; },
       kNonce, "signer", ""},
      {"report data stated wrong", [](json& r) { r["report_data"] = std::string(128, '0'); }, kNonce, "rdata",
       ""},
      {"report data not hex", [](json& r) { r["report_data"] = "xyz"; }, kNonce, "rdata", ""},
      {"no app_compose",
       [](json& r) {
         r["info"]["tcb_info"] = json{{"compose_hash", "x"}}.dump();
       },
       kNonce, "config", "No app_compose in the report"},
      {"another app_compose",
       [](json& r) {
         r["info"]["tcb_info"] = json{{"app_compose", "{}"}};
       },
       kNonce, "config", ""},
      {"an event's digest is wrong",
       [](json& r) {
         auto events = json::parse(r["event_log"].get<std::string>());
         events[1]["digest"] = std::string(96, 'f');
         r["event_log"] = events;
       },
       kNonce, "rtmr3", "An event's digest is wrong"},
      {"an event left out",
       [](json& r) {
         auto events = json::parse(r["event_log"].get<std::string>());
         events.erase(2);
         r["event_log"] = events;
       },
       kNonce, "rtmr3", "1 runtime events"},
      {"GPU evidence for another nonce",
       [&](json& r) {
         r["nvidia_payload"] = json{{"nonce", otherNonce}, {"evidence_list", json::array({1, 2})}}.dump();
       },
       kNonce, "gpunonce", "2 NVIDIA GPUs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json r = modelReport();
    c.bend(r);
    const auto checks =
        AttestationVerifier::checks(VeskReport(r), c.nonce, CloudProof::modelGroup, kNow, root());
    std::vector<std::string> failed;
    for (const auto& check : checks) {
      if (check.status == Status::fail) failed.push_back(check.id);
    }
    const bool nonceCase =
        std::string(c.name).find("-byte") != std::string::npos || std::string(c.name).starts_with("non-hex");
    if (nonceCase) {
      // A malformed device nonce also fails the two comparisons with the echoed nonces.
      EXPECT_EQ(failed, (std::vector<std::string>{"model.echo", "model.nonce", "model.gpunonce"}));
    } else {
      EXPECT_EQ(failed, std::vector<std::string>{"model." + c.failing});
    }
    if (!c.detail.empty()) {
      EXPECT_EQ(find(checks, "model." + c.failing)->detail, c.detail);
    }
  }
}

TEST(AttestationVerifier, EchoedNoncesCompareWithoutCase) {
  json r = modelReport();
  std::string upper = kNonce;
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  r["request_nonce"] = upper;
  r["nvidia_payload"] = json{{"nonce", upper}, {"evidence_list", json::array()}}.dump();
  const auto checks =
      AttestationVerifier::checks(VeskReport(r), kNonce, CloudProof::modelGroup, kNow, root());
  EXPECT_EQ(find(checks, "model.echo")->status, Status::pass);
  EXPECT_EQ(find(checks, "model.gpunonce")->status, Status::pass);
}

TEST(AttestationVerifier, QuoteHeaderAndDebugDefects) {
  struct Case {
    const char* name;
    test::QuoteAuthority::Fields fields;
    std::vector<std::string> failing;
    std::string id, detail;
  };
  const Case cases[] = {
      {"debug TD", {.tdAttributes0 = 1}, {"gw.debug"}, "gw.debug", "TD_ATTRIBUTES 0100000000000000"},
      {"SGX TEE type", {.teeType = 0}, {"gw.tdx"}, "gw.tdx", "TEE type 0x0"},
      {"version 5", {.version = 5}, {"gw.tdx"}, "gw.tdx", "TEE type 0x81"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json r = gatewayReport(std::nullopt);
    auto fields = c.fields;
    // Bind report data as a key-only report does, so only the bent field differs.
    const VeskReport good(r);
    const TDXQuote q(good.intelQuote);
    fields.reportData = q.reportData();
    fields.mrConfigID = q.mrConfigID();
    fields.rtmr3 = q.rtmr()[3];
    r["intel_quote"] = platform::hexEncode(authority().quote(fields));
    const auto checks =
        AttestationVerifier::checks(VeskReport(r), kNonce, CloudProof::gatewayGroup, kNow, root());
    std::vector<std::string> failed;
    for (const auto& check : checks) {
      if (check.status == Status::fail) failed.push_back(check.id);
    }
    EXPECT_EQ(failed, c.failing);
    EXPECT_EQ(find(checks, c.id)->detail, c.detail);
  }
}

TEST(AttestationVerifier, UnreadableQuoteIsOneFailedCheck) {
  json r = modelReport();
  r["intel_quote"] = "0x0400";
  const auto checks =
      AttestationVerifier::checks(VeskReport(r), kNonce, CloudProof::gatewayGroup, kNow, root());
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].id, "gw.quote");
  EXPECT_EQ(checks[0].title, "Intel TDX quote readable");
  EXPECT_EQ(checks[0].detail, "The quote could not be parsed");
  EXPECT_EQ(checks[0].status, Status::fail);
  EXPECT_TRUE(AttestationVerifier::measurements(VeskReport(r)).empty());
}

TEST(VeskReport, RequiredKeysAndLenientOptionalOnes) {
  struct Case {
    const char* name;
    std::function<void(json&)> bend;
    std::string error;  // empty: parses
  };
  const Case cases[] = {
      {"no signing address", [](json& r) { r.erase("signing_address"); },
       "The report has no signing_address"},
      {"numeric algorithm", [](json& r) { r["signing_algo"] = 1; }, "The report has no signing_algo"},
      {"quote not hex", [](json& r) { r["intel_quote"] = "abc"; }, "The report has no intel_quote"},
      {"first missing key wins",
       [](json& r) {
         r.erase("intel_quote");
         r.erase("signing_algo");
       },
       "The report has no signing_algo"},
      {"wrong-typed optional keys",
       [](json& r) {
         r["model_name"] = 3;
         r["report_data"] = json::array();
       },
       ""},
      {"event log as an array",
       [](json& r) { r["event_log"] = json::parse(r["event_log"].get<std::string>()); }, ""},
      {"event log not JSON", [](json& r) { r["event_log"] = "[{"; }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json r = modelReport();
    c.bend(r);
    if (c.error.empty()) {
      EXPECT_NO_THROW(VeskReport{r});
    } else {
      try {
        VeskReport report(r);
        ADD_FAILURE() << "parsed";
      } catch (const VeskReport::Failure& f) {
        EXPECT_EQ(std::string(f.what()), c.error);
      }
    }
  }

  json r = modelReport();
  r["model_name"] = 3;
  r["event_log"] = "[{";
  r["nvidia_payload"] = json{{"nonce", "ab"}, {"arch", "blackwell ultra"}, {"evidence_list", {1, 2, 3}}};
  r["info"]["os_image_hash"] = nullptr;  // present in "info": the TCB's value is not used
  const VeskReport report(r);
  EXPECT_FALSE(report.modelName);
  EXPECT_TRUE(report.events.empty());
  EXPECT_FALSE(report.nvidiaPayload);  // an object is read, but not passed on
  EXPECT_EQ(report.gpuCount, 3);
  EXPECT_EQ(report.gpuNonce, "ab");
  EXPECT_FALSE(report.osImageHash);
  EXPECT_EQ(report.composeHash.value_or("").size(), 64u);
  EXPECT_EQ(AttestationVerifier::teeName({report}),
            "Intel TDX + 3 Blackwell Ultra GPUs in confidential mode");
}

TEST(VeskReport, EventDefaultsAndReplay) {
  json r = modelReport();
  r["event_log"] = json::array(
      {{{"imr", "3"}, {"event_type", "x"}}, {{"imr", 3}, {"event", "e"}, {"event_payload", "zz"}}});
  const VeskReport report(r);
  ASSERT_EQ(report.events.size(), 2u);
  EXPECT_EQ(report.events[0], (VeskReport::Event{-1, 0, "", "", ""}));
  // imr 3 event with a non-hex payload: SHA-384 of 00000000 ":" "e" ":" extended into zeros.
  platform::Bytes message{0, 0, 0, 0, ':', 'e', ':'};
  const auto digest = platform::sha384(message);
  platform::Bytes extend(48, 0);
  extend.insert(extend.end(), digest.begin(), digest.end());
  const auto expected = platform::sha384(extend);
  EXPECT_EQ(platform::hexEncode(*report.replayRTMR3()), platform::hexEncode(expected));

  r["event_log"] = json::array();
  EXPECT_EQ(*VeskReport(r).replayRTMR3(), platform::Bytes(48, 0));
}

TEST(AttestationBundle, ParsesAndRefuses) {
  const auto bytes = [](const json& j) {
    const auto s = j.dump();
    return platform::Bytes(s.begin(), s.end());
  };
  const auto body = bytes(
      {{"gateway_attestation", gatewayReport()}, {"model_attestations", {modelReport(), modelReport()}}});
  const auto bundle = AttestationBundle::parse(body);
  EXPECT_EQ(bundle.models.size(), 2u);
  EXPECT_EQ(bundle.byteCount, body.size());
  EXPECT_TRUE(AttestationBundle::parse(bytes({{"gateway_attestation", gatewayReport()}})).models.empty());

  for (const json& bad :
       {json::array(), json{{"gateway_attestation", "x"}}, json{{"model_attestations", json::array()}}}) {
    EXPECT_THROW(AttestationBundle::parse(bytes(bad)), VeskReport::Failure) << bad.dump();
  }
  json broken = {{"gateway_attestation", gatewayReport()}, {"model_attestations", {modelReport()}}};
  broken["model_attestations"][0].erase("signing_algo");
  EXPECT_THROW(AttestationBundle::parse(bytes(broken)), VeskReport::Failure);
  const std::string notJSON = "<html>";
  EXPECT_THROW(AttestationBundle::parse(platform::Bytes(notJSON.begin(), notJSON.end())), json::parse_error);
}

TEST(AttestationVerifier, DisplayHelpers) {
  const auto rows = AttestationVerifier::measurements(VeskReport(modelReport()));
  std::vector<std::string> labels;
  for (const auto& row : rows) labels.push_back(row.at(0));
  EXPECT_EQ(labels, (std::vector<std::string>{"MRTD", "RTMR0", "RTMR1", "RTMR2", "RTMR3", "MRCONFIGID",
                                              "Compose hash", "OS image", "App"}));
  std::string rtmr0;
  for (int i = 0; i < 48; ++i) rtmr0 += "01";
  EXPECT_EQ(rows[1][1], rtmr0);
  EXPECT_TRUE(std::regex_match(rows[0][1], std::regex("[0-9a-f]{96}")));

  EXPECT_EQ(AttestationVerifier::shortKey("0x12345678901"), "0x12345678901");
  EXPECT_EQ(AttestationVerifier::shortKey("0x123456789012"), "0x123456789012");  // 14 characters
  const std::string address = "0x52908400098527886E0F7030069857D2E4169EE7";
  EXPECT_EQ(AttestationVerifier::shortKey(address), "0x529084\u2026169EE7");
  EXPECT_EQ(AttestationVerifier::teeName({}), "Intel TDX");

  const auto a = AttestationVerifier::newNonce(), b = AttestationVerifier::newNonce();
  EXPECT_TRUE(std::regex_match(a, std::regex("[0-9a-f]{64}")));
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace brisel::cloud
