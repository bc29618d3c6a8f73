// The activity row draws its kind's symbol from C++: every kind's symbol has a glyph.

#include "app/activity/ActivityText.h"
#include "ui/SymbolTable.h"

#include <gtest/gtest.h>

namespace brisel::ui {
namespace {

TEST(ActivitySymbols, EveryKindHasAGlyph) {
  using Kind = app::ActivityItem::Kind;
  for (const auto kind : {Kind::received, Kind::sent, Kind::swap, Kind::deposit, Kind::contract}) {
    const auto symbol = app::ActivityText::symbol(kind);
    EXPECT_TRUE(glyphFor(symbol)) << symbol;
  }
}

}  // namespace
}  // namespace brisel::ui
