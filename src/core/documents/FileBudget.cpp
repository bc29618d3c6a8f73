#include "core/documents/FileBudget.h"

#include "core/text/Graphemes.h"

#include <algorithm>

namespace brisel::core {

namespace {

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether `text` has at most `limit` grapheme clusters, without counting past the limit.
bool fitsIn(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return true;  // a cluster is at least one byte
  // Within a line there is no "\n", so an ASCII line has one cluster per byte.
  if (isAscii(text) && text.find('\r') == std::string_view::npos) return false;
  return graphemeOffset(text, limit) == text.size();
}

std::size_t lineLength(std::string_view line) {
  if (isAscii(line) && line.find('\r') == std::string_view::npos) return line.size();
  return graphemeCount(line);
}

}  // namespace

FileBudget::Cut FileBudget::cut(std::string_view text, std::size_t limit, std::string_view unit) {
  if (fitsIn(text, limit)) return {std::string(text), std::nullopt};

  const std::size_t lineCount = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;

  std::size_t used = 0;
  std::size_t kept = 0;
  std::size_t keptEnd = 0;  // byte offset just past the last kept line
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t feed = text.find('\n', start);
    const std::size_t end = feed == std::string_view::npos ? text.size() : feed;
    const std::string_view line = text.substr(start, end - start);
    // The line fits when its length plus its line feed stays within what is left.
    const std::size_t room = limit - used;
    if (room == 0 || !fitsIn(line, room - 1)) break;
    used += lineLength(line) + 1;
    ++kept;
    keptEnd = end;
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }

  if (kept > 0) {
    return {std::string(text.substr(0, keptEnd)), "the first " + std::to_string(kept) + " of " +
                                                      std::to_string(lineCount) + " " + std::string(unit)};
  }
  return {graphemePrefix(text, limit), "the first " + std::to_string(limit) + " characters"};
}

}  // namespace brisel::core
