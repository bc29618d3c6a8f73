#pragma once

#include <map>
#include <string>
#include <string_view>

namespace brisel::ui {

// Which tile draws the logo of a named outside service, token, chain or app. Names match without
// regard to letter case; the app's own name draws its mark, the two tables name an image file (a
// round logo or an app tile), and every other name gets its initial on a neutral tile.
class LogoMark {
 public:
  enum class Kind { brisel, round, app, initial };
  struct Tile {
    Kind kind = Kind::initial;
    std::string file;     // the image's base name, for round and app tiles
    std::string initial;  // the first letter of the name upper-cased, for initial tiles; may be empty
    bool operator==(const Tile&) const = default;
  };

  static constexpr double defaultSize = 28;

  // Lower-case name to image file: logos drawn as circles (protocols, tokens, chains, markets, data
  // services), and logos drawn as rounded app tiles.
  static const std::map<std::string, std::string, std::less<>>& round();
  static const std::map<std::string, std::string, std::less<>>& apps();
  // How many rows each table was written with (the maps fold none of them together).
  static std::size_t roundRows();
  static std::size_t appRows();

  static Tile tile(std::string_view name);
  // The first letter (not the first character) of `name`, upper-cased; empty without letters.
  static std::string initial(std::string_view name);
  // A tile below 32 points is a circle; from 32 up a rounded square of radius size × 0.28.
  static bool roundedSquare(double size) { return size >= 32; }
};

}  // namespace brisel::ui
