#pragma once

#include "cloud/attestation/DER.h"
#include "cloud/attestation/P256.h"
#include "platform/Date.h"

#include <span>
#include <string>
#include <vector>

namespace brisel::cloud {

// One X.509 certificate, read only as far as enclave checks need: the signed bytes, the signature,
// the raw issuer and subject names, the validity window, the P-256 key, the common name and whether
// the certificate may issue others. Names are compared as bytes, never canonicalised; the signature
// algorithm identifiers are not read: a certificate is usable only when its key is a P-256 point and
// its signature verifies as ECDSA P-256 with SHA-256.
class X509Lite {
 public:
  // Parses one DER certificate (bytes after its outer element are ignored). Throws DER::Failure
  // ("certificate", "tbsCertificate", "validity", "public key", "time", "time <text>", or a reader
  // reason) or P256Error when the key is not a P-256 point.
  explicit X509Lite(std::span<const std::uint8_t> der);

  platform::Bytes der;        // the certificate as given
  platform::Bytes tbs;        // the TBSCertificate element, header included: what the issuer signed
  platform::Bytes signature;  // signatureValue without its unused-bits octet (DER ECDSA-Sig-Value)
  platform::Bytes issuer;     // raw issuer Name element
  platform::Bytes subject;    // raw subject Name element
  platform::Date notBefore;
  platform::Date notAfter;
  P256PublicKey publicKey;
  std::string commonName;  // first CN of the subject in RDN order; empty when none
  // Basic constraints say cA = TRUE. Only such certificates are accepted as issuers of a chain link.
  bool isCA = false;

  // Whether this certificate names `issuer`'s subject as its issuer (byte-wise) and its signature
  // verifies under `issuer`'s key. Never throws.
  bool isSigned(const X509Lite& issuer) const;

  // The DER certificates in PEM text, in order. Blocks without an end marker or with bad base64 are
  // skipped; the bytes are not checked to be DER. Never throws.
  static std::vector<platform::Bytes> pemCertificates(std::span<const std::uint8_t> pem);

  // The raw SubjectPublicKeyInfo element of a DER certificate, header included, without parsing the
  // key (any key type). Throws DER::Failure.
  static platform::Bytes spki(std::span<const std::uint8_t> der);

  // Chain rules, for a chain listed leaf first and root last.
  // Linked: every certificate is signed by the next, and that next one is a CA.
  static bool chainIsLinked(std::span<const X509Lite> chain);
  // Anchored: the last certificate is byte-for-byte `anchorDer`, a CA, and signed by itself.
  static bool chainIsAnchored(std::span<const X509Lite> chain, std::span<const std::uint8_t> anchorDer);
  // In date: notBefore <= time <= notAfter for every certificate.
  static bool chainIsInDate(std::span<const X509Lite> chain, platform::Date time);

 private:
  static platform::Date time(const DER::Node& node);
  static std::string commonNameOf(std::span<const std::uint8_t> nameBody);
  static bool basicConstraintsCA(std::span<const DER::Node> tbsTail);
};

}  // namespace brisel::cloud
