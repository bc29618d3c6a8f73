/*
 * Sends each log line to one of three places: the newest installed capture, else the systemd
 * journal, else stderr. Captures form a linked list through previous_, with its head in
 * currentCapture(), and captureMutex() guards both the head and the links. A capture applies its
 * own threshold, while the other two outputs share the one read from the environment. Where both
 * locks are needed, captureMutex() is taken before a capture's own mutex_.
 */
#include "platform/Log.h"

#include <systemd/sd-journal.h>
#include <syslog.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace brisel::platform {

namespace {

constexpr std::array<std::pair<Log::Level, std::string_view>, 6> kNames = {{
    {Log::Level::debug, "debug"},
    {Log::Level::info, "info"},
    {Log::Level::notice, "notice"},
    {Log::Level::warning, "warning"},
    {Log::Level::error, "error"},
    {Log::Level::fault, "fault"},
}};

// Syslog numbers run the other way, with smaller meaning more severe, so a level can't be passed
// on as its enum value.
int priorityOf(Log::Level level) {
  switch (level) {
    case Log::Level::debug:
      return LOG_DEBUG;
    case Log::Level::info:
      return LOG_INFO;
    case Log::Level::notice:
      return LOG_NOTICE;
    case Log::Level::warning:
      return LOG_WARNING;
    case Log::Level::error:
      return LOG_ERR;
    case Log::Level::fault:
      return LOG_CRIT;
  }
  return LOG_INFO;
}

bool journalAvailable() {
  // Checked once per process; later calls reuse the first answer.
  static const bool available = access("/run/systemd/journal/socket", W_OK) == 0;
  return available;
}

// The installed captures: the newest one receives every line. Guarded by captureMutex().
std::mutex& captureMutex() {
  // A static inside a function is built on first use, so logging also works while other static
  // objects are still being constructed.
  static std::mutex mutex;
  return mutex;
}

// Returns a reference to the pointer itself, so callers can replace the head of the list.
Log::Capture*& currentCapture() {
  static Log::Capture* current = nullptr;
  return current;
}

}  // namespace

std::optional<Log::Level> Log::levelNamed(std::string_view name) {
  // An environment value is short; anything longer names no level and is not folded at all.
  if (name.size() > 16) return std::nullopt;
  std::string folded;
  for (char c : name) folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  for (const auto& [level, text] : kNames) {
    if (folded == text) return level;
  }
  return std::nullopt;
}

std::string_view Log::name(Level level) {
  for (const auto& [candidate, text] : kNames) {
    if (candidate == level) return text;
  }
  return "info";
}

Log::Level Log::threshold() {
  // The initializer runs once, even with several threads, so a later change to the variable has no
  // effect.
  static const Level level = [] {
    const char* value = std::getenv("BRISEL_LOG_LEVEL");
    return value ? levelNamed(value).value_or(Level::info) : Level::info;
  }();
  return level;
}

bool Log::enabled(Level level) {
  {
    std::lock_guard lock(captureMutex());
    // Levels compare by their order in the enum, from debug up to fault.
    if (const auto* capture = currentCapture()) return level >= capture->threshold_;
  }
  return level >= threshold();
}

void Log::write(Level level, std::string_view message) const {
  {
    std::lock_guard lock(captureMutex());
    if (auto* capture = currentCapture()) {
      // The line is added with captureMutex() still held, so the capture's destructor can't finish
      // in between. A line below the capture's threshold is dropped and does not go on to the
      // journal.
      if (level >= capture->threshold_) capture->add(Line{level, category_, std::string(message)});
      return;
    }
  }
  if (level < threshold()) return;
  if (journalAvailable()) {
    // A string_view need not end in a null byte, so its length goes along with the pointer.
    const int len = static_cast<int>(message.size());
    if (sd_journal_send("MESSAGE=%.*s", len, message.data(), "PRIORITY=%d", priorityOf(level),
                        "SYSLOG_IDENTIFIER=brisel", "BRISEL_CATEGORY=%s", category_.c_str(), nullptr) == 0) {
      return;
    }
  }
  // Being static, this lock is shared by every Log object. Lines the journal call did not accept
  // are written here as well.
  static std::mutex lock;
  std::lock_guard guard(lock);
  const auto levelName = name(level);
  std::fprintf(stderr, "brisel [%s] %.*s: %.*s\n", category_.c_str(), static_cast<int>(levelName.size()),
               levelName.data(), static_cast<int>(message.size()), message.data());
}

Log::Capture::Capture(Level threshold) : threshold_(threshold) {
  std::lock_guard lock(captureMutex());
  // The members are already initialized at this point, so other threads may use the capture as
  // soon as it becomes the head.
  previous_ = currentCapture();
  currentCapture() = this;
}

Log::Capture::~Capture() {
  std::lock_guard lock(captureMutex());
  if (currentCapture() == this) {
    currentCapture() = previous_;
    return;
  }
  // Destroyed out of order: unlink it from the captures installed after it.
  for (auto* capture = currentCapture(); capture; capture = capture->previous_) {
    if (capture->previous_ == this) {
      capture->previous_ = previous_;
      return;
    }
  }
}

void Log::Capture::add(Line line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(std::move(line));
}

std::vector<Log::Line> Log::Capture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::string Log::Capture::text() const {
  std::string out;
  // lines() returns a copy made under the lock, so the text is built without holding it.
  for (const auto& line : lines()) {
    out += name(line.level);
    out += " [" + line.category + "] " + line.message + "\n";
  }
  return out;
}

}  // namespace brisel::platform
