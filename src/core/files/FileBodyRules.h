#pragma once

// The rules behind the file viewer's page: the CSV/TSV splitter of the table view, the code view's
// lines, the table's shown rows and columns with its footer, and the zoom steps.

#include "core/files/HFile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::core {

struct CSV {
  CSV() = delete;

  // Splits delimited text into rows of cells. A double quote opens or closes quoting anywhere and is
  // never kept (so a doubled quote inside quotes yields nothing); inside quotes separators and line
  // breaks belong to the cell. A line feed or a carriage return and line feed end a row; a lone
  // carriage return outside quotes is dropped. No row follows the final line break, and an empty
  // text has no rows. Cells are not trimmed.
  static std::vector<std::vector<std::string>> rows(std::string_view text, char separator);
  // A tab for a file whose extension is "tsv" in any case, a comma otherwise.
  static char separator(const HFile& file);
};

struct FileBodyRules {
  FileBodyRules() = delete;

  static constexpr std::size_t maxCodeLines = 3000;
  static constexpr std::size_t maxTableRows = 300;
  // One wide line would otherwise pad every row to thousands of cells.
  static constexpr std::size_t maxTableColumns = 100;

  // The code view's lines: split at each line feed, empty pieces kept, the first maxCodeLines.
  static std::vector<std::string_view> codeLines(std::string_view text);

  // The plain view's rows, so that the view lays out only those near the visible part: the text
  // split at each line feed (a carriage return before it dropped; no row after a final line feed,
  // and none for an empty text). A line of more than maxTextRowBytes is cut within that bound after
  // the space that follows the last sentence (".", "!" or "?") of its second half, else after its
  // last space or tab, else at its last character boundary.
  static constexpr std::size_t maxTextRowBytes = 2000;
  static std::vector<std::string_view> textRows(std::string_view text);

  struct Table {
    std::vector<std::vector<std::string>> rows;  // each padded to `columns` cells
    std::size_t columns = 0;
    std::size_t totalRows = 0;
    std::size_t totalColumns = 0;  // the widest shown row before the column cap
    // Absent when every row and column is shown.
    std::optional<std::string> footer;
  };
  // The shown part of a split table: at most maxTableRows rows and maxTableColumns columns. Rows
  // split from a prefix of the file (`whole` false) are not all of it: the last one may be cut and
  // is dropped, and the footer counts only what it shows.
  static Table table(std::vector<std::vector<std::string>> rows, bool whole = true);

  // The zoom factor for a wanted one: rounded to tenths (halves away from zero), within 0.5 and 2.0.
  static double zoom(double wanted);
  // "100%": the zoom in percent, rounded to the closest integer.
  static std::string zoomText(double zoom);
};

}  // namespace brisel::core
