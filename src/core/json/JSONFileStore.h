#pragma once

// Named JSON files of stored records in one folder: whole files written atomically, read back as
// the record type asked for. It never throws to its callers. A damaged file (one that does not decode,
// is not a regular file, or is too large) is moved aside once (its name + ".corrupt-" + the Unix
// seconds), so that its owner starts empty instead of failing again at every start and nothing of it
// is lost; one that cannot be moved stays and is held like an unread one. A file the system cannot
// read now (EIO, EACCES, EMFILE, ...) may read at the next start: it stays where it is and is never
// written over this run, so its records are neither hidden nor replaced. A save that fails, or is refused for that reason, is logged and reported to the failure
// callback. All failures are logged under the category "LocalJSON".
//
// Files use the records' own JSON coding (core/json/JsonCoding.h), compact. Reading is bounded: a
// file larger than kMaxFileBytes or nested deeper than kMaxDepth counts as unreadable.

#include "core/json/JsonCoding.h"
#include "core/json/SafeJSON.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace brisel::core {

class JSONFileStore {
 public:
  static constexpr std::size_t kMaxFileBytes = 64u * 1024 * 1024;
  static constexpr int kMaxDepth = 128;

  // Seconds since 1970-01-01 UTC, for the names of moved-aside files.
  using UnixClock = std::function<std::int64_t()>;
  // Why a save did not write: the write itself failed, or the file could not be read this run and
  // so must not be replaced.
  enum class Failure { write, unread };
  // Called after a failed save has been logged, with the file's name, on the saving thread; and
  // with `unread` when a read met a system error (the file is then held for the run).
  using SaveFailed = std::function<void(const std::string& name, Failure why)>;

  // `folder` is the data folder, absent when the system gives none (then nothing is read or
  // written). With no clock, the system clock.
  JSONFileStore(std::optional<std::filesystem::path> folder, SaveFailed saveFailed, UnixClock clock = {});

  // The folder, created (with its parents) at each call; a failure to create it is ignored here and
  // shows in the read or write that follows.
  std::optional<std::filesystem::path> dir() const;

  // The file `name` decoded as T; nothing for no folder, a missing file (nothing logged), a damaged
  // file (moved aside and logged), or one the system cannot read now (left in place, logged, and
  // held: saves of it are refused this run).
  template <class T>
  std::optional<T> load(std::string_view name) const {
    const auto text = read(name);
    if (!text) return std::nullopt;
    try {
      return decode(*text).template get<T>();
    } catch (const std::exception& e) {
      setAside(name, e.what());
      return std::nullopt;
    }
  }

  // Writes `value` (whose JSON is an object or a list) as the whole file `name`, atomically. False
  // (logged, reported) when the value cannot be encoded, the file is held unread, or the write fails;
  // the previous file then stays as it was. False without a word when there is no folder.
  template <class T>
  bool save(const T& value, std::string_view name) const {
    if (held(name)) return refusedSave(name);
    std::string bytes;
    try {
      bytes = safeData(Json(value));
    } catch (const std::exception& e) {
      return failedSave(name, e.what());
    }
    return write(name, bytes);
  }

  // Holds `name` as unread for this run, for an owner that reads its file itself and met a system
  // error: every later save of it is refused and reported.
  void hold(std::string_view name) const;
  // Whether `name` is held unread this run.
  bool held(std::string_view name) const;

 private:
  std::optional<std::string> read(std::string_view name) const;
  static Json decode(std::string_view text);
  void setAside(std::string_view name, const std::string& reason) const;
  bool write(std::string_view name, std::string_view bytes) const;
  bool failedSave(std::string_view name, const std::string& reason) const;
  bool refusedSave(std::string_view name) const;

  std::optional<std::filesystem::path> folder_;
  SaveFailed saveFailed_;
  UnixClock clock_;
  mutable std::mutex mutex_;  // saves may come from worker threads
  mutable std::set<std::string, std::less<>> held_;
};

}  // namespace brisel::core
