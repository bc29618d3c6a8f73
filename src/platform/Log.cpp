#include "platform/Log.h"

#include <systemd/sd-journal.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace brisel::platform {

namespace {
int priorityOf(Log::Level level) {
  switch (level) {
    case Log::Level::debug: return LOG_DEBUG;
    case Log::Level::info: return LOG_INFO;
    case Log::Level::notice: return LOG_NOTICE;
    case Log::Level::error: return LOG_ERR;
    case Log::Level::fault: return LOG_CRIT;
  }
  return LOG_INFO;
}

bool journalAvailable() {
  static const bool available = access("/run/systemd/journal/socket", W_OK) == 0;
  return available;
}

const char* levelName(Log::Level level) {
  switch (level) {
    case Log::Level::debug: return "debug";
    case Log::Level::info: return "info";
    case Log::Level::notice: return "notice";
    case Log::Level::error: return "error";
    case Log::Level::fault: return "fault";
  }
  return "info";
}
}  // namespace

void Log::write(Level level, std::string_view message) const {
  if (journalAvailable()) {
    const int len = static_cast<int>(message.size());
    if (sd_journal_send("MESSAGE=%.*s", len, message.data(), "PRIORITY=%d", priorityOf(level),
                        "SYSLOG_IDENTIFIER=brisel", "BRISEL_CATEGORY=%s", category_.c_str(), nullptr) == 0) {
      return;
    }
  }
  static std::mutex lock;
  std::lock_guard guard(lock);
  std::fprintf(stderr, "brisel [%s] %s: %.*s\n", category_.c_str(), levelName(level),
               static_cast<int>(message.size()), message.data());
}

}  // namespace brisel::platform
