#pragma once

// The names a person gives things (wallets, saved addresses, payees, projects): bounded where they
// are typed, and shortened where one is written into a sentence or a fact line (a toast, a dialog's
// title, a review's line), so that no name, however long, can push the rest of a view off screen.
// Views that show a name on its own elide it on one line themselves.

#include <cstddef>
#include <string>
#include <string_view>

namespace brisel::core::names {

// The most characters (grapheme clusters) a typed name keeps; a name field takes at most as many
// UTF-16 units, which are never fewer.
inline constexpr std::size_t maxLength = 200;
// The most characters of a name written into a sentence, the ellipsis included.
inline constexpr std::size_t inSentenceLength = 40;

// The first maxLength characters of `name`.
std::string bounded(std::string_view name);
// `name` whole when it has at most inSentenceLength characters; otherwise its first ones, trimmed
// of the spaces and tabs they end on, and "…" (U+2026).
std::string inSentence(std::string_view name);

}  // namespace brisel::core::names
