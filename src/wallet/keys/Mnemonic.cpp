/*
 * Converts between entropy, recovery phrases and seeds, with ICU doing the Unicode work and one
 * shared word table doing the lookups. Going out, entropy and its checksum are laid out as single
 * bits and read back 11 at a time as word indexes; coming in, typed text is normalised, split,
 * looked up and packed into bits again, and the checksum is compared. A seed is derived from the
 * phrase text, not from the entropy, so both directions must agree on one canonical spelling. Bad
 * input throws a WalletError, while a broken word list or a failing Unicode or PBKDF2 step stops
 * the process.
 */
#include "wallet/keys/Mnemonic.h"

#include "platform/crypto/Kdf.h"
#include "platform/Random.h"
#include "platform/crypto/SecretBytes.h"
#include "wallet/Bytes.h"
#include "wallet/WalletError.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>

namespace brisel::wallet::Mnemonic {

namespace {

using platform::SecretBytes;

// For conditions that no phrase a user types should cause. It aborts instead of throwing, so
// handlers such as the one in isValid cannot mistake it for a bad phrase.
[[noreturn]] void fatal(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::abort();
}

// The views in `sorted` point into the strings of `list`, so `list` must not change once `sorted`
// is filled. The int beside each view is the word's position in `list`, which is the value encoded
// in a phrase.
struct Words {
  std::vector<std::string> list;
  // The list sorted, for lookups that need no key of their own (a typed word is part of a phrase).
  std::vector<std::pair<std::string_view, int>> sorted;
};

bool isLineBreak(char32_t c) {
  return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Built by the first caller and constant afterwards; initialisation of a function-local static is
// thread-safe, so no lock is needed to read it.
const Words& words() {
  static const Words w = [] {
    Words out;
    const std::string_view text = wordlistText();
    if (text.empty()) fatal("BIP-39 wordlist missing");
    // Split at any line break; empty lines are dropped.
    const icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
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
    // The last word may have no line break after it.
    flush();
    if (out.list.size() != 2048) fatal("BIP-39 wordlist must have 2048 words");
    // Views are taken only after the list is complete: a growing vector moves its strings, and
    // short words stored inside the string objects would leave dangling views.
    for (int i = 0; i < 2048; ++i) out.sorted.emplace_back(out.list[static_cast<std::size_t>(i)], i);
    std::sort(out.sorted.begin(), out.sorted.end());
    // After sorting, equal words are neighbours, so comparing each pair is enough. A duplicate
    // would give one word two indexes.
    for (std::size_t i = 1; i < out.sorted.size(); ++i) {
      if (out.sorted[i - 1].first == out.sorted[i].first) fatal("BIP-39 wordlist has a duplicate word");
    }
    return out;
  }();
  return w;
}

std::optional<int> indexOf(std::string_view word) {
  const auto& sorted = words().sorted;
  // lower_bound yields the first entry not less than the word, which may be a different word or
  // the end, hence the equality test that follows.
  const auto it = std::lower_bound(sorted.begin(), sorted.end(), word,
                                   [](const auto& entry, std::string_view w) { return entry.first < w; });
  if (it == sorted.end() || it->first != word) return std::nullopt;
  return it->second;
}

// The two lists pair up: n bytes carry n / 4 checksum bits, so 16 bytes give 128 + 4 = 132 bits,
// or 12 words of 11 bits, and 32 bytes give 256 + 8 = 264 bits, or 24 words.
bool validEntropyLength(std::size_t n) { return n == 16 || n == 20 || n == 24 || n == 28 || n == 32; }
bool validWordCount(std::size_t n) { return n == 12 || n == 15 || n == 18 || n == 21 || n == 24; }

// One bit per byte, in a secret buffer sized for the longest phrase (24 words of 11 bits).
struct Bits {
  SecretBytes bits = SecretBytes::withCapacity(24 * 11);
  // Highest bit first, the order read() expects: append(5, 3) stores 1, 0, 1, and read over those
  // three gives 5 again.
  void append(unsigned value, int count) {
    for (int i = count - 1; i >= 0; --i) bits.append(static_cast<std::uint8_t>((value >> i) & 1));
  }
  unsigned read(std::size_t from, int count) const {
    unsigned v = 0;
    for (int i = 0; i < count; ++i) v = v << 1 | bits[from + static_cast<std::size_t>(i)];
    return v;
  }
};

// Text in UTF-16 inside a secret buffer.
struct Utf16 {
  SecretBytes buffer;
  std::int32_t length = 0;

  // Capacity is counted in UTF-16 units, and at least one is allocated, so empty text still has a
  // buffer to point to.
  explicit Utf16(std::size_t capacity) : buffer(std::max<std::size_t>(capacity, 1) * sizeof(UChar)) {}
  UChar* data() { return reinterpret_cast<UChar*>(buffer.data()); }
  const UChar* data() const { return reinterpret_cast<const UChar*>(buffer.data()); }
  std::int32_t capacity() const { return static_cast<std::int32_t>(buffer.size() / sizeof(UChar)); }
};

// The Unicode steps below go through ICU's C functions, which write into buffers given to them:
// each buffer is a secret buffer sized in advance for the worst case, so ICU never keeps a copy of a
// phrase in memory of its own that it would free without a wipe. The sizes rest on bounds that
// Unicode guarantees: one UTF-16 unit becomes at most 18 under NFKD (UAX #15) and at most 3 under
// full lower-casing.
constexpr std::size_t kNfkdGrowth = 18;
constexpr std::size_t kLowerGrowth = 3;

// `limit` bounds the text before anything is allocated for it.
Utf16 utf16(std::string_view text, std::size_t limit = maxPhraseBytes) {
  if (text.size() > limit) throw WalletError::invalidMnemonic();
  // One unit per input byte is enough, since UTF-8 never takes fewer bytes than UTF-16 takes
  // units.
  Utf16 out(text.size());
  UErrorCode status = U_ZERO_ERROR;
  // Ill-formed UTF-8 becomes U+FFFD, as ICU's own string conversion does.
  u_strFromUTF8WithSub(out.data(), out.capacity(), &out.length, text.data(),
                       static_cast<std::int32_t>(text.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) fatal("Unicode conversion failed");
  return out;
}

Utf16 nfkd(const Utf16& text) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* normalizer = unorm2_getNFKDInstance(&status);
  if (U_FAILURE(status)) fatal("Unicode normalisation unavailable");
  Utf16 out(static_cast<std::size_t>(text.length) * kNfkdGrowth);
  out.length = unorm2_normalize(normalizer, text.data(), text.length, out.data(), out.capacity(), &status);
  if (U_FAILURE(status)) fatal("Unicode normalisation failed");
  return out;
}

SecretBytes utf8(const Utf16& text) {
  // A unit needs at most 3 bytes; a surrogate pair needs 4 for its two units, which also fits. The
  // buffer is cut to the real length at the end.
  SecretBytes out(static_cast<std::size_t>(text.length) * 3);
  std::int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(reinterpret_cast<char*>(out.data()), static_cast<std::int32_t>(out.size()), &length,
                     text.data(), text.length, 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) fatal("Unicode conversion failed");
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// The password bytes are used exactly as given, so callers pass a canonical phrase; only the salt
// is normalised here.
SecretBytes pbkdf2Seed(std::span<const std::uint8_t> password, std::string_view passphrase) {
  if (passphrase.size() > maxPhraseBytes) throw WalletError::invalidMnemonic();
  static constexpr std::string_view kSaltPrefix = "mnemonic";
  SecretBytes salted = SecretBytes::withCapacity(kSaltPrefix.size() + passphrase.size());
  salted.append(platform::asBytes(kSaltPrefix));
  salted.append(platform::asBytes(passphrase));
  // The limit is the passphrase's own: the salt is the prefix and up to maxPhraseBytes after it.
  const SecretBytes salt = utf8(nfkd(utf16({reinterpret_cast<const char*>(salted.data()), salted.size()},
                                           kSaltPrefix.size() + maxPhraseBytes)));
  try {
    return platform::Kdf::pbkdf2HmacSha512(password, salt.span(), 2048, 64);
  } catch (const std::exception&) {
    fatal("PBKDF2 failed");
  }
}

}  // namespace

const std::vector<std::string>& wordlist() { return words().list; }

SecretBytes randomEntropy(int count) {
  if (count < 0 || !validWordCount(static_cast<std::size_t>(count))) throw WalletError::invalidMnemonic();
  // Every 3 words stand for 4 bytes of entropy: 12 words need 16 bytes, 24 need 32.
  SecretBytes entropy(static_cast<std::size_t>(count / 3 * 4));
  try {
    platform::secureRandomBytes(entropy.span());
  } catch (const std::exception&) {
    throw WalletError::vault("No randomness available.");
  }
  return entropy;
}

SecretBytes phraseUTF8(std::span<const std::uint8_t> entropy) {
  if (!validEntropyLength(entropy.size())) throw WalletError::invalidMnemonic();
  const auto& list = words().list;
  Bits bits;
  for (std::uint8_t b : entropy) bits.append(b, 8);
  {
    const SecretBytes checksum = platform::secretSha256(entropy);
    // The checksum is the top bits of the first hash byte: 16 bytes of entropy keep 4 bits (shift
    // by 4), 32 bytes keep all 8 (shift by 0).
    bits.append(checksum[0] >> (8 - static_cast<int>(entropy.size() / 4)),
                static_cast<int>(entropy.size() / 4));
  }
  // The exact length first, so the phrase is written once into a buffer of its own size.
  std::size_t length = 0;
  for (std::size_t at = 0; at + 11 <= bits.bits.size(); at += 11)
    length += (at ? 1 : 0) + list[bits.read(at, 11)].size();
  SecretBytes out = SecretBytes::withCapacity(length);
  for (std::size_t at = 0; at + 11 <= bits.bits.size(); at += 11) {
    if (at) out.append(std::uint8_t{' '});
    out.append(platform::asBytes(list[bits.read(at, 11)]));
  }
  return out;
}

SecretBytes normalize(std::string_view phrase) {
  const Utf16 decomposed = nfkd(utf16(phrase));
  Utf16 lowered(static_cast<std::size_t>(decomposed.length) * kLowerGrowth);
  UErrorCode status = U_ZERO_ERROR;
  lowered.length =
      u_strToLower(lowered.data(), lowered.capacity(), decomposed.data(), decomposed.length, "", &status);
  if (U_FAILURE(status)) return {};

  // The result never outgrows the lowered text, because each space written stands for at least one
  // white-space unit skipped. The unchecked append below relies on this.
  Utf16 joined(static_cast<std::size_t>(lowered.length));
  bool pendingSpace = false;
  for (std::int32_t i = 0; i < lowered.length;) {
    UChar32 c = 0;
    U16_NEXT(lowered.data(), i, lowered.length, c);
    if (u_isUWhiteSpace(c)) {
      // A space is only remembered here and written before the next visible character, so leading
      // and trailing runs vanish: "  Abandon \n ABILITY " becomes "abandon ability".
      pendingSpace = joined.length > 0;
    } else {
      if (pendingSpace) joined.data()[joined.length++] = 0x20;
      pendingSpace = false;
      U16_APPEND_UNSAFE(joined.data(), joined.length, c);
    }
  }
  return utf8(joined);
}

SecretBytes entropy(std::string_view phrase) {
  const SecretBytes canonical = normalize(phrase);
  const std::string_view text(reinterpret_cast<const char*>(canonical.data()), canonical.size());
  // The parts are views into `canonical`, which must outlive them; no word is copied into an
  // ordinary string.
  std::array<std::string_view, 24> parts;
  std::size_t count = 0;
  for (std::size_t start = 0; start <= text.size();) {
    // With no space left, find returns npos and min turns it into the text's end; start then moves
    // past the end and the loop stops.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    if (end > start) {
      // A 25th word is refused before it could be written past the array.
      if (count == parts.size()) throw WalletError::invalidMnemonic();
      parts[count++] = text.substr(start, end - start);
    }
    start = end + 1;
  }
  if (!validWordCount(count)) throw WalletError::invalidMnemonic();

  Bits bits;
  for (std::size_t i = 0; i < count; ++i) {
    const auto index = indexOf(parts[i]);
    if (!index) throw WalletError::invalidMnemonic();
    bits.append(static_cast<unsigned>(*index), 11);
  }
  // One checksum bit per three words: 12 words give 132 bits, of which 4 are checksum and 128 are
  // the 16 bytes of entropy.
  const std::size_t checksumBits = count / 3;
  const std::size_t entropyBits = bits.bits.size() - checksumBits;
  SecretBytes out(entropyBits / 8);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(bits.read(i * 8, 8));

  const SecretBytes digest = platform::secretSha256(out.span());
  // The same top bits that phraseUTF8 appends, recomputed from the decoded entropy. A mismatch
  // usually means a mistyped or misplaced word that is still in the list.
  const unsigned expected = digest[0] >> (8 - checksumBits);
  if (bits.read(entropyBits, static_cast<int>(checksumBits)) != expected)
    throw WalletError::invalidMnemonic();
  return out;
}

// Runs the full decoding and drops the entropy, so it accepts exactly the phrases that entropy()
// accepts.
bool isValid(std::string_view phrase) {
  try {
    (void)entropy(phrase);
    return true;
  } catch (const WalletError&) {
    return false;
  }
}

// Neither the words nor the checksum are checked, so text that is not a valid phrase still yields
// a seed; callers that need a valid one must check it first.
SecretBytes seed(std::string_view phrase, std::string_view passphrase) {
  const SecretBytes canonical = normalize(phrase);
  return pbkdf2Seed(canonical.span(), passphrase);
}

// For the output of phraseUTF8 or normalize. Other spacing or letter case would silently give a
// different seed.
SecretBytes seed(std::span<const std::uint8_t> phraseUTF8, std::string_view passphrase) {
  return pbkdf2Seed(phraseUTF8, passphrase);
}

}  // namespace brisel::wallet::Mnemonic
