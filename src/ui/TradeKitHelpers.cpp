/*
 * Passes each call unchanged to TradeGrids and keeps no state, so a view hands the column count
 * back in to get a width.
 */
#include "ui/TradeKitHelpers.h"

#include "app/kit/TradeGrids.h"

namespace brisel::ui {

int TradeKitHelpers::statsColumns(double width, int count) const {
  return app::TradeGrids::statsColumns(width, count);
}

int TradeKitHelpers::kvColumns(double width) const { return app::TradeGrids::kvColumns(width); }

double TradeKitHelpers::kvColumnWidth(double width, int columns) const {
  return app::TradeGrids::kvColumnWidth(width, columns);
}

}  // namespace brisel::ui
