#pragma once

// A local stand-in for the confidential cloud and for NVIDIA's attestation service, on 127.0.0.1 with
// TLS: TDX quotes built and signed end to end under a test root, attestation reports bound to each
// request's nonce, scripted chat completions, per-completion signatures, and ES384 tokens with their
// key set. Every piece can be bent by a test to show one fault at a time.

#include "support/CertFactory.h"
#include "support/LocalServer.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace brisel::test {

// A secp256k1 key that signs like an enclave's reply key (personal-message signatures).
struct EthKey {
  Bytes secret;
  std::string address;  // "0x" + 40 lower-case hex digits
  static EthKey fromSeed(std::uint8_t seed);
  std::string signPersonal(std::string_view text) const;  // "0x" + r ‖ s ‖ v(27/28)
};

// The test root, a PCK certificate under it and a quote attestation key.
class QuoteAuthority {
 public:
  QuoteAuthority();
  const TestCertificate& root() const { return root_; }

  struct Fields {
    std::uint16_t version = 4;
    std::uint32_t teeType = 0x81;
    std::uint8_t tdAttributes0 = 0;
    Bytes mrConfigID = Bytes(48, 0);
    Bytes rtmr3 = Bytes(48, 0);
    Bytes reportData = Bytes(64, 0);
  };
  // A complete version 4 quote, every signature valid.
  Bytes quote(const Fields& fields) const;

 private:
  TestCertificate root_;
  TestKey pckKey_;
  TestCertificate pck_;
  TestKey attestationKey_;
};

// What goes into one enclave report; buildReport() makes it consistent with the nonce.
struct ReportSpec {
  std::string signingAddress;
  std::string signingAlgo = "ecdsa";
  std::optional<std::string> tlsFingerprint{};  // hex SHA-256 of the TLS SPKI
  std::optional<std::string> modelName{};
  std::string appCompose = R"({"services":{"vllm":{"image":"vllm"}}})";
  bool gpu = false;  // carry an NVIDIA payload with the nonce
  int gpuCount = 8;
};
nlohmann::json buildReport(const QuoteAuthority& authority, const ReportSpec& spec, const std::string& nonce);
// The runtime events of every built report, and the digest they replay to.
nlohmann::json sampleEvents();

// An ES384 token issuer with its key set.
class TokenIssuer {
 public:
  TokenIssuer();
  std::string kid = "nras-test-1";
  std::string mint(const nlohmann::json& claims, const nlohmann::json& header = nullptr) const;
  nlohmann::json jwks() const;
  std::string x, y;  // base64url coordinates

 private:
  std::shared_ptr<struct evp_pkey_st> key_;
};
std::string base64URL(std::span<const std::uint8_t> bytes);
std::string base64URL(std::string_view text);

class FakeCloud {
 public:
  FakeCloud();
  ~FakeCloud();

  // Origin parts for settings: "127.0.0.1:port".
  std::string host() const;
  std::string nrasHost() const;
  std::string trustedRootsPEM() const;  // the TLS root of both servers
  const QuoteAuthority& authority() const { return authority_; }
  std::string tlsFingerprint() const;

  // One scripted completion: a text or tool calls.
  struct Reply {
    std::string content{};
    nlohmann::json toolCalls = nullptr;
    std::string finish = "stop";
    std::string signatureKind = "provider_tee";  // "gateway", "none" (no signature at all)
    bool wrongSigner = false;
    int status = 200;
    std::string rawBody{};         // sent instead of a completion when not empty
    bool closeConnection = false;  // the server closes the connection after this answer
  };

  std::mutex lock;
  EthKey modelKey = EthKey::fromSeed(1), gatewayKey = EthKey::fromSeed(2), strangerKey = EthKey::fromSeed(3);
  std::string modelName = "Qwen/Qwen3.8-27B";
  // Bends the built attestation body before it is sent (nonce given).
  std::function<void(nlohmann::json& body, const std::string& nonce)> bendAttestation;
  int attestationStatus = 200;
  std::string attestationRawBody;
  bool modelGPU = true;
  // NVIDIA's answer: bends the claims of the token, or replaces the whole answer.
  std::function<void(nlohmann::json& claims)> bendClaims;
  int nrasStatus = 200;
  int keysStatus = 200;
  std::function<void()> onNRAS;  // runs as NVIDIA's service is asked
  nlohmann::json modelsBody;
  std::vector<Reply> script;

  // What arrived.
  std::vector<std::string> completionBodies;
  std::vector<std::string> completionKeys;
  std::vector<std::string> attestationNonces;
  int signatureRequests = 0;

  // Replaces the script; completion ids count from "chatcmpl-0" again.
  void play(std::vector<Reply> replies);
  // Starts the cloud server again on the same port with a new TLS key (a different server).
  void restartWithNewKey();
  int completionCount();

 private:
  void routes(httplib::Server& s);
  void nrasRoutes(httplib::Server& s);

  QuoteAuthority authority_;
  TestCertificate tlsRoot_;
  TestKey tlsKey_;
  TestCertificate tlsLeaf_;
  TokenIssuer issuer_;
  std::map<std::string, std::pair<std::string, std::string>> exchanges_;  // id -> request, response
  std::map<std::string, Reply> replies_;
  int next_ = 0;
  int port_ = 0;
  std::unique_ptr<LocalServer> server_;
  std::unique_ptr<LocalServer> nras_;
};

}  // namespace brisel::test
