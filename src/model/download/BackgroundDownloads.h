#pragma once

// The one transfer session through which every model file and every piece of a model file comes
// down. A caller names each transfer by its key (model id, file path and piece index or "-", joined
// by line feeds) and calls fetch(); the session streams the body into the transfer's landing file,
// reports the bytes received, checks the size and returns. Partial progress outlives cancellation
// and quitting: the bytes received so far stay beside the landing file together with a small resume
// record (address, byte count, the server's validators), and the next fetch of the same transfer
// asks only for the missing bytes.
//
// The session decides nothing about sources, pieces or digests: the piece run builds the requests
// and keys, and the piece assembler merges landed pieces into their file.
//
// Files of one transfer, all beside its landing file L:
//   L              the finished download (dest + ".part", or dest + ".parts/%03d.bin" for a piece)
//   L.download     the bytes received so far, while the transfer runs or waits to be resumed
//   L.resume       the resume record (JSON) that makes L.download usable by the next fetch
//
// Every operation may be called from any thread; fetch() blocks its caller for the length of the
// transfer, so many transfers run at once from several threads (up to concurrency() per host).

#include "platform/Http.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::model {

class BackgroundDownloads {
 public:
  // Receives the transfer's running total of bytes (not an increment), on the fetching thread:
  // at most once per MiB of growth, when the body is complete, and once more with the landed size.
  using OnBytes = std::function<void(std::int64_t)>;

  struct Options {
    std::filesystem::path root;              // the models root
    std::int64_t maxConnectionsPerHost = 8;  // the program's session uses concurrency()
    std::chrono::milliseconds quitWait{2000};
  };

  // Parallel piece transfers: BRISEL_PIECE_CONCURRENCY clamped to 1...16; 8 when it is unset, empty
  // or not a decimal integer. Read once per process.
  static std::int64_t concurrency();
  // The same rule applied to a given value (nullptr: unset).
  static std::int64_t concurrencyFrom(const char* value);

  explicit BackgroundDownloads(Options options);
  // Transfers must have returned before the session goes away.
  ~BackgroundDownloads();
  BackgroundDownloads(const BackgroundDownloads&) = delete;
  BackgroundDownloads& operator=(const BackgroundDownloads&) = delete;

  // The models root; the model store assigns its own at start-up, before any transfer.
  std::filesystem::path root() const;
  void setRoot(std::filesystem::path root);

  // Whether transfers that survived from earlier are known. Always true here: transfers end with
  // the process, and only resume records carry them across launches.
  bool listed() const;
  void ready() const;

  // Downloads one transfer into its landing file and returns once it is there with exactly
  // `expected` bytes. A key without a landing file returns at once with nothing transferred; a
  // landing file that already has `expected` bytes returns after onBytes(expected) without a
  // request. A request with a "Range" header must be answered 206, any other 200 or 206.
  //
  // Throws DownloadCancelled when `stop` fires or the transfer is paused, discarded or stopped for
  // quitting (resume data is kept except for a discard); DownloadError::offline when the connection
  // could not be made or was lost; DownloadError::http(status) for an unacceptable status;
  // DownloadError::sizeMismatch when the body has another size than `expected` (the landing file is
  // then deleted); DownloadError::noSpace when the volume fills up; platform::FileError or
  // std::filesystem::filesystem_error when the landing folder or file cannot be written;
  // platform::HttpError for any other failure to get a response.
  //
  // A second fetch of a key whose transfer still runs with the same URL waits for that transfer
  // (its onBytes first gets the bytes received so far and then the progress); with another URL the
  // running transfer is cancelled and a new one starts.
  //
  // Returns the SHA-256 (lowercase hex) of the landed bytes, computed while they streamed in (any
  // resumed prefix is hashed first), or none when nothing was transferred by this call.
  std::optional<std::string> fetch(const std::string& key, const platform::HttpRequest& request,
                                   std::int64_t expected, OnBytes onBytes, std::stop_token stop = {});

  // The request of the transfer running under `key`, if any.
  std::optional<platform::HttpRequest> runningRequest(const std::string& key) const;
  // The keys of the transfers running now.
  std::vector<std::string> runningKeys() const;

  // Stops the key's transfer and keeps its resume data.
  void pause(const std::string& key);
  // Stops every transfer of the model, without resume data.
  void discard(const std::string& model);
  // Stops every transfer, keeping resume data, and waits until each has written it, at most
  // Options::quitWait (2.0 s for the program's session).
  void saveForQuit();

  // The landing file of a key, or none when the key is not three lines or names a path that would
  // leave the models root.
  std::optional<std::filesystem::path> landing(const std::string& key) const;

  // `dest` + ".parts" / the index formatted with "%03d.bin".
  static std::filesystem::path pieceFile(const std::filesystem::path& dest, std::int64_t index);
  // The file's size, or -1 when it cannot be read.
  static std::int64_t size(const std::filesystem::path& path);

 private:
  struct Transfer;
  enum class StopReason { none, pause, discard, quit };

  void run(const std::shared_ptr<Transfer>& transfer, std::stop_token stop);
  void transferBody(Transfer& transfer, std::int64_t expected);
  void stopTransfer(const std::shared_ptr<Transfer>& transfer, StopReason reason);
  void waitDone(const std::shared_ptr<Transfer>& transfer, std::stop_token stop);
  void progress(Transfer& transfer, std::int64_t total);

  Options options_;
  platform::HttpSession http_;
  mutable std::mutex lock_;
  std::condition_variable_any changed_;
  std::map<std::string, std::shared_ptr<Transfer>> running_;
};

}  // namespace brisel::model
