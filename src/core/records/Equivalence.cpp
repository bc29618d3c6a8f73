#include "core/records/Equivalence.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace brisel::core {

namespace {
const icu::Normalizer2* instance(bool decompose) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n =
      decompose ? icu::Normalizer2::getNFDInstance(status) : icu::Normalizer2::getNFCInstance(status);
  return U_SUCCESS(status) ? n : nullptr;
}

std::optional<icu::UnicodeString> normalized(std::string_view text, bool decompose) {
  const auto* normalizer = instance(decompose);
  if (!normalizer) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  auto out = normalizer->normalize(
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))), status);
  if (U_FAILURE(status)) return std::nullopt;
  return out;
}
}  // namespace

bool canonicallyEqual(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // An ASCII character is a starter that nothing decomposes into or reorders across, so the decomposed
  // forms of two texts agree up to the last one the texts share before they first differ: only what
  // follows it is compared, and two ASCII rests differ as they are. A text that grows at its end
  // (a streaming reply) is so compared in the length of its new part.
  std::size_t differ = 0;
  while (differ < a.size() && differ < b.size() && a[differ] == b[differ]) ++differ;
  std::size_t cut = differ;
  while (cut > 0 && static_cast<unsigned char>(a[cut - 1]) >= 0x80) --cut;
  if (cut > 0) --cut;
  a.remove_prefix(cut);
  b.remove_prefix(cut);
  const auto ascii = [](std::string_view text) {
    for (const char c : text)
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
  };
  if (ascii(a) && ascii(b)) return false;
  const auto na = normalized(a, true);
  const auto nb = normalized(b, true);
  if (!na || !nb) return false;
  return *na == *nb;
}

std::string nfc(std::string_view text) {
  const auto n = normalized(text, false);
  if (!n) return std::string(text);
  std::string out;
  n->toUTF8String(out);
  return out;
}

}  // namespace brisel::core
