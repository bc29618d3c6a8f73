#pragma once

// Recovery words between the views and the wallet. What the person types arrives as Qt text, which
// cannot be wiped once Qt has made it; these helpers turn it into secret buffers at once, without a
// plain copy on the way (no QByteArray, no std::string), and make the few display texts the views
// need from secret buffers, wiping the ones the app still holds alone when they are dropped.

#include "platform/crypto/SecretBytes.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

namespace brisel::app::phrase_words {

// The most a typed or pasted phrase may hold, in UTF-8 bytes: 24 words of the longest English
// word list entry with separators take under 250; anything past this is not a phrase.
inline constexpr std::size_t maxPhraseBytes = 4096;
// The most one typed quiz answer may hold.
inline constexpr std::size_t maxAnswerBytes = 256;

// `text` as UTF-8 in a secret buffer of exactly its size; none when that would be over `limit`
// bytes (nothing is copied then). An unpaired surrogate becomes U+FFFD.
std::optional<platform::SecretBytes> fromText(const QString& text, std::size_t limit);

// The words of a phrase: split at every Unicode white space character (ICU's White_Space) and at
// commas, empty pieces dropped, each lower-cased (ICU's simple case mapping), in order.
std::vector<platform::SecretBytes> split(const platform::SecretBytes& phrase);
// How many words split() would give, without making them.
std::size_t count(const platform::SecretBytes& phrase);

// A typed answer: spaces and tabs at both ends trimmed, then lower-cased. None when over
// maxAnswerBytes.
std::optional<platform::SecretBytes> answer(const QString& typed);

// The display text of one word, for the grid.
QString display(const platform::SecretBytes& word);
// Overwrites the text's characters when this is the last holder of them, then empties it; a text
// the views still share is only let go (its characters are the views' to drop).
void wipe(QString& text);
void wipe(QStringList& texts);

}  // namespace brisel::app::phrase_words
