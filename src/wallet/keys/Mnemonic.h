#pragma once

// BIP-39 recovery phrases over the English word list: fresh entropy, entropy to phrase and back, the
// canonical form of a typed phrase, and the 64-byte seed. Entropy, phrases and seeds are secrets and
// come back only in secret buffers; no step keeps a copy elsewhere.

#include "platform/crypto/Digest.h"
#include "platform/crypto/SecretBytes.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet::Mnemonic {

using platform::SecretBytes;

// The longest phrase (or passphrase) text read, in UTF-8 bytes: 24 words of at most 8 letters take
// 215, so this leaves room for any spacing a person types or pastes. Longer text is refused before
// any work is done on it.
inline constexpr std::size_t maxPhraseBytes = 1024;

// The 2048 words in their standard order. Built once, on first use; a list that is not exactly 2048
// unique words stops the process ("BIP-39 wordlist missing" when it cannot be read at all).
const std::vector<std::string>& wordlist();
// The raw text of the list, one word a line.
std::string_view wordlistText();

// Fresh entropy for a phrase of `words` words (12, 15, 18, 21 or 24) from the system's secure random
// source. Throws invalidMnemonic for another count, vault("No randomness available.") when the
// source fails.
SecretBytes randomEntropy(int words);

// The phrase of 16, 20, 24, 28 or 32 bytes of entropy, as UTF-8 bytes (words joined by one space).
// Throws invalidMnemonic for another length.
SecretBytes phraseUTF8(std::span<const std::uint8_t> entropy);

// The entropy of a phrase (normalised first). Throws invalidMnemonic for a wrong word count, a word
// outside the list, a checksum mismatch or text longer than maxPhraseBytes, without saying which.
SecretBytes entropy(std::string_view phrase);
bool isValid(std::string_view phrase);

// NFKD, lower case, runs of any Unicode white space (line breaks included) collapsed to one space,
// nothing at the ends, as UTF-8. Throws invalidMnemonic for text longer than maxPhraseBytes.
SecretBytes normalize(std::string_view phrase);

// PBKDF2-HMAC-SHA512 (2048 rounds, 64 bytes) of the normalised phrase, salted with "mnemonic" and the
// passphrase (NFKD, case kept). Throws invalidMnemonic when either is longer than maxPhraseBytes.
SecretBytes seed(std::string_view phrase, std::string_view passphrase);
// The same from phrase bytes that are already canonical; they are used as they are.
SecretBytes seed(std::span<const std::uint8_t> phraseUTF8, std::string_view passphrase);

}  // namespace brisel::wallet::Mnemonic
