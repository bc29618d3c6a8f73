#pragma once

#include <string_view>

namespace brisel::app {

// The load state every data store keeps per feed.
enum class FeedState {
  loading,  // nothing has loaded yet
  ready,    // the feed holds data from a successful load
  failed,   // the last load failed and the feed has nothing to show
};

// "loading", "ready" or "failed", as the views compare it.
constexpr std::string_view feedStateName(FeedState state) {
  switch (state) {
    case FeedState::loading:
      return "loading";
    case FeedState::ready:
      return "ready";
    case FeedState::failed:
      return "failed";
  }
  return "loading";
}

}  // namespace brisel::app
