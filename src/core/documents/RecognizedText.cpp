/*
 * Lays recognised pieces out as text in two passes: one groups them into rows by height, the next
 * orders and joins each row.
 */
#include "core/documents/RecognizedText.h"

#include <algorithm>
#include <cmath>

namespace brisel::core {

namespace {

double middle(const RecognizedText::Box& box) { return box.y + box.height / 2; }

}  // namespace

std::string RecognizedText::lines(std::vector<Piece> pieces) {
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const Piece& a, const Piece& b) { return middle(a.box) > middle(b.box); });

  std::vector<std::vector<Piece>> rows;
  for (auto& piece : pieces) {
    // Because the middles arrive in descending order, only the newest row is compared.
    if (!rows.empty()) {
      const Box& first = rows.back().front().box;
      // Boxes 0.04 and 0.06 high allow a gap under 0.03: middles 0.50 and 0.48 share a row, 0.50
      // and 0.46 don't.
      if (std::abs(middle(first) - middle(piece.box)) < std::max(first.height, piece.box.height) / 2) {
        rows.back().push_back(std::move(piece));
        continue;
      }
    }
    rows.push_back({std::move(piece)});
  }

  std::string out;
  for (auto& row : rows) {
    std::stable_sort(row.begin(), row.end(),
                     [](const Piece& a, const Piece& b) { return a.box.x < b.box.x; });
    if (&row != &rows.front()) out += '\n';
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out += "  ";
      out += row[i].text;
    }
  }
  return out;
}

}  // namespace brisel::core
