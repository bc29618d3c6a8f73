/*
 * Loads the stored width once at construction, changes it in memory during a drag, and writes it
 * only when keep() is called.
 */
#include "app/shell/SidebarWidth.h"

#include "app/shell/SaveToast.h"

#include <algorithm>
#include <cmath>

namespace brisel::app {

SidebarWidth::SidebarWidth(std::shared_ptr<platform::UserDefaults> defaults, Toasts* toasts, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)), toasts_(toasts) {
  if (!defaults_) return;
  if (const auto stored = defaults_->number(key); stored && std::isfinite(*stored)) width_ = clamp(*stored);
}

// Rounds to whole points first: 247.6 becomes 248, and 310 becomes 300.
double SidebarWidth::clamp(double width) { return std::clamp(std::round(width), minimum, maximum); }

void SidebarWidth::drag(double width) {
  // NaN would pass through std::clamp unchanged and end up as the width.
  if (!std::isfinite(width)) return;
  const double next = clamp(width);
  if (next == width_) return;
  width_ = next;
  emit widthChanged();
}

void SidebarWidth::keep() {
  if (!defaults_) return;
  if (const auto stored = defaults_->number(key); stored && *stored == width_) return;
  // If the write throws, width_ keeps the dragged value.
  SaveToast::attempt(toasts_, "the sidebar's width", [&] { defaults_->set(key, width_); });
}

}  // namespace brisel::app
