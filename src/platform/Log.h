#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::platform {

// The program's log. Each area logs under its own category ("local-model", "model-download", ...).
// Lines go to the systemd journal when it is reachable, else to stderr. Never pass a secret here:
// tests capture every line where secrets flow and check that none of them shows up.
//
// Lines below the threshold are dropped before they are written. The threshold is read once, from
// BRISEL_LOG_LEVEL ("debug", "info", "notice", "warning", "error" or "fault"); it is "info" when
// the variable is unset or names no level.
class Log {
 public:
  enum class Level { debug, info, notice, warning, error, fault };

  // One written line, as a sink receives it.
  struct Line {
    Level level;
    std::string category;
    std::string message;
  };

  explicit Log(std::string category) : category_(std::move(category)) {}

  void debug(std::string_view message) const { write(Level::debug, message); }
  void info(std::string_view message) const { write(Level::info, message); }
  void notice(std::string_view message) const { write(Level::notice, message); }
  void warning(std::string_view message) const { write(Level::warning, message); }
  void error(std::string_view message) const { write(Level::error, message); }
  void fault(std::string_view message) const { write(Level::fault, message); }

  void write(Level level, std::string_view message) const;
  const std::string& category() const { return category_; }

  // Whether a line at `level` would be written now; lets a caller skip building a costly message.
  static bool enabled(Level level);
  // The threshold of the journal and stderr output.
  static Level threshold();
  // The level a BRISEL_LOG_LEVEL value names (ASCII case ignored); none for anything else.
  static std::optional<Level> levelNamed(std::string_view name);
  static std::string_view name(Level level);

  // While it lives, every line at or above its own threshold (debug by default, whatever
  // BRISEL_LOG_LEVEL says) goes to this capture instead of the journal or stderr, from any thread.
  // Captures nest: the newest one receives the lines, and the previous one again once it is gone.
  // For tests, which check what was logged, and what was not.
  class Capture {
   public:
    explicit Capture(Level threshold = Level::debug);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<Line> lines() const;
    // Every captured line as "<level> [<category>] <message>", one a line.
    std::string text() const;

   private:
    friend class Log;
    void add(Line line);

    Level threshold_;
    Capture* previous_;
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
  };

 private:
  std::string category_;
};

}  // namespace brisel::platform
