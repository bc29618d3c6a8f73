// Feeds arbitrary bytes to the DER reader and everything built on it: element reads at every offset,
// child walks, certificate and SPKI parsing, PEM splitting and quote parsing.
#include "cloud/attestation/DER.h"
#include "cloud/attestation/TDXQuote.h"
#include "cloud/attestation/X509Lite.h"

#include <cstddef>
#include <cstdint>
#include <span>

using namespace brisel::cloud;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  for (std::size_t offset = 0; offset <= size + 1 && offset < 64; ++offset) {
    try {
      const auto node = DER::read(bytes, offset);
      if (node.raw.size() > size - offset || node.body.size() > node.raw.size()) __builtin_trap();
      (void)DER::children(node.body);
    } catch (const DER::Failure&) {}
  }
  try {
    (void)DER::children(bytes);
  } catch (const DER::Failure&) {}
  try {
    const X509Lite cert(bytes);
    (void)cert.isSigned(cert);
  } catch (const DER::Failure&) {
  } catch (const P256Error&) {}
  try {
    (void)X509Lite::spki(bytes);
  } catch (const DER::Failure&) {}
  for (const auto& der : X509Lite::pemCertificates(bytes)) {
    try {
      (void)X509Lite(der);
    } catch (const DER::Failure&) {
    } catch (const P256Error&) {}
  }
  try {
    const TDXQuote quote(bytes);
    (void)quote.verifyChain(brisel::platform::Date{});
  } catch (const TDXQuote::Failure&) {}
  return 0;
}
