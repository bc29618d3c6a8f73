#pragma once

#include "app/shell/Toasts.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::app {

// The app's one answer to a store write from the window that fails (a full disk, a folder that can't
// be written): the error is logged, the user sees the save toast, and nothing is thrown into the event
// loop. The writer keeps its state as it was on disk, since a write that throws changed nothing there.
struct SaveToast {
  static constexpr std::string_view text = "Couldn't save your changes. Check free space on this device.";

  // Runs `write`. When it throws, logs `what` with the reason and shows the toast on `toasts` (none:
  // only logged). True when it wrote.
  static bool attempt(Toasts* toasts, std::string_view what, const std::function<void()>& write) noexcept;
  // The same, for a view's state that shows toasts through a callback (none: only logged).
  static bool attempt(const std::function<void(const std::string&)>& show, std::string_view what,
                      const std::function<void()>& write) noexcept;
  // For a failure found some other way: logs and shows the toast.
  static void failed(Toasts* toasts, std::string_view what, std::string_view reason) noexcept;
};

}  // namespace brisel::app
