#pragma once

#include "cloud/client/GatewayConnection.h"
#include "cloud/client/VeskAICloud.h"
#include "cloud/attestation/VeskReport.h"
#include "core/records/CloudProof.h"
#include "platform/Date.h"

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::cloud {

// One enclave check before a prompt: a fresh nonce, the gateway's and models' reports fetched for it
// on a connection that records its TLS keys, NVIDIA's verdict on each model's GPUs, and every check of
// the result. Callers send nothing unless passed() and gpuVerdicts() both hold.
struct Preflight {
  using GPUVerdicts = std::map<std::size_t, VeskAICloud::Verdict>;  // by model index

  std::string model;
  std::string nonce;
  platform::Date fetchedAt;
  AttestationBundle bundle;
  std::vector<core::CloudProof::Check> checks;
  std::shared_ptr<GatewayConnection> connection;  // none when TLS binding was not asked for
  std::optional<GatewayConnection::Use> attestationUse;
  std::size_t handshakesAtFetch = 0;

  // Fetches and judges. Throws what the attestation fetch throws (HttpError, VeskAICloud::Failure,
  // VeskReport::Failure, a JSON parse error); the connection made for it is then released.
  static Preflight run(const std::string& model, const VeskAICloud& cloud, bool remote, bool bindTLS,
                       std::stop_token stop = {});

  // Judges fetched evidence. `peerSPKI` holds the key hashes recorded on the connection, in handshake
  // order, or is none when TLS binding was not asked for. `rootDER` anchors the quote chains.
  static Preflight evaluate(const std::string& model, const std::string& nonce, AttestationBundle bundle,
                            const GPUVerdicts& nvidia, platform::Date at,
                            const std::optional<std::vector<std::string>>& peerSPKI,
                            std::span<const std::uint8_t> rootDER);

  bool passed() const;
  bool gpuVerdicts() const;
  std::vector<std::string> verifiedModelSigners() const;
  const std::string& gatewaySigner() const { return bundle.gateway.signingAddress; }

  core::CloudProof proof(std::int64_t completions, std::int64_t signedCompletions,
                         const std::optional<std::string>& kind,
                         const std::vector<core::CloudProof::Check>& replyChecks) const;

  // What this device does not verify.
  static const std::vector<core::CloudProof::Check>& notChecked();
};

}  // namespace brisel::cloud
