#pragma once

// Builds real, signed X.509 certificates for tests, from DER assembled by hand so that each test can
// shape exactly the field it is about (time encodings, name string types, missing extensions, ...).

#include "platform/crypto/Digest.h"

#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

typedef struct evp_pkey_st EVP_PKEY;

namespace brisel::test {

using platform::Bytes;

Bytes tlv(std::uint8_t tag, const Bytes& body);
Bytes concat(std::initializer_list<Bytes> parts);
Bytes text(std::string_view s);

class TestKey {
 public:
  static TestKey p256();
  static TestKey rsa2048();
  static TestKey ed25519();

  EVP_PKEY* get() const { return key_.get(); }
  Bytes spki() const;                              // SubjectPublicKeyInfo, DER
  Bytes rawPublicXY() const;                       // P-256 only: X ‖ Y
  Bytes signECDSA(const Bytes& message) const;     // P-256 only: DER ECDSA-Sig-Value over SHA-256
  Bytes signECDSARaw(const Bytes& message) const;  // P-256 only: r ‖ s (64 bytes)

 private:
  std::shared_ptr<EVP_PKEY> key_;
};

struct CertOptions {
  std::string commonName = "Test";
  std::uint8_t nameStringTag = 0x0C;  // UTF8String; 0x13 PrintableString
  Bytes subjectName{};                // raw Name; overrides commonName when set
  std::uint8_t notBeforeTag = 0x17;   // UTCTime; 0x18 GeneralizedTime
  std::string notBefore = "250101000000Z";
  std::uint8_t notAfterTag = 0x17;
  std::string notAfter = "350101000000Z";
  bool version3 = true;  // version 1 certificates have no version element and no extensions
  std::optional<bool> basicConstraintsCA = std::nullopt;  // absent: no basicConstraints extension
  std::vector<std::string> ipAddresses{};                 // subjectAltName iPAddress entries, dotted IPv4
  long serial = 1;
};

struct TestCertificate {
  Bytes der;
  Bytes subjectName;
  TestKey key;
  std::string pem() const;
};

Bytes nameWithCN(const std::string& cn, std::uint8_t stringTag = 0x0C);

// A certificate for `subjectKey`, signed with ECDSA P-256/SHA-256 by `issuer` (or by itself when null,
// in which case `subjectKey` must be a P-256 key).
TestCertificate makeCertificate(const CertOptions& options, const TestKey& subjectKey,
                                const TestCertificate* issuer = nullptr);

}  // namespace brisel::test
