#pragma once

#include <optional>
#include <string>

namespace brisel::app {

// The transient notices the window shows (the toast centre implements it). Used on the main thread.
class Toasts {
 public:
  enum class Kind { success, info, error, progress };
  virtual ~Toasts() = default;
  // Without a kind, the kind is judged from the text.
  virtual void show(const std::string& text, std::optional<Kind> kind = std::nullopt) = 0;
};

}  // namespace brisel::app
