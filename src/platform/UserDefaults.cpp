#include "platform/UserDefaults.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"

namespace brisel::platform {

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
  const auto text = readFile(file_);
  if (!text) return;
  auto parsed = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_object()) {
    values_ = std::move(parsed);
    return;
  }
  // Never overwrite settings we could not read: keep the file for the user and start afresh.
  const auto aside = moveAsideCorrupt(file_);
  Log("settings").error("Settings file was unreadable; moved it to " + aside.string());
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

void UserDefaults::set(std::string_view key, nlohmann::json value) {
  std::lock_guard guard(lock_);
  auto next = values_;
  next[std::string(key)] = std::move(value);
  save(next);
  values_ = std::move(next);
}

void UserDefaults::remove(std::string_view key) {
  std::lock_guard guard(lock_);
  if (!values_.contains(key)) return;
  auto next = values_;
  next.erase(std::string(key));
  save(next);
  values_ = std::move(next);
}

void UserDefaults::save(const nlohmann::json& next) { writeFileAtomically(file_, next.dump(), 0600); }

}  // namespace brisel::platform
