/*
 * Builds X.509 certificates for tests by putting their DER bytes together by hand, so that a test
 * can choose tags, names, dates and extensions freely. Nested calls of tlv() and concat() form
 * each structure from the inside out, because a length can be written only once its body is
 * complete. OpenSSL makes the keys, encodes public keys and signs. makeCertificate() joins both
 * halves: it signs the encoded body with the issuer's key, or with the subject's own when there is
 * no issuer, and pem() wraps the result as text.
 */
#include "support/CertFactory.h"

#include "platform/Base64.h"

#include <openssl/ecdsa.h>
#include <openssl/bn.h>

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <sstream>
#include <stdexcept>

namespace brisel::test {
namespace {

// DER lengths: below 128 the byte is the length itself; above, a first byte of 0x80 plus the digit
// count precedes the big-endian digits. So 127 gives 7F, 200 gives 81 C8 and 300 gives 82 01 2C.
Bytes encodeLength(std::size_t n) {
  if (n < 0x80) return {static_cast<std::uint8_t>(n)};
  Bytes digits;
  while (n) {
    digits.insert(digits.begin(), static_cast<std::uint8_t>(n & 0xFF));
    n >>= 8;
  }
  digits.insert(digits.begin(), static_cast<std::uint8_t>(0x80 | digits.size()));
  return digits;
}

const Bytes kEcdsaWithSha256 = tlv(0x30, tlv(0x06, {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x04, 0x03, 0x02}));

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test key: ") + what);
}

}  // namespace

Bytes tlv(std::uint8_t tag, const Bytes& body) {
  Bytes out{tag};
  const auto len = encodeLength(body.size());
  out.insert(out.end(), len.begin(), len.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

TestKey TestKey::p256() {
  TestKey k;
  k.key_.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
  check(k.key_ != nullptr, "P-256 keygen");
  return k;
}

TestKey TestKey::rsa2048() {
  TestKey k;
  k.key_.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{2048}), EVP_PKEY_free);
  check(k.key_ != nullptr, "RSA keygen");
  return k;
}

TestKey TestKey::ed25519() {
  TestKey k;
  k.key_.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free);
  check(k.key_ != nullptr, "Ed25519 keygen");
  return k;
}

// With a null `out`, OpenSSL allocates the buffer itself, so it has to be released with
// OPENSSL_free after the copy.
Bytes TestKey::spki() const {
  unsigned char* out = nullptr;
  const int n = i2d_PUBKEY(key_.get(), &out);
  check(n > 0, "spki");
  Bytes b(out, out + n);
  OPENSSL_free(out);
  return b;
}

Bytes TestKey::rawPublicXY() const {
  unsigned char buf[65];
  size_t len = 0;
  // An uncompressed P-256 point is one form byte and two 32-byte coordinates, 65 in all. The
  // length check turns away other keys, such as Ed25519 with its 32 bytes; the form byte is then
  // dropped.
  check(EVP_PKEY_get_octet_string_param(key_.get(), OSSL_PKEY_PARAM_PUB_KEY, buf, sizeof buf, &len) == 1 &&
            len == 65,
        "public point");
  return Bytes(buf + 1, buf + 65);
}

Bytes TestKey::signECDSA(const Bytes& message) const {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  check(EVP_DigestSignInit(md.get(), nullptr, EVP_sha256(), nullptr, key_.get()) == 1, "sign init");
  size_t len = 0;
  // Without a buffer this call only reports the largest possible size. A DER signature varies in
  // length, so the vector is cut to the real one after signing.
  check(EVP_DigestSign(md.get(), nullptr, &len, message.data(), message.size()) == 1, "sign size");
  Bytes sig(len);
  check(EVP_DigestSign(md.get(), sig.data(), &len, message.data(), message.size()) == 1, "sign");
  sig.resize(len);
  return sig;
}

Bytes TestKey::signECDSARaw(const Bytes& message) const {
  const auto der = signECDSA(message);
  const unsigned char* p = der.data();
  ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(der.size()));
  check(sig, "parse signature");
  Bytes raw(64);
  // DER integers drop leading zeros, so each half is padded back to 32 bytes to keep `s` at offset
  // 32.
  BN_bn2binpad(ECDSA_SIG_get0_r(sig), raw.data(), 32);
  BN_bn2binpad(ECDSA_SIG_get0_s(sig), raw.data() + 32, 32);
  ECDSA_SIG_free(sig);
  return raw;
}

std::string TestCertificate::pem() const {
  const auto b64 = platform::base64Encode(der);
  std::ostringstream out;
  out << "-----BEGIN CERTIFICATE-----\n";
  for (std::size_t i = 0; i < b64.size(); i += 64) out << b64.substr(i, 64) << "\n";
  out << "-----END CERTIFICATE-----\n";
  return out.str();
}

Bytes nameWithCN(const std::string& cn, std::uint8_t stringTag) {
  const Bytes attribute = tlv(0x30, concat({tlv(0x06, {0x55, 0x04, 0x03}), tlv(stringTag, text(cn))}));
  const Bytes org = tlv(0x30, concat({tlv(0x06, {0x55, 0x04, 0x0A}), tlv(0x0C, text("Brisel Tests"))}));
  return tlv(0x30, concat({tlv(0x31, attribute), tlv(0x31, org)}));
}

TestCertificate makeCertificate(const CertOptions& o, const TestKey& subjectKey,
                                const TestCertificate* issuer) {
  TestCertificate cert;
  cert.key = subjectKey;
  cert.subjectName = o.subjectName.empty() ? nameWithCN(o.commonName, o.nameStringTag) : o.subjectName;
  const Bytes& issuerName = issuer ? issuer->subjectName : cert.subjectName;
  const TestKey& signer = issuer ? issuer->key : subjectKey;

  Bytes serial;
  for (long s = o.serial; s; s >>= 8) serial.insert(serial.begin(), static_cast<std::uint8_t>(s & 0xFF));
  // DER integers are signed: a set top bit would read as negative, so 200 becomes 00 C8. Zero
  // leaves the loop with no bytes and gets its single 00 here.
  if (serial.empty() || serial[0] & 0x80) serial.insert(serial.begin(), 0);

  Bytes extensions;
  if (o.basicConstraintsCA) {
    // Three states: unset leaves the extension out, true writes the flag, and false writes an
    // empty sequence, since DER omits default values.
    const Bytes value = tlv(0x30, *o.basicConstraintsCA ? tlv(0x01, {0xFF}) : Bytes{});
    extensions =
        concat({extensions,
                tlv(0x30, concat({tlv(0x06, {0x55, 0x1D, 0x13}), tlv(0x01, {0xFF}), tlv(0x04, value)}))});
  }
  if (!o.ipAddresses.empty()) {
    Bytes names;
    for (const auto& ip : o.ipAddresses) {
      Bytes octets;
      std::istringstream in(ip);
      std::string part;
      while (std::getline(in, part, '.')) octets.push_back(static_cast<std::uint8_t>(std::stoi(part)));
      names = concat({names, tlv(0x87, octets)});
    }
    extensions =
        concat({extensions, tlv(0x30, concat({tlv(0x06, {0x55, 0x1D, 0x11}), tlv(0x04, tlv(0x30, names))}))});
  }

  Bytes tbsBody;
  // Versions count from zero, so 2 means version 3. Without this field the certificate reads as
  // version 1, which has no extensions; any built above are then left out.
  if (o.version3) tbsBody = tlv(0xA0, tlv(0x02, {0x02}));
  tbsBody = concat(
      {tbsBody, tlv(0x02, serial), kEcdsaWithSha256, issuerName,
       tlv(0x30, concat({tlv(o.notBeforeTag, text(o.notBefore)), tlv(o.notAfterTag, text(o.notAfter))})),
       cert.subjectName, subjectKey.spki()});
  if (o.version3 && !extensions.empty()) tbsBody = concat({tbsBody, tlv(0xA3, tlv(0x30, extensions))});
  const Bytes tbs = tlv(0x30, tbsBody);
  // A bit string starts with its number of unused bits, zero here as the signature is whole bytes.
  Bytes bits{0x00};
  // The signature covers `tbs` with its own tag and length, so exactly these bytes must go into
  // the certificate.
  const auto sig = signer.signECDSA(tbs);
  bits.insert(bits.end(), sig.begin(), sig.end());
  cert.der = tlv(0x30, concat({tbs, kEcdsaWithSha256, tlv(0x03, bits)}));
  return cert;
}

}  // namespace brisel::test
