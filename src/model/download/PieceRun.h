#pragma once

#include "model/store/ModelPin.h"
#include "model/store/ModelSource.h"
#include "model/store/ModelStore.h"
#include "model/download/PieceAssembler.h"
#include "platform/Http.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::model {

// One planned transfer: a whole file, or one piece of a large file.
struct PieceJob {
  ModelPin::File file;
  std::optional<int> piece;           // none for the whole file
  std::int64_t offset = 0;            // first byte within the file
  std::int64_t length = 0;            // byte count
  std::optional<std::string> sha256;  // expected lowercase hex of exactly these bytes; none: unchecked

  friend bool operator==(const PieceJob&, const PieceJob&) = default;
};

// The name of a transfer in the session and the tally: model id, file path and piece index (or "-"),
// joined by line feeds.
std::string transferKey(const std::string& id, const PieceJob& job);

// The byte count of one fetch: bytes complete (`base`) plus what each transfer in flight has received.
class ByteTally {
 public:
  explicit ByteTally(std::int64_t base = 0) : base_(base) {}
  std::int64_t sum() const;
  std::int64_t base() const;
  void set(const std::string& key, std::int64_t bytes);
  // The job under `key` is done: its share moves into the base as `length`.
  void complete(const std::string& key, std::int64_t length);
  // Calls `use` with the sum while no other change can happen, so that reports made from several
  // threads reach the store in the order of the sums.
  void withSum(const std::function<void(std::int64_t)>& use) const;

 private:
  mutable std::mutex lock_;
  std::int64_t base_;
  std::map<std::string, std::int64_t> counts_;
};

// What the piece run needs of the transfer session.
class PieceTransport {
 public:
  using OnBytes = std::function<void(std::int64_t total)>;
  virtual ~PieceTransport() = default;

  // Transfers at once (1 to 16).
  virtual int concurrency() const = 0;
  // The request of a transfer still running under `key`, if any.
  virtual std::optional<platform::HttpRequest> runningRequest(const std::string& key) const = 0;
  // Brings the transfer's bytes into its landing file (a piece's FileDownload::pieceFile, or the
  // file's ".part"), checking their count against `expected`. Returns the SHA-256 (lowercase hex) of
  // the landed bytes when it was computed while they streamed in. Throws DownloadCancelled,
  // DownloadError::offline, or any other error for a failed attempt.
  virtual std::optional<std::string> fetch(const std::string& key, const platform::HttpRequest& request,
                                           std::int64_t expected, OnBytes onBytes, std::stop_token stop) = 0;
};

// Checks a landed whole file (`part`) against its pin and moves it to `dest`; throws when it fails.
using VerifyAndPlace =
    std::function<void(const std::string& id, const ModelPin::File& file, const std::filesystem::path& part,
                       const std::filesystem::path& dest)>;

// Downloads a fetch's planned jobs with a fixed number of transfers at a time, in plan order, each
// from the first of its sources that delivers good bytes. Blocks its caller (a worker of the fetch);
// the store's fields are written on the store's main executor.
class PieceRun {
 public:
  PieceRun(std::shared_ptr<ModelStore> store, PieceTransport& transport, PieceAssembler& assembler,
           VerifyAndPlace verifyAndPlace);

  // Returns when every job has succeeded; throws the first error of any job, after stopping the
  // others. Jobs not yet started are not started. `stop` cancels every transfer (DownloadCancelled).
  void run(const std::vector<PieceJob>& jobs, const std::string& id, const std::filesystem::path& dir,
           const ModelPin& pin, const std::vector<ModelSource>& order, ByteTally& tally,
           std::stop_token stop = {});

  // One job: the running transfer under its key first, then each source of `order`. Throws
  // DownloadCancelled, DownloadError::offline and assembler failures at once; otherwise the error of
  // the last failed attempt, or DownloadError::http(0) when no attempt could be made.
  void transfer(const PieceJob& job, const std::string& id, const std::filesystem::path& dir,
                const ModelPin& pin, const std::vector<ModelSource>& order, ByteTally& tally,
                std::stop_token stop = {});

 private:
  // Posts the tally's current sum to the store.
  void report(const std::string& id, const ByteTally& tally);

  std::weak_ptr<ModelStore> store_;
  platform::MainExecutor& executor_;
  const platform::UserDefaults& defaults_;  // the sources' hosts
  PieceTransport& transport_;
  PieceAssembler& assembler_;
  VerifyAndPlace verifyAndPlace_;
};

}  // namespace brisel::model
