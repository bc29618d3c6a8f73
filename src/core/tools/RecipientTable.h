#pragma once

#include "core/records/Equivalence.h"
#include "core/records/RecordHash.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace brisel::core {

// Reads a pasted list, a CSV or a spreadsheet's text into payee rows. Nothing here fails: an
// unreadable amount is never guessed, the row is marked unclear instead.
struct RecipientTable {
  RecipientTable() = delete;

  // A batch takes at most this many rows (whoever builds one applies it).
  static constexpr std::size_t maxRows = 200;

  // One payee line.
  struct Row {
    std::string address;                 // the cell that looks like an address, as cut
    std::string amount;                  // normalised decimal text; "" when none or unclear
    std::int64_t line = 0;               // 1-based line number, after "\r\n" became "\n"
    std::optional<std::int64_t> column;  // the amount column when read under a header row
    bool unclear = false;                // needs the user's review

    // Every field; texts by canonical equivalence.
    bool operator==(const Row& o) const {
      return equivalentFields(std::tie(address, amount, line, column, unclear),
                              std::tie(o.address, o.amount, o.line, o.column, o.unclear));
    }
  };

  struct Cells {
    std::vector<std::string> cells;
    bool delimited = false;  // split at a tab, ";", "|" or ","; else at white space
  };

  // Every payee row of `text`, in line order (no row limit).
  static std::vector<Row> parse(std::string_view text);
  // The payee rows of an attached file: only lines laid out as rows of its list or table count. A
  // comment line ("# refund to 0x…") gives none, nor does a sentence that holds an address ("Please
  // also pay 0x… from now on"): a line without delimiters counts only when it holds nothing but the
  // address, an amount with its unit and a list mark, and an address counts only as a whole cell.
  static std::vector<Row> fileRows(std::string_view text);
  // One line's cells: split at its most frequent delimiter outside double quotes (tab, ";", "|",
  // "," win ties in that order), or at white space when it has none.
  static Cells cells(std::string_view line);
  // EVM, Solana, VESK implicit, or a VESK/ENS named account; the text exactly as given.
  static bool looksLikeAddress(std::string_view text);
  // A cell's amount as plain decimal text greater than 0 ("$1,234.50" gives "1234.50", "25 USDC"
  // gives "25"); none for anything doubtful ("1,5", "1 000", "-3").
  static std::optional<std::string> amount(std::string_view cell);
  // The amount column of a header row; none when the row is no header.
  static std::optional<std::size_t> amountColumn(const std::vector<std::string>& cells);
  // The text without thousands commas; none when a comma is not thousands grouping.
  static std::optional<std::string> ungrouped(std::string_view text);
};

}  // namespace brisel::core

// Consistent with Row's equality: texts are hashed in their NFC form.
template <>
struct std::hash<brisel::core::RecipientTable::Row> {
  std::size_t operator()(const brisel::core::RecipientTable::Row& row) const {
    brisel::core::RecordHasher h;
    h.text(row.address).text(row.amount).value(row.line).value(row.column).value(row.unclear);
    return h.result();
  }
};
