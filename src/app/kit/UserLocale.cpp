/*
 * Finds the locale name from Qt's default or the environment and cuts it down to a plain id, with
 * one fixed fallback.
 */
#include "app/kit/UserLocale.h"

#include <QLocale>

#include <algorithm>
#include <cstdlib>

namespace brisel::app {

namespace {
constexpr std::string_view kFallback = "en_US";
constexpr std::size_t kMaxName = 32;

bool nameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}
}  // namespace

std::string localeFromSetting(std::string_view value) {
  // "C.UTF-8" becomes "C" here and then falls back; ".UTF-8" becomes empty and does too.
  value = value.substr(0, value.find_first_of(".@"));
  if (value.empty() || value.size() > kMaxName || value == "C" || value == "POSIX" ||
      !std::all_of(value.begin(), value.end(), nameCharacter))
    return std::string(kFallback);
  return std::string(value);
}

std::string userLocale() {
  // Qt's default is the system locale until the program sets one of its own.
  if (const QLocale chosen; chosen != QLocale::system()) return localeFromSetting(chosen.name().toStdString());
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(name);
    // The first non-empty variable decides, even when its value is unusable: LC_ALL=C with
    // LANG=de_DE gives "en_US".
    if (value && *value) return localeFromSetting(value);
  }
  return std::string(kFallback);
}

}  // namespace brisel::app
