#include "app/activity/ActivityLedger.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace brisel::app {

namespace {
const platform::Log log("activity");
}  // namespace

// Everything the ledger and its handles share, under one lock. `files` is only touched while `open`.
struct ActivityLedger::Shared {
  std::mutex lock;
  bool open = true;
  const LocalJSON* files = nullptr;
  std::vector<ActivityItem> items;
  // Rows were left out and their copy could not be kept: the file is not written in this run.
  bool keepFile = false;
  std::thread::id owner = std::this_thread::get_id();
  std::function<void()> recorded;
  platform::MainExecutor* main = nullptr;

  // Under the lock: whether the rows are kept as they are now (written, or no file is kept at all).
  bool save() {
    if (!files->dir()) return true;
    if (keepFile) return false;
    return files->save(items, file);
  }
  void put(ActivityItem item) {
    std::erase_if(items, [&](const ActivityItem& row) { return row.id == item.id; });
    items.insert(items.begin(), std::move(item));
    if (items.size() > capacity) items.resize(capacity);
  }
  // Outside the lock: the listener re-merges the feed, which reads the rows.
  static void tell(const std::shared_ptr<Shared>& shared) {
    std::function<void()> recorded;
    platform::MainExecutor* main = nullptr;
    {
      std::lock_guard guard(shared->lock);
      if (!shared->open) return;
      recorded = shared->recorded;
      main = shared->main;
    }
    if (!recorded) return;
    if (std::this_thread::get_id() == shared->owner) return recorded();
    if (!main) return;
    main->post([weak = std::weak_ptr<Shared>(shared)] {
      // On the owner's thread, where the ledger is made and goes: open here means it lives.
      const auto alive = weak.lock();
      if (!alive) return;
      std::function<void()> now;
      {
        std::lock_guard guard(alive->lock);
        if (!alive->open) return;
        now = alive->recorded;
      }
      if (now) now();
    });
  }
};

ActivityLedger::ActivityLedger(const LocalJSON& files, std::shared_ptr<platform::UserDefaults> defaults)
    : defaults_(std::move(defaults)), shared_(std::make_shared<Shared>()) {
  shared_->files = &files;
  load();
}

ActivityLedger::~ActivityLedger() {
  std::lock_guard guard(shared_->lock);
  shared_->open = false;
  shared_->files = nullptr;
  shared_->recorded = nullptr;
}

std::vector<ActivityItem> ActivityLedger::items() const {
  std::lock_guard guard(shared_->lock);
  return shared_->items;
}

void ActivityLedger::load() {
  const LocalJSON& files = *shared_->files;
  // A file that is no list at all is moved aside by the store and reads as nothing.
  const auto rows = files.load<std::vector<core::Json>>(file);
  if (!rows) {
    migrate();
    return;
  }
  std::size_t lost = 0;
  auto& items = shared_->items;
  items.reserve(rows->size());
  for (std::size_t i = 0; i < rows->size(); ++i) {
    try {
      items.push_back((*rows)[i].get<ActivityItem>());
    } catch (const std::exception& e) {
      ++lost;
      log.error("Left out row " + std::to_string(i) + " of " + std::string(file) + ": " + e.what());
    }
  }
  if (lost == 0) return;
  // The next record writes the readable rows over the file: keep the file as it is now first.
  const auto folder = files.dir();
  if (!folder) return;
  const auto path = *folder / std::string(file);
  try {
    const auto bytes = platform::readOwnFile(path, core::JSONFileStore::kMaxFileBytes);
    if (bytes) {
      const auto aside = platform::copyAsideCorrupt(path, *bytes);
      log.notice("Kept a copy of " + std::string(file) + " as " + aside.filename().string());
    }
  } catch (const std::exception& e) {
    shared_->keepFile = true;
    log.error("Couldn't keep a copy of " + std::string(file) + ", so it will not be written: " + e.what());
  }
}

void ActivityLedger::migrate() {
  if (!defaults_) return;
  const auto old = defaults_->value(oldKey);
  if (!old) return;
  try {
    shared_->items = old->get<std::vector<ActivityItem>>();
  } catch (const std::exception&) {
    return;  // rows of a shape this version cannot read: they stay where they are
  }
  if (shared_->files->save(shared_->items, file)) defaults_->remove(oldKey);
}

void ActivityLedger::record(ActivityItem item) {
  {
    std::lock_guard guard(shared_->lock);
    shared_->put(std::move(item));
    shared_->save();
  }
  Shared::tell(shared_);
}

void ActivityLedger::setRecorded(std::function<void()> recorded, platform::MainExecutor* main) {
  std::lock_guard guard(shared_->lock);
  shared_->recorded = std::move(recorded);
  shared_->main = main;
}

bool ActivityLedger::Handle::keep(ActivityItem item) const {
  {
    std::lock_guard guard(shared_->lock);
    if (!shared_->open) return false;
    auto before = shared_->items;
    shared_->put(std::move(item));
    if (!shared_->save()) {
      shared_->items = std::move(before);
      return false;
    }
  }
  Shared::tell(shared_);
  return true;
}

bool ActivityLedger::Handle::takeBack(const std::string& id) const {
  {
    std::lock_guard guard(shared_->lock);
    auto& items = shared_->items;
    if (std::none_of(items.begin(), items.end(), [&](const ActivityItem& row) { return row.id == id; }))
      return true;
    if (!shared_->open) return false;
    auto before = items;
    std::erase_if(items, [&](const ActivityItem& row) { return row.id == id; });
    // Memory stays as the file is: a row that can't be taken back from it stays in both.
    if (!shared_->save()) {
      shared_->items = std::move(before);
      return false;
    }
  }
  Shared::tell(shared_);
  return true;
}

bool ActivityLedger::Handle::settle(const std::string& id, bool landed) const {
  {
    std::lock_guard guard(shared_->lock);
    const auto row = std::find_if(shared_->items.begin(), shared_->items.end(),
                                  [&](const ActivityItem& r) { return r.id == id; });
    if (row == shared_->items.end() || row->status != confirmingText) return true;
    if (!shared_->open) return false;
    row->status = std::string(landed ? confirmedText : failedText);
    if (!shared_->save()) {
      row->status = std::string(confirmingText);
      return false;
    }
  }
  Shared::tell(shared_);
  return true;
}

wallet::PendingSends::Settled ActivityLedger::settledListener() const {
  return [ledger = handle()](const std::string& id, bool landed) {
    if (!ledger.settle(id, landed)) throw std::runtime_error(std::string(notKeptText));
  };
}

}  // namespace brisel::app
