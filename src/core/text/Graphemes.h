#pragma once

// User-perceived characters (extended grapheme clusters) of UTF-8 text: the unit in which the
// program counts and cuts text for the assistant and for display. Never bytes or UTF-16 units.

#include <cstddef>
#include <string>
#include <string_view>

namespace brisel::core {

// Number of extended grapheme clusters in `text`.
std::size_t graphemeCount(std::string_view text);

// The first `count` grapheme clusters of `text` (all of it when it has fewer).
std::string graphemePrefix(std::string_view text, std::size_t count);

// The last `count` grapheme clusters of `text` (all of it when it has fewer).
std::string graphemeSuffix(std::string_view text, std::size_t count);

// Byte offset in `text` where grapheme cluster number `count` starts (text.size() past the end).
std::size_t graphemeOffset(std::string_view text, std::size_t count);

}  // namespace brisel::core
