/*
 * Reads and writes named files in one folder so that a file which could not be read is not lost to
 * a later save. A failed read takes one of two ways: a system error leaves the file in place and
 * marks its name as held, while other failures move it aside under a new name, or hold it if the
 * move fails. The held names are the shared state, guarded by a mutex. Without a folder, reads
 * give nothing and writes return false.
 */
#include "core/json/JSONFileStore.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"

#include <chrono>
#include <system_error>

namespace brisel::core {

namespace {

const platform::Log& log() {
  static const platform::Log shared("LocalJSON");
  return shared;
}

std::int64_t systemUnixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string reasonOf(const std::exception& e) {
  if (const auto* file = dynamic_cast<const platform::FileError*>(&e)) return file->reason();
  return e.what();
}

}  // namespace

JSONFileStore::JSONFileStore(std::optional<std::filesystem::path> folder, SaveFailed saveFailed,
                             UnixClock clock)
    : folder_(std::move(folder)),
      saveFailed_(std::move(saveFailed)),
      clock_(clock ? std::move(clock) : systemUnixSeconds) {}

// Tries to create the folder on each call. A failure is ignored here because the file operation
// that follows will fail and report it.
std::optional<std::filesystem::path> JSONFileStore::dir() const {
  if (!folder_) return std::nullopt;
  std::error_code ignored;
  std::filesystem::create_directories(*folder_, ignored);
  return folder_;
}

std::optional<std::string> JSONFileStore::read(std::string_view name) const {
  const auto folder = dir();
  if (!folder) return std::nullopt;
  const auto path = *folder / std::string(name);
  try {
    return platform::readOwnFile(path, kMaxFileBytes);
  } catch (const platform::FileError& e) {
    // A system error says nothing about the content, which may be intact, so the file is not moved
    // aside.
    if (e.kind() == platform::FileError::Kind::system) {
      hold(name);
      log().error("Could not read " + std::string(name) + ": " + e.reason() +
                  ". It stays where it is and is not written until the next start.");
      if (saveFailed_) saveFailed_(std::string(name), Failure::unread);
    } else {
      setAside(name, e.reason());
    }
    return std::nullopt;
  } catch (const std::exception& e) {
    setAside(name, reasonOf(e));
    return std::nullopt;
  }
}

void JSONFileStore::hold(std::string_view name) const {
  // The lock covers just the set and is released on return, so the saveFailed_ callback runs
  // without it and may call held().
  const std::lock_guard lock(mutex_);
  held_.emplace(name);
}

bool JSONFileStore::held(std::string_view name) const {
  const std::lock_guard lock(mutex_);
  return held_.find(name) != held_.end();
}

Json JSONFileStore::decode(std::string_view text) {
  bool tooDeep = false;
  const Json::parser_callback_t depthGuard = [&](int depth, Json::parse_event_t, Json&) {
    if (depth > kMaxDepth) tooDeep = true;
    return !tooDeep;
  };
  Json value = Json::parse(text, depthGuard);
  // Without this test, the discarded value left by the guard would be returned as if it were the
  // decoded data. Malformed text throws from the parse itself.
  if (tooDeep)
    throw DecodingError(DecodingError::Kind::dataCorrupted,
                        "The data is nested deeper than " + std::to_string(kMaxDepth) + " levels.");
  return value;
}

void JSONFileStore::setAside(std::string_view name, const std::string& reason) const {
  // Dereferences folder_ unchecked; read calls this only after dir() has given a folder.
  const auto path = *folder_ / std::string(name);
  // A second broken file within the same second must not take the first one's place: it gets the
  // next free number after the time.
  const std::string stem = path.string() + ".corrupt-" + std::to_string(clock_());
  bool kept = false;
  for (int n = 0; n < 100 && !kept; ++n) {
    const std::filesystem::path target = n == 0 ? stem : stem + "-" + std::to_string(n);
    std::error_code ec;
    // rename would silently replace an existing file, so the name must be free. symlink_status
    // does not follow links, so a dangling link also counts as taken.
    if (std::filesystem::symlink_status(target, ec).type() != std::filesystem::file_type::not_found) continue;
    std::filesystem::rename(path, target, ec);
    kept = !ec;
    // A failed rename ends the search with kept still false, which leads to the hold below.
    if (ec) break;
  }
  log().error("Could not read " + std::string(name) + ": " + reason +
              ". Kept a copy: " + (kept ? "true" : "false"));
  // A damaged file that could not be moved is the only copy of its records: nothing replaces it.
  if (!kept) hold(name);
}

// Does not look at the held names, so held() has to be asked before this call; refusedSave reports
// a save that was given up for that reason.
bool JSONFileStore::write(std::string_view name, std::string_view bytes) const {
  const auto folder = dir();
  if (!folder) return false;
  try {
    // Mode 0600 lets only the owner read and write the file.
    platform::writeFileAtomically(*folder / std::string(name), bytes, 0600);
    return true;
  } catch (const std::exception& e) {
    return failedSave(name, reasonOf(e));
  }
}

// Always returns false, so that a failing save can log, notify and return in one statement.
// Without a folder it stays silent, as nothing was meant to be saved.
bool JSONFileStore::failedSave(std::string_view name, const std::string& reason) const {
  if (!folder_) return false;
  log().error("Could not save " + std::string(name) + ": " + reason);
  if (saveFailed_) saveFailed_(std::string(name), Failure::write);
  return false;
}

bool JSONFileStore::refusedSave(std::string_view name) const {
  if (!folder_) return false;
  log().error("Did not save " + std::string(name) + ": it could not be read at start, so it is kept as it is.");
  if (saveFailed_) saveFailed_(std::string(name), Failure::unread);
  return false;
}

}  // namespace brisel::core
