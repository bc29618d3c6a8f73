#pragma once

// BIP-39 recovery phrases over the English word list: fresh entropy, entropy to phrase and back, the
// canonical form of a typed phrase, and the 64-byte seed. Entropy, phrase bytes and seeds returned
// as byte arrays are secrets: the caller wipes them (wallet::wipe) when done.

#include "platform/crypto/Digest.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet::Mnemonic {

using platform::Bytes;

// The 2048 words in their standard order. Built once, on first use; a list that is not exactly 2048
// unique words stops the process ("BIP-39 wordlist missing" when it cannot be read at all).
const std::vector<std::string>& wordlist();
// The raw text of the list, one word a line.
std::string_view wordlistText();

// Fresh entropy for a phrase of `words` words (12, 15, 18, 21 or 24) from the system's secure random
// source. Throws invalidMnemonic for another count, vault("No randomness available.") when the
// source fails.
Bytes randomEntropy(int words);

// The phrase of 16, 20, 24, 28 or 32 bytes of entropy, as UTF-8 bytes (words joined by one space).
// Throws invalidMnemonic for another length.
Bytes phraseUTF8(std::span<const std::uint8_t> entropy);
// The same as text.
std::string phrase(std::span<const std::uint8_t> entropy);

// The entropy of a phrase (normalised first). Throws invalidMnemonic for a wrong word count, a word
// outside the list or a checksum mismatch, without saying which.
Bytes entropy(std::string_view phrase);
bool isValid(std::string_view phrase);

// NFKD, lower case, runs of any Unicode white space (line breaks included) collapsed to one space,
// nothing at the ends.
std::string normalize(std::string_view phrase);

// PBKDF2-HMAC-SHA512 (2048 rounds, 64 bytes) of the normalised phrase, salted with "mnemonic" and the
// passphrase (NFKD, case kept).
Bytes seed(std::string_view phrase, std::string_view passphrase);
// The same from phrase bytes that are already canonical; they are used as they are and not wiped.
Bytes seed(std::span<const std::uint8_t> phraseUTF8, std::string_view passphrase);

}  // namespace brisel::wallet::Mnemonic
