/*
 * Reads a damaged JSON object by moving one byte offset forward through its text. The walk finds
 * where a key, value or list element ends by looking at quotes, brackets and separators alone,
 * then hands just that slice to the nlohmann parser, so a slice the parser refuses does not stop
 * the walk. It ends at the closing brace, or at the first place where the next boundary can't be
 * found, and returns what it has gathered by then.
 */
#include "platform/JsonSalvage.h"

namespace brisel::platform {

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skipSpace(std::string_view text, std::size_t i) {
  while (i < text.size() && isSpace(text[i])) ++i;
  return i;
}

// The end (one past the closing quote) of the string that starts at `i`, or npos when the text ends.
std::size_t stringEnd(std::string_view text, std::size_t i) {
  // The byte after a backslash is skipped whatever it is, so an escaped quote does not end the
  // string. A backslash as the last byte moves i past the size, and the result is npos.
  for (++i; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return npos;
}

// The end of the value that starts at `i`: npos when the text ends first; `i` itself when no value
// starts there. Brackets are only counted, so any depth is found here and refused by the parser.
std::size_t valueEnd(std::string_view text, std::size_t i) {
  if (i >= text.size()) return npos;
  const char first = text[i];
  if (first == '"') return stringEnd(text, i);
  if (first == '{' || first == '[') {
    // Both kinds of bracket share one count, so [1} ends here as a list would and is left for the
    // parser to refuse. Strings are jumped over because a bracket inside one must not count.
    std::size_t depth = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (c == '"') {
        i = stringEnd(text, i);
        if (i == npos) return npos;
        continue;
      }
      if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        if (--depth == 0) return i + 1;
      }
      ++i;
    }
    return npos;
  }
  const std::size_t start = i;
  while (i < text.size() && !isSpace(text[i]) && text[i] != ',' && text[i] != ']' && text[i] != '}') ++i;
  if (i == text.size()) return npos;  // a number or word cut off by the end may be short
  return i == start ? start : i;
}

std::optional<nlohmann::json> parsePiece(std::string_view piece, int maxDepth) {
  // Returning false from the callback only discards the value at hand, and its parent could still
  // parse without it. The flag remembers that this happened, so the piece is refused instead of
  // coming back with a hole.
  bool tooDeep = false;
  const nlohmann::json::parser_callback_t guard = [&](int depth, nlohmann::json::parse_event_t,
                                                      nlohmann::json&) {
    if (depth > maxDepth) tooDeep = true;
    return !tooDeep;
  };
  auto value = nlohmann::json::parse(piece, guard, /*allow_exceptions=*/false);
  if (tooDeep || value.is_discarded()) return std::nullopt;
  return value;
}

std::string at(std::size_t i) { return " (at byte " + std::to_string(i) + ")"; }

}  // namespace

std::optional<JsonSalvage> JsonSalvage::read(std::string_view text, int maxDepth) {
  std::size_t i = skipSpace(text, 0);
  if (i >= text.size() || text[i] != '{') return std::nullopt;
  JsonSalvage out;
  ++i;
  // No comma is asked for before the first member, so a comma straight after the opening brace
  // fails the key test below.
  bool first = true;
  while (true) {
    i = skipSpace(text, i);
    if (i >= text.size()) {
      out.problems.push_back("the text ends before the object does");
      return out;
    }
    if (text[i] == '}') {
      out.reachedEnd = true;
      return out;
    }
    if (!first) {
      if (text[i] != ',') {
        out.problems.push_back("everything from here on left out: expected a comma" + at(i));
        return out;
      }
      i = skipSpace(text, i + 1);
    }
    first = false;
    if (i >= text.size() || text[i] != '"') {
      out.problems.push_back("everything from here on left out: expected a key" + at(i));
      return out;
    }
    const std::size_t keyEnd = stringEnd(text, i);
    if (keyEnd == npos) {
      out.problems.push_back("the text ends inside a key");
      return out;
    }
    // The parser decodes the key's escapes. When it can't read the key, the value is still walked
    // below to find the next member, but it is not stored.
    const auto keyValue = parsePiece(text.substr(i, keyEnd - i), maxDepth);
    std::optional<std::string> key;
    if (keyValue && keyValue->is_string()) key = keyValue->get<std::string>();
    if (!key) out.problems.push_back("a member with an unreadable key left out" + at(i));
    const std::string name = key ? *key : std::string();
    i = skipSpace(text, keyEnd);
    if (i >= text.size() || text[i] != ':') {
      out.problems.push_back("everything from " + name + " on left out: expected a colon" + at(i));
      return out;
    }
    i = skipSpace(text, i + 1);
    if (i >= text.size()) {
      out.problems.push_back(name + " left out: the text ends before its value");
      return out;
    }

    if (text[i] == '[') {
      // A list: element by element.
      nlohmann::json kept = nlohmann::json::array();
      // index counts places in the text, lost elements included, while kept closes the gaps:
      // [1,tru,3] gives [1,3] with lost at 1, and the problem names index 1.
      std::size_t index = 0, lost = 0;
      bool closed = false, lostTrack = false;
      std::size_t j = skipSpace(text, i + 1);
      if (j < text.size() && text[j] == ']') {
        closed = true;
        ++j;
      }
      while (!closed && !lostTrack) {
        j = skipSpace(text, j);
        const std::size_t end = valueEnd(text, j);
        // A closing bracket right after a comma ends up here too, because valueEnd then returns j
        // itself.
        if (end == npos || end == j) {
          out.problems.push_back(name + "[" + std::to_string(index) + "] and what follows left out: " +
                                 (end == npos ? "the text ends inside it" : "no value" + at(j)));
          lostTrack = true;
          break;
        }
        if (auto element = parsePiece(text.substr(j, end - j), maxDepth)) {
          kept.push_back(std::move(*element));
        } else {
          ++lost;
          out.problems.push_back(name + "[" + std::to_string(index) + "] left out: not readable JSON" +
                                 at(j));
        }
        ++index;
        j = skipSpace(text, end);
        if (j < text.size() && text[j] == ',') {
          ++j;
        } else if (j < text.size() && text[j] == ']') {
          closed = true;
          ++j;
        } else {
          out.problems.push_back(name + " cut short after " + std::to_string(index) + " elements" + at(j));
          lostTrack = true;
        }
      }
      if (key) {
        // A list that was cut is stored as far as it was read. In {"a":[1,2 the 2 may be the start
        // of a longer number, so a becomes [1] and is not in whole.
        out.object[*key] = std::move(kept);
        if (closed && lost == 0) {
          out.whole.insert(*key);
        } else {
          // An earlier member with the same key may have entered it in whole, and its value has
          // just been replaced by this incomplete list.
          out.whole.erase(*key);
        }
      }
      if (lostTrack) return out;
      i = j;
      continue;
    }

    const std::size_t end = valueEnd(text, i);
    if (end == npos || end == i) {
      out.problems.push_back("everything from " + name + " on left out: " +
                             (end == npos ? "the text ends inside its value" : "no value" + at(i)));
      return out;
    }
    if (auto value = parsePiece(text.substr(i, end - i), maxDepth)) {
      if (key) {
        out.object[*key] = std::move(*value);
        out.whole.insert(*key);
      }
    } else {
      out.problems.push_back(name + " left out: not readable JSON" + at(i));
      if (key) {
        // The last occurrence of a repeated key decides, even an unreadable one: {"a":1,"a":tru}
        // leaves no a.
        out.object.erase(*key);
        out.whole.erase(*key);
      }
    }
    // end lies beyond i here, so the walk moves forward with each member.
    i = end;
  }
}

}  // namespace brisel::platform
