#pragma once

// Plain text of an Office Open XML workbook (.xlsx, .xlsm): the rows of cell texts of each visible
// sheet, so that the assistant can read a spreadsheet the user attached. Values are text only:
// styles, number formats and dates are not interpreted (a date shows its serial number) and a
// formula shows its stored result. Nothing is reported: unreadable parts read as missing.

#include "core/records/Equivalence.h"
#include "core/documents/ZipArchive.h"
#include "platform/crypto/Digest.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace brisel::core {

struct XLSXText {
  struct Sheet {
    // Rows beyond this many are not read.
    static constexpr std::size_t maxRows = 5000;

    // The sheet's name in the workbook, or its member's file name without ".xml" when the workbook
    // does not say which members are its sheets.
    std::string name;
    // Cell texts row by row in document order; each row is indexed by column from A = 0.
    std::vector<std::vector<std::string>> rows;
    // The worksheet had more than maxRows rows and only the first maxRows were kept.
    bool capped = false;

    auto tie() const { return std::tie(name, rows, capped); }
    bool operator==(const Sheet& o) const { return equivalentFields(tie(), o.tie()); }
  };

  // The visible sheets of the workbook in `file`, or nothing when it is not a ZIP archive or has no
  // "xl/workbook.xml". The list may be empty.
  static std::optional<std::vector<Sheet>> sheets(const platform::Bytes& file);
  static std::optional<std::vector<Sheet>> sheets(std::string_view file);

  // CSV lines of `rows`: trailing empty cells dropped, cells holding a comma, a double quote or a
  // line feed quoted (quotes doubled), and rows without any text left out.
  static std::vector<std::string> csv(const std::vector<std::vector<std::string>>& rows);

 private:
  static std::optional<std::vector<Sheet>> read(const std::optional<ZipArchive>& zip);
};

}  // namespace brisel::core
