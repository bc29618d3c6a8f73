#pragma once

#include "cloud/client/CloudSettings.h"
#include "cloud/client/CloudState.h"
#include "cloud/client/GatewayConnection.h"
#include "cloud/client/Preflight.h"
#include "cloud/client/VeskAICloud.h"
#include "core/agent/Agent.h"
#include "core/agent/AgentToolbox.h"
#include "core/records/CloudProof.h"
#include "platform/TaskGroup.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::cloud {

// The agent that answers through the confidential cloud. Every message is preceded by a fresh
// attestation of the gateway's and model's enclaves on a connection whose TLS key the evidence binds;
// the prompt is only sent over that key, in a bounded tool-calling chat, and every completion's
// signature is checked against the attested model key. The reply ends with its proof record. Review
// buttons of prepared money moves reach the user only when every completion is fully verified.
class VeskCloudAgent : public core::Agent {
 public:
  // One completion's signature verdict.
  struct SignedCheck {
    bool available = false;
    std::optional<std::string> kind;
    bool textMatches = false;
    bool signerMatches = false;
    std::string detail;
    bool fullyVerified() const { return available && kind == "provider_tee" && textMatches && signerMatches; }
    bool operator==(const SignedCheck&) const = default;
  };

  struct ParsedCompletion {
    std::string id;
    nlohmann::json message;
    std::optional<std::string> finish;
  };

  static constexpr double evidenceMaxAge = 0;  // seconds: every reply attests afresh
  static constexpr int maxRounds = 5;

  // `settings` (model, keys, quota) must outlive the agent.
  VeskCloudAgent(VeskAICloud cloud, CloudSettings& settings, std::shared_ptr<core::AgentToolbox> toolbox);
  // Stops the signature checks still running and joins them.
  ~VeskCloudAgent() override;

  void reply(const std::string& prompt, const core::AgentEventSink& sink, std::stop_token stop) override;
  void reset() override;
  void setContext(const std::string& name, const std::vector<std::string>& memory) override;

  // A stored preflight when it may be reused, else a fresh one (which is then stored). Throws what the
  // attestation fetch throws.
  Preflight preflight(const std::string& model, bool force, std::stop_token stop = {});

  CloudState& state() { return state_; }
  const VeskAICloud& cloud() const { return cloud_; }
  // The pause after each word of the final text (tests shorten it).
  void setWordPause(std::chrono::milliseconds pause) { wordPause_ = pause; }

  static std::optional<ParsedCompletion> completion(std::span<const std::uint8_t> body);
  static std::string clean(std::string_view text);
  static std::string describe(const std::exception& error);
  static std::optional<VeskAICloud::Model> replacement(const std::string& model, const VeskAICloud& cloud,
                                                       std::stop_token stop = {});
  static std::string systemPrompt(const std::string& name, const std::vector<std::string>& memory);

  // ---- Reply signatures and proof ----
  static SignedCheck checkSignature(const VeskAICloud& cloud, const std::string& id, const std::string& key,
                                    const platform::Bytes& request, const platform::Bytes& response,
                                    const std::string& model, const Preflight& preflight,
                                    std::stop_token stop = {});
  static core::CloudProof proof(const Preflight& preflight, const std::vector<SignedCheck>& checks,
                                const std::optional<core::CloudProof::Check>& tls);
  static std::optional<core::CloudProof::Check> tlsCheck(
      const Preflight& preflight, const std::vector<std::optional<GatewayConnection::Use>>& uses);

 private:
  void run(const std::string& prompt, const std::string& model, const std::string& key, bool shared,
           const Preflight& preflight, const core::AgentEventSink& sink, std::stop_token stop);

  VeskAICloud cloud_;
  CloudSettings& settings_;
  std::shared_ptr<core::AgentToolbox> toolbox_;
  CloudState state_;
  std::chrono::milliseconds wordPause_{12};
  // Signature checks, which run on while the reply goes on (and past it when it ends early).
  platform::TaskGroup checks_;  // last: stopped and joined first
};

}  // namespace brisel::cloud
