#include "app/shell/SidebarWidth.h"

#include <algorithm>
#include <cmath>

namespace brisel::app {

SidebarWidth::SidebarWidth(std::shared_ptr<platform::UserDefaults> defaults, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)) {
  if (!defaults_) return;
  if (const auto stored = defaults_->number(key); stored && std::isfinite(*stored)) width_ = clamp(*stored);
}

double SidebarWidth::clamp(double width) { return std::clamp(std::round(width), minimum, maximum); }

void SidebarWidth::drag(double width) {
  if (!std::isfinite(width)) return;
  const double next = clamp(width);
  if (next == width_) return;
  width_ = next;
  emit widthChanged();
}

void SidebarWidth::keep() {
  if (!defaults_) return;
  if (const auto stored = defaults_->number(key); stored && *stored == width_) return;
  defaults_->set(key, width_);
}

}  // namespace brisel::app
