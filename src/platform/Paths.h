#pragma once

#include <filesystem>

namespace brisel::platform {

// Where the program keeps its files, following the XDG base-directory rules. The folders are not
// created here; writers create what they need.
namespace paths {

std::filesystem::path dataHome();    // $XDG_DATA_HOME or ~/.local/share
std::filesystem::path cacheHome();   // $XDG_CACHE_HOME or ~/.cache
std::filesystem::path configHome();  // $XDG_CONFIG_HOME or ~/.config

std::filesystem::path applicationSupport();  // dataHome()/Brisel: chats, wallets, models
std::filesystem::path caches();              // cacheHome()/Brisel
std::filesystem::path configuration();       // configHome()/Brisel: user defaults

}  // namespace paths
}  // namespace brisel::platform
