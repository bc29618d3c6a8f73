#pragma once

#include "core/workspace/SavedChats.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace brisel::core {

// Writes snapshots of the chats file on its own thread, so that saving never blocks the interface.
//
// Only the newest snapshot waits: any number handed over while an earlier one is being written end
// in one more write, of the newest. At most one write runs at a time and the newest is written last.
// A write that fails is logged, reported to the failure callback (on the writer's thread) and
// dropped; the old file stays whole (writes are atomic) and the next snapshot tries again.
class ChatsWriter {
 public:
  // Puts the bytes of one file in place; throws on failure. The default writes atomically.
  using FileWriter = std::function<void(const std::filesystem::path&, std::string_view)>;

  explicit ChatsWriter(FileWriter writeFile = {}, std::function<void()> failed = {});
  // Writes what is still pending, then stops the thread.
  ~ChatsWriter();
  ChatsWriter(const ChatsWriter&) = delete;
  ChatsWriter& operator=(const ChatsWriter&) = delete;

  // Replaces the pending snapshot; returns at once.
  void write(SavedChats snapshot, std::filesystem::path file);
  // Waits until the write in progress and the pending snapshot are on disk. Returns at once when
  // there is nothing to write.
  void flushNow();

 private:
  struct Pending {
    SavedChats saved;
    std::filesystem::path file;
  };

  void run(std::stop_token stop);
  void writeOne(const Pending& pending);

  FileWriter writeFile_;
  std::function<void()> failed_;
  std::mutex lock_;
  std::condition_variable_any wake_;
  std::condition_variable idle_;
  std::optional<Pending> pending_;
  bool writing_ = false;
  std::jthread thread_;  // last: it starts once everything above exists
};

}  // namespace brisel::core
