#pragma once

namespace brisel::app {

// Where the thin scroller's thumb sits: `top` from the top of the visible area and `length`, for a
// content scrolled `offset` down, `content` high, shown in a visible area `view` high. The track
// keeps 4 points free at each end; the thumb is never shorter than 28 points and stays pinned at an
// end while the content is pulled past it.
struct ScrollThumb {
  double top = 0;
  double length = 0;
  bool operator==(const ScrollThumb&) const = default;
};

// Whether the content is more than one point taller than the visible area.
bool scrollable(double content, double view);
ScrollThumb scrollThumb(double offset, double content, double view);

}  // namespace brisel::app
