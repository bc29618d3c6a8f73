/*
 * Runs planned download jobs on a small pool of threads and posts progress to the store. run hands
 * jobs to its workers, and transfer takes one job through its possible requests until one delivers
 * bytes that pass the check. The threads share a ByteTally, whose total goes to the store's
 * executor after each change. The first error stops the whole group and is rethrown to the caller
 * once the threads have joined.
 */
#include "model/download/PieceRun.h"

#include "model/download/DownloadError.h"
#include "model/download/FileDownload.h"
#include "platform/Log.h"

#include <deque>
#include <exception>
#include <thread>

namespace brisel::model {

namespace {

const platform::Log& log() {
  static const platform::Log instance("model-download");
  return instance;
}

// Transfer keys contain line feeds, which would split a log entry over several lines.
std::string oneLine(std::string key) {
  for (char& c : key) {
    if (c == '\n') c = ' ';
  }
  return key;
}

}  // namespace

std::string transferKey(const std::string& id, const PieceJob& job) {
  return id + "\n" + job.file.path + "\n" + (job.piece ? std::to_string(*job.piece) : std::string("-"));
}

std::int64_t ByteTally::sum() const {
  std::lock_guard lock(lock_);
  std::int64_t total = base_;
  for (const auto& [key, bytes] : counts_) total += bytes;
  return total;
}

std::int64_t ByteTally::base() const {
  std::lock_guard lock(lock_);
  return base_;
}

void ByteTally::set(const std::string& key, std::int64_t bytes) {
  std::lock_guard lock(lock_);
  counts_[key] = bytes;
}

// Erasing the share and raising the base under one lock keeps a reader from counting the job twice
// or not at all. With base 100 and shares 20 and 50, completing the second with length 50 gives
// base 150 and the same sum of 170.
void ByteTally::complete(const std::string& key, std::int64_t length) {
  std::lock_guard lock(lock_);
  counts_.erase(key);
  base_ += length;
}

// `use` runs with the mutex held, so it must not call back into this tally.
void ByteTally::withSum(const std::function<void(std::int64_t)>& use) const {
  std::lock_guard lock(lock_);
  std::int64_t total = base_;
  for (const auto& [key, bytes] : counts_) total += bytes;
  use(total);
}

PieceRun::PieceRun(std::shared_ptr<ModelStore> store, PieceTransport& transport, PieceAssembler& assembler,
                   VerifyAndPlace verifyAndPlace)
    : store_(store),
      executor_(store->executor()),
      defaults_(store->defaults()),
      transport_(transport),
      assembler_(assembler),
      verifyAndPlace_(std::move(verifyAndPlace)) {}

void PieceRun::report(const std::string& id, const ByteTally& tally) {
  // Posting happens inside withSum, so a smaller, older sum cannot be queued after a newer one.
  // The task holds only a weak pointer and does nothing once the store is gone.
  tally.withSum([&](std::int64_t bytes) {
    executor_.post([store = store_, id, bytes] {
      if (auto alive = store.lock()) alive->report(id, bytes);
    });
  });
}

void PieceRun::run(const std::vector<PieceJob>& jobs, const std::string& id, const std::filesystem::path& dir,
                   const ModelPin& pin, const std::vector<ModelSource>& order, ByteTally& tally,
                   std::stop_token stop) {
  // The workers share one queue: jobs leave it from the front, each once, so they start in plan
  // order and a finished transfer frees its slot for the next one at once.
  std::mutex lock;
  std::size_t next = 0;
  std::exception_ptr firstError;
  // A group of its own lets one failed job stop its siblings without touching the caller's token;
  // the callback passes the caller's stop on to it.
  std::stop_source group;
  std::stop_callback cancelGroup(stop, [&] { group.request_stop(); });

  const auto work = [&] {
    while (true) {
      const PieceJob* job = nullptr;
      {
        std::lock_guard guard(lock);
        if (firstError || group.stop_requested() || next == jobs.size()) return;
        job = &jobs[next++];
      }
      try {
        transfer(*job, id, dir, pin, order, tally, group.get_token());
      } catch (...) {
        std::lock_guard guard(lock);
        // Cancellations that the stop below causes in other workers arrive later and must not
        // replace the real cause.
        if (!firstError) firstError = std::current_exception();
        group.request_stop();  // the other transfers end with a cancellation
        return;
      }
    }
  };

  // At least one worker, but no more than there are jobs: concurrency 4 with 2 jobs starts 2
  // threads, and an empty plan starts none.
  const std::size_t workers =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(1, transport_.concurrency())), jobs.size());
  {
    // Leaving this block joins the threads, which is why firstError and next can be read
    // afterwards without the lock.
    std::vector<std::jthread> threads;
    threads.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) threads.emplace_back(work);
  }
  if (firstError) std::rethrow_exception(firstError);
  // Workers that see a stop between jobs return without an error, so jobs left in the queue are
  // what reveals the cancellation. If all were taken and none failed, the run counts as complete
  // despite a late stop.
  if (stop.stop_requested() && next < jobs.size()) throw DownloadCancelled();
}

void PieceRun::transfer(const PieceJob& job, const std::string& id, const std::filesystem::path& dir,
                        const ModelPin& pin, const std::vector<ModelSource>& order, ByteTally& tally,
                        std::stop_token stop) {
  const std::string key = transferKey(id, job);
  const std::filesystem::path dest = dir / job.file.path;
  std::exception_ptr lastError = std::make_exception_ptr(DownloadError::http(0));

  struct Attempt {
    std::optional<ModelSource> source;  // none: the transfer that was already running
    platform::HttpRequest request;
  };
  std::vector<Attempt> attempts;
  // A transfer already under way goes first, so its progress is used before any source is asked
  // anew.
  if (auto running = transport_.runningRequest(key)) attempts.push_back({std::nullopt, std::move(*running)});
  for (const ModelSource source : order) {
    std::optional<ModelSources::Piece> piece;
    if (job.piece) piece = ModelSources::Piece{*job.piece, job.offset, job.length};
    if (auto request = ModelSources::request(defaults_, source, id, pin.revision, job.file.path, piece)) {
      attempts.push_back({source, std::move(*request)});
    }
  }

  // Takes back the bytes of a failed attempt, or the next one would count on top of them: base 100
  // with 40 received falls from 140 to 100.
  const auto dropShare = [&] {
    tally.set(key, 0);
    report(id, tally);
  };

  for (const auto& attempt : attempts) {
    if (stop.stop_requested()) throw DownloadCancelled();
    const std::string host = ModelSources::hostOf(attempt.request.url);

    std::optional<std::string> streamed;
    try {
      streamed = transport_.fetch(
          key, attempt.request, job.length,
          [&](std::int64_t bytes) {
            tally.set(key, bytes);
            report(id, tally);
          },
          stop);
    } catch (const DownloadCancelled&) {
      throw;
    } catch (const DownloadError& error) {
      if (error.kind() == DownloadError::Kind::offline) throw;  // the download waits for the network
      log().error(oneLine(key) + " from " + host + ": " + error.what());
      lastError = std::current_exception();
      dropShare();
      continue;
    } catch (const std::exception& error) {
      // An error that surfaces after a stop counts as the cancellation, not as a fault of the
      // source.
      if (stop.stop_requested()) throw DownloadCancelled();
      log().error(oneLine(key) + " from " + host + ": " + error.what());
      lastError = std::current_exception();
      dropShare();
      continue;
    }

    if (job.piece) {
      // A file-system failure while merging ends the job: another source would not help.
      if (!assembler_.merge(dest, *job.piece, job.offset, job.length, job.sha256, streamed)) {
        log().error("piece " + std::to_string(*job.piece) + " of " + job.file.path + " from " + host +
                    " failed its hash");
        lastError = std::make_exception_ptr(DownloadError::checksum(job.file.path));
        dropShare();
        continue;
      }
    } else {
      // Here any failure except a cancellation moves on to the next source, unlike a merge, whose
      // exceptions leave transfer.
      try {
        verifyAndPlace_(id, job.file, FileDownload::withExtension(dest, "part"), dest);
      } catch (const DownloadCancelled&) {
        throw;
      } catch (const std::exception&) {
        lastError = std::current_exception();
        dropShare();
        continue;
      }
    }

    tally.complete(key, job.length);
    // A resumed transfer has no known source, so none is recorded.
    if (attempt.source) {
      // A piece names the source now serving the model; a whole file only the first one.
      executor_.post([store = store_, id, source = *attempt.source, replace = job.piece.has_value()] {
        if (auto alive = store.lock()) alive->recordSource(id, source, replace);
      });
    }
    report(id, tally);
    return;
  }
  std::rethrow_exception(lastError);
}

}  // namespace brisel::model
