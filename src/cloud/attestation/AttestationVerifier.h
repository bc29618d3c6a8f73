#pragma once

#include "cloud/attestation/VeskReport.h"
#include "core/records/CloudProof.h"
#include "platform/Date.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::cloud {

// The on-device judgement of one attestation report: the quote's signature chain, and that the report
// is consistent with itself and bound to this request (nonce, signing key, TLS key, configuration,
// event log, GPU evidence nonce). It never compares measurements with built-in values and never
// fails: every defect is a failed check with its reason.
struct AttestationVerifier {
  AttestationVerifier() = delete;

  // The checks of `report`, in order. Ids start with "gw." when `group` is the gateway group, else with
  // "model.". `rootDER` is the trust anchor of the quote's PCK chain: Intel's SGX root unless a test or
  // private deployment gives another.
  static std::vector<core::CloudProof::Check> checks(const VeskReport& report, std::string_view nonce,
                                                     std::string_view group, platform::Date at,
                                                     std::span<const std::uint8_t> rootDER);
  static std::vector<core::CloudProof::Check> checks(const VeskReport& report, std::string_view nonce,
                                                     std::string_view group, platform::Date at);

  // Label and value rows of the report's measurements; none when the quote cannot be read.
  static std::vector<std::vector<std::string>> measurements(const VeskReport& report);

  // "Intel TDX", or "Intel TDX + 8 Hopper GPUs in confidential mode" when the first model report
  // carries GPU evidence.
  static std::string teeName(const std::vector<VeskReport>& models);

  // 32 bytes from the system's secure generator as 64 lower-case hex digits. Throws when the
  // generator is unavailable: no weaker nonce is ever made.
  static std::string newNonce();

  // "0x12345678…abcdef" for long keys; the whole text when it has at most 14 characters.
  static std::string shortKey(std::string_view address);
  // Each space-separated word with its first letter upper-case and the rest lower-case (ASCII).
  static std::string capitalized(std::string_view text);
};

}  // namespace brisel::cloud
