#include "platform/UserDefaults.h"

#include "platform/JsonSalvage.h"
#include "platform/Log.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

namespace brisel::platform {

namespace {

const Log& log() {
  static const Log instance("settings");
  return instance;
}

// Reads the file, trying again a few times when the failure may pass by itself (no descriptor free,
// an interrupted or starved call).
std::optional<std::string> readWithRetry(const std::filesystem::path& path) {
  for (int attempt = 0;; ++attempt) {
    try {
      return readOwnFile(path, UserDefaults::maxFileBytes);
    } catch (const FileError& e) {
      const int err = e.errorNumber();
      const bool mayPass = e.kind() == FileError::Kind::system &&
                           (err == EMFILE || err == ENFILE || err == EAGAIN || err == EINTR || err == ENOMEM);
      if (!mayPass || attempt >= 4) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(20 << attempt));
    }
  }
}

// The first `maxBytes` bytes of a regular file, or as many as read; nothing on any failure.
std::string readHead(const std::filesystem::path& path, std::uintmax_t maxBytes) {
  std::string head;
  try {
    std::ifstream in(path, std::ios::binary);
    head.resize(static_cast<std::size_t>(maxBytes));
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  } catch (const std::exception&) {
    head.clear();
  }
  return head;
}

// The settings object `text` holds, read under the depth bound; none for anything else.
std::optional<nlohmann::json> settingsObject(const std::string& text) {
  bool tooDeep = false;
  const nlohmann::json::parser_callback_t guard = [&](int depth, nlohmann::json::parse_event_t,
                                                      nlohmann::json&) {
    if (depth > UserDefaults::maxDepth) tooDeep = true;
    return !tooDeep;
  };
  auto parsed = nlohmann::json::parse(text, guard, /*allow_exceptions=*/false);
  if (tooDeep || !parsed.is_object()) return std::nullopt;
  return parsed;
}

UserDefaults::Unreadable unreadable(const std::filesystem::path& path, const FileError& e) {
  return UserDefaults::Unreadable(
      "Brisel couldn't read its settings file " + path.string() + " (" + e.reason() +
          "). Nothing was changed. Check the disk and the file's permissions, then "
          "start Brisel again.",
      e.reason(), e.kind(), e.errorNumber());
}

}  // namespace

UserDefaults::UserDefaults(std::filesystem::path file, FileWriter writeFile)
    : file_(std::move(file)),
      writeFile_(writeFile ? std::move(writeFile)
                           : FileWriter([](const std::filesystem::path& path, std::string_view bytes) {
                               writeFileAtomically(path, bytes, 0600);
                             })) {
  std::optional<std::string> text;
  try {
    text = readWithRetry(file_);
  } catch (const FileError& e) {
    if (e.kind() == FileError::Kind::system) throw unreadable(file_, e);
    // A FIFO, a device, or something far larger than settings: not read whole, and moved out of the
    // way. Of a regular file that grew too large, the settings within the bound still carry over.
    log().error(std::string("The settings file is not one: ") + e.what());
    std::string head;
    if (e.kind() == FileError::Kind::tooLarge) head = readHead(file_, maxFileBytes);
    std::string aside;
    try {
      aside = moveAsideCorrupt(file_).filename().string();
    } catch (const FileError& moved) {
      throw unreadable(file_, moved);
    }
    seen_ = identity(file_);
    recover(head, std::move(aside));
    return;
  }
  if (!text) return;
  if (auto parsed = settingsObject(*text)) {
    values_ = std::move(*parsed);
    seen_ = identity(file_);
    return;
  }
  // Never overwrite settings we could not read: keep their bytes before anything else is written.
  std::string aside;
  try {
    aside = copyAsideCorrupt(file_, *text).filename().string();
  } catch (const FileError& e) {
    throw unreadable(file_, e);
  }
  seen_ = identity(file_);  // the damaged bytes are kept: a write may replace them
  recover(*text, std::move(aside));
}

void UserDefaults::recover(const std::string& bytes, std::string aside) {
  auto salvage = JsonSalvage::read(bytes, maxDepth).value_or(JsonSalvage{});
  for (const auto& problem : salvage.problems) log().error("Settings file: " + problem);
  // Keys that were already in doubt after an earlier damage stay in doubt.
  std::optional<std::set<std::string>> earlier;
  if (salvage.whole.contains(damageKey)) {
    const auto& record = salvage.object[damageKey];
    if (record.is_object() && record.contains("intact") && record["intact"].is_array()) {
      earlier.emplace();
      for (const auto& key : record["intact"]) {
        if (key.is_string()) earlier->insert(key.get<std::string>());
      }
    }
  }
  nlohmann::json intact = nlohmann::json::array();
  for (const auto& key : salvage.whole) {
    if (key == damageKey || (earlier && !earlier->contains(key))) continue;
    intact.push_back(key);
  }
  values_ = salvage.object.is_object() ? std::move(salvage.object) : nlohmann::json::object();
  values_[damageKey] = {
      {"date", Date::now().secondsSinceReferenceDate}, {"aside", aside}, {"intact", intact}};
  written_.insert(damageKey);
  damagedAtStart_ = true;
  log().error("The settings file was damaged; kept it as " + aside + " and carried over " +
              std::to_string(intact.size()) + " settings that read whole.");
  try {
    save(values_);
  } catch (const FileError& e) {
    // The damaged file stays as it is; the next start finds it and recovers again.
    log().error(std::string("Couldn't write the recovered settings: ") + e.what());
  }
}

std::optional<nlohmann::json> UserDefaults::value(std::string_view key) const {
  std::lock_guard guard(lock_);
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return *it;
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
  auto v = value(key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<bool> UserDefaults::boolean(std::string_view key) const {
  auto v = value(key);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::optional<long long> UserDefaults::integer(std::string_view key) const {
  auto v = value(key);
  if (!v || !v->is_number_integer()) return std::nullopt;
  return v->get<long long>();
}

std::optional<double> UserDefaults::number(std::string_view key) const {
  auto v = value(key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

void UserDefaults::markKnown(nlohmann::json& next, std::string_view key) const {
  const auto record = next.find(damageKey);
  if (record == next.end() || !record->is_object()) return;
  auto& intact = (*record)["intact"];
  if (!intact.is_array()) intact = nlohmann::json::array();
  for (const auto& k : intact) {
    if (k.is_string() && k.get<std::string>() == key) return;
  }
  intact.push_back(std::string(key));
}

void UserDefaults::set(std::string_view key, nlohmann::json value) {
  set({{std::string(key), std::move(value)}});
}

void UserDefaults::set(const std::vector<std::pair<std::string, nlohmann::json>>& values) {
  std::lock_guard guard(lock_);
  auto next = current();
  for (const auto& [key, value] : values) {
    next[key] = value;
    if (key != damageKey) markKnown(next, key);
  }
  save(next);
  values_ = std::move(next);
  for (const auto& [key, value] : values) written_.insert(key);
}

void UserDefaults::remove(std::string_view key) {
  std::lock_guard guard(lock_);
  auto next = current();
  if (!next.contains(key)) {
    values_ = std::move(next);
    return;
  }
  next.erase(std::string(key));
  markKnown(next, key);
  save(next);
  values_ = std::move(next);
  written_.insert(std::string(key));
}

std::optional<UserDefaults::Damage> UserDefaults::damage() const {
  std::lock_guard guard(lock_);
  const auto it = values_.find(damageKey);
  if (it == values_.end() || !it->is_object()) return std::nullopt;
  Damage out;
  const auto date = it->find("date");
  out.date = Date{date != it->end() && date->is_number() ? date->get<double>()
                                                         : Date::now().secondsSinceReferenceDate};
  const auto aside = it->find("aside");
  if (aside != it->end() && aside->is_string()) out.aside = aside->get<std::string>();
  const auto intact = it->find("intact");
  if (intact != it->end() && intact->is_array()) {
    for (const auto& key : *intact) {
      if (key.is_string()) out.intact.insert(key.get<std::string>());
    }
  }
  return out;
}

bool UserDefaults::known(std::string_view key) const {
  const auto found = damage();
  return !found || found->intact.contains(std::string(key));
}

std::optional<UserDefaults::Identity> UserDefaults::identity(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return std::nullopt;
  const auto nanoseconds = [](const timespec& t) {
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + static_cast<long long>(t.tv_nsec);
  };
  return Identity{static_cast<std::uintmax_t>(info.st_dev), static_cast<std::uintmax_t>(info.st_ino),
                  static_cast<std::uintmax_t>(info.st_size), nanoseconds(info.st_mtim),
                  nanoseconds(info.st_ctim)};
}

nlohmann::json UserDefaults::current() {
  const auto now = identity(file_);
  // Unchanged since it was last seen, or gone (a missing file loses nothing of what is held here).
  if (!now || now == seen_) return values_;
  std::optional<std::string> text;
  try {
    text = readOwnFile(file_, maxFileBytes);
  } catch (const FileError& e) {
    // What cannot be read now is not written over: the write fails and is tried with the next one.
    if (e.kind() == FileError::Kind::system) {
      log().error(std::string("Couldn't read the settings file again before writing it: ") + e.what());
      throw;
    }
    // Something that is no settings file took its place: moved aside, as at a start.
    log().error(std::string("The settings file changed on disk into something that is not one: ") + e.what());
    moveAsideCorrupt(file_);
    return values_;
  }
  if (!text) return values_;
  if (auto parsed = settingsObject(*text)) {
    // The keys this run wrote keep what it wrote (an editor's older copy must not bring back a spent
    // limit or drop a send on record); every other key is the file's.
    for (const auto& key : written_) {
      const auto held = values_.find(key);
      if (held != values_.end()) {
        (*parsed)[key] = *held;
      } else {
        parsed->erase(key);
      }
    }
    log().info("The settings file changed on disk; the change is kept.");
    return std::move(*parsed);
  }
  // Someone else's bytes that are not settings: kept aside before the values held here replace them.
  try {
    log().error("The settings file changed on disk into something that is not settings; kept it as " +
                copyAsideCorrupt(file_, *text).filename().string() + ".");
  } catch (const FileError& e) {
    log().error(std::string("Couldn't keep the changed settings file aside: ") + e.what());
    throw;
  }
  return values_;
}

void UserDefaults::save(const nlohmann::json& next) {
  writeFile_(file_, next.dump());
  seen_ = identity(file_);
}

}  // namespace brisel::platform
