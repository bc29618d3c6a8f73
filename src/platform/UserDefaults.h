#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::platform {

// Small settings and books kept as one JSON object in a file, written atomically on every change.
// The program has one, on $XDG_CONFIG_HOME/Brisel/defaults.json, built and owned by its services and
// handed to whatever reads a setting. Thread-safe.
class UserDefaults {
 public:
  explicit UserDefaults(std::filesystem::path file);
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  std::optional<nlohmann::json> value(std::string_view key) const;
  std::optional<std::string> string(std::string_view key) const;
  std::optional<bool> boolean(std::string_view key) const;
  std::optional<long long> integer(std::string_view key) const;
  std::optional<double> number(std::string_view key) const;

  // Stores `value` under `key` and writes the file; throws FileError when the write fails, in which
  // case the stored value is left as it was.
  void set(std::string_view key, nlohmann::json value);
  void remove(std::string_view key);

  const std::filesystem::path& file() const { return file_; }

 private:
  void save(const nlohmann::json& next);

  std::filesystem::path file_;
  mutable std::mutex lock_;
  nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace brisel::platform
