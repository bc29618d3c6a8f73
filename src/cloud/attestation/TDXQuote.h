#pragma once

#include "platform/Date.h"
#include "platform/crypto/Digest.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace brisel::cloud {

// An Intel TDX attestation quote (DCAP layout version 4, ECDSA P-256 attestation key, QE report
// certification data carrying the PCK certificate chain as PEM). Parsing reads the measured fields;
// verifyChain() checks everything that can be checked on this device and reports each check as its own
// flag, so that callers can show them one by one. Nothing here decides whether the enclave is trusted.
class TDXQuote {
 public:
  // A quote that cannot be read. reason() is one of "too short (N bytes)", "field at N runs past the
  // end", "expected QE report certification data (type 6)", "QE auth data", "expected PCK certificate
  // chain (type 5)"; what() is "Malformed quote: " followed by it.
  class Failure : public std::runtime_error {
   public:
    explicit Failure(std::string reason);
    const std::string& reason() const { return reason_; }

   private:
    std::string reason_;
  };

  // The outcome of verifyChain(). Flags start false and stay false when a step could not run.
  struct ChainResult {
    bool quoteSigned = false;         // quote signature verifies under the attestation key
    bool keyBoundToQE = false;        // QE report data commits to the attestation key and QE auth data
    bool qeSignedByPCK = false;       // QE report signature verifies under the PCK leaf's key
    bool chainToIntelRoot = false;    // PCK chain linked through CA certificates to the Intel SGX Root CA
    bool certificatesInDate = false;  // every chain certificate valid at the given time
    // The TD runs with its debug attribute set: the host can read and change its memory, so none of
    // the measurements above mean anything. Known from the quote itself, before any verification.
    bool debugTD = false;
    std::string pckName;               // common name of the PCK leaf; empty until known
    std::optional<std::string> error;  // why verification stopped early, if it did

    // All five checks passed and the TD is not a debug TD.
    bool allPassed() const {
      return quoteSigned && keyBoundToQE && qeSignedByPCK && chainToIntelRoot && certificatesInDate &&
             !debugTD;
    }
  };

  using Measurement = std::array<std::uint8_t, 48>;

  // Parses the quote bytes; throws Failure. Bytes after the PCK chain are ignored, and the length
  // fields at 632 and 766 are not compared with anything.
  explicit TDXQuote(std::span<const std::uint8_t> bytes);

  const platform::Bytes& raw() const { return raw_; }
  std::uint16_t version() const { return version_; }
  std::uint32_t teeType() const { return teeType_; }
  const platform::Bytes& tdAttributes() const { return tdAttributes_; }      // 8 bytes
  const platform::Bytes& mrTD() const { return mrTD_; }                      // 48 bytes
  const platform::Bytes& mrConfigID() const { return mrConfigID_; }          // 48 bytes
  const std::array<platform::Bytes, 4>& rtmr() const { return rtmr_; }       // RTMR0..3, 48 bytes each
  const platform::Bytes& reportData() const { return reportData_; }          // 64 bytes
  const platform::Bytes& quoteSignature() const { return quoteSignature_; }  // r ‖ s
  const platform::Bytes& attestationKey() const { return attestationKey_; }  // P-256 X ‖ Y
  const platform::Bytes& qeReport() const { return qeReport_; }              // 384-byte SGX report body
  const platform::Bytes& qeReportSignature() const { return qeReportSignature_; }
  const platform::Bytes& qeAuthData() const { return qeAuthData_; }
  const platform::Bytes& pckChainPEM() const { return pckChainPEM_; }  // leaf first

  // Version 4 and TEE type 0x81 (TDX).
  bool isTDXv4() const { return version_ == 4 && teeType_ == 0x81; }
  // The TD debug attribute (bit 0 of the TD attributes); missing attributes count as debug.
  bool debug() const { return tdAttributes_.empty() || (tdAttributes_[0] & 0x01) != 0; }

  // Verifies the quote signature, the attestation key's binding to the Quoting Enclave, the QE report
  // signature by the PCK certificate, the PCK chain up to the Intel SGX Root CA, and every
  // certificate's validity at `time` (both ends inclusive). Never throws: a step that fails to run
  // stops the walk, leaves its text in `error` and keeps the flags already computed.
  ChainResult verifyChain(platform::Date time) const;
  // The same walk anchored at another root certificate (DER) than Intel's: private deployments and
  // tests that build their own PCK chains. The production checks use the overload above.
  ChainResult verifyChain(platform::Date time, std::span<const std::uint8_t> rootDER) const;

 private:
  platform::Bytes raw_;
  std::uint16_t version_ = 0;
  std::uint32_t teeType_ = 0;
  platform::Bytes tdAttributes_, mrTD_, mrConfigID_;
  std::array<platform::Bytes, 4> rtmr_;
  platform::Bytes reportData_, quoteSignature_, attestationKey_, qeReport_, qeReportSignature_, qeAuthData_,
      pckChainPEM_;
};

}  // namespace brisel::cloud
