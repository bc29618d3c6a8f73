#include "platform/Utf8.h"

#include <cstdint>

namespace brisel::platform::utf8 {

namespace {

constexpr std::string_view kReplacementBytes = "\xEF\xBF\xBD";

// Length of the sequence that a lead byte announces, or 0 for a byte that cannot start one (a
// continuation byte, C0 and C1 which could only start overlong forms, F5 and above).
std::size_t sequenceLength(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether `byte` may follow at position `index` (1-based) of a sequence started by `lead`. The second
// byte carries the restrictions that rule out overlong forms, surrogates and values above U+10FFFF, so
// a bad sequence is found at its first bad byte.
bool continues(std::uint8_t lead, std::size_t index, std::uint8_t byte) {
  if (index == 1) {
    switch (lead) {
      case 0xE0:
        return byte >= 0xA0 && byte <= 0xBF;
      case 0xED:
        return byte >= 0x80 && byte <= 0x9F;
      case 0xF0:
        return byte >= 0x90 && byte <= 0xBF;
      case 0xF4:
        return byte >= 0x80 && byte <= 0x8F;
      default:
        break;
    }
  }
  return byte >= 0x80 && byte <= 0xBF;
}

}  // namespace

Step decodeAt(std::string_view text, std::size_t offset) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[offset + i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return {lead, 1, true, true};
  const std::size_t length = sequenceLength(lead);
  if (length == 0) return {kReplacement, 1, false, true};
  std::size_t valid = 1;
  while (valid < length && offset + valid < text.size() && continues(lead, valid, byte(valid))) ++valid;
  if (valid < length) return {kReplacement, valid, false, offset + valid < text.size()};
  char32_t value = lead & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (byte(k) & 0x3F);
  return {value, length, true, true};
}

char32_t next(std::string_view text, std::size_t& offset) {
  const Step step = decodeAt(text, offset);
  offset += step.length;
  return step.scalar;
}

char32_t previous(std::string_view text, std::size_t& end) {
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) --start;
  const Step step = decodeAt(text, start);
  if (start + step.length != end) {
    // The bytes before `end` are not one sequence: the last byte alone stands for a bad one.
    end -= 1;
    return kReplacement;
  }
  end = start;
  return step.scalar;
}

std::u32string decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) out.push_back(next(text, i));
  return out;
}

void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string encode(std::u32string_view scalars) {
  std::string out;
  out.reserve(scalars.size());
  for (const char32_t c : scalars) append(out, c);
  return out;
}

std::size_t appendLossy(std::string_view bytes, bool final, std::string& out) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    if (static_cast<std::uint8_t>(bytes[i]) < 0x80) {
      // Runs of ASCII are the common case.
      std::size_t j = i + 1;
      while (j < n && static_cast<std::uint8_t>(bytes[j]) < 0x80) ++j;
      out.append(bytes.substr(i, j - i));
      i = j;
      continue;
    }
    const Step step = decodeAt(bytes, i);
    if (step.valid) {
      out.append(bytes.substr(i, step.length));
    } else if (!step.complete && !final) {
      break;  // may still complete with the next bytes
    } else {
      out.append(kReplacementBytes);
    }
    i += step.length;
  }
  return i;
}

std::string lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  appendLossy(bytes, true, out);
  return out;
}

}  // namespace brisel::platform::utf8
