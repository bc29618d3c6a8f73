/*
 * Splits a TDX quote into fields and checks its signatures up to a root certificate. The
 * constructor does all the bounds checking and throws on a bad layout, so verifyChain can use the
 * fields directly. The trust runs from the PCK certificate to the QE report, from that report to
 * the attestation key by a hash, and from the key to the quote's header and body. verifyChain
 * reports each link separately and turns exceptions into an error text.
 */
#include "cloud/attestation/TDXQuote.h"

#include "cloud/attestation/DER.h"
#include "cloud/attestation/IntelRoot.h"
#include "cloud/attestation/P256.h"
#include "cloud/attestation/X509Lite.h"

#include <algorithm>
#include <vector>

namespace brisel::cloud {
namespace {

// Offsets of the version 4 layout, from the first byte of the quote.
constexpr std::size_t kHeaderAndBody = 632;  // 48-byte header + 584-byte TD report: what the quote signs
constexpr std::size_t kQuoteSignature = 636;
constexpr std::size_t kAttestationKey = 700;
constexpr std::size_t kCertificationType = 764;
constexpr std::size_t kQEReport = 770;
constexpr std::size_t kQEReportSize = 384;
constexpr std::size_t kQEReportSignature = 1154;
constexpr std::size_t kQEAuthSize = 1218;
constexpr std::size_t kQEAuthData = 1220;
constexpr std::uint16_t kQEReportCertificationData = 6;
constexpr std::uint16_t kPCKCertificateChain = 5;

// Little-endian, so the bytes 06 00 read as 6. Neither this nor u32 checks bounds; callers compare
// the size first.
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

platform::Bytes slice(std::span<const std::uint8_t> b, std::size_t offset, std::size_t length) {
  // Subtracting after the first test keeps a huge length from wrapping the sum past the check.
  if (offset > b.size() || length > b.size() - offset) {
    throw TDXQuote::Failure("field at " + std::to_string(offset) + " runs past the end");
  }
  return platform::Bytes(b.begin() + static_cast<std::ptrdiff_t>(offset),
                         b.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

}  // namespace

TDXQuote::Failure::Failure(std::string reason)
    : std::runtime_error("Malformed quote: " + reason), reason_(std::move(reason)) {}

TDXQuote::TDXQuote(std::span<const std::uint8_t> b) {
  const std::size_t n = b.size();
  if (n < 637) throw Failure("too short (" + std::to_string(n) + " bytes)");
  version_ = u16(b, 0);
  teeType_ = u32(b, 4);
  tdAttributes_ = slice(b, 168, 8);
  mrTD_ = slice(b, 184, 48);
  mrConfigID_ = slice(b, 232, 48);
  // The four registers start at 376, 424, 472 and 520 and end at 568, where the report data
  // begins.
  for (std::size_t i = 0; i < 4; ++i) rtmr_[i] = slice(b, 376 + 48 * i, 48);
  reportData_ = slice(b, 568, 64);
  quoteSignature_ = slice(b, kQuoteSignature, 64);
  attestationKey_ = slice(b, kAttestationKey, 64);
  // The size test comes first because it guards the two-byte read.
  if (n < kQEReport || u16(b, kCertificationType) != kQEReportCertificationData) {
    throw Failure("expected QE report certification data (type 6)");
  }
  qeReport_ = slice(b, kQEReport, kQEReportSize);
  qeReportSignature_ = slice(b, kQEReportSignature, 64);
  if (n < kQEAuthData) throw Failure("QE auth data");
  const std::size_t a = u16(b, kQEAuthSize);
  qeAuthData_ = slice(b, kQEAuthData, a);
  // Everything after the auth data shifts with its size. For a = 32, inner is 1252, the chain's
  // length is read at 1254 and its text starts at 1258.
  const std::size_t inner = kQEAuthData + a;
  if (n < inner + 6 || u16(b, inner) != kPCKCertificateChain)
    throw Failure("expected PCK certificate chain (type 5)");
  const std::size_t p = u32(b, inner + 2);
  pckChainPEM_ = slice(b, inner + 6, p);
  // Keeps the whole quote, since verifyChain needs the original bytes that the signature covers.
  raw_.assign(b.begin(), b.end());
}

TDXQuote::ChainResult TDXQuote::verifyChain(platform::Date time) const {
  return verifyChain(time, IntelRoot::der());
}

TDXQuote::ChainResult TDXQuote::verifyChain(platform::Date time,
                                            std::span<const std::uint8_t> rootDER) const {
  ChainResult r;
  r.debugTD = debug();
  try {
    const auto attestation = P256PublicKey::fromRaw(attestationKey_);
    const auto quoteSig = P256PublicKey::derFromRawSignature(quoteSignature_);
    r.quoteSigned = attestation.verifyDER(quoteSig, std::span(raw_).first(kHeaderAndBody));

    // The QE vouches for the attestation key by placing SHA-256 of the key followed by the auth
    // data in its report. The order matters: swapped, the hash would differ.
    platform::Bytes bound = attestationKey_;
    bound.insert(bound.end(), qeAuthData_.begin(), qeAuthData_.end());
    const auto digest = platform::sha256(bound);
    // The first half of the QE report's 64-byte report data (at 320 of the report body).
    r.keyBoundToQE = std::equal(digest.begin(), digest.end(), qeReport_.begin() + 320);

    std::vector<X509Lite> chain;
    for (const auto& der : X509Lite::pemCertificates(pckChainPEM_)) chain.emplace_back(der);
    // Returns before front() is used on an empty chain. The first certificate is taken as the PCK
    // leaf, so the order in the PEM text counts.
    if (chain.size() < 2) {
      r.error = "PCK chain has " + std::to_string(chain.size()) + " certificates";
      return r;
    }
    r.pckName = chain.front().commonName;
    const auto qeSig = P256PublicKey::derFromRawSignature(qeReportSignature_);
    r.qeSignedByPCK = chain.front().publicKey.verifyDER(qeSig, qeReport_);
    r.chainToIntelRoot = X509Lite::chainIsLinked(chain) && X509Lite::chainIsAnchored(chain, rootDER);
    r.certificatesInDate = X509Lite::chainIsInDate(chain, time);
  } catch (const std::exception& e) {
    // Results set before the exception stay as they are, and later ones keep their defaults, so a
    // partly checked quote still shows how far it got.
    r.error = e.what();
  }
  return r;
}

}  // namespace brisel::cloud
