#pragma once

#include "platform/crypto/Digest.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brisel::cloud {

// The cloud's signature over one chat completion, as its signature endpoint returns it, and the rules
// that decide whether it proves the reply: the signed text must be the text computed from the exact
// request and response bytes, the algorithm the expected one, and the signer the key the attestation
// named. Two schemes: "ecdsa" (an Ethereum personal-message signature over secp256k1, the signer an
// address) and "ed25519" (the signer a public key in hex).
struct ResponseSignature {
  std::string text;                 // "text": what was signed
  std::string signature;            // "signature": hex, optional 0x
  std::string signingAddress;       // "signing_address": the signer the node claims
  std::string signingAlgo;          // "signing_algo": "ecdsa" or "ed25519"
  std::optional<std::string> kind;  // "signature_kind", carried through ("provider_tee", "gateway")

  bool operator==(const ResponseSignature&) const = default;

  // The verdict.
  struct Outcome {
    enum class Case { verified, signerMismatch, textMismatch, badSignature, unsupported };
    Case which = Case::badSignature;
    // signerMismatch: the recovered address ("ecdsa") or the claimed signer ("ed25519");
    // unsupported: what was not supported. Empty otherwise.
    std::string detail;

    static Outcome verified() { return {Case::verified, {}}; }
    static Outcome signerMismatch(std::string recovered) {
      return {Case::signerMismatch, std::move(recovered)};
    }
    static Outcome textMismatch() { return {Case::textMismatch, {}}; }
    static Outcome badSignature() { return {Case::badSignature, {}}; }
    static Outcome unsupported(std::string what) { return {Case::unsupported, std::move(what)}; }
    bool operator==(const Outcome&) const = default;
  };

  // The record in a signature endpoint's body; none when the body is not a JSON object, carries
  // "error_code" (whatever its value), or lacks one of the strings "text", "signature",
  // "signing_address" and "signing_algo".
  static std::optional<ResponseSignature> fromJSON(std::span<const std::uint8_t> body);

  // What a signature over this exchange must cover: hex(SHA-256(request)) + ":" + hex(SHA-256(response)),
  // prefixed by the model id and ":" when one is given (even an empty one).
  static std::string expectedText(std::span<const std::uint8_t> request,
                                  std::span<const std::uint8_t> response,
                                  const std::optional<std::string>& model);

  // The address ("0x" + 40 lower-case hex digits) whose key made the 65-byte personal-message
  // signature r ‖ s ‖ v (v 0, 1, 27 or 28) over `message`; none when it cannot be recovered.
  static std::optional<std::string> recoverEIP191(std::span<const std::uint8_t> message,
                                                  std::string_view signature);

  // Never throws.
  Outcome verify(std::string_view expectedText, std::string_view expectedSigner,
                 std::string_view expectedAlgo) const;
};

}  // namespace brisel::cloud
