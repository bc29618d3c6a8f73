#include "app/activity/ActivityLedger.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"

#include <algorithm>
#include <exception>
#include <string>

namespace brisel::app {

namespace {
const platform::Log log("activity");
}  // namespace

ActivityLedger::ActivityLedger(const LocalJSON& files, std::shared_ptr<platform::UserDefaults> defaults)
    : files_(files), defaults_(std::move(defaults)) {
  load();
}

void ActivityLedger::load() {
  // A file that is no list at all is moved aside by the store and reads as nothing.
  const auto rows = files_.load<std::vector<core::Json>>(file);
  if (!rows) {
    migrate();
    return;
  }
  std::size_t lost = 0;
  items_.reserve(rows->size());
  for (std::size_t i = 0; i < rows->size(); ++i) {
    try {
      items_.push_back((*rows)[i].get<ActivityItem>());
    } catch (const std::exception& e) {
      ++lost;
      log.error("Left out row " + std::to_string(i) + " of " + std::string(file) + ": " + e.what());
    }
  }
  if (lost == 0) return;
  // The next record writes the readable rows over the file: keep the file as it is now first.
  const auto folder = files_.dir();
  if (!folder) return;
  const auto path = *folder / std::string(file);
  try {
    const auto bytes = platform::readOwnFile(path, core::JSONFileStore::kMaxFileBytes);
    if (bytes) {
      const auto aside = platform::copyAsideCorrupt(path, *bytes);
      log.notice("Kept a copy of " + std::string(file) + " as " + aside.filename().string());
    }
  } catch (const std::exception& e) {
    keepFile_ = true;
    log.error("Couldn't keep a copy of " + std::string(file) + ", so it will not be written: " + e.what());
  }
}

void ActivityLedger::migrate() {
  if (!defaults_) return;
  const auto old = defaults_->value(oldKey);
  if (!old) return;
  try {
    items_ = old->get<std::vector<ActivityItem>>();
  } catch (const std::exception&) {
    return;  // rows of a shape this version cannot read: they stay where they are
  }
  if (files_.save(items_, file)) defaults_->remove(oldKey);
}

void ActivityLedger::record(ActivityItem item) {
  std::erase_if(items_, [&](const ActivityItem& row) { return row.id == item.id; });
  items_.insert(items_.begin(), std::move(item));
  if (items_.size() > capacity) items_.resize(capacity);
  save();
  if (recorded_) recorded_();
}

void ActivityLedger::save() {
  if (keepFile_) return;
  files_.save(items_, file);
}

}  // namespace brisel::app
