#include "model/runtime/TokenizerUtf8.h"

#include <cstdint>

namespace brisel::runtime::utf8 {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the sequence that a lead byte announces, or 0 for a byte that cannot start one.
int sequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether `byte` may follow at position `index` (1-based) of a sequence started by `lead`. The
// second byte carries the restrictions that rule out overlong forms, surrogates and values above
// U+10FFFF.
bool continues(uint8_t lead, int index, uint8_t byte) {
  if (index == 1) {
    switch (lead) {
      case 0xE0: return byte >= 0xA0 && byte <= 0xBF;
      case 0xED: return byte >= 0x80 && byte <= 0x9F;
      case 0xF0: return byte >= 0x90 && byte <= 0xBF;
      case 0xF4: return byte >= 0x80 && byte <= 0x8F;
      default: break;
    }
  }
  return byte >= 0x80 && byte <= 0xBF;
}

}  // namespace

std::size_t appendLossy(std::string_view bytes, bool final, std::string& out) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const auto lead = static_cast<uint8_t>(bytes[i]);
    if (lead < 0x80) {
      // Runs of ASCII are the common case.
      std::size_t j = i + 1;
      while (j < n && static_cast<uint8_t>(bytes[j]) < 0x80) ++j;
      out.append(bytes.substr(i, j - i));
      i = j;
      continue;
    }
    const int length = sequenceLength(lead);
    if (length == 0) {
      out.append(kReplacement);
      ++i;
      continue;
    }
    int valid = 1;
    while (valid < length && i + valid < n &&
           continues(lead, valid, static_cast<uint8_t>(bytes[i + valid]))) {
      ++valid;
    }
    if (valid == length) {
      out.append(bytes.substr(i, length));
      i += length;
    } else if (i + valid == n && !final) {
      break;  // may still complete with the next bytes
    } else {
      // The maximal subpart (a valid prefix of a sequence) becomes one replacement character.
      out.append(kReplacement);
      i += valid;
    }
  }
  return i;
}

char32_t next(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<uint8_t>(text[pos]);
  const int length = sequenceLength(lead);
  if (length <= 1) {
    ++pos;
    return lead;
  }
  char32_t cp = lead & (0xFF >> (length + 1));
  for (int k = 1; k < length && pos + k < text.size(); ++k) {
    cp = (cp << 6) | (static_cast<uint8_t>(text[pos + k]) & 0x3F);
  }
  pos += length;
  return cp;
}

char32_t previous(std::string_view text, std::size_t& end) {
  std::size_t start = end - 1;
  while (start > 0 && (static_cast<uint8_t>(text[start]) & 0xC0) == 0x80) --start;
  std::size_t pos = start;
  const char32_t cp = next(text, pos);
  end = start;
  return cp;
}

void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace brisel::runtime::utf8
