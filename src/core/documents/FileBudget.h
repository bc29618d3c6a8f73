#pragma once

// Cuts a long document text down to a budget of user-perceived characters before it goes to the
// assistant, keeping whole lines where it can, and says what was kept ("the first 120 of 400 lines").

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::core {

struct FileBudget {
  struct Cut {
    std::string text;
    // Absent exactly when the text came back whole.
    std::optional<std::string> note;

    bool operator==(const Cut&) const = default;
  };

  // `limit` counts extended grapheme clusters. `unit` is the plural noun for one line of the text
  // ("lines", "rows"). A text of at most `limit` characters comes back unchanged with no note.
  // Otherwise the longest run of leading lines (split at every "\n"; each line costs its length
  // plus one for its line feed) that fits within `limit` is kept, noted as "the first K of M <unit>";
  // when not even the first line fits, the first `limit` characters are kept, noted as
  // "the first <limit> characters".
  static Cut cut(std::string_view text, std::size_t limit, std::string_view unit);
};

}  // namespace brisel::core
