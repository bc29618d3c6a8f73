/*
 * Turns file content into what a viewer page shows: cells, lines, rows, a capped table and a zoom
 * factor. The functions are pure and share only the limits from the header. Delimited text flows
 * from CSV::separator through CSV::rows into FileBodyRules::table, which caps the rows and columns
 * and words the footer. codeLines and textRows return views into the text they are given, so that
 * text must outlive their results.
 */
#include "core/files/FileBodyRules.h"

#include "core/text/TextPattern.h"

#include <algorithm>
#include <cmath>

namespace brisel::core {

// One pass with a single quoted flag. For example, a,"b,c" followed by a line feed gives one row
// with the cells a and b,c, because the second comma is met while quoted is true.
std::vector<std::vector<std::string>> CSV::rows(std::string_view text, char separator) {
  std::vector<std::vector<std::string>> result;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool crlf = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (crlf) {
        field += "\r\n";
        ++i;
      } else {
        field += c;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == separator) {
      row.push_back(std::move(field));
      // A moved-from string holds an unspecified value, so it is cleared before the next cell is
      // collected in it. The same goes for the row below.
      field.clear();
    } else if (c == '\n' || crlf) {
      // Steps over the carriage return, so that the loop's own increment then passes the line feed
      // and the pair ends one row, not two.
      if (crlf) ++i;
      row.push_back(std::move(field));
      field.clear();
      result.push_back(std::move(row));
      row.clear();
    } else if (c == '\r') {
      // dropped
    } else {
      field += c;
    }
  }
  // Closes a last row that has no line break. Text ending in "a," still gives two cells, since row
  // already holds "a" and the empty field is added after it.
  if (!field.empty() || !row.empty()) {
    row.push_back(std::move(field));
    result.push_back(std::move(row));
  }
  return result;
}

char CSV::separator(const HFile& file) {
  const auto ext = HFile::extension(file.name);
  return ext && text::lowercased(*ext) == "tsv" ? '\t' : ',';
}

std::vector<std::string_view> FileBodyRules::codeLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (lines.size() < maxCodeLines) {
    const auto nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      // When the text ends in a line feed, start equals its size here and substr gives one last
      // empty line. An empty text likewise gives one empty line. Carriage returns stay in the
      // lines.
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

std::vector<std::string_view> FileBodyRules::textRows(std::string_view text) {
  std::vector<std::string_view> rows;
  const auto addLine = [&rows](std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (line.size() > maxTextRowBytes) {
      // Best after a sentence in the second half of the bound, where the row's early end reads as
      // one; else after the last space.
      std::size_t cut = std::string_view::npos;
      // at is the index of the white space and runs from 1999 down to 1000, so the row, with that
      // space included, holds at most 2000 bytes.
      for (std::size_t at = maxTextRowBytes - 1; at >= maxTextRowBytes / 2; --at) {
        const char c = line[at - 1];
        if ((line[at] == ' ' || line[at] == '\t') && (c == '.' || c == '!' || c == '?')) {
          cut = at;
          break;
        }
      }
      if (cut == std::string_view::npos) cut = line.find_last_of(" \t", maxTextRowBytes - 1);
      // White space at index 0 alone is no useful break, as it would make a row of a single space.
      if (cut == std::string_view::npos || cut == 0) {
        // No white space to break at: the bound, moved back off any UTF-8 continuation byte.
        cut = maxTextRowBytes;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        // If every byte back to the start is a continuation byte, the full bound is used. A cut of
        // 0 would remove nothing from the line and the loop would never end.
        if (cut == 0) cut = maxTextRowBytes;
      } else {
        ++cut;  // the space stays at the end of its row
      }
      rows.push_back(line.substr(0, cut));
      line.remove_prefix(cut);
    }
    rows.push_back(line);
  };
  std::size_t start = 0;
  while (start < text.size()) {
    const auto nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      addLine(text.substr(start));
      break;
    }
    addLine(text.substr(start, nl - start));
    start = nl + 1;
  }
  return rows;
}

FileBodyRules::Table FileBodyRules::table(std::vector<std::vector<std::string>> rows, bool whole) {
  Table t;
  // Must come before the count, so that a possibly half-read row enters neither totalRows nor the
  // column width.
  if (!whole && !rows.empty()) rows.pop_back();
  t.totalRows = rows.size();
  if (rows.size() > maxTableRows) rows.resize(maxTableRows);
  // Runs after the row cap, so a wide row beyond the shown ones does not widen the table.
  for (const auto& r : rows) t.totalColumns = std::max(t.totalColumns, r.size());
  t.columns = std::min(t.totalColumns, maxTableColumns);
  for (auto& r : rows) r.resize(t.columns);
  // A whole file of 450 rows gives "Showing the first 300 of 450 rows." A prefix split into 120
  // rows drops one and gives "Showing the first 119 rows.", with no total because it is not known.
  const bool cutRows = rows.size() < t.totalRows || !whole;
  const bool cutColumns = t.columns < t.totalColumns;
  if (cutRows || cutColumns) {
    std::string footer;
    if (cutRows && !whole)
      footer = "Showing the first " + std::to_string(rows.size()) + " rows.";
    else if (cutRows)
      footer = "Showing the first " + std::to_string(rows.size()) + " of " + std::to_string(t.totalRows) +
               " rows.";
    if (cutColumns) {
      if (!footer.empty()) footer += " ";
      footer += "Showing the first " + std::to_string(t.columns) + " of " + std::to_string(t.totalColumns) +
                " columns.";
    }
    t.footer = std::move(footer);
  }
  t.rows = std::move(rows);
  return t;
}

double FileBodyRules::zoom(double wanted) {
  // NaN would pass through round and clamp unchanged. Infinities also become 1.0 here, not the
  // nearer bound.
  if (!std::isfinite(wanted)) return 1.0;
  // For example, 1.26 becomes 12.6, then 13, then 1.3, while 0.3 is raised to 0.5.
  return std::clamp(std::round(wanted * 10.0) / 10.0, 0.5, 2.0);
}

std::string FileBodyRules::zoomText(double zoom) {
  // Rounds because the product can fall just below a whole number, which a plain cast would cut
  // down by one percent.
  return std::to_string(static_cast<long long>(std::llround(zoom * 100.0))) + "%";
}

}  // namespace brisel::core
