#pragma once

#include "core/json/JsonCoding.h"
#include "core/records/RecordFields.h"
#include "platform/Date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::core {

// The verification record of one reply from the confidential cloud: which model and enclave answered,
// with which attestation nonce, when, how its completions were signed, what was measured, and each
// check with its outcome. It also works out the verdict the user sees.
struct CloudProof {
  enum class Status { pass, fail, skipped };
  enum class Source {
    device,  // checked on this device
    remote,  // checked by a remote service
    none     // not checked anywhere
  };

  struct Check {
    std::string id;      // stable identifier
    std::string group;   // heading it is listed under: modelGroup, gatewayGroup or replyGroup
    std::string title;   // what was checked
    std::string detail;  // a value or a reason
    Status status = Status::skipped;
    Source source = Source::none;

    static constexpr auto fields() {
      return std::tuple{field("id", &Check::id),         field("group", &Check::group),
                        field("title", &Check::title),   field("detail", &Check::detail),
                        field("status", &Check::status), field("source", &Check::source)};
    }
    BRISEL_LISTED_RECORD(Check)
  };

  static constexpr std::string_view modelGroup = "Model enclave";
  static constexpr std::string_view gatewayGroup = "Gateway enclave";
  static constexpr std::string_view replyGroup = "This reply";

  std::string model;                         // the model that answered
  std::string tee;                           // the trusted execution environment, as the client words it
  std::string nonce;                         // the attestation nonce this device sent
  platform::Date fetchedAt;                  // when the attestation evidence was fetched
  std::optional<platform::Date> repliedAt;   // when the reply arrived
  std::optional<std::string> signatureKind;  // "provider_tee" is what makes a reply fully verified
  std::optional<std::string> modelSigner;    // signing identity of the model enclave
  std::optional<std::string> gatewaySigner;  // signing identity of the gateway enclave
  std::vector<std::vector<std::string>> measurements;  // display rows: label, then value
  std::vector<Check> checks;                           // in the order they are shown
  std::int64_t completions = 0;                        // completions that made up the reply
  std::int64_t signedCompletions = 0;                  // of those, how many carried a valid signature

  // The failed checks, in order.
  std::vector<Check> failed() const;
  // Nothing failed and at least one check outside "This reply" passed (skipped checks don't count).
  bool enclaveVerified() const;
  // The enclave is verified and every one of at least one completion was signed by a "provider_tee" key.
  bool fullyVerified() const;
  // "Not verified", "Verified in a TEE", "Enclave verified" or "Enclave verified, reply signature missing".
  std::string headline() const;

  static constexpr auto fields() {
    return std::tuple{field("model", &CloudProof::model),
                      field("tee", &CloudProof::tee),
                      field("nonce", &CloudProof::nonce),
                      field("fetchedAt", &CloudProof::fetchedAt),
                      field("repliedAt", &CloudProof::repliedAt),
                      field("signatureKind", &CloudProof::signatureKind),
                      field("modelSigner", &CloudProof::modelSigner),
                      field("gatewaySigner", &CloudProof::gatewaySigner),
                      field("measurements", &CloudProof::measurements),
                      field("checks", &CloudProof::checks),
                      field("completions", &CloudProof::completions),
                      field("signedCompletions", &CloudProof::signedCompletions)};
  }
  BRISEL_LISTED_RECORD(CloudProof)
};

template <>
struct EnumNames<CloudProof::Status> {
  static constexpr std::string_view typeName = "CloudProof.Status";
  static constexpr std::array<std::pair<CloudProof::Status, std::string_view>, 3> names{
      {{CloudProof::Status::pass, "pass"},
       {CloudProof::Status::fail, "fail"},
       {CloudProof::Status::skipped, "skipped"}}};
};

template <>
struct EnumNames<CloudProof::Source> {
  static constexpr std::string_view typeName = "CloudProof.Source";
  static constexpr std::array<std::pair<CloudProof::Source, std::string_view>, 3> names{
      {{CloudProof::Source::device, "device"},
       {CloudProof::Source::remote, "remote"},
       {CloudProof::Source::none, "none"}}};
};

}  // namespace brisel::core
