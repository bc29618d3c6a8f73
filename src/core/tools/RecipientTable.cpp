/*
 * Turns free text into payee rows of address, amount and line number through two readers, a
 * lenient one for pasted text and a strict one for attached files. Both split lines into cells,
 * take the first cell shaped like an address, and read the amount from the column a header row
 * named or else from the other cells. The lenient reader goes line by line and carries only the
 * header state; the strict one first describes every record, then judges each with the help of its
 * neighbours. In both, a blank line ends a table.
 */
#include "core/tools/RecipientTable.h"

#include "platform/Text.h"
#include "platform/Utf8.h"
#include "core/text/TextPattern.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

namespace brisel::core {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view text) {
  for (char c : text) {
    if (!isDigit(c)) return false;
  }
  return true;
}

// "^[0-9]{1,3}(,[0-9]{3})+(\.[0-9]+)?$"
bool isThousandsGrouped(std::string_view text) {
  const auto point = text.find('.');
  const auto whole = text.substr(0, point);
  if (point != std::string_view::npos) {
    const auto fraction = text.substr(point + 1);
    if (fraction.empty() || !allDigits(fraction)) return false;
  }
  const auto firstComma = whole.find(',');
  // The comma's index equals the number of leading characters, so ",123" (index 0) and "1234,567"
  // (index 4) both fail here. Text without a comma fails too, so callers look for one first.
  if (firstComma == std::string_view::npos || firstComma < 1 || firstComma > 3) return false;
  if (!allDigits(whole.substr(0, firstComma))) return false;
  auto rest = whole.substr(firstComma);
  // Each pass takes one comma and three digits: "12,345,678" leaves ",345,678", then ",678", then
  // nothing. "1,2345" fails on its second pass, when only "5" is left.
  while (!rest.empty()) {
    if (rest.size() < 4 || rest[0] != ',' || !allDigits(rest.substr(1, 3))) return false;
    rest.remove_prefix(4);
  }
  return true;
}

std::string withoutCommas(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ',') out += c;
  }
  return out;
}

// "^[0-9]*\.?[0-9]+$"
bool isPlainDecimal(std::string_view text) {
  if (text.empty() || !isDigit(text.back())) return false;
  const auto point = text.find('.');
  if (point == std::string_view::npos) return allDigits(text);
  return allDigits(text.substr(0, point)) && allDigits(text.substr(point + 1)) && point + 1 < text.size();
}

std::vector<std::string> whiteSpaceWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t c = platform::utf8::next(text, i);
    if (platform::isWhiteSpace(c)) {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word.append(text, start, i - start);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// Lines split at every newline character, after "\r\n" became "\n".
std::vector<std::string> lines(std::string_view text) {
  // Both halves of a "\r\n" pair are line breaks in the loop below, so an unreplaced pair would
  // count twice and push every later line number off.
  const auto normalised = text::replacingAll(text, "\r\n", "\n");
  std::vector<std::string> out;
  std::string line;
  for (std::size_t i = 0; i < normalised.size();) {
    const std::size_t start = i;
    const char32_t c = platform::utf8::next(normalised, i);
    if ((c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029) {
      out.push_back(std::move(line));
      line.clear();
    } else {
      line.append(normalised, start, i - start);
    }
  }
  out.push_back(std::move(line));
  return out;
}

// A comment line of a CSV or a script-like list.
bool isComment(std::string_view line) { return line.starts_with("#") || line.starts_with("//"); }

// A cell that a bare payee line may hold besides its address: a list mark or a unit of its amount.
bool isRowMark(const std::string& cell) {
  // The pattern is anchored at both ends, so the whole cell must be a mark: "1." and "12)" pass,
  // while a bare "12" does not and has to pass as an amount instead.
  static const TextPattern mark(
      R"(^([-*\x{2022}>]|[0-9]{1,4}[.)]|\$|usd|usdc|usdc\.e|usdt|usdt0|dai|eth|weth|sol|vesk|btc|tokens?)$)");
  return mark.search(text::lowercased(cell));
}

std::vector<RecipientTable::Row> readRows(std::string_view text, bool fileOnly);
std::vector<RecipientTable::Row> readFileRows(std::string_view text);

}  // namespace

std::vector<RecipientTable::Row> RecipientTable::parse(std::string_view text) {
  return readRows(text, false);
}

std::vector<RecipientTable::Row> RecipientTable::fileRows(std::string_view text) {
  return readFileRows(text);
}

RecipientTable::Cells RecipientTable::cells(std::string_view line) {
  constexpr std::array<char, 4> delimiters{'\t', ';', '|', ','};
  std::array<int, 4> counts{};
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted) {
      for (std::size_t d = 0; d < delimiters.size(); ++d) {
        if (c == delimiters[d]) ++counts[d];
      }
    }
  }
  std::size_t best = 0;
  for (std::size_t d = 1; d < delimiters.size(); ++d) {
    // Only a strictly higher count displaces an earlier delimiter, so "a;b,c", with one of each,
    // splits at ";" into "a" and "b,c".
    if (counts[d] > counts[best]) best = d;
  }
  Cells out;
  if (counts[best] == 0) {
    for (const auto& word : whiteSpaceWords(line)) {
      auto piece = text::trimmedOf(word, "\"'`");
      // Empty pieces are dropped here, while the delimited branch keeps its empty cells, because
      // there a cell's index is its column and has to line up with the header row's.
      if (!piece.empty()) out.cells.push_back(std::move(piece));
    }
    return out;
  }
  const char delimiter = delimiters[best];
  std::vector<std::string> raw;
  std::string cell;
  quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      // Inside quotes a doubled quote stands for one literal quote, and the extra step skips its
      // twin: "a ""b""",5 gives the cells a "b" and 5.
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        cell += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == delimiter && !quoted) {
      raw.push_back(std::move(cell));
      cell.clear();
      quoted = false;
    } else {
      cell += c;
    }
  }
  raw.push_back(std::move(cell));
  for (auto& piece : raw) out.cells.push_back(text::trimmedOf(piece, " '`"));
  out.delimited = true;
  return out;
}

// The four shapes are plain ASCII classes, checked by hand: a pasted sheet tests every cell of every
// line until one matches, and a regular-expression engine per cell costs more than the rest of the
// reading.
bool RecipientTable::looksLikeAddress(std::string_view text) {
  const auto all = [&](auto allowed) { return std::all_of(text.begin(), text.end(), allowed); };
  const auto hex = [](char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
  const auto lowerHex = [](char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); };
  const auto base58 = [](char c) {
    return (c >= '1' && c <= '9') || (c >= 'A' && c <= 'H') || (c >= 'J' && c <= 'N') ||
           (c >= 'P' && c <= 'Z') || (c >= 'a' && c <= 'k') || (c >= 'm' && c <= 'z');
  };
  // "^0x[0-9a-fA-F]{40}$"
  if (text.size() == 42 && text.starts_with("0x") && std::all_of(text.begin() + 2, text.end(), hex))
    return true;
  // "^[1-9A-HJ-NP-Za-km-z]{32,44}$"
  if (text.size() >= 32 && text.size() <= 44 && all(base58)) return true;
  // "^[0-9a-f]{64}$"
  if (text.size() == 64 && all(lowerHex)) return true;
  // "^[a-z0-9_\-]+(\.[a-z0-9_\-]+)*\.(vesk|eth)$"
  std::string_view name;
  if (text.ends_with(".vesk")) {
    name = text.substr(0, text.size() - 5);
  } else if (text.ends_with(".eth")) {
    name = text.substr(0, text.size() - 4);
  } else {
    return false;
  }
  // Refusing a point at either end and two in a row leaves every dot-separated label with at least
  // one character: "pay.team.eth" passes with the name "pay.team", while ".eth" and "a..b.eth"
  // fail.
  if (name.empty() || name.front() == '.' || name.back() == '.' || name.find("..") != std::string_view::npos)
    return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || c == '_' || c == '-' || c == '.';
  });
}

std::optional<std::string> RecipientTable::amount(std::string_view cell) {
  std::string text;
  for (char c : cell) {
    if (c != '$') text += c;
  }
  text = text::trimmed(text);
  // Everything from the first space on is taken for a unit and cut, unless a number follows
  // directly: "25 USDC" becomes "25", but "1 000" is refused because its space may be grouping
  // thousands.
  if (const auto space = text.find(' '); space != std::string::npos) {
    if (space + 1 < text.size()) {
      std::size_t at = space + 1;
      if (text::isNumber(platform::utf8::next(text, at))) return std::nullopt;
    }
    text.resize(space);
  }
  if (text.find(',') != std::string::npos) {
    if (!isThousandsGrouped(text)) return std::nullopt;
    text = withoutCommas(text);
  }
  if (!isPlainDecimal(text)) return std::nullopt;
  double value = 0;
  // The double only serves the test for more than zero; the returned amount is the text itself, so
  // no digit is lost to rounding. "0.00" is refused, and so is a number too large for a double,
  // because from_chars then leaves the value at its initial 0.
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (!(value > 0)) return std::nullopt;
  if (text.front() == '.') text.insert(text.begin(), '0');
  return text;
}

std::optional<std::size_t> RecipientTable::amountColumn(const std::vector<std::string>& cells) {
  if (cells.size() < 2) return std::nullopt;
  // A header names its columns, so one readable amount in any cell makes the line data:
  // "Amount,25" is no header.
  for (const auto& cell : cells) {
    if (amount(cell)) return std::nullopt;
  }
  // Two passes rank the words: "amount" in any cell wins before the weaker words are tried, so
  // "Total;Address;Amount" gives column 2, not 0. The unit pattern must match a whole cell, apart
  // from a bracketed note after it, so "Pay" counts and "Pay to" does not.
  static const TextPattern amountWord(R"(\bamounts?\b)");
  static const TextPattern otherWord(R"(\b(amt|value|qty|quantity|total|sum|payment|payout|salary)\b)");
  static const TextPattern unitWord(R"(^(pay|usd|usdc|usdt|usdt0|dai|eth|sol|vesk|tokens?)( \(.*\))?$)");
  std::vector<std::string> folded;
  for (const auto& cell : cells) folded.push_back(text::trimmed(text::lowercased(cell)));
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (amountWord.search(folded[i])) return i;
  }
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (otherWord.search(folded[i]) || unitWord.search(folded[i])) return i;
  }
  return std::nullopt;
}

std::optional<std::string> RecipientTable::ungrouped(std::string_view text) {
  if (text.find(',') == std::string_view::npos) return std::string(text);
  if (!isThousandsGrouped(text)) return std::nullopt;
  return withoutCommas(text);
}

namespace {

std::vector<RecipientTable::Row> readRows(std::string_view text, bool fileOnly) {
  using Row = RecipientTable::Row;
  const auto cells = &RecipientTable::cells;
  const auto looksLikeAddress = &RecipientTable::looksLikeAddress;
  const auto amount = &RecipientTable::amount;
  const auto amountColumn = &RecipientTable::amountColumn;
  // Matches cells that begin like a number but that amount() may refuse, such as "1,5" or "1 000".
  // They turn the row unclear, whereas other unreadable cells, such as a name, are passed over.
  static const TextPattern doubtful(R"(^\$?\s*[0-9][0-9.,]*,[0-9]|^\$?\s*[0-9]+ [0-9])");
  std::vector<Row> rows;
  bool header = false;
  std::size_t headerWidth = 0;
  std::size_t headerColumn = 0;
  std::int64_t number = 0;
  for (const auto& rawLine : lines(text)) {
    ++number;
    const auto line = text::trimmed(rawLine);
    if (line.empty()) {
      // The header's column and width hold until a blank line, so a list in a later paragraph is
      // read without them.
      header = false, headerWidth = 0, headerColumn = 0;
      continue;
    }
    if (fileOnly && isComment(line)) continue;
    const auto split = cells(line);
    const auto& list = split.cells;
    std::optional<std::size_t> addressAt;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (looksLikeAddress(list[i])) {
        addressAt = i;
        break;
      }
    }
    if (addressAt && fileOnly && !split.delimited) {
      bool bare = true;
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (i != *addressAt && !amount(list[i]) && !isRowMark(list[i])) bare = false;
      }
      if (!bare) continue;
    }
    if (addressAt) {
      Row row;
      row.address = list[*addressAt];
      row.line = number;
      // Without a delimited split the cell indexes do not follow the header's columns, and an
      // address standing in the amount column shows that this line is not laid out like the
      // header. Both cases go to the scan of all cells below.
      if (header && split.delimited && *addressAt != headerColumn) {
        bool beyond = false;
        for (std::size_t i = headerWidth; i < list.size(); ++i) {
          if (amount(list[i])) beyond = true;
        }
        // An amount past the header's width suggests that a delimiter inside a number shifted the
        // cells. Under "address,amount", the line "0x…,1,234.50" has three cells, and reading
        // column 1 would give "1", so the row is marked unclear instead.
        if (list.size() > headerWidth && beyond) {
          row.unclear = true;
        } else if (headerColumn < list.size()) {
          if (auto value = amount(list[headerColumn])) {
            row.amount = std::move(*value);
          } else {
            // An empty cell means that no amount was given and leaves the row clear; a filled one
            // that cannot be read marks it. A line too short to reach the column also ends with no
            // amount and no mark.
            row.unclear = !list[headerColumn].empty();
          }
        }
        row.column = static_cast<std::int64_t>(headerColumn);
      } else {
        std::vector<std::string> amounts;
        bool unclearCell = false;
        for (std::size_t i = 0; i < list.size(); ++i) {
          if (i == *addressAt) continue;
          if (auto value = amount(list[i])) {
            amounts.push_back(std::move(*value));
          } else if (doubtful.search(text::trimmed(list[i]))) {
            unclearCell = true;
          }
        }
        // Without a usable header nothing says which number is the amount, so one is taken only
        // when exactly one cell reads as an amount. A row number "1" beside "25" makes two and
        // leaves the row unclear, while "1." does not count.
        if (unclearCell || amounts.size() >= 2) {
          row.unclear = true;
        } else if (amounts.size() == 1) {
          row.amount = amounts.front();
        }
      }
      rows.push_back(std::move(row));
      continue;
    }
    if (!split.delimited) continue;
    if (const auto column = amountColumn(list)) {
      header = true, headerWidth = list.size(), headerColumn = *column;
      continue;
    }
    if (fileOnly) continue;
    bool found = false;
    // An address buried in a longer cell, as in "pay 0x… today, thanks", still gives a row so that
    // it is not lost, but without an amount and marked unclear. The first one found ends the
    // search.
    for (const auto& cell : list) {
      for (const auto& word : whiteSpaceWords(cell)) {
        if (looksLikeAddress(word)) {
          Row row;
          row.address = word;
          row.line = number;
          row.unclear = true;
          rows.push_back(std::move(row));
          found = true;
          break;
        }
      }
      if (found) break;
    }
  }
  return rows;
}

// Format characters that draw nothing: zero-width spaces and joiners, the byte-order mark, the soft
// hyphen, direction marks. A line that begins with them still begins where the reader sees it begin.
bool isInvisibleScalar(char32_t c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF || c == 0x00AD ||
         c == 0x180E || c == 0x034F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string withoutLeadingInvisibles(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t next = at;
    const char32_t c = platform::utf8::next(line, next);
    if (!isInvisibleScalar(c) && !platform::isWhiteSpace(c)) break;
    at = next;
  }
  return std::string(line.substr(at));
}

// One record of a file: a line, or several when a double-quoted cell runs over line breaks.
struct Record {
  std::string text;
  std::int64_t line = 0;  // its first line
  bool spansLines = false;
};

std::vector<Record> records(std::string_view text) {
  std::vector<Record> out;
  std::int64_t number = 0;
  bool open = false;  // inside a quoted cell that the line break did not close
  for (auto& line : lines(text)) {
    ++number;
    if (open) {
      out.back().text += '\n';
      out.back().text += line;
      out.back().spansLines = true;
    } else {
      out.push_back(Record{std::move(line), number, false});
    }
    bool quoted = false;
    // The whole record is counted afresh after each added line, and an odd number of quotes means
    // that a cell is still open. A quote that never closes therefore gathers the rest of the text
    // into one record, numbered by its first line.
    for (const char c : out.back().text) {
      if (c == '"') quoted = !quoted;
    }
    open = quoted;
  }
  return out;
}

// The rows of an attached file: only rows of the file's own lists and tables. A line is a row when
// it is laid out like its neighbours (the same delimiter, the address in the same column) or stands
// under a header row of the same delimiter and no wider; a lone line only when it holds nothing but
// the address, an amount with its unit and a list mark, and no sentence runs on into it from the line
// before or after. Comment lines, continuation lines of a quoted cell and sentences that hold an
// address give no row.
std::vector<RecipientTable::Row> readFileRows(std::string_view text) {
  using Row = RecipientTable::Row;
  struct Shape {
    bool empty = true;  // blank: ends a table
    bool comment = false;
    RecipientTable::Cells split;
    char delimiter = 0;  // 0 when not delimited
    std::optional<std::size_t> addressAt;
    bool bare = false;
    bool spansLines = false;
    bool endsSentence = false;  // ".", "!", "?" or ":" at its end
    bool endsWithComma = false;
    bool wantsMore = false;  // its last word cannot end a sentence ("to", "at", "the", …)
    bool startsLower = false;
    std::int64_t line = 0;
  };
  static const std::set<std::string, std::less<>> continuing{
      "to",      "at",     "is",      "are",    "be",       "into",  "for",  "from", "the",
      "a",       "an",     "my",      "our",    "your",     "their", "this", "that", "new",
      "of",      "on",     "via",     "and",    "or",       "with",  "pay",  "send", "use",
      "address", "wallet", "account", "please", "transfer", "under", "is:",  "here"};
  std::vector<Shape> shapes;
  std::string_view blockEnd;  // the end mark of an open block comment ("*/", "-->"), if any
  // This pass only describes the records. Whether one is a row can depend on the lines on both
  // sides of it, and the line after is not known yet.
  for (const auto& record : records(text)) {
    Shape shape;
    shape.line = record.line;
    shape.spansLines = record.spansLines;
    const auto line = text::trimmed(withoutLeadingInvisibles(record.text));
    shape.empty = line.empty();
    if (!shape.empty) {
      auto first = withoutLeadingInvisibles(text::trimmedOf(line, "\"'`"));
      shape.comment = isComment(line) || isComment(first) || line.starts_with("--");
      // Block comments of code and markup ("/* … */", "<!-- … -->"): every line from the opening
      // mark to the closing one, and any line that holds a mark, is comment.
      if (!blockEnd.empty()) {
        shape.comment = true;
        if (line.find(blockEnd) != std::string::npos) blockEnd = {};
      } else {
        for (const auto& [open, close] :
             {std::pair<std::string_view, std::string_view>{"/*", "*/"}, {"<!--", "-->"}}) {
          const auto at = line.find(open);
          if (at == std::string::npos) continue;
          shape.comment = true;
          if (line.find(close, at + open.size()) == std::string::npos) blockEnd = close;
          break;
        }
      }
      shape.split = RecipientTable::cells(line);
      const auto& list = shape.split.cells;
      if (shape.split.delimited) {
        // cells() reports that it split at a delimiter but not at which, so its choice is repeated
        // here. The delimiter order, the quote handling and the tie rule have to match it, or
        // neighbours would be compared by a delimiter that did not make their cells.
        std::array<int, 4> counts{};
        constexpr std::array<char, 4> delimiters{'\t', ';', '|', ','};
        bool quoted = false;
        for (const char c : line) {
          if (c == '"') quoted = !quoted;
          for (std::size_t d = 0; d < 4 && !quoted; ++d) counts[d] += c == delimiters[d];
        }
        std::size_t best = 0;
        for (std::size_t d = 1; d < 4; ++d) {
          if (counts[d] > counts[best]) best = d;
        }
        shape.delimiter = delimiters[best];
      }
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (RecipientTable::looksLikeAddress(list[i])) {
          shape.addressAt = i;
          break;
        }
      }
      if (shape.addressAt) {
        shape.bare = true;
        // "- 0x… 25 USDC" stays bare, since its other cells are a mark, an amount and a unit;
        // "refund 0x… 25" does not, because of "refund".
        for (std::size_t i = 0; i < list.size(); ++i) {
          if (i != *shape.addressAt && !list[i].empty() && !RecipientTable::amount(list[i]) &&
              !isRowMark(list[i]))
            shape.bare = false;
        }
      }
      const char last = line.back();
      shape.endsSentence = last == '.' || last == '!' || last == '?' || last == ':';
      shape.endsWithComma = last == ',' || last == ';';
      const auto space = line.find_last_of(" \t");
      shape.wantsMore =
          continuing.contains(text::lowercased(space == std::string::npos ? line : line.substr(space + 1)));
      shape.startsLower = line.front() >= 'a' && line.front() <= 'z';
    }
    shapes.push_back(std::move(shape));
  }

  // The nearest line of the same table before or after `i`, comments passed over; none across a
  // blank line.
  const auto neighbour = [&](std::size_t i, int step) -> const Shape* {
    // The index is signed so that stepping back from the first line gives -1 and ends the loop.
    for (auto j = static_cast<std::ptrdiff_t>(i) + step;
         j >= 0 && j < static_cast<std::ptrdiff_t>(shapes.size()); j += step) {
      const auto& s = shapes[static_cast<std::size_t>(j)];
      if (s.empty) return nullptr;
      if (!s.comment) return &s;
    }
    return nullptr;
  };
  const auto rowShaped = [](const Shape& s) {
    // A record over several lines without a delimiter is taken for quoted prose, so an address in
    // it makes no row.
    return s.addressAt && !s.comment && !(s.spansLines && !s.split.delimited);
  };
  const auto sameLayout = [&](const Shape& a, const Shape* b) {
    return b && rowShaped(*b) && a.delimiter == b->delimiter && a.addressAt == b->addressAt;
  };

  static const TextPattern doubtful(R"(^\$?\s*[0-9][0-9.,]*,[0-9]|^\$?\s*[0-9]+ [0-9])");
  std::vector<Row> rows;
  bool header = false;
  std::size_t headerWidth = 0, headerColumn = 0;
  char headerDelimiter = 0;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const auto& shape = shapes[i];
    if (shape.empty) {
      header = false, headerWidth = 0, headerColumn = 0, headerDelimiter = 0;
      continue;
    }
    if (shape.comment) continue;
    const auto& list = shape.split.cells;
    if (!shape.addressAt) {
      if (shape.split.delimited && !shape.spansLines) {
        // A line without an address that is no header, such as "Total,30", leaves the current
        // header in force for the rows after it.
        if (const auto column = RecipientTable::amountColumn(list)) {
          header = true, headerWidth = list.size(), headerColumn = *column, headerDelimiter = shape.delimiter;
        }
      }
      continue;
    }
    if (!rowShaped(shape)) continue;
    const auto k = *shape.addressAt;
    Row row;
    row.address = list[k];
    row.line = shape.line;
    if (header && k != headerColumn) {
      // Under a header only the header's own layout counts: a longer line is no row of its table.
      std::size_t used = list.size();
      while (used > 0 && list[used - 1].empty()) --used;
      // Trailing empty cells do not count towards the width: under a header of two columns,
      // "0x…,25,," has four cells but uses two and is kept. "0x…,1,234.50" uses three and gives no
      // row at all, where the reader for pasted text returns it marked unclear.
      if (shape.delimiter != headerDelimiter || used > headerWidth) continue;
      if (headerColumn < list.size()) {
        if (auto value = RecipientTable::amount(list[headerColumn])) {
          row.amount = std::move(*value);
        } else {
          row.unclear = !list[headerColumn].empty();
        }
      }
      row.column = static_cast<std::int64_t>(headerColumn);
      rows.push_back(std::move(row));
      continue;
    }
    const auto* before = neighbour(i, -1);
    const auto* after = neighbour(i, +1);
    const bool laidOut = sameLayout(shape, before) || sameLayout(shape, after);
    // A sentence wrapped round the address: the line before runs on (no end mark, a comma, or a word
    // that wants more, like "to" or "at"), or the line after carries the sentence on in lower case.
    const bool runsOn =
        before && !rowShaped(*before) && !before->endsSentence &&
        (before->endsWithComma || before->wantsMore || (after && !rowShaped(*after) && after->startsLower));
    // After "Send it to", a line with just an address is part of the sentence and is dropped;
    // after "Please pay to:", the colon closes the sentence and the address stands alone as a row.
    // A line that matches a neighbour's layout needs neither test.
    const bool alone = shape.bare && !runsOn;
    if (!laidOut && !alone) continue;
    std::vector<std::string> amounts;
    bool unclearCell = false;
    for (std::size_t c = 0; c < list.size(); ++c) {
      if (c == k) continue;
      if (auto value = RecipientTable::amount(list[c])) {
        amounts.push_back(std::move(*value));
      } else if (doubtful.search(text::trimmed(list[c]))) {
        unclearCell = true;
      }
    }
    // The same rule as for pasted text without a header: one readable amount is taken, while two,
    // or a doubtful number beside one, leave the choice to the user.
    if (unclearCell || amounts.size() >= 2) {
      row.unclear = true;
    } else if (amounts.size() == 1) {
      row.amount = amounts.front();
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

}  // namespace brisel::core
