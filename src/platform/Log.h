#pragma once

#include <string>
#include <string_view>

namespace brisel::platform {

// The program's log. Each area logs under its own category ("local-model", "model-download", ...).
// Lines go to the systemd journal when it is reachable, else to stderr. Never pass a secret here.
class Log {
 public:
  enum class Level { debug, info, notice, error, fault };

  explicit Log(std::string category) : category_(std::move(category)) {}

  void debug(std::string_view message) const { write(Level::debug, message); }
  void info(std::string_view message) const { write(Level::info, message); }
  void notice(std::string_view message) const { write(Level::notice, message); }
  void error(std::string_view message) const { write(Level::error, message); }
  void fault(std::string_view message) const { write(Level::fault, message); }

  void write(Level level, std::string_view message) const;
  const std::string& category() const { return category_; }

 private:
  std::string category_;
};

}  // namespace brisel::platform
