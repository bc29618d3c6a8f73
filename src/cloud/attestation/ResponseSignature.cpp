/*
 * Parses a signature record and decides whether it covers a given exchange. expectedText builds
 * the text from the hashes of the request and response bytes, and verify compares it with the
 * record's own text before any cryptography. For "ecdsa" the signer's address is recovered from
 * the signature through recoverEIP191; for "ed25519" the expected signer is itself the public key.
 */
#include "cloud/attestation/ResponseSignature.h"

#include "platform/crypto/Ed25519.h"
#include "platform/crypto/Secp256k1.h"
#include "platform/Hex.h"
#include "platform/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace brisel::cloud {

std::optional<ResponseSignature> ResponseSignature::fromJSON(std::span<const std::uint8_t> body) {
  // With exceptions off, bad JSON comes back as a discarded value, which the next line turns into
  // none.
  const auto json = nlohmann::json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object() || json.contains("error_code")) return std::nullopt;
  const auto string = [&](const char* key) -> std::optional<std::string> {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto text = string("text"), signature = string("signature"), address = string("signing_address"),
       algo = string("signing_algo");
  if (!text || !signature || !address || !algo) return std::nullopt;
  return ResponseSignature{std::move(*text), std::move(*signature), std::move(*address), std::move(*algo),
                           string("signature_kind")};
}

std::string ResponseSignature::expectedText(std::span<const std::uint8_t> request,
                                            std::span<const std::uint8_t> response,
                                            const std::optional<std::string>& model) {
  // Two 64-digit hashes and a colon make 129 characters; a model id "m" makes it 131.
  auto text =
      platform::hexEncode(platform::sha256(request)) + ":" + platform::hexEncode(platform::sha256(response));
  return model ? *model + ":" + text : text;
}

std::optional<std::string> ResponseSignature::recoverEIP191(std::span<const std::uint8_t> message,
                                                            std::string_view signature) {
  const auto sig = platform::hexDecode(signature, platform::HexPrefix::optional);
  if (!sig || sig->size() != 65) return std::nullopt;
  // The message length goes in as decimal text and counts bytes, so a 129-byte message adds "129".
  // The digest covers prefix and message together.
  const std::string prefix =
      "\x19"
      "Ethereum Signed Message:\n" +
      std::to_string(message.size());
  platform::Bytes prefixed(prefix.begin(), prefix.end());
  prefixed.insert(prefixed.end(), message.begin(), message.end());
  const auto digest = platform::keccak256(prefixed);
  const int v = (*sig)[64];
  // Both numbering styles map to 0 or 1: v 28 gives 1 and v 0 stays 0. A value such as 26 is left
  // as it is and refused by the next test.
  const int recid = v >= 27 ? v - 27 : v;
  if (recid >= 2) return std::nullopt;
  const auto key = platform::Secp256k1::recover(digest, std::span(*sig).first(64), recid);
  if (!key || key->size() != 65) return std::nullopt;
  // Skips the key's leading format byte and hashes the remaining 64. The address is the last 20 of
  // the 32 hash bytes, hence the offset of 12.
  const auto hash = platform::keccak256(std::span(*key).subspan(1));
  return "0x" + platform::hexEncode(std::span(hash).subspan(12));
}

ResponseSignature::Outcome ResponseSignature::verify(std::string_view expectedText,
                                                     std::string_view expectedSigner,
                                                     std::string_view expectedAlgo) const {
  // Byte-for-byte: the text is what the signature covers, so a merely equivalent spelling is another text.
  if (text != expectedText) return Outcome::textMismatch();
  if (signingAlgo != expectedAlgo) {
    return Outcome::unsupported("algorithm " + signingAlgo + ", expected " + std::string(expectedAlgo));
  }
  const auto message = platform::asBytes(text);
  if (signingAlgo == "ecdsa") {
    // Recovery can yield an address for a signature made by anyone, so success alone proves
    // nothing; the comparison with expectedSigner does.
    const auto recovered = recoverEIP191(message, signature);
    if (!recovered) return Outcome::badSignature();
    if (!platform::equalsIgnoringAsciiCase(*recovered, expectedSigner))
      return Outcome::signerMismatch(*recovered);
    // The key is right, but the node must also name it.
    if (platform::equalsIgnoringAsciiCase(signingAddress, expectedSigner)) return Outcome::verified();
    return Outcome::signerMismatch(*recovered);
  }
  if (signingAlgo == "ed25519") {
    const auto key = platform::hexDecode(expectedSigner, platform::HexPrefix::optional);
    const auto sig = platform::hexDecode(signature, platform::HexPrefix::optional);
    if (!key || !sig || key->size() != platform::Ed25519::kPublicKeySize) return Outcome::badSignature();
    // Nothing can be recovered from an Ed25519 signature, so the claimed address is compared
    // instead, and the signature is then checked with the expected key, not the claimed one.
    if (!platform::equalsIgnoringAsciiCase(signingAddress, expectedSigner))
      return Outcome::signerMismatch(signingAddress);
    return platform::Ed25519::verify(*key, message, *sig) ? Outcome::verified() : Outcome::badSignature();
  }
  return Outcome::unsupported(signingAlgo);
}

}  // namespace brisel::cloud
