#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace brisel::test {

// A throw-away folder that the XDG data, cache and config variables point into for the lifetime of
// the object, so that code which writes "Application Support", caches or user defaults touches only
// this folder. The previous variables are restored and the folder removed on destruction.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path dataHome() const { return root_ / "data"; }
  std::filesystem::path cacheHome() const { return root_ / "cache"; }
  std::filesystem::path configHome() const { return root_ / "config"; }

 private:
  std::filesystem::path root_;
  std::map<std::string, std::optional<std::string>> saved_;
};

// Path of a file in the calling test module's data folder (tests/<module>/data).
std::filesystem::path testData(const std::string& name, const std::filesystem::path& dataDir);

}  // namespace brisel::test
