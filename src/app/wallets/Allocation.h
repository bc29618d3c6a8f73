#pragma once

// How priced holdings split by token symbol: the slices of the allocation card (the five largest and
// "Other" for the rest), their legend texts, and the ring's arcs with their palette colours.

#include "app/wallets/Holding.h"

#include <array>
#include <string>
#include <vector>

namespace brisel::app {

struct AllocationSlice {
  std::string label;  // a token symbol, or "Other"
  double value = 0;   // US dollars
  friend bool operator==(const AllocationSlice&, const AllocationSlice&) = default;
};

// One arc of the ring, as fractions of the circle from twelve o'clock, clockwise. An arc whose end
// is not after its start draws nothing.
struct RingArc {
  double from = 0;
  double to = 0;
  std::string colour;  // "#RRGGBB"
  bool drawn() const { return to > from; }
  friend bool operator==(const RingArc&, const RingArc&) = default;
};

struct Allocation {
  static constexpr double minimumValue = 0.01;  // a holding worth less is left out
  static constexpr std::size_t largest = 5;     // more slices than this fold the rest into "Other"
  static constexpr double gap = 0.006;          // trimmed off both ends of each arc of a split ring
  static const std::array<const char*, 6>& palette();

  std::vector<AllocationSlice> slices;  // largest first, "Other" last when present
  double total = 0;                     // of every slice, before the fold

  // From holdings already limited to a wallet (or not): each holding with a price and worth at least
  // $0.01 on its own (non-finite amounts or prices are left out), grouped by exact symbol.
  static Allocation of(const std::vector<Holding>& holdings);

  bool empty() const { return !(total > 0); }
  // Whole dollars for a whole number or from $100, else cents: "$2,500", "$151", "$42.30", "$7".
  static std::string valueText(double value);
  // The slice's share rounded half away from zero, on its own: "42%".
  std::string percentText(std::size_t slice) const;
  // One arc per slice, none when empty.
  std::vector<RingArc> ring() const;
};

}  // namespace brisel::app
