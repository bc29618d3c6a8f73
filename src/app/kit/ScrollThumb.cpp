/*
 * Sizes the thumb by the visible share of the content and places it by the scrolled share of the
 * range.
 */
#include "app/kit/ScrollThumb.h"

#include <algorithm>
#include <cmath>

namespace brisel::app {

bool scrollable(double content, double view) { return view + 1 < content; }

ScrollThumb scrollThumb(double offset, double content, double view) {
  const double track = view - 8;
  const double fraction = content <= 1 ? view : view / content;
  const double length = std::max(fraction < 1 ? track * fraction : track, 28.0);
  const double range = content - view;
  double progress = range < 1 ? offset : offset / range;
  // Comparisons with NaN are false, so clamp would hand it on unchanged; it becomes 0 first.
  if (std::isnan(progress)) progress = 0;
  progress = std::clamp(progress, 0.0, 1.0);
  return {(track - length) * progress + 4, length};
}

}  // namespace brisel::app
