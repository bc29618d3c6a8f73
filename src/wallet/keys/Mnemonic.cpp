#include "wallet/keys/Mnemonic.h"

#include "platform/crypto/Kdf.h"
#include "platform/Random.h"
#include "platform/crypto/SecretBytes.h"
#include "wallet/Bytes.h"
#include "wallet/Hash.h"
#include "wallet/WalletError.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <unordered_map>

namespace brisel::wallet::Mnemonic {

namespace {

[[noreturn]] void fatal(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::abort();
}

struct Words {
  std::vector<std::string> list;
  std::unordered_map<std::string, int> index;
};

bool isLineBreak(char32_t c) {
  return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

const Words& words() {
  static const Words w = [] {
    Words out;
    const std::string_view text = wordlistText();
    if (text.empty()) fatal("BIP-39 wordlist missing");
    // Split at any line break; empty lines are dropped.
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString current;
    const auto flush = [&] {
      if (!current.isEmpty()) {
        std::string word;
        current.toUTF8String(word);
        out.list.push_back(std::move(word));
        current.remove();
      }
    };
    for (int32_t i = 0; i < u.length();) {
      const UChar32 c = u.char32At(i);
      if (isLineBreak(static_cast<char32_t>(c))) {
        flush();
      } else {
        current.append(c);
      }
      i = u.moveIndex32(i, 1);
    }
    flush();
    if (out.list.size() != 2048) fatal("BIP-39 wordlist must have 2048 words");
    for (int i = 0; i < 2048; ++i) {
      if (!out.index.emplace(out.list[static_cast<std::size_t>(i)], i).second) fatal("BIP-39 wordlist has a duplicate word");
    }
    return out;
  }();
  return w;
}

bool validEntropyLength(std::size_t n) { return n == 16 || n == 20 || n == 24 || n == 28 || n == 32; }
bool validWordCount(std::size_t n) { return n == 12 || n == 15 || n == 18 || n == 21 || n == 24; }

// One bit per byte, so the buffer can be wiped like any other secret.
struct Bits {
  Bytes bits;
  ~Bits() { wipe(bits); }
  void append(unsigned value, int count) {
    for (int i = count - 1; i >= 0; --i) bits.push_back(static_cast<std::uint8_t>((value >> i) & 1));
  }
  unsigned read(std::size_t from, int count) const {
    unsigned v = 0;
    for (int i = 0; i < count; ++i) v = v << 1 | bits[from + static_cast<std::size_t>(i)];
    return v;
  }
};

std::string nfkd(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFKDInstance(status);
  if (U_FAILURE(status)) fatal("Unicode normalisation unavailable");
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  icu::UnicodeString out = normalizer->normalize(u, status);
  if (U_FAILURE(status)) fatal("Unicode normalisation failed");
  std::string result;
  out.toUTF8String(result);
  return result;
}

Bytes pbkdf2Seed(std::span<const std::uint8_t> password, std::string_view passphrase) {
  std::string salt = nfkd(std::string("mnemonic") + std::string(passphrase));
  try {
    platform::SecretBytes out = platform::Kdf::pbkdf2HmacSha512(password, platform::asBytes(salt), 2048, 64);
    platform::secureWipe({reinterpret_cast<std::uint8_t*>(salt.data()), salt.size()});
    return Bytes(out.span().begin(), out.span().end());
  } catch (const std::exception&) {
    fatal("PBKDF2 failed");
  }
}

}  // namespace

const std::vector<std::string>& wordlist() { return words().list; }

Bytes randomEntropy(int count) {
  if (count < 0 || !validWordCount(static_cast<std::size_t>(count))) throw WalletError::invalidMnemonic();
  Bytes entropy(static_cast<std::size_t>(count / 3 * 4));
  try {
    platform::secureRandomBytes(entropy);
  } catch (const std::exception&) {
    wipe(entropy);
    throw WalletError::vault("No randomness available.");
  }
  return entropy;
}

Bytes phraseUTF8(std::span<const std::uint8_t> entropy) {
  if (!validEntropyLength(entropy.size())) throw WalletError::invalidMnemonic();
  const auto& list = words().list;
  Bits bits;
  bits.bits.reserve(entropy.size() * 8 + 8);
  for (std::uint8_t b : entropy) bits.append(b, 8);
  const Bytes checksum = Hash::sha256(entropy);
  bits.append(checksum[0] >> (8 - static_cast<int>(entropy.size() / 4)), static_cast<int>(entropy.size() / 4));

  Bytes out;
  out.reserve(entropy.size() * 12);
  for (std::size_t at = 0; at + 11 <= bits.bits.size(); at += 11) {
    if (!out.empty()) out.push_back(' ');
    const std::string& word = list[bits.read(at, 11)];
    out.insert(out.end(), word.begin(), word.end());
  }
  return out;
}

std::string phrase(std::span<const std::uint8_t> entropy) {
  Bytes bytes = phraseUTF8(entropy);
  std::string text(bytes.begin(), bytes.end());
  wipe(bytes);
  return text;
}

std::string normalize(std::string_view phrase) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFKDInstance(status);
  if (U_FAILURE(status)) fatal("Unicode normalisation unavailable");
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(phrase.data(), static_cast<int32_t>(phrase.size())));
  icu::UnicodeString decomposed = normalizer->normalize(u, status);
  if (U_FAILURE(status)) return {};
  decomposed.toLower(icu::Locale::getRoot());

  icu::UnicodeString joined;
  bool pendingSpace = false;
  for (int32_t i = 0; i < decomposed.length();) {
    const UChar32 c = decomposed.char32At(i);
    if (u_isUWhiteSpace(c)) {
      pendingSpace = !joined.isEmpty();
    } else {
      if (pendingSpace) joined.append(static_cast<UChar>(0x20));
      pendingSpace = false;
      joined.append(c);
    }
    i = decomposed.moveIndex32(i, 1);
  }
  std::string out;
  joined.toUTF8String(out);
  return out;
}

Bytes entropy(std::string_view phrase) {
  const std::string canonical = normalize(phrase);
  std::vector<std::string_view> parts;
  for (std::size_t start = 0; start <= canonical.size();) {
    const std::size_t end = std::min(canonical.find(' ', start), canonical.size());
    if (end > start) parts.emplace_back(canonical.data() + start, end - start);
    start = end + 1;
  }
  if (!validWordCount(parts.size())) throw WalletError::invalidMnemonic();

  const auto& index = words().index;
  Bits bits;
  for (std::string_view word : parts) {
    auto it = index.find(std::string(word));
    if (it == index.end()) throw WalletError::invalidMnemonic();
    bits.append(static_cast<unsigned>(it->second), 11);
  }
  const std::size_t checksumBits = parts.size() / 3;
  const std::size_t entropyBits = bits.bits.size() - checksumBits;
  Bytes out(entropyBits / 8);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(bits.read(i * 8, 8));

  const Bytes digest = Hash::sha256(out);
  const unsigned expected = digest[0] >> (8 - checksumBits);
  if (bits.read(entropyBits, static_cast<int>(checksumBits)) != expected) {
    wipe(out);
    throw WalletError::invalidMnemonic();
  }
  return out;
}

bool isValid(std::string_view phrase) {
  try {
    Bytes e = entropy(phrase);
    wipe(e);
    return true;
  } catch (const WalletError&) {
    return false;
  }
}

Bytes seed(std::string_view phrase, std::string_view passphrase) {
  std::string password = normalize(phrase);
  Bytes out = pbkdf2Seed(platform::asBytes(password), passphrase);
  platform::secureWipe({reinterpret_cast<std::uint8_t*>(password.data()), password.size()});
  return out;
}

Bytes seed(std::span<const std::uint8_t> phraseUTF8, std::string_view passphrase) {
  return pbkdf2Seed(phraseUTF8, passphrase);
}

}  // namespace brisel::wallet::Mnemonic
