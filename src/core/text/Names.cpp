/*
 * Cuts names on grapheme cluster edges, to a fixed length or to fit a sentence.
 */
#include "core/text/Names.h"

#include "core/text/Graphemes.h"

namespace brisel::core::names {

std::string bounded(std::string_view name) { return graphemePrefix(name, maxLength); }

std::string inSentence(std::string_view name) {
  if (graphemeCount(name) <= inSentenceLength) return std::string(name);
  // One place is kept for the ellipsis: 41 characters become 39 and the ellipsis.
  std::string cut = graphemePrefix(name, inSentenceLength - 1);
  while (!cut.empty() && (cut.back() == ' ' || cut.back() == '\t')) cut.pop_back();
  return cut + "\u2026";
}

}  // namespace brisel::core::names
