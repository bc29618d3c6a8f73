#pragma once

#include "platform/crypto/Digest.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace brisel::cloud {

// One enclave's attestation report as the cloud returns it (the gateway's, or a model server's), in
// parsed form. Only the quote, the signing key and its algorithm are required; everything else is
// optional, and a key whose value has another type than expected counts as absent.
struct VeskReport {
  // One runtime event of the event log that is replayed into RTMR3.
  struct Event {
    std::int64_t imr = -1;
    std::uint32_t eventType = 0;
    std::string event;
    std::string payload;  // hex
    std::string digest;   // hex of 48 bytes, or empty
    bool operator==(const Event&) const = default;
  };

  // A required key is absent or unusable. what() is "The report has no " + key.
  class Failure : public std::runtime_error {
   public:
    explicit Failure(std::string key);
    const std::string& key() const { return key_; }

   private:
    std::string key_;
  };

  std::optional<std::string> modelName;
  std::string signingAddress;
  std::string signingAlgo;
  std::optional<std::string> requestNonce;
  std::optional<std::string> reportDataHex;
  std::optional<std::string> tlsFingerprint;
  platform::Bytes intelQuote;
  std::vector<Event> events;
  std::optional<std::string> appCompose;
  std::optional<std::string> appName;
  std::optional<std::string> composeHash;
  std::optional<std::string> osImageHash;
  std::optional<std::string> instanceID;
  std::optional<std::string> nvidiaPayload;  // the GPU evidence, passed on unchanged
  std::optional<std::string> gpuNonce;
  std::int64_t gpuCount = 0;
  std::optional<std::string> gpuArch;

  // Parses one report object; throws Failure.
  explicit VeskReport(const nlohmann::json& object);

  // The runtime events with imr 3 extended into a 48-byte register from zero; none when an event's
  // stated digest does not match what it hashes to.
  std::optional<platform::Bytes> replayRTMR3() const;
};

// Every report of one attestation response.
struct AttestationBundle {
  VeskReport gateway;
  std::vector<VeskReport> models;
  std::size_t byteCount = 0;

  // Parses the response body. A body that is not JSON throws nlohmann::json::parse_error; a missing
  // gateway report or a required key throws VeskReport::Failure.
  static AttestationBundle parse(std::span<const std::uint8_t> body);
};

}  // namespace brisel::cloud
