/*
 * Downloads model files, whole or in pieces, and lets an interrupted transfer continue later.
 * fetch() finds the landing file from a three-line key, then joins a running transfer for the same
 * address or starts one on the calling thread through run() and transferBody(). Bytes go into a
 * ".download" sibling that is renamed to the landing name once closed and hashed, while a
 * ".resume" sibling keeps what the next attempt needs. The map of running transfers and the
 * guarded fields of each transfer share one lock, and a condition variable announces that a
 * transfer has ended. Stopping is a request: the reason is stored first, and the transferring
 * thread reads it to decide whether the partial file is kept.
 */
#include "model/download/BackgroundDownloads.h"

#include "core/json/JsonCoding.h"
#include "model/download/DownloadError.h"
#include "model/download/FileDownloadWriter.h"
#include "platform/AtomicFile.h"
#include "platform/crypto/Digest.h"
#include "platform/Log.h"
#include "platform/Hex.h"
#include "platform/Text.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace brisel::model {
namespace {

namespace fs = std::filesystem;

// The number of new bytes that triggers the next progress report.
constexpr std::int64_t kMiB = 1'048'576;

const platform::Log& log() {
  static const platform::Log instance("model-download");
  return instance;
}

// An optional sign, then decimal digits only, within 64 bits.
std::optional<std::int64_t> parseDecimal(std::string_view text) {
  std::string_view digits = text;
  std::string_view unsigned_ = text;
  if (!text.empty() && text.front() == '+') {
    digits.remove_prefix(1);  // from_chars takes no "+"
    unsigned_.remove_prefix(1);
  } else if (!text.empty() && text.front() == '-') {
    unsigned_.remove_prefix(1);
  }
  // The check runs on the text without its sign, so "+-5" is refused even though from_chars would
  // accept the "-5" left after the plus. A lone sign or an empty text is refused too.
  if (unsigned_.empty() ||
      !std::all_of(unsigned_.begin(), unsigned_.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // A number beyond 64 bits ends here with an error and reads as none.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// Keeps empty lines, so a key ending in a line break still has a last, empty line: "a\nb\n" gives
// three. The result is never empty.
std::vector<std::string> splitLines(const std::string& key) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const auto end = key.find('\n', start);
    lines.push_back(key.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// A relative path that stays below the folder it is appended to: no leading "/", no empty, "." or
// ".." step. Model ids and file paths come from hub listings, which we do not control.
bool staysBelow(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  // The bound includes the end of the path, so a trailing "/" yields one more, empty step and the
  // path is refused.
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const auto step = path.substr(start, end - start);
    if (step.empty() || step == "." || step == "..") return false;
    start = end + 1;
  }
  return true;
}

// Appends to the whole file name and keeps its extension: "a.bin" with ".part" becomes
// "a.bin.part" in the same folder.
fs::path withSuffix(const fs::path& path, std::string_view suffix) {
  return path.parent_path() / (path.filename().string() + std::string(suffix));
}

// Keys contain line breaks; this keeps a log message on one line.
std::string printable(std::string key) {
  std::replace(key.begin(), key.end(), '\n', ' ');
  return key;
}

bool hasHeader(const platform::HttpRequest& request, std::string_view name) {
  return std::any_of(request.headers.begin(), request.headers.end(), [&](const platform::HttpHeader& h) {
    return platform::equalsIgnoringAsciiCase(h.name, name);
  });
}

// Counts the blocks open to ordinary users, not those reserved for the system. 0 when the file
// system cannot be asked.
std::int64_t freeBytes(const fs::path& folder) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return 0;
  return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

// What lets the next fetch of a transfer continue where this one stopped. The bytes themselves are
// in the landing file's ".download" sibling.
struct ResumeRecord {
  std::string url;
  std::int64_t received = 0;
  std::optional<std::string> etag;
  std::optional<std::string> lastModified;

  // If-Range needs a strong entity tag or a date; without either, a changed file could not be told.
  std::optional<std::string> validator() const {
    if (etag && !etag->starts_with("W/")) return etag;
    return lastModified;
  }
};

// A missing file, broken JSON or a field of the wrong type all read as no record, which makes the
// transfer start from the first byte.
std::optional<ResumeRecord> readResume(const fs::path& path) {
  try {
    const auto text = platform::readFile(path);
    if (!text) return std::nullopt;
    const auto json = core::Json::parse(*text);
    ResumeRecord record;
    record.url = json.at("url").get<std::string>();
    record.received = json.at("received").get<std::int64_t>();
    if (json.contains("etag")) record.etag = json.at("etag").get<std::string>();
    if (json.contains("lastModified")) record.lastModified = json.at("lastModified").get<std::string>();
    return record;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void writeResume(const fs::path& path, const ResumeRecord& record) {
  core::Json json{{"url", record.url}, {"received", record.received}};
  if (record.etag) json["etag"] = *record.etag;
  if (record.lastModified) json["lastModified"] = *record.lastModified;
  try {
    platform::writeFileAtomically(path, json.dump());
  } catch (const std::exception&) {
    // Without the record the next fetch simply starts over.
  }
}

// "bytes 100-199/1000" → 100.
std::optional<std::int64_t> contentRangeStart(const std::optional<std::string>& value) {
  if (!value || !value->starts_with("bytes ")) return std::nullopt;
  const auto dash = value->find('-', 6);
  if (dash == std::string::npos) return std::nullopt;
  return parseDecimal(std::string_view(*value).substr(6, dash - 6));
}

// A header missing on either side is no contradiction; only two different values show that the
// file changed.
bool agrees(const std::optional<std::string>& saved, const std::optional<std::string>& now) {
  return !saved || !now || *saved == *now;
}

// A connection that could not be made or broke off: the machine is (for now) offline.
bool lostConnection(const platform::HttpError& error) {
  if (error.kind() == platform::HttpError::Kind::cannotConnect) return true;
  if (error.kind() != platform::HttpError::Kind::transport) return false;
  switch (error.curlCode()) {
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace {

// Feeds the first `length` bytes of a file to `hasher`; false when they cannot all be read.
bool hashPrefix(const fs::path& path, std::int64_t length, platform::Sha256& hasher) {
  // Used before a resumed body is appended, so that the digest also covers bytes written by an
  // earlier attempt. A file shorter than `length` gives false.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<std::uint8_t> buffer(std::size_t{8} << 20);
  std::int64_t left = length;
  while (left > 0) {
    const auto n = ::read(
        fd, buffer.data(),
        static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size()))));
    // A read interrupted by a signal has moved no bytes and is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    hasher.update(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
    left -= n;
  }
  ::close(fd);
  return left == 0;
}

}  // namespace

// One running download, shared by the thread that runs it, the callers attached to it and whoever
// stops it. It can outlive its entry in running_: stopping removes the entry at once, while the
// thread still has to finish its files and set `done`.
struct BackgroundDownloads::Transfer {
  std::string key;
  platform::HttpRequest request;
  fs::path landing;
  std::int64_t expected = 0;
  std::stop_source stop;
  // Atomic because an attaching fetch() reads it while the transferring thread writes it.
  std::atomic<std::int64_t> received{0};
  std::int64_t reported = 0;  // touched only by the thread running the transfer

  // Guarded by the session's lock.
  StopReason reason = StopReason::none;
  OnBytes onBytes;
  // Set by run() once the transfer's file work has ended; waiters may rely on the files being left
  // alone from then on.
  bool done = false;
  // Kept so that attached callers can throw the same failure as the caller that ran the transfer.
  std::exception_ptr error;
  // Shared by the transfers that one saveForQuit() stops; each takes one off when it ends. Null
  // otherwise.
  std::shared_ptr<std::int64_t> quitCountdown;
  std::optional<std::string> digest;  // of the landed bytes, once they are there
};

// Unset, empty or unreadable text gives 8, and a number is held within 1 to 16: "0" gives 1, "40"
// gives 16, "many" gives 8.
std::int64_t BackgroundDownloads::concurrencyFrom(const char* value) {
  if (value == nullptr || *value == '\0') return 8;
  const auto parsed = parseDecimal(value);
  if (!parsed) return 8;
  return std::clamp<std::int64_t>(*parsed, 1, 16);
}

std::int64_t BackgroundDownloads::concurrency() {
  // Read once, on the first call; a later change of the environment has no effect on the running
  // program.
  static const std::int64_t value = concurrencyFrom(std::getenv("BRISEL_PIECE_CONCURRENCY"));
  return value;
}

// http_ takes its limit from options_, not from the moved-from parameter, so options_ has to be
// initialised before it.
BackgroundDownloads::BackgroundDownloads(Options options)
    : options_(std::move(options)),
      http_(platform::HttpSession::Options{.maxConnectionsPerHost =
                                               static_cast<int>(options_.maxConnectionsPerHost)}) {
  log().info("transfer session up, 0 transfer(s) still running");
}

BackgroundDownloads::~BackgroundDownloads() = default;

fs::path BackgroundDownloads::root() const {
  std::lock_guard lock(lock_);
  return options_.root;
}

// Affects later fetches only, since a transfer keeps the landing path it was started with.
void BackgroundDownloads::setRoot(fs::path root) {
  std::lock_guard lock(lock_);
  options_.root = std::move(root);
}

bool BackgroundDownloads::listed() const { return true; }

void BackgroundDownloads::ready() const {}

// The key's lines are the model id, the file's path and the piece. With piece "7", "o/m" and
// "w.bin" land in root/o/m/w.bin.parts/007.bin; with a third line that is no number, in
// root/o/m/w.bin.part. None for a key without exactly three lines or with a path that would leave
// the root. It takes the lock through root(), so call it without holding the lock.
std::optional<fs::path> BackgroundDownloads::landing(const std::string& key) const {
  const auto lines = splitLines(key);
  if (lines.size() != 3 || !staysBelow(lines[0]) || !staysBelow(lines[1])) return std::nullopt;
  const fs::path dest = root() / lines[0] / lines[1];
  if (const auto piece = parseDecimal(lines[2])) return pieceFile(dest, *piece);
  return withSuffix(dest, ".part");
}

fs::path BackgroundDownloads::pieceFile(const fs::path& dest, std::int64_t index) {
  char name[32];
  // Pads to at least three digits; a larger index such as 1234 keeps all its digits.
  std::snprintf(name, sizeof name, "%03lld.bin", static_cast<long long>(index));
  return withSuffix(dest, ".parts") / name;
}

// -1 when the file cannot be examined, which differs from the size of an empty file.
std::int64_t BackgroundDownloads::size(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

std::optional<platform::HttpRequest> BackgroundDownloads::runningRequest(const std::string& key) const {
  std::lock_guard lock(lock_);
  const auto found = running_.find(key);
  if (found == running_.end()) return std::nullopt;
  return found->second->request;
}

std::vector<std::string> BackgroundDownloads::runningKeys() const {
  std::lock_guard lock(lock_);
  std::vector<std::string> keys;
  for (const auto& [key, transfer] : running_) keys.push_back(key);
  return keys;
}

void BackgroundDownloads::stopTransfer(const std::shared_ptr<Transfer>& transfer, StopReason reason) {
  {
    std::lock_guard lock(lock_);
    // A discard drops resume data even when a pause came first.
    if (transfer->reason == StopReason::none || reason == StopReason::discard) transfer->reason = reason;
    const auto found = running_.find(transfer->key);
    // The key may already belong to a newer transfer, whose entry must stay.
    if (found != running_.end() && found->second == transfer) running_.erase(found);
  }
  // Requested after the lock is released, because request_stop() runs registered stop callbacks on
  // this thread before it returns.
  transfer->stop.request_stop();
}

void BackgroundDownloads::pause(const std::string& key) {
  std::shared_ptr<Transfer> transfer;
  {
    std::lock_guard lock(lock_);
    const auto found = running_.find(key);
    if (found == running_.end()) return;
    transfer = found->second;
  }
  stopTransfer(transfer, StopReason::pause);
}

// The line break in the prefix ends the model id, so discarding "o/m" leaves "o/m2" alone. Matches
// are collected first because stopTransfer() takes the lock itself and erases from the map being
// walked.
void BackgroundDownloads::discard(const std::string& model) {
  const std::string prefix = model + "\n";
  std::vector<std::shared_ptr<Transfer>> doomed;
  {
    std::lock_guard lock(lock_);
    for (const auto& [key, transfer] : running_) {
      if (key.starts_with(prefix)) doomed.push_back(transfer);
    }
  }
  for (const auto& transfer : doomed) stopTransfer(transfer, StopReason::discard);
}

// Stops the running transfers and waits, at most for quitWait, until they have saved their resume
// data. With three running the countdown starts at 3, run() lowers it as each one ends, and the
// wait is over at 0.
void BackgroundDownloads::saveForQuit() {
  std::vector<std::shared_ptr<Transfer>> stopping;
  // Held by shared pointer because a transfer that ends after the wait timed out still counts it
  // down.
  auto countdown = std::make_shared<std::int64_t>(0);
  {
    std::lock_guard lock(lock_);
    if (running_.empty()) return;
    for (const auto& [key, transfer] : running_) {
      // An earlier reason stays, so a discarded transfer does not save resume data just because
      // the program quits.
      if (transfer->reason == StopReason::none) transfer->reason = StopReason::quit;
      transfer->quitCountdown = countdown;
      ++*countdown;
      stopping.push_back(transfer);
    }
    running_.clear();
  }
  for (const auto& transfer : stopping) transfer->stop.request_stop();
  std::unique_lock lock(lock_);
  changed_.wait_for(lock, options_.quitWait, [&] { return *countdown <= 0; });
}

// When the waiting caller gives up, the shared transfer is paused, also for the caller that runs
// it. The second wait ignores the stop request, so this returns only after the transfer has ended.
void BackgroundDownloads::waitDone(const std::shared_ptr<Transfer>& transfer, std::stop_token stop) {
  std::unique_lock lock(lock_);
  if (!changed_.wait(lock, stop, [&] { return transfer->done; })) {
    // stopTransfer() takes the same lock, so it has to be free during the call.
    lock.unlock();
    stopTransfer(transfer, StopReason::pause);
    lock.lock();
    changed_.wait(lock, [&] { return transfer->done; });
  }
}

std::optional<std::string> BackgroundDownloads::fetch(const std::string& key,
                                                      const platform::HttpRequest& request,
                                                      std::int64_t expected, OnBytes onBytes,
                                                      std::stop_token stop) {
  ready();
  const auto landingFile = landing(key);
  if (!landingFile) return std::nullopt;
  // A file of the expected size counts as landed and is not fetched again. No digest is returned
  // because nothing was read; a caller that needs one has to hash the file.
  if (size(*landingFile) == expected) {
    if (onBytes) onBytes(expected);
    return std::nullopt;
  }

  std::shared_ptr<Transfer> attached;
  std::shared_ptr<Transfer> replaced;
  std::shared_ptr<Transfer> fresh;
  std::optional<std::string> digest;
  std::int64_t already = 0;
  {
    std::lock_guard lock(lock_);
    if (const auto found = running_.find(key); found != running_.end()) {
      // The same address joins the running transfer; a different one replaces it, and its reason
      // becomes discard so that it leaves no resume record for the old address.
      if (found->second->request.url == request.url) {
        attached = found->second;
        already = attached->received.load();
      } else {
        replaced = found->second;
        replaced->reason = StopReason::discard;
        running_.erase(found);
      }
    }
    if (!attached) {
      // Registered under the same lock as the lookup, so two simultaneous fetches of one key
      // cannot both find it free.
      fresh = std::make_shared<Transfer>();
      fresh->key = key;
      fresh->request = request;
      fresh->landing = *landingFile;
      fresh->expected = expected;
      fresh->onBytes = std::move(onBytes);
      running_[key] = fresh;
    }
  }

  if (attached) {
    // The bytes so far first, then the transfer's own reports; never two calls at once.
    if (onBytes) onBytes(already);
    {
      std::lock_guard lock(lock_);
      attached->onBytes = std::move(onBytes);
    }
    waitDone(attached, stop);
    std::exception_ptr error;
    {
      std::lock_guard lock(lock_);
      error = attached->error;
    }
    // The waiting caller fails just as the one running the transfer does.
    if (error) std::rethrow_exception(error);
    std::lock_guard lock(lock_);
    digest = attached->digest;
  } else {
    if (replaced) {
      // The old transfer writes the same files; it must be gone before this one starts.
      replaced->stop.request_stop();
      std::unique_lock lock(lock_);
      changed_.wait(lock, [&] { return replaced->done; });
    }
    run(fresh, stop);
    std::lock_guard lock(lock_);
    digest = fresh->digest;
  }

  // Catches a body that ended too short, which transferBody() does not check. The wrong file is
  // removed so that it cannot be taken for a finished one.
  if (size(*landingFile) == expected) return digest;
  std::error_code ignored;
  fs::remove(*landingFile, ignored);
  const auto lines = splitLines(key);
  // Names the piece when there is one, as in "w.bin piece 4", otherwise just the file.
  throw DownloadError::sizeMismatch(parseDecimal(lines[2]) ? lines[1] + " piece " + lines[2] : lines[1]);
}

// Runs the transfer on the calling thread and publishes its end. The stop callback lives in an
// inner block: leaving it waits for a callback still in progress, so the caller's token can no
// longer reach the transfer once `done` is set.
void BackgroundDownloads::run(const std::shared_ptr<Transfer>& transfer, std::stop_token stop) {
  std::exception_ptr error;
  {
    // The caller giving up pauses the transfer, keeping what arrived.
    std::stop_callback onCallerStop(stop, [this, transfer] { stopTransfer(transfer, StopReason::pause); });
    try {
      transferBody(*transfer, transfer->expected);
    } catch (...) {
      error = std::current_exception();
    }
  }
  {
    std::lock_guard lock(lock_);
    // Set together with the error under the lock, so a waiter that sees `done` also sees the
    // outcome.
    transfer->done = true;
    transfer->error = error;
    // Lets go of whatever the callback holds, as the transfer object may live on with its waiters.
    transfer->onBytes = nullptr;
    if (transfer->quitCountdown) --*transfer->quitCountdown;
    const auto found = running_.find(transfer->key);
    if (found != running_.end() && found->second == transfer) running_.erase(found);
  }
  changed_.notify_all();
  if (error) std::rethrow_exception(error);
}

void BackgroundDownloads::progress(Transfer& transfer, std::int64_t total) {
  OnBytes callback;
  {
    std::lock_guard lock(lock_);
    // Copied under the lock and called outside it, so the callback may use this object without
    // blocking on itself.
    callback = transfer.onBytes;
  }
  if (callback) callback(total);
}

// Makes one attempt, and a second from the first byte only when the server's file no longer fits
// the resume data. On success the landing file is in place and the digest stored; otherwise it
// throws, and resume data is left only where the rules below allow it.
void BackgroundDownloads::transferBody(Transfer& transfer, std::int64_t expected) {
  const fs::path& landingFile = transfer.landing;
  const fs::path partial = withSuffix(landingFile, ".download");
  const fs::path resumeFile = withSuffix(landingFile, ".resume");
  std::error_code ignored;

  fs::create_directories(landingFile.parent_path());

  // A resume record is used once: read, then deleted. A ranged request never resumes (its range is
  // the caller's), and a record for another address is stale.
  auto resume = readResume(resumeFile);
  fs::remove(resumeFile, ignored);
  const bool ranged = hasHeader(transfer.request, "Range");
  // The partial file must hold at least the recorded bytes, and any beyond them are cut off: with
  // 500 recorded and 620 on disk it is shortened to 500. The cut comes last, so it happens only
  // when every other condition holds.
  if (resume &&
      (ranged || resume->url != transfer.request.url || !resume->validator() || resume->received <= 0 ||
       size(partial) < resume->received || ::truncate(partial.c_str(), resume->received) != 0)) {
    resume.reset();
  }
  fs::remove(landingFile, ignored);

  for (int attempt = 0;; ++attempt) {
    const std::int64_t offset = resume ? resume->received : 0;
    FileDownloadWriter file;
    std::int64_t written = offset;
    std::int64_t start = 0;   // where this response's bytes begin in the file
    std::int64_t total = -1;  // the bytes the finished transfer will hold, when the server says
    long status = 0;
    bool stale = false;
    std::exception_ptr failure;
    // Starting from the saved values lets a connection that fails before any answer write the same
    // record back, with `written` still at the old offset.
    std::optional<std::string> etag = resume ? resume->etag : std::nullopt;
    std::optional<std::string> lastModified = resume ? resume->lastModified : std::nullopt;
    transfer.reported = 0;

    platform::HttpRequest request = transfer.request;
    // A zero timeout is replaced by 24 hours, as a large file may take long.
    if (request.timeout.count() == 0) request.timeout = std::chrono::hours(24);
    // With 500 bytes on disk this asks for "bytes=500-". If-Range makes the server send the whole
    // file with status 200 when it has changed, instead of a tail that would not fit.
    if (offset > 0) {
      request.headers.push_back({"Range", "bytes=" + std::to_string(offset) + "-"});
      request.headers.push_back({"If-Range", *resume->validator()});
    }

    const auto fileFailure = [&](int error) {
      if (error == ENOSPC || error == EDQUOT) {
        // The space still needed counts from what reached the file: with 1000 expected, a start at
        // 200 and 300 flushed, 500 are missing.
        const std::int64_t stored = start + file.flushed();
        return std::make_exception_ptr(
            DownloadError::noSpace(expected - stored, freeBytes(landingFile.parent_path())));
      }
      return std::make_exception_ptr(
          platform::FileError("Couldn't write " + partial.string() + ": " + std::strerror(error)));
    };

    // Decides whether the body may be written and opens the file for it. Returning false aborts
    // the transfer; `stale` asks for a fresh attempt, `failure` carries the error to throw.
    request.onResponse = [&](const platform::HttpResponseHead& head) {
      status = head.status;
      const auto newEtag = head.header("ETag");
      const auto newLastModified = head.header("Last-Modified");
      if (offset > 0) {
        if (status == 206) {
          // The tail is accepted only if it begins exactly at the offset and neither validator
          // contradicts the saved one; otherwise parts of two different files could be joined.
          if (contentRangeStart(head.header("Content-Range")) != offset || !agrees(resume->etag, newEtag) ||
              !agrees(resume->lastModified, newLastModified)) {
            stale = true;
            return false;
          }
          start = offset;
        } else if (status == 416) {
          // The server cannot satisfy the range, so the saved offset does not fit its file.
          stale = true;
          return false;
        } else if (status != 200) {
          failure = std::make_exception_ptr(DownloadError::http(status));
          return false;
        }
        // 200: the server sends the whole file again; start over in place.
      } else if (ranged ? status != 206 : status != 200 && status != 206) {
        // A range set by the caller needs a 206, because a 200 would bring the whole file where
        // one piece was wanted.
        failure = std::make_exception_ptr(DownloadError::http(status));
        return false;
      }
      etag = newEtag;
      lastModified = newLastModified;
      // Drops back to 0 when a resumed request is answered with the whole file, since `start` then
      // stayed 0.
      written = start;
      // The digest covers the whole landed file: the resumed bytes first, then the body as it comes.
      platform::Sha256 hashed;
      if (start > 0 && !hashPrefix(partial, start, hashed)) {
        failure = std::make_exception_ptr(platform::FileError("Couldn't read " + partial.string()));
        return false;
      }
      if (!file.open(partial, start, std::move(hashed))) {
        failure = fileFailure(errno);
        return false;
      }
      if (const auto length = head.header("Content-Length")) {
        // Content-Length covers this response only, so the resumed bytes are added: a start of 200
        // and a length of 800 make 1000.
        if (const auto n = parseDecimal(*length); n && *n >= 0) total = start + *n;
      }
      transfer.received = written;
      return true;
    };
    request.onBody = [&](std::span<const std::uint8_t> bytes) {
      const auto n = static_cast<std::int64_t>(bytes.size());
      // Checked before writing, so the partial file never grows past the expected size.
      if (written + n > expected) {
        // Longer than the caller can use: stop rather than fill the disk.
        const auto lines = splitLines(transfer.key);
        failure = std::make_exception_ptr(
            DownloadError::sizeMismatch(parseDecimal(lines[2]) ? lines[1] + " piece " + lines[2] : lines[1]));
        return false;
      }
      if (const int error = file.write(bytes)) {
        failure = fileFailure(error);
        return false;
      }
      written += n;
      transfer.received = written;
      // Reports after each further mebibyte and at the last byte. Without a stated length `total`
      // is -1 and never matches; the report after the rename then covers the end.
      if (written - transfer.reported >= kMiB || written == total) {
        transfer.reported = written;
        progress(transfer, written);
      }
      return true;
    };

    try {
      http_.send(request, transfer.stop.get_token());
    } catch (const platform::HttpError& error) {
      // The response or body handler refused to go on. The partial file cannot be continued and is
      // removed, unlike after a lost connection.
      if (error.kind() == platform::HttpError::Kind::aborted) {
        file.drop();
        fs::remove(partial, ignored);
        // Only the first attempt can be stale: the second sends no saved offset, so the loop ends
        // there.
        if (stale && attempt == 0) {
          log().info("resume data for " + printable(transfer.key) +
                     " no longer matches the server's file; starting over");
          resume.reset();
          continue;
        }
        if (failure) std::rethrow_exception(failure);
        throw DownloadError::http(status);
      }
      log().info("transfer ended for " + printable(transfer.key) + ": " + error.what());
      StopReason reason;
      {
        // stopTransfer() stores the reason before it requests the stop, so a stopped transfer
        // finds it here.
        std::lock_guard lock(lock_);
        reason = transfer.reason;
      }
      ResumeRecord record{transfer.request.url, written, etag, lastModified};
      // The record may only name bytes that are on the disk.
      if (reason != StopReason::discard && !ranged && written > 0 && record.validator() &&
          (!file.isOpen() || file.sync() == 0)) {
        // Reached only after a successful sync, or when no file was opened and the bytes come from
        // an earlier attempt. Ranged requests, discarded transfers and files without a validator
        // take the other branch and start over next time.
        file.close();
        writeResume(resumeFile, record);
      } else {
        file.drop();
        fs::remove(partial, ignored);
      }
      // A stop on request becomes a cancellation, a lost connection becomes offline, and other
      // HTTP errors pass through unchanged.
      if (error.kind() == platform::HttpError::Kind::cancelled) throw DownloadCancelled();
      if (lostConnection(error)) throw DownloadError::offline();
      throw;
    }

    // Buffered bytes may fail to be written only now, so the file must close without error before
    // it gets its final name.
    if (const int error = file.close()) {
      fs::remove(partial, ignored);
      std::rethrow_exception(fileFailure(error));
    }
    std::string digest;
    try {
      // The digest was built up as bytes arrived, so the file is not read a second time.
      digest = platform::hexEncode(file.finish());
    } catch (...) {
      fs::remove(partial, ignored);
      throw;
    }
    // Both names are in the same folder, so the landing file appears in one step and never half
    // written.
    fs::rename(partial, landingFile);
    {
      // Attached callers read the digest from other threads under this lock.
      std::lock_guard lock(lock_);
      transfer.digest = digest;
    }
    // The closing report gives the size on disk, also when the last bytes fell short of a further
    // mebibyte.
    progress(transfer, size(landingFile));
    return;
  }
}

}  // namespace brisel::model
