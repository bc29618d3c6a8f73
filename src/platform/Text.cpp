/*
 * Compares, trims and joins UTF-8 text. The functions that know Unicode white space decode one
 * scalar at a time through utf8::next, while the ASCII ones look at single bytes. The trimming
 * functions return views into the caller's text, which must outlive them.
 */
#include "platform/Text.h"

#include "platform/Utf8.h"

namespace brisel::platform {

namespace {

// `text` without the scalars that `drop` selects at both ends.
template <typename Drop>
std::string_view trimming(std::string_view text, Drop drop) {
  // These starting values mean that nothing has been kept yet; if every scalar is dropped, begin
  // stays above or equal to end and the result is empty. For "  ab " begin becomes 2 and end 4, so
  // "ab" is returned.
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    if (!drop(utf8::next(text, i))) {
      if (begin == text.size()) begin = start;
      end = i;
    }
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view{};
}

}  // namespace

std::string asciiLowercased(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = asciiLower(c);
  return out;
}

std::string asciiUppercased(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = asciiUpper(c);
  return out;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

bool isHorizontalWhiteSpace(char32_t c) noexcept {
  // The range stops at 0x200A, so the zero-width space 0x200B is not white space here.
  return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

bool isWhiteSpace(char32_t c) noexcept {
  return isHorizontalWhiteSpace(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

std::string_view trimmingWhiteSpace(std::string_view text) {
  return trimming(text, [](char32_t c) { return isWhiteSpace(c); });
}

std::string_view trimmingHorizontalWhiteSpace(std::string_view text) {
  return trimming(text, [](char32_t c) { return isHorizontalWhiteSpace(c); });
}

std::string_view trimmingAsciiWhiteSpace(std::string_view text) {
  // Bytes of multi-byte UTF-8 sequences never match, so a no-break space at either end stays.
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view trimmingSpacesAndTabs(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The result is a byte offset, not a count of scalars: a no-break space followed by "x" gives 2.
// Empty or blank text gives npos.
std::size_t firstNonWhiteSpace(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    if (!isWhiteSpace(utf8::next(text, i))) return start;
  }
  return std::string_view::npos;
}

std::string listedInSentence(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Three items read "a, b and c", two read "a and b", and a single one gets no separator.
    if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
    out += items[i];
  }
  return out;
}

std::string removingWhiteSpace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    // Copies the scalar's original bytes, so nothing is re-encoded.
    if (!isWhiteSpace(utf8::next(text, i))) out.append(text.substr(start, i - start));
  }
  return out;
}

}  // namespace brisel::platform
