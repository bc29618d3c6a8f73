/*
 * Reads typed text as a plain amount, ASCII digits with at most one point, or refuses it.
 * cleaned() drops white space and turns other scripts' decimal digits into ASCII; normalize() then
 * settles from the counts and places of commas and points which mark is decimal and which groups.
 * No value means refused, whereas an empty string means blank text that reads.
 */
#include "app/kit/AmountText.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace brisel::app::AmountText {

namespace {

// The character rules of the cleaning step, on one user-perceived character in its composed form.
// Returns the character to keep ("" to drop it), or nothing to refuse the text.
std::optional<char> clean(const icu::UnicodeString& cluster) {
  const UChar32 first = cluster.char32At(0);
  // Tested before the length, so that CR LF, one character of two code points, is dropped and not
  // refused. '\0' stands for dropping.
  if (u_isUWhiteSpace(first)) return '\0';
  if (cluster.countChar32() != 1) return std::nullopt;
  if (first == '.' || first == ',' || (first >= '0' && first <= '9')) return static_cast<char>(first);
  // An Arabic-Indic three passes and becomes '3'; a superscript two or a one-half sign is numeric
  // but not a decimal digit, and is refused.
  if (u_getIntPropertyValue(first, UCHAR_NUMERIC_TYPE) != U_NT_DECIMAL) return std::nullopt;
  const double value = u_getNumericValue(first);
  if (value < 0 || value > 9 || value != std::floor(value)) return std::nullopt;
  return static_cast<char>('0' + static_cast<int>(value));
}

// Each user-perceived character of `text`, composed, in order; nothing when ICU cannot segment it.
std::optional<std::string> cleaned(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  // A break iterator is costly to build and may be used by one thread at a time: one per thread.
  thread_local std::unique_ptr<icu::BreakIterator> iterator(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !iterator || !nfc) return std::nullopt;
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  iterator->setText(ut, status);
  if (U_FAILURE(status)) {
    utext_close(ut);
    return std::nullopt;
  }
  std::string out;
  std::optional<std::string> result;
  bool refused = false;
  // With UTF-8 text the iterator's indices are byte offsets.
  for (int32_t start = iterator->first(), end = iterator->next(); end != icu::BreakIterator::DONE;
       start = end, end = iterator->next()) {
    const auto piece = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    const icu::UnicodeString cluster = nfc->normalize(
        icu::UnicodeString::fromUTF8(icu::StringPiece(piece.data(), static_cast<int32_t>(piece.size()))),
        status);
    const auto kept = U_SUCCESS(status) ? clean(cluster) : std::nullopt;
    if (!kept) {
      // Leaves the loop without returning, so the iterator is reset and the UText closed on
      // refusal too.
      refused = true;
      break;
    }
    if (*kept != '\0') out += *kept;
  }
  iterator->setText(icu::UnicodeString());  // the iterator must not outlive the text it was given
  utext_close(ut);
  if (!refused) result = std::move(out);
  return result;
}

// The pieces are views into `text`, which must outlive them; n marks give n + 1 pieces, some
// perhaps empty.
std::vector<std::string_view> split(std::string_view text, char mark) {
  std::vector<std::string_view> pieces;
  for (std::size_t from = 0;;) {
    const std::size_t at = text.find(mark, from);
    pieces.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return pieces;
    from = at + 1;
  }
}

}  // namespace

std::optional<std::string> normalize(std::string_view text,
                                     std::optional<std::string_view> decimalSeparator) {
  if (text.size() > kMaxTypedBytes) return std::nullopt;
  auto plain = cleaned(text);
  if (!plain || plain->empty()) return plain;

  const auto commas = std::count(plain->begin(), plain->end(), ',');
  const auto points = std::count(plain->begin(), plain->end(), '.');
  if (commas == 0 && points == 0) return plain;
  const bool commaSeparator = decimalSeparator && *decimalSeparator == ",";

  // A lone comma is decimal where the locale says so ("1,5" gives "1.5") and groups elsewhere,
  // where "1,000" gives "1000" and "1,5" is refused for its short group.
  std::optional<char> decimal;
  std::optional<char> grouping;
  if (commas > 0 && points > 0) {
    // With both marks present the last one is decimal in any locale: "1.234,5" gives "1234.5".
    decimal = plain->rfind(',') > plain->rfind('.') ? ',' : '.';
    grouping = *decimal == ',' ? '.' : ',';
  } else if (commas == 0) {
    // A single point is decimal even in a comma locale; several can only group, so "1.000.000"
    // needs a comma locale.
    if (points == 1)
      decimal = '.';
    else if (commaSeparator)
      grouping = '.';
    else
      return std::nullopt;
  } else if (commas == 1) {
    (commaSeparator ? decimal : grouping) = ',';
  } else {
    if (commaSeparator) return std::nullopt;
    grouping = ',';
  }

  std::string_view integer = *plain;
  std::optional<std::string_view> fraction;
  if (decimal) {
    const auto pieces = split(*plain, *decimal);
    // Refuses a repeated decimal mark, as in "1.234,5,6".
    if (pieces.size() != 2) return std::nullopt;
    integer = pieces[0];
    fraction = pieces[1];
  }
  std::string result;
  if (grouping) {
    const auto groups = split(integer, *grouping);
    if (groups.size() < 2) return std::nullopt;
    // The first group has one to three digits and no leading zero, so "0,123" and "1234,567" don't
    // pass as grouped.
    if (groups[0].empty() || groups[0].size() > 3 || groups[0][0] == '0') return std::nullopt;
    if (!std::all_of(groups.begin() + 1, groups.end(), [](std::string_view g) { return g.size() == 3; }))
      return std::nullopt;
    for (const auto group : groups) result += group;
  } else {
    result = integer;
  }
  // An empty side is kept, so "5." and ".5" read as they stand while the user is still typing.
  if (fraction) {
    result += '.';
    result += *fraction;
  }
  return result;
}

}  // namespace brisel::app::AmountText
