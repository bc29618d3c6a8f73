/*
 * Streams bytes into a file and hashes the same blocks on a helper thread. The writer's thread
 * fills the current block, writes it out in writeOut() and queues it in submit(); hashLoop() takes
 * the jobs in order, and hashOne() puts each block back on the free list. One mutex and one
 * condition variable guard that hand-over in both directions. The digest is read by finish(),
 * which first waits until the queue is empty and no block is being hashed.
 */
#include "model/download/FileDownloadWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace brisel::model {

FileDownloadWriter::FileDownloadWriter(std::size_t blockSize, std::size_t blocks)
    : blockSize_(std::max<std::size_t>(blockSize, 1)), blockCount_(std::max<std::size_t>(blocks, 2)) {}

// Closing comes first because its flush may still queue a block. Only then are the remaining jobs
// marked as unwanted and the loop told to end, so the join waits for at most the block being
// hashed.
FileDownloadWriter::~FileDownloadWriter() {
  close();
  {
    std::lock_guard lock(mutex_);
    abandon_ = true;
    quit_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool FileDownloadWriter::open(const std::filesystem::path& path, std::int64_t offset,
                              platform::Sha256 hashed) {
  close();
  flushed_ = 0;
  {
    // Blocks of the previous file may still be in the hasher's hands.
    std::unique_lock lock(mutex_);
    // hashOne() updates the hasher without holding the lock, so replacing it before the queue is
    // idle would race with that update.
    waitIdle(lock);
    abandon_ = false;
    error_ = nullptr;
    hasher_ = std::move(hashed);
  }
  if (!memory_) {
    // Allocated on first use (left uninitialised: every byte is copied in before it is read); the
    // hasher thread starts later, so it sees the allocation complete.
    memory_.reset(new std::uint8_t[blockSize_ * blockCount_]);
    // Block 0 is being filled and the others are free. A later open() keeps the ring as it stands,
    // with whichever block is current.
    current_ = 0;
    for (std::size_t i = 1; i < blockCount_; ++i) free_.push_back(i);
  }
  filled_ = 0;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (offset == 0 ? O_TRUNC : 0), 0644);
  if (fd_ < 0) return false;
  if (offset > 0 && ::lseek(fd_, offset, SEEK_SET) != offset) return false;
  hashing_ = true;
  return true;
}

int FileDownloadWriter::write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    // With 256 KiB blocks and 250 KiB filled, 10 KiB arriving are split: 6 KiB complete this block
    // and 4 KiB start the next.
    const std::size_t n = std::min(bytes.size(), blockSize_ - filled_);
    std::memcpy(block(current_) + filled_, bytes.data(), n);
    filled_ += n;
    bytes = bytes.subspan(n);
    if (filled_ == blockSize_) {
      if (const int error = flush()) return error;
    }
  }
  return 0;
}

int FileDownloadWriter::flush() {
  if (filled_ == 0) return 0;
  if (const int error = writeOut({block(current_), filled_})) {
    filled_ = 0;
    return error;
  }
  submit();
  return 0;
}

int FileDownloadWriter::sync() {
  if (fd_ < 0) return EBADF;
  if (const int error = flush()) return error;
  return ::fdatasync(fd_) == 0 ? 0 : errno;
}

int FileDownloadWriter::close() {
  if (fd_ < 0) return 0;
  int error = flush();
  // The descriptor is closed even after a failed flush, and the earlier error is the one reported.
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  return error;
}

void FileDownloadWriter::drop() {
  filled_ = 0;
  {
    std::lock_guard lock(mutex_);
    // Set before closing, so that the hasher skips the blocks still queued. The next open() clears
    // it.
    abandon_ = true;
  }
  hashing_ = false;
  close();
}

platform::Digest32 FileDownloadWriter::finish() {
  if (!hashing_) throw std::logic_error("no digest under way");
  hashing_ = false;
  std::unique_lock lock(mutex_);
  waitIdle(lock);
  if (error_) std::rethrow_exception(error_);
  return hasher_.finish();
}

int FileDownloadWriter::writeOut(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    // The system may accept fewer bytes than offered, so the loop goes on with the rest and counts
    // what was taken.
    const auto n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
    flushed_ += n;
  }
  return 0;
}

void FileDownloadWriter::submit() {
  std::unique_lock lock(mutex_);
  jobs_.push_back({current_, filled_});
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { hashLoop(); });
    } catch (const std::system_error&) {
      // No thread to be had: hash right here, as a transfer without a helper would.
      while (!jobs_.empty()) hashOne(lock);
    }
  }
  changed_.notify_all();
  // Back-pressure: the hasher returns a block within one block's hashing time.
  changed_.wait(lock, [&] { return !free_.empty(); });
  current_ = free_.back();
  free_.pop_back();
  filled_ = 0;
}

void FileDownloadWriter::hashLoop() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [&] { return quit_ || !jobs_.empty(); });
    // Ends only on an empty queue, so jobs pending at quitting still pass through hashOne().
    if (jobs_.empty()) return;
    hashOne(lock);
  }
}

void FileDownloadWriter::hashOne(std::unique_lock<std::mutex>& lock) {
  const Job job = jobs_.front();
  jobs_.pop_front();
  if (!abandon_ && !error_) {
    // The job has already left the queue, so without this flag waitIdle() would take the hasher
    // for idle in the middle of an update.
    busy_ = true;
    lock.unlock();
    std::exception_ptr failure;
    try {
      hasher_.update({block(job.block), job.size});
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    busy_ = false;
    if (failure) error_ = failure;
  }
  // Returned even when the job was skipped or its hashing failed; otherwise submit() could wait
  // forever for a free block.
  free_.push_back(job.block);
  changed_.notify_all();
}

void FileDownloadWriter::waitIdle(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [&] { return jobs_.empty() && !busy_; });
}

}  // namespace brisel::model
