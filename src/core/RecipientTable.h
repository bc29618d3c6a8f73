#pragma once

#include "core/Equivalence.h"
#include "core/RecordHash.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

namespace brisel::core {

// Reads a pasted list, a CSV or a spreadsheet's text into payee rows.
struct RecipientTable {
  RecipientTable() = delete;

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
