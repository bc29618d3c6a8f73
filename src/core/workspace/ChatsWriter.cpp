/*
 * Hands snapshots from callers to one writer thread through pending_, guarded by lock_. wake_
 * tells the thread there is work, and idle_ tells flushNow that none is left.
 */
#include "core/workspace/ChatsWriter.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"

namespace brisel::core {

namespace {
const platform::Log& log() {
  static const platform::Log instance("chats");
  return instance;
}
}  // namespace

ChatsWriter::ChatsWriter(FileWriter writeFile, std::function<void()> failed)
    : writeFile_(writeFile ? std::move(writeFile)
                           : FileWriter([](const std::filesystem::path& path, std::string_view bytes) {
                               platform::writeFileAtomically(path, bytes, 0600);
                             })),
      failed_(std::move(failed)),
      thread_([this](std::stop_token stop) { run(stop); }) {}

ChatsWriter::~ChatsWriter() {
  flushNow();
  thread_.request_stop();
  wake_.notify_all();
}

void ChatsWriter::write(SavedChats snapshot, std::filesystem::path file) {
  {
    std::lock_guard guard(lock_);
    pending_ = Pending{std::move(snapshot), std::move(file)};
  }
  wake_.notify_all();
}

void ChatsWriter::flushNow() {
  std::unique_lock guard(lock_);
  // Both conditions are needed: run empties pending_ before the file is written.
  idle_.wait(guard, [&] { return !pending_ && !writing_; });
}

void ChatsWriter::run(std::stop_token stop) {
  std::unique_lock guard(lock_);
  while (true) {
    wake_.wait(guard, stop, [&] { return pending_.has_value(); });
    if (!pending_) return;  // stopped with nothing left to write
    Pending next = std::move(*pending_);
    pending_.reset();
    // Set before the lock is released, so flushNow can't see an idle writer between taking the
    // snapshot and writing it.
    writing_ = true;
    guard.unlock();
    writeOne(next);
    guard.lock();
    writing_ = false;
    if (!pending_) idle_.notify_all();
  }
}

void ChatsWriter::writeOne(const Pending& pending) {
  // Encoding happens inside the try too, so its failures are reported like write failures instead
  // of ending the thread with an uncaught exception.
  try {
    writeFile_(pending.file, pending.saved.encodeText());
  } catch (const std::exception& e) {
    log().error(std::string("Couldn't save the chats: ") + e.what());
    if (failed_) failed_();
  }
}

}  // namespace brisel::core
