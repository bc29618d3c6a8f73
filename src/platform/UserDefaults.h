#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Date.h"

namespace brisel::platform {

// Small settings and books kept as one JSON object in a file, written atomically on every change.
// The program has one, on $XDG_CONFIG_HOME/Brisel/defaults.json, built and owned by its services and
// handed to whatever reads a setting. Thread-safe.
//
// The file is the user's too: an edit made to it while the program runs (an endpoint of their own,
// say) is kept. A write finds the file changed since it was last read or written, reads it again, and
// puts the keys it changes into that copy, which then becomes the values read from here. The keys
// this run has written keep their values over the file's (an editor that saves an older copy must not
// undo the program's books); a copy that does not read as settings is kept aside as below and the
// values held here are written; a file that cannot be read again fails the write.
//
// A file that cannot be parsed (cut off, a byte that is not UTF-8, not an object, not a regular file)
// is never written over: its bytes are kept beside it under its name plus ".corrupt-" plus the Unix
// time, every member that still reads (each readable element of a list) is carried over, and a
// damage record is stored with them (see Damage) so that whatever could not be known fails closed
// for its reader, across restarts too. A file that the system refuses to read (EIO, EACCES, EMFILE
// after a few tries) stops the start with Unreadable, and nothing is written.
class UserDefaults {
 public:
  // Puts the file's bytes in place; throws FileError on failure. The default writes atomically.
  using FileWriter = std::function<void(const std::filesystem::path&, std::string_view)>;

  // The settings file exists but cannot be read now. what() is the sentence for the user.
  class Unreadable : public FileError {
   public:
    using FileError::FileError;
  };

  // What is known since the settings file was last found damaged.
  struct Damage {
    Date date;                     // when the damage was found
    std::string aside;             // the file name the damaged bytes were kept under
    std::set<std::string> intact;  // keys read whole from it, or set since
  };

  // The key of the damage record in the file.
  static constexpr const char* damageKey = "brisel.settings.damage";
  // Files larger than this are not settings files.
  static constexpr std::uintmax_t maxFileBytes = 64u * 1024 * 1024;
  static constexpr int maxDepth = 128;

  // Throws Unreadable when the file is there but cannot be read.
  explicit UserDefaults(std::filesystem::path file, FileWriter writeFile = {});
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  std::optional<nlohmann::json> value(std::string_view key) const;
  std::optional<std::string> string(std::string_view key) const;
  std::optional<bool> boolean(std::string_view key) const;
  std::optional<long long> integer(std::string_view key) const;
  std::optional<double> number(std::string_view key) const;

  // Stores `value` under `key` and writes the file (merged into the file's copy when it changed on
  // disk); throws FileError when the write fails, in which case every value is left as it was.
  void set(std::string_view key, nlohmann::json value);
  // Several keys in one write: all of them or none.
  void set(const std::vector<std::pair<std::string, nlohmann::json>>& values);
  void remove(std::string_view key);

  // The last damage found in the settings file, while its record is kept; none for a sound file.
  std::optional<Damage> damage() const;
  // Whether the value under `key` is known to be what was stored: true unless the file was found
  // damaged and the key was neither read whole from it nor set since.
  bool known(std::string_view key) const;
  // Whether this start found the file damaged (the user is told once, at this start).
  bool damagedAtStart() const { return damagedAtStart_; }

  const std::filesystem::path& file() const { return file_; }

  // The sentence for the user when this start found the file damaged.
  static constexpr const char* damagedText =
      "Your settings file was damaged. Brisel kept a copy and restored what it could read. What it could "
      "not read counts against you for now: the daily limit as reached for 24 hours, Whitelist only as "
      "on.";

 private:
  // Which file was last read or written: a file changed by someone else differs in one of these.
  struct Identity {
    std::uintmax_t device = 0, inode = 0, size = 0;
    long long modifiedNanoseconds = 0, changedNanoseconds = 0;
    friend bool operator==(const Identity&, const Identity&) = default;
  };
  static std::optional<Identity> identity(const std::filesystem::path& file);

  void save(const nlohmann::json& next);
  void recover(const std::string& bytes, std::string aside);
  // The values a change applies to: the file's own when it changed since it was last seen and still
  // reads as settings, else those held here.
  nlohmann::json current();
  // `next` with `key` counted as known.
  void markKnown(nlohmann::json& next, std::string_view key) const;

  std::filesystem::path file_;
  FileWriter writeFile_;
  mutable std::mutex lock_;
  nlohmann::json values_ = nlohmann::json::object();
  std::optional<Identity> seen_;   // the file as last read or written; none before either
  std::set<std::string> written_;  // keys this run set or removed
  bool damagedAtStart_ = false;
};

}  // namespace brisel::platform
