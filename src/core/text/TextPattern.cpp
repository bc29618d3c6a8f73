/*
 * Runs ICU regular expressions over UTF-8 by converting the text to UTF-16 and mapping the match
 * positions back to bytes. The searches share one collector; replacing has its own path, because
 * it needs the whole rewritten text and no positions. Each call makes its own matcher, so the
 * compiled pattern is only read after construction. When ICU reports an error, callers get the
 * matches found so far or the text unchanged. The free functions need no pattern: they fold case,
 * trim, replace literally and classify scalars.
 */
#include "core/text/TextPattern.h"

#include "platform/Text.h"
#include "platform/Utf8.h"

#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

namespace brisel::core {

namespace {

// The text as UTF-16 for ICU, with the UTF-8 byte offset of every UTF-16 index (one past the end
// included), so that matches map back onto the caller's bytes.
struct Utf16Text {
  icu::UnicodeString units;
  std::vector<std::size_t> byteAt;

  explicit Utf16Text(std::string_view text) {
    byteAt.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t start = i;
      const char32_t c = platform::utf8::next(text, i);
      units.append(static_cast<UChar32>(c));
      byteAt.push_back(start);
      // A scalar above U+FFFF takes two UTF-16 units, and both need an entry to keep the indices
      // in step. For "a", U+1F600 and "b" the table is 0, 1, 1, 5, and then 6 for the end.
      if (c > 0xFFFF) byteAt.push_back(start);
    }
    byteAt.push_back(text.size());
  }
};

std::string utf8(const icu::UnicodeString& units) {
  std::string out;
  units.toUTF8String(out);
  return out;
}

}  // namespace

// Kept out of the header so that its users need no ICU headers.
struct TextPattern::Compiled {
  std::unique_ptr<icu::RegexPattern> pattern;
};

TextPattern::TextPattern(std::string_view pattern, unsigned flags) {
  uint32_t icuFlags = 0;
  if (flags & caseInsensitive) icuFlags |= UREGEX_CASE_INSENSITIVE;
  if (flags & dotAll) icuFlags |= UREGEX_DOTALL;
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError;
  const auto source =
      icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
  std::unique_ptr<icu::RegexPattern> compiled(
      icu::RegexPattern::compile(source, icuFlags, parseError, status));
  // The member is set only on success; null is the one sign of an invalid pattern, which valid()
  // and the searches test.
  if (U_SUCCESS(status) && compiled) {
    compiled_ = std::make_unique<Compiled>();
    compiled_->pattern = std::move(compiled);
  }
}

// Defined here, where Compiled is complete, because unique_ptr cannot delete an incomplete type.
TextPattern::~TextPattern() = default;

bool TextPattern::search(std::string_view text) const { return first(text).has_value(); }

std::optional<TextPattern::Match> TextPattern::first(std::string_view text) const {
  if (!compiled_) return std::nullopt;
  auto matches = collect(text, 1);
  if (matches.empty()) return std::nullopt;
  return std::move(matches.front());
}

std::vector<TextPattern::Match> TextPattern::all(std::string_view text) const { return collect(text, 0); }

std::string TextPattern::replacingAll(std::string_view text, std::string_view replacement) const {
  if (!compiled_) return std::string(text);
  const Utf16Text input(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(input.units, status));
  if (U_FAILURE(status) || !matcher) return std::string(text);
  const auto with = icu::UnicodeString::fromUTF8(
      icu::StringPiece(replacement.data(), static_cast<int32_t>(replacement.size())));
  // A replacement that names a group the pattern lacks makes ICU fail, and the text then comes
  // back unchanged.
  const icu::UnicodeString out = matcher->replaceAll(with, status);
  if (U_FAILURE(status)) return std::string(text);
  return utf8(out);
}

std::vector<TextPattern::Match> TextPattern::collect(std::string_view text, std::size_t limit) const {
  std::vector<Match> out;
  if (!compiled_) return out;
  // The matcher refers to this UTF-16 text without copying it, so the text must be a local that
  // outlives the matcher.
  const Utf16Text input(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(input.units, status));
  if (U_FAILURE(status) || !matcher) return out;
  // An empty match does not stall the loop, since ICU's find moves on by itself after one.
  while (matcher->find(status) && U_SUCCESS(status)) {
    Match match;
    const int32_t start = matcher->start(status);
    const int32_t end = matcher->end(status);
    if (U_FAILURE(status)) break;
    match.begin = input.byteAt[static_cast<std::size_t>(start)];
    match.end = input.byteAt[static_cast<std::size_t>(end)];
    const int32_t count = matcher->groupCount();
    for (int32_t g = 0; g <= count; ++g) {
      const int32_t gs = matcher->start(g, status);
      const int32_t ge = matcher->end(g, status);
      // A group that took no part starts at -1. It still gets an entry, so that a group's number
      // stays its index in the list. The status is cleared because ICU calls do nothing once it
      // holds an error.
      if (U_FAILURE(status) || gs < 0) {
        status = U_ZERO_ERROR;
        match.groups.emplace_back(std::nullopt);
        continue;
      }
      const std::size_t b = input.byteAt[static_cast<std::size_t>(gs)];
      const std::size_t e = input.byteAt[static_cast<std::size_t>(ge)];
      // Groups are cut from the caller's own bytes, not converted back from UTF-16.
      match.groups.emplace_back(std::string(text.substr(b, e - b)));
    }
    out.push_back(std::move(match));
    if (limit != 0 && out.size() >= limit) break;
  }
  return out;
}

namespace text {

std::string lowercased(std::string_view text) {
  auto units = Utf16Text(text).units;
  // The root locale keeps the result independent of the user's language: "I" becomes "i" even on a
  // Turkish system.
  units.toLower(icu::Locale::getRoot());
  return utf8(units);
}

std::string uppercased(std::string_view text) {
  auto units = Utf16Text(text).units;
  // Full mapping can change the length, as "ß" becomes "SS", so offsets into the input do not hold
  // for the result.
  units.toUpper(icu::Locale::getRoot());
  return utf8(units);
}

std::string trimmed(std::string_view text) { return std::string(platform::trimmingWhiteSpace(text)); }

std::string trimmedOfSpacesAndTabs(std::string_view text) {
  const auto blank = [](char32_t c) {
    // The space separators include the no-break space, but not the line feed, which is a control
    // character.
    return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
  };
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t at = begin;
    if (!blank(platform::utf8::next(text, at))) break;
    begin = at;
  }
  std::size_t end = text.size();
  // Stopping at the first kept byte makes a text of blanks alone end up empty.
  while (end > begin) {
    std::size_t at = end;
    if (!blank(platform::utf8::previous(text, at))) break;
    end = at;
  }
  return std::string(text.substr(begin, end - begin));
}

std::string trimmedOf(std::string_view text, std::string_view characters) {
  // The search goes byte by byte, which is why the set must be ASCII: bytes of a longer character
  // could match parts of others.
  const auto first = text.find_first_not_of(characters);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(characters);
  return std::string(text.substr(first, last - first + 1));
}

std::string replacingAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty text is found at every position without moving the search on, so the loop below would
  // never end.
  if (from.empty()) return std::string(text);
  std::string out;
  std::size_t at = 0;
  for (std::size_t hit = text.find(from); hit != std::string_view::npos; hit = text.find(from, at)) {
    out.append(text, at, hit - at);
    out += to;
    // The search resumes after the hit, so hits do not overlap and inserted text is not searched:
    // "aa" to "b" turns "aaa" into "ba".
    at = hit + from.size();
  }
  out.append(text, at);
  return out;
}

bool isLetterOrNumber(char32_t scalar) {
  const auto mask = U_GET_GC_MASK(static_cast<UChar32>(scalar));
  // The number mask covers letter-like and other numbers as well as decimal digits, so a Roman
  // numeral sign or "½" counts.
  return (mask & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

bool isNumber(char32_t scalar) { return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & U_GC_N_MASK) != 0; }

bool isUnspacedScript(char32_t scalar) {
  // None of the scripts below has scalars before U+0E00, where the Thai block starts, so Latin
  // text skips the lookup.
  if (scalar < 0x0E00) return false;
  if (scalar == 0x30FC) return true;  // the kana length mark, which ICU counts as common
  UErrorCode error = U_ZERO_ERROR;
  const auto script = uscript_getScript(static_cast<UChar32>(scalar), &error);
  if (U_FAILURE(error)) return false;
  return script == USCRIPT_HAN || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA ||
         script == USCRIPT_HANGUL || script == USCRIPT_THAI || script == USCRIPT_LAO || script == USCRIPT_KHMER ||
         script == USCRIPT_MYANMAR;
}

}  // namespace text

}  // namespace brisel::core
