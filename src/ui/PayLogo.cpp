/*
 * Chooses the logo for a name: look() tries the tables in a fixed order and falls back to a disc,
 * whose gradient comes from hash().
 */
#include "ui/PayLogo.h"

#include "core/text/TextPattern.h"
#include "platform/Utf8.h"
#include "ui/LogoMark.h"

namespace brisel::ui {

const std::map<std::string, std::string, std::less<>>& PayLogo::symbols() {
  static const std::map<std::string, std::string, std::less<>> table{
      {"landlord", "house.fill"},
      {"mom", "heart.fill"},
      {"my trading", "chart.line.uptrend.xyaxis"},
      {"my vault", "lock.fill"},
      {"my main", "wallet.bifold.fill"},
  };
  return table;
}

// paletteIndex() picks by position, so moving a pair recolours discs, and its modulus of 6 has to
// match the length.
const std::array<std::pair<std::uint32_t, std::uint32_t>, 6>& PayLogo::palette() {
  static constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 6> pairs{{
      {0xC9BFE6, 0x8E73CF},
      {0xBFD7EA, 0x5B8DB8},
      {0xF2D0C4, 0xC2734F},
      {0xCFE3CF, 0x5E9467},
      {0xEAD9B8, 0xB08A3E},
      {0xD9D2E9, 0x6E5A9C},
  }};
  return pairs;
}

std::uint32_t PayLogo::hash(std::string_view name) {
  std::uint64_t h = 5381;
  for (std::size_t at = 0; at < name.size();) {
    const char32_t c = platform::utf8::next(name, at);
    // Masking at each step keeps h below 2^31, so the product fits 64 bits. "a" gives 5381 × 33 +
    // 97 = 177670, gradient 4; "A" gives 177638, gradient 2.
    h = (h * 33 + c) & 0x7FFF'FFFFu;
  }
  return static_cast<std::uint32_t>(h);
}

// The first match wins, so a name in both the round and the app table is drawn round.
PayLogo::Look PayLogo::look(std::string_view name) {
  const std::string lower = core::text::lowercased(name);
  if (lower == "brisel") return {Kind::brisel, {}, 0};
  if (LogoMark::round().contains(lower)) return {Kind::round, {}, 0};
  if (LogoMark::apps().contains(lower)) return {Kind::app, {}, 0};
  if (const auto found = symbols().find(lower); found != symbols().end())
    return {Kind::symbol, found->second, 0};
  return {Kind::disc, {}, paletteIndex(name)};
}

}  // namespace brisel::ui
