/*
 * Resolves the data, cache and configuration folders from the environment on every call, so a
 * changed variable shows in the next result; the program's own folders are built on those three.
 */
#include "platform/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace brisel::platform::paths {

namespace {
std::filesystem::path home() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

std::filesystem::path fromEnv(const char* name, const char* fallbackBelowHome) {
  // The XDG rules ignore relative paths.
  if (const char* v = std::getenv(name); v && *v == '/') return v;
  // Unset, empty and relative values all end here: with HOME=/home/u, XDG_DATA_HOME=data gives
  // /home/u/.local/share.
  return home() / fallbackBelowHome;
}
}  // namespace

std::filesystem::path dataHome() { return fromEnv("XDG_DATA_HOME", ".local/share"); }
std::filesystem::path cacheHome() { return fromEnv("XDG_CACHE_HOME", ".cache"); }
std::filesystem::path configHome() { return fromEnv("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path applicationSupport() { return dataHome() / "Brisel"; }
std::filesystem::path caches() { return cacheHome() / "Brisel"; }
std::filesystem::path configuration() { return configHome() / "Brisel"; }

}  // namespace brisel::platform::paths
