#include "app/wallets/PhraseWords.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <string_view>

namespace brisel::app::phrase_words {

namespace {

// Calls `each` with every scalar of UTF-16 `text`; an unpaired surrogate reads as U+FFFD.
template <class F>
void eachScalar16(const QString& text, F&& each) {
  // constData(), not utf16(): the latter copies a text made with fromRawData to end it with a zero.
  const auto* units = reinterpret_cast<const UChar*>(text.constData());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(units, i, length, c);
    if (U_IS_SURROGATE(c)) c = 0xFFFD;
    each(c);
  }
}

// Calls `each` with every scalar of UTF-8 `bytes`; a bad sequence reads as U+FFFD.
template <class F>
void eachScalar8(std::span<const std::uint8_t> bytes, F&& each) {
  const auto length = static_cast<std::int32_t>(bytes.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes.data(), i, length, c);
    if (c < 0) c = 0xFFFD;
    each(c);
  }
}

void appendScalar(platform::SecretBytes& out, UChar32 c) {
  std::uint8_t bytes[4];
  std::int32_t n = 0;
  UBool error = false;
  U8_APPEND(bytes, n, 4, c, error);
  if (error) return;
  out.append(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(n)));
}

bool separates(UChar32 c) { return c == ',' || u_isUWhiteSpace(c); }

std::size_t utf8Length(UChar32 c) { return static_cast<std::size_t>(U8_LENGTH(c)); }

}  // namespace

std::optional<platform::SecretBytes> fromText(const QString& text, std::size_t limit) {
  std::size_t size = 0;
  eachScalar16(text, [&](UChar32 c) { size += utf8Length(c); });
  if (size > limit) return std::nullopt;
  auto out = platform::SecretBytes::withCapacity(size);
  eachScalar16(text, [&](UChar32 c) { appendScalar(out, c); });
  return out;
}

std::vector<platform::SecretBytes> split(const platform::SecretBytes& phrase) {
  // First the sizes of the words, so that each buffer is made once at its size.
  std::vector<std::size_t> sizes;
  std::size_t current = 0;
  eachScalar8(phrase.span(), [&](UChar32 c) {
    if (separates(c)) {
      if (current > 0) sizes.push_back(current);
      current = 0;
    } else {
      current += utf8Length(u_tolower(c));
    }
  });
  if (current > 0) sizes.push_back(current);

  std::vector<platform::SecretBytes> words;
  words.reserve(sizes.size());
  bool inWord = false;
  eachScalar8(phrase.span(), [&](UChar32 c) {
    if (separates(c)) {
      inWord = false;
      return;
    }
    if (!inWord) words.push_back(platform::SecretBytes::withCapacity(sizes[words.size()]));
    inWord = true;
    appendScalar(words.back(), u_tolower(c));
  });
  return words;
}

std::size_t count(const platform::SecretBytes& phrase) {
  std::size_t words = 0;
  bool inWord = false;
  eachScalar8(phrase.span(), [&](UChar32 c) {
    const bool separator = separates(c);
    if (!separator && !inWord) ++words;
    inWord = !separator;
  });
  return words;
}

std::optional<platform::SecretBytes> answer(const QString& typed) {
  const auto* units = typed.constData();
  qsizetype from = 0, to = typed.size();
  const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
  while (from < to && blank(units[from])) ++from;
  while (to > from && blank(units[to - 1])) --to;
  // A view of the trimmed part without a copy: QString::fromRawData shares the characters.
  const QString trimmed = QString::fromRawData(units + from, to - from);
  std::size_t size = 0;
  eachScalar16(trimmed, [&](UChar32 c) { size += utf8Length(u_tolower(c)); });
  if (size > maxAnswerBytes) return std::nullopt;
  auto out = platform::SecretBytes::withCapacity(size);
  eachScalar16(trimmed, [&](UChar32 c) { appendScalar(out, u_tolower(c)); });
  return out;
}

QString display(const platform::SecretBytes& word) {
  return QString::fromUtf8(reinterpret_cast<const char*>(word.data()), static_cast<qsizetype>(word.size()));
}

void wipe(QString& text) {
  if (text.isDetached() && !text.isEmpty()) {
    // Not shared, so data() hands out these very characters without copying them.
    auto* chars = text.data();
    platform::secureWipe(std::span(reinterpret_cast<std::uint8_t*>(chars),
                                   static_cast<std::size_t>(text.size()) * sizeof(QChar)));
  }
  text = QString();
}

void wipe(QStringList& texts) {
  for (auto& text : texts) wipe(text);
  texts = QStringList();
}

}  // namespace brisel::app::phrase_words
