#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace brisel::ui {

// The logo of a payee or a service: the app's mark, a logo of the logo tables, a symbol tile for a
// few well-known payee names, or else a plain disc in one of six gradients chosen by a hash of the
// name. The tables are looked up lower-cased (full Unicode lower case); the hash reads the name as
// given, so two names that differ only in case may get different discs. No initial is ever drawn.
struct PayLogo {
  enum class Kind { brisel, round, app, symbol, disc };
  struct Look {
    Kind kind = Kind::disc;
    std::string symbol;  // the symbol name of a symbol tile
    int palette = 0;     // the gradient of a disc
    bool operator==(const Look&) const = default;
  };

  // Lower-case payee names with a symbol tile, to symbol names of the icon table.
  static const std::map<std::string, std::string, std::less<>>& symbols();
  // Start and end colours (0xRRGGBB) of the discs' gradients.
  static const std::array<std::pair<std::uint32_t, std::uint32_t>, 6>& palette();

  // 5381, then h = (h × 33 + c) mod 2^31 for each Unicode scalar c of `name` (not its bytes or UTF-16
  // units).
  static std::uint32_t hash(std::string_view name);
  static int paletteIndex(std::string_view name) { return static_cast<int>(hash(name) % 6); }
  static Look look(std::string_view name);
};

}  // namespace brisel::ui
