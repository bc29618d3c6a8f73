/*
 * Turns a write that may throw into a true or false result: any exception becomes a reason text,
 * which is logged before the toast is tried. Logging and showing each swallow their own
 * exceptions, so neither can change the result or leave these noexcept functions.
 */
#include "app/shell/SaveToast.h"

#include "platform/Log.h"

#include <exception>

namespace brisel::app {

namespace {

const platform::Log& log() {
  static const platform::Log shared("saving");
  return shared;
}

// Runs `write`; the reason it failed, or none.
std::optional<std::string> failure(const std::function<void()>& write) noexcept {
  try {
    write();
    return std::nullopt;
  } catch (const std::exception& e) {
    return std::string(e.what());
  } catch (...) {
    return std::string("unknown error");
  }
}

// Building the message can itself throw, so it sits inside the try; a log line that fails must not
// keep the toast from showing.
void logged(std::string_view what, std::string_view reason) noexcept {
  try {
    log().error("Couldn't save " + std::string(what) + ": " + std::string(reason));
  } catch (...) {
  }
}

}  // namespace

bool SaveToast::attempt(Toasts* toasts, std::string_view what, const std::function<void()>& write) noexcept {
  const auto reason = failure(write);
  if (!reason) return true;
  failed(toasts, what, *reason);
  return false;
}

bool SaveToast::attempt(const std::function<void(const std::string&)>& show, std::string_view what,
                        const std::function<void()>& write) noexcept {
  const auto reason = failure(write);
  if (!reason) return true;
  logged(what, *reason);
  try {
    // Calling an empty std::function throws, hence the test; a callback that throws still ends in
    // false.
    if (show) show(std::string(text));
  } catch (...) {
  }
  return false;
}

void SaveToast::failed(Toasts* toasts, std::string_view what, std::string_view reason) noexcept {
  logged(what, reason);
  try {
    if (toasts) toasts->show(std::string(text), Toasts::Kind::error);
  } catch (...) {
  }
}

}  // namespace brisel::app
