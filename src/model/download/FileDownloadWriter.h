#pragma once

// The file a transfer streams into, with the SHA-256 of everything that reached it.
//
// The HTTP layer hands over a few KiB at a time; those are gathered into blocks, and each block is
// written with one system call and then hashed on a helper thread while the next block fills.
// Receiving and writing stay on the caller's thread, so the three overlap and a transfer runs at
// the pace of its slowest step (hashing, on a processor without SHA instructions) rather than at
// the pace of all three in turn. A small ring of blocks bounds the memory: when every block waits
// for the hasher, write() waits for one to come back.
//
// The digest covers exactly the bytes that write(2) accepted, in file order, after the hash state
// handed to open() (the resumed prefix, say). A block whose write fails is never hashed.
//
// One thread drives a writer (open, write, flush, sync, close, drop, finish); the hasher thread is
// its own business and is always joined before the writer goes away.

#include "platform/crypto/Digest.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace brisel::model {

class FileDownloadWriter {
 public:
  // Measured on loopback with eight transfers at once: blocks that stay in the core's cache between
  // the copy in, the write and the hash beat larger ones, and eight keep the hasher fed.
  static constexpr std::size_t kBlockSize = std::size_t{256} << 10;
  static constexpr std::size_t kBlocks = 8;

  // `blockSize` bytes per write, `blocks` (at least 2) blocks in the ring.
  explicit FileDownloadWriter(std::size_t blockSize = kBlockSize, std::size_t blocks = kBlocks);
  // Closes the file (writing what is buffered) and stops the hasher.
  ~FileDownloadWriter();
  FileDownloadWriter(const FileDownloadWriter&) = delete;
  FileDownloadWriter& operator=(const FileDownloadWriter&) = delete;

  // Opens `path` for writing at `offset`, truncating it when `offset` is 0, and starts a new digest
  // from `hashed` (the state after the bytes before `offset`). A file still open is closed first.
  // False (with errno set) when the file cannot be opened or positioned.
  bool open(const std::filesystem::path& path, std::int64_t offset, platform::Sha256 hashed = {});
  // Buffers the bytes, writing out every block that fills; 0 on success, else errno (the block that
  // failed is discarded).
  int write(std::span<const std::uint8_t> bytes);
  // Writes out what is buffered; 0 on success, else errno.
  int flush();
  bool isOpen() const { return fd_ >= 0; }
  // Bytes that reached the file since open().
  std::int64_t flushed() const { return flushed_; }
  // Flushes and syncs; 0 on success, else errno.
  int sync();
  // Flushes and closes; 0 on success, else errno.
  int close();
  // Closes without writing what is still buffered; the digest is abandoned.
  void drop();

  // Waits for the hasher and returns the SHA-256 of the bytes that reached the file since open(),
  // after the state given to open(). Call once, after close() returned 0. Throws what hashing threw,
  // and std::logic_error after drop() or without open().
  platform::Digest32 finish();

 private:
  struct Job {
    std::size_t block;
    std::size_t size;
  };

  int writeOut(std::span<const std::uint8_t> bytes);
  // Hands the filled block to the hasher and takes a free one (waiting for it when none is).
  void submit();
  void hashLoop();
  // Takes the first job and hashes it with the lock released; called with the lock held.
  void hashOne(std::unique_lock<std::mutex>& lock);
  // Waits until the hasher has taken and finished every job handed to it.
  void waitIdle(std::unique_lock<std::mutex>& lock);
  std::uint8_t* block(std::size_t index) const { return memory_.get() + index * blockSize_; }

  std::size_t blockSize_;
  std::size_t blockCount_;
  std::unique_ptr<std::uint8_t[]> memory_;  // blockCount_ blocks of blockSize_, allocated by the first open()
  std::size_t current_ = 0;                 // index of the block being filled, owned by the writer's thread
  std::size_t filled_ = 0;
  int fd_ = -1;
  std::int64_t flushed_ = 0;
  bool hashing_ = false;  // a digest is under way: open() ran and drop()/finish() did not

  // Shared with the hasher thread, under mutex_.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  std::vector<std::size_t> free_;
  bool busy_ = false;     // the hasher works on a job outside the lock
  bool abandon_ = false;  // skip queued jobs: their digest is not wanted
  bool quit_ = false;
  std::exception_ptr error_;
  platform::Sha256 hasher_;
  std::thread thread_;  // started with the first block handed over
};

}  // namespace brisel::model
