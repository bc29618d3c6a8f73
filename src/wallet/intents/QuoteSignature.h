#pragma once

// The check that a quote answer comes from Drovo. The service signs a canonical JSON text of the
// answer's signed members (the request echo's, the quote's and the timestamp): keys sorted by UTF-16
// code units, strings with JavaScript's escapes, numbers as JavaScript writes them. The signature
// covers the UTF-8 bytes of the Base58 text of that text's SHA-256 digest. Nothing here throws.

#include "wallet/JSON.h"

#include <optional>
#include <string>
#include <string_view>

namespace brisel::wallet::QuoteSignature {

// True only when the answer's "signature" (ed25519, optionally after "ed25519:", in Base58) checks
// out under `publicKey` (the same form, 32 bytes).
bool verify(const JSON& answer, std::string_view publicKey);
// The signed text, or none when the answer is no object with "quoteRequest", "quote" and "timestamp".
std::optional<std::string> message(const JSON& answer);
// The Base58 text of the SHA-256 digest of message(answer).
std::optional<std::string> hash(const JSON& answer);
// The canonical text of any value.
std::string stableStringify(const JSON& value);
// A JSON string literal with JavaScript's escapes.
std::string jsString(std::string_view text);
// A number as JavaScript's Number-to-String writes it ("1e-7", "0.00001", "1e+21", "100"); "null"
// for a value that is not finite, as JSON.stringify writes it.
std::string numberText(double value);

}  // namespace brisel::wallet::QuoteSignature
