#pragma once

#include <functional>

namespace brisel::app {

// The desktop's wish for less motion: GNOME's "enable-animations" switched off (the interface
// settings of org.gnome.desktop.interface). A desktop without those settings never asks for less.
// Changes are reported on the thread that runs GLib's default main context (Qt's main thread on
// Linux) for as long as the object lives.
class MotionSetting {
 public:
  explicit MotionSetting(std::function<void(bool reduce)> changed = {});
  ~MotionSetting();
  MotionSetting(const MotionSetting&) = delete;
  MotionSetting& operator=(const MotionSetting&) = delete;

  bool reduce() const;

 private:
  static void onChanged(void* settings, const char* key, void* self);

  void* settings_ = nullptr;  // GSettings*, when the schema is installed
  unsigned long handler_ = 0;
  std::function<void(bool)> changed_;
};

}  // namespace brisel::app
