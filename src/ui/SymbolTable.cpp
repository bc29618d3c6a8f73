/*
 * Scans the table from the top, so a repeated name gives its first entry.
 */
#include "ui/SymbolTable.h"

namespace brisel::ui {

std::optional<SymbolGlyph> glyphFor(std::string_view symbol) {
  for (const auto& entry : symbolTable) {
    if (entry.symbol == symbol) return entry;
  }
  return std::nullopt;
}

}  // namespace brisel::ui
