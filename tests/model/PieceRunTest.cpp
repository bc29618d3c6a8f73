/*
 * Runs PieceRun against local servers that play the mirror and a hub, and checks where each piece
 * came from, what reached the disk, and what the store and the tally counted. A job goes through a
 * PieceTransport into a landing file; pieces are then merged by the assembler, while whole files
 * pass through verifyAndPlace. HttpTransport does the fetching inside the calling worker, and the
 * last test repeats the path over the real transfer session. The store's updates queue on a manual
 * executor, so runs go through runDraining, which empties it meanwhile.
 */
#include "model/download/PieceRun.h"
#include "support/ManualExecutor.h"

#include "model/download/SessionTransport.h"

#include "model/download/DownloadError.h"
#include "model/download/FileDownload.h"
#include "ModelTestSupport.h"
#include "platform/AtomicFile.h"
#include "platform/crypto/Digest.h"
#include "support/TempHome.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <thread>

namespace brisel::model {
namespace {

namespace fs = std::filesystem;
using test::FileServer;
using State = ModelStore::State;

std::string hexDigest(const std::string& bytes) {
  return platform::hexEncode(platform::sha256(platform::asBytes(bytes)));
}

// A plain transfer over the program's HTTP client: streams the body into the landing file while
// hashing it, and checks status and size as the session does.
class HttpTransport final : public PieceTransport {
 public:
  // The client's limit of 16 connections lies above the 8 workers the tests use at most, so the
  // number of transfers seen by a server is set by the run and not by the client.
  HttpTransport(fs::path dir, int concurrency)
      : dir_(std::move(dir)),
        concurrency_(concurrency),
        session_(platform::HttpSession::Options{.maxConnectionsPerHost = 16}) {}
  // Sets how many workers a run uses. Tests pass 1 where the order of the transfers decides the
  // result.
  int concurrency() const override { return concurrency_; }
  // Reports what setRunning stored, so a test can make a transfer look as if it were already in
  // flight. Copies under the lock, because several workers may ask at once.
  std::optional<platform::HttpRequest> runningRequest(const std::string& key) const override {
    std::lock_guard lock(lock_);
    const auto found = running_.find(key);
    if (found == running_.end()) return std::nullopt;
    return found->second;
  }
  // Returns the hex digest of the streamed body. A failure leaves as DownloadCancelled or
  // DownloadError, apart from client errors of other kinds, which pass through as they are.
  std::optional<std::string> fetch(const std::string& key, const platform::HttpRequest& request,
                                   std::int64_t expected, OnBytes onBytes, std::stop_token stop) override {
    // Counted before anything can fail, so a count of 0 proves that no fetch was attempted.
    ++fetches;
    // key: id \n path \n piece
    const auto first = key.find('\n');
    // For "owner/Name\nmodel.safetensors\n2" the breaks are at 10 and 28, which gives the 17
    // characters of the file name and the piece "2".
    const auto second = key.find('\n', first + 1);
    const fs::path dest = dir_ / key.substr(first + 1, second - first - 1);
    const std::string piece = key.substr(second + 1);
    // A whole file is written straight to its "part" file, as there is nothing to merge; a piece
    // gets its numbered file in the "parts" folder.
    const fs::path landing = piece == "-" ? FileDownload::withExtension(dest, "part")
                                          : FileDownload::pieceFile(dest, std::stoi(piece));
    fs::create_directories(landing.parent_path());
    // Truncating matters on a second attempt: bytes left by the source before must not stay behind
    // a shorter body.
    std::ofstream out(landing, std::ios::binary | std::ios::trunc);
    platform::Sha256 hasher;
    std::int64_t got = 0;
    platform::HttpRequest streaming = request;
    streaming.onBody = [&](std::span<const std::uint8_t> bytes) {
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      hasher.update(bytes);
      got += static_cast<std::int64_t>(bytes.size());
      // Passes the running total of this transfer, not the size of the chunk.
      onBytes(got);
      return true;
    };
    long status = 0;
    try {
      status = session_.send(streaming, stop).status;
    } catch (const platform::HttpError& error) {
      // Cancelling and a refused connection get their own types because the run treats them
      // differently: being offline ends a job instead of moving it to the next source.
      if (error.kind() == platform::HttpError::Kind::cancelled) throw DownloadCancelled();
      if (error.kind() == platform::HttpError::Kind::cannotConnect) throw DownloadError::offline();
      throw;
    }
    // Closed before the checks so that buffered bytes are on disk when the caller reads the
    // landing file.
    out.close();
    // The mirror's piece files come with 200, a range of a hub's file with 206.
    if (status != 200 && status != 206) throw DownloadError::http(status);
    // A body of the wrong length is deleted here, so it can never be taken for a landed piece. The
    // error names the piece unless the job is a whole file.
    if (got != expected) {
      fs::remove(landing);
      throw DownloadError::sizeMismatch(dest.filename().string() + (piece == "-" ? "" : " piece " + piece));
    }
    return platform::hexEncode(hasher.finish());
  }

  // Fills the map and starts nothing; fetch does not look at it.
  void setRunning(const std::string& key, platform::HttpRequest request) {
    std::lock_guard lock(lock_);
    running_[key] = std::move(request);
  }
  // Atomic because fetch runs on several workers at a time.
  std::atomic<int> fetches{0};

 private:
  fs::path dir_;
  int concurrency_;
  platform::HttpSession session_;
  mutable std::mutex lock_;
  std::map<std::string, platform::HttpRequest> running_;
};

// Size and digest check, then the move into place.
void verifyAndPlace(const std::string&, const ModelPin::File& file, const fs::path& part,
                    const fs::path& dest) {
  // The size comes first as it needs no reading, so a file of the wrong length is reported as a
  // size mismatch and not as a bad checksum.
  if (FileDownload::size(part) != file.size) throw DownloadError::sizeMismatch(file.path);
  if (FileDownload::sha256(part, 0, std::nullopt) != file.sha256) throw DownloadError::checksum(file.path);
  // The rename is the last step, so the final name appears only once both checks have passed.
  fs::rename(part, dest);
}

const std::string id = "owner/Name";
const std::string revision = "0123456789abcdef0123456789abcdef01234567";
// Shared by weights, plan, pinned and both server handlers, which turn offsets into piece numbers
// with it. They agree on piece borders only as long as they all use this value.
constexpr std::int64_t pieceSize = 1000;

// The content of the test model's large file: piece k is 1000 bytes of the letter 'a' + k (the last
// piece shorter).
std::string weights(int pieces, int lastLength) {
  std::string bytes;
  // weights(3, 500) gives 1000 times 'a', 1000 times 'b' and 500 times 'c', 2500 bytes in all.
  // Different letters give neighbouring pieces different digests, so a piece put in the wrong
  // place is noticed; the letters repeat after 26 pieces.
  for (int k = 0; k < pieces; ++k)
    bytes += std::string(k + 1 == pieces ? lastLength : pieceSize, static_cast<char>('a' + k % 26));
  return bytes;
}

class PieceRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Made for each test, after home and parts exist. The run takes the store as a shared pointer.
    store = std::make_shared<ModelStore>(executor, parts.dependencies(), home.root() / "models");
    dir = store->directory(id);
    fs::create_directories(dir);
  }

  // Serves the weights file on the mirror (piece files) or a hub (ranges of the whole file), with
  // `tamper` changing what a given piece index delivers.
  static FileServer::Handler hub(std::string content,
                                 std::function<void(int piece, httplib::Response&)> tamper = nullptr) {
    // Content and tamper are captured by value, since the handler goes on being called from server
    // threads after this function has returned.
    return [content, tamper](const httplib::Request& request, httplib::Response& response) {
      response.set_content(content, "application/octet-stream");
      // The index comes from the range: one starting at 2000 is piece 2. The body is still the
      // whole file at this point and httplib cuts out the range afterwards, so changing its first
      // byte damages piece 0 and no other.
      if (tamper && !request.ranges.empty())
        tamper(static_cast<int>(request.ranges[0].first / pieceSize), response);
    };
  }
  static FileServer::Handler mirror(std::string content,
                                    std::function<void(int piece, httplib::Response&)> tamper = nullptr) {
    return [content, tamper](const httplib::Request& request, httplib::Response& response) {
      // A path ending in a numbered ".bin" asks for one piece file; other paths get the whole
      // content.
      const auto dot = request.path.rfind(".bin");
      if (dot == std::string::npos) {
        response.set_content(content, "application/octet-stream");
        return;
      }
      // The three characters before ".bin" are the piece number, so "002.bin" gives 2.
      const int k = std::stoi(request.path.substr(dot - 3, 3));
      // substr stops at the end of the content, which makes the last piece shorter: piece 2 of
      // 2500 bytes has 500.
      response.set_content(content.substr(static_cast<std::size_t>(k) * pieceSize, pieceSize),
                           "application/octet-stream");
      // Runs after the body is set, so it can replace the body or the status.
      if (tamper) tamper(k, response);
    };
  }

  // Cuts the file into jobs in rising order. 2500 bytes give offsets 0, 1000 and 2000 with lengths
  // 1000, 1000 and 500. The file must carry piece digests, as they are read without a check; an
  // empty file gives no jobs.
  std::vector<PieceJob> plan(const ModelPin::File& file) const {
    std::vector<PieceJob> jobs;
    for (int k = 0; static_cast<std::int64_t>(k) * pieceSize < file.size; ++k) {
      const std::int64_t offset = k * pieceSize;
      jobs.push_back({file, k, offset, std::min(pieceSize, file.size - offset),
                      (*file.pieces)[static_cast<std::size_t>(k)]});
    }
    return jobs;
  }
  // Builds the pin entry from the content itself, with one digest for the file and one for each
  // piece. The piece list starts as an empty vector, not as nullopt, because the loop appends
  // through the optional.
  static ModelPin::File pinned(const std::string& path, const std::string& content) {
    ModelPin::File file{path, static_cast<std::int64_t>(content.size()), hexDigest(content),
                        std::vector<std::string>{}};
    for (std::size_t at = 0; at < content.size(); at += pieceSize)
      file.pieces->push_back(hexDigest(content.substr(at, pieceSize)));
    return file;
  }

  // Runs on a worker while this thread drains the main executor, as the app's loop would.
  void runDraining(const std::function<void()>& body) {
    // The async policy is required: a deferred call would never report ready, and the loop below
    // would not end.
    auto done = std::async(std::launch::async, body);
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
      // Waits at most 5 ms for a job, so the loop also notices a body that ends without posting
      // one.
      executor.waitForJob(std::chrono::milliseconds(5));
      executor.drain();
    }
    // Picks up jobs posted between the last drain and the end of the body. It comes before get,
    // which rethrows the body's exception, so the store is up to date even after a failure.
    executor.drain();
    done.get();
  }
  // Returns the error so that the test can look at its kind and text. An exception of another type
  // passes through, and a body that succeeds ends in a runtime_error, so neither goes unnoticed.
  template <class E>
  E runFailing(const std::function<void()>& body) {
    try {
      runDraining(body);
    } catch (const E& error) {
      return error;
    }
    throw std::runtime_error("the run did not fail as expected");
  }

  brisel::test::TempHome home;
  test::StoreParts parts;
  support::ManualExecutor executor;
  std::shared_ptr<ModelStore> store;
  fs::path dir;
  // Separate from the assembler in parts, which the store was given; runs and checks in these
  // tests use this one.
  PieceAssembler assembler;
  // The file list is empty because the tests hand their jobs to the run directly.
  const ModelPin pin{revision, pieceSize, {}};
};

// The format that HttpTransport::fetch takes apart again, with "-" in place of the piece number
// for a whole file.
TEST_F(PieceRunTest, KeysNameModelFileAndPiece) {
  const ModelPin::File file{"model.safetensors", 1, "", std::nullopt};
  EXPECT_EQ(transferKey("owner/name", {file, 7, 0, 1, std::nullopt}), "owner/name\nmodel.safetensors\n7");
  EXPECT_EQ(transferKey("owner/name", {file, std::nullopt, 0, 1, std::nullopt}),
            "owner/name\nmodel.safetensors\n-");
}

TEST_F(PieceRunTest, NeverMoreTransfersThanWorkersAndJobsStartInPlanOrder) {
  // The wave is the smaller of the two numbers: 8 of 20 jobs with 8 workers, all 3 jobs when there
  // are more workers than jobs, and 1 with a single worker.
  for (const auto& [jobCount, workers] : std::vector<std::pair<int, int>>{{20, 8}, {3, 8}, {5, 1}}) {
    SCOPED_TRACE(jobCount);
    const std::string content = weights(jobCount, 400);
    // The server holds the first requests until as many as the run may have are in flight: then the
    // peak is exact, and the first wave can only be the front of the plan.
    const int wave = std::min(jobCount, workers);
    std::mutex waveLock;
    std::condition_variable waveFull;
    int inFlight = 0, peak = 0;
    // Stays true once set, so requests after the first wave are not held.
    bool released = false;
    std::vector<int> started;
    FileServer server([&](const httplib::Request& request, httplib::Response& response) {
      {
        std::unique_lock lock(waveLock);
        peak = std::max(peak, ++inFlight);
        // The path ends in seven characters such as "002.bin", whose first three are the piece
        // number.
        started.push_back(std::stoi(request.path.substr(request.path.size() - 7, 3)));
        if (inFlight >= wave) released = true;
        waveFull.notify_all();
        // Waiting gives up the lock, which lets the other requests of the wave in. The limit of 5
        // seconds turns a run with too few transfers into a wrong peak instead of a test that
        // hangs.
        waveFull.wait_for(lock, std::chrono::seconds(5), [&] { return released; });
      }
      // Sleeps outside the lock, so that a transfer beyond the allowed number would overlap and
      // raise the peak.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      mirror(content)(request, response);
      std::lock_guard lock(waveLock);
      // Counted down before the response goes out. A worker asks for its next piece only after
      // that, so its two requests are never counted together.
      --inFlight;
    });
    // Nothing is expected to listen on port 1, so a request that strayed to another source would
    // fail.
    test::useHosts(parts.defaults, server.origin(), "http://127.0.0.1:1", "http://127.0.0.1:1");
    HttpTransport transport(dir, workers);
    PieceRun run(store, transport, assembler, verifyAndPlace);
    // The job count in the name gives each round its own partial file and record in the shared
    // model folder.
    const auto file = pinned("w" + std::to_string(jobCount) + ".safetensors", content);
    ByteTally tally;
    // Progress moves the state only while it is a downloading one, and it needs the total set on
    // the next line; without both, the final state of 1 would not be reached.
    store->setState(id, State::downloading(0));
    store->setTotal(id, file.size);
    runDraining([&] { run.run(plan(file), id, dir, pin, {ModelSource::mirror}, tally); });

    EXPECT_EQ(peak, wave);
    EXPECT_EQ(static_cast<int>(started.size()), jobCount);
    // The first `workers` jobs are the first of the plan, and each later one starts in order.
    std::vector<int> firstWave(started.begin(), started.begin() + wave);
    // Requests of the first wave arrive in whatever order the threads run, so what is compared is
    // the set of pieces and not their sequence.
    std::sort(firstWave.begin(), firstWave.end());
    for (int k = 0; k < static_cast<int>(firstWave.size()); ++k) EXPECT_EQ(firstWave[k], k);
    EXPECT_EQ(assembler.merged(dir / file.path).size(), static_cast<std::size_t>(jobCount));
    EXPECT_EQ(platform::readFile(FileDownload::withExtension(dir / file.path, "part")), content);
    EXPECT_EQ(tally.sum(), file.size);
    EXPECT_EQ(store->received().get().at(id), file.size);
    EXPECT_EQ(store->state(id), State::downloading(1));
    EXPECT_EQ(store->source().get().at(id), ModelSource::mirror);
  }
}

TEST_F(PieceRunTest, MissingOrBadPieceIsFetchedFromTheNextSource) {
  const std::string content = weights(3, 500);
  const auto file = pinned("model.safetensors", content);
  struct Case {
    std::string name;
    std::function<void(int, httplib::Response&)> onMirror;
  };
  const Case cases[] = {
      {"404 on the mirror",
       [](int k, httplib::Response& r) {
         if (k == 2) {
           r.status = 404;
           r.body.clear();
         }
       }},
      {"bad digest on the mirror",
       [](int k, httplib::Response& r) {
         // Keeps the length and changes one byte, so the piece passes the size check and is caught
         // by its digest.
         if (k == 2) r.body[0] = '!';
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases use the same file name; this removes the finished partial file and the record of
    // the case before.
    assembler.reset(dir / file.path);
    FileServer mirrorServer(mirror(content, c.onMirror));
    FileServer hubServer(hub(content));
    test::useHosts(parts.defaults, mirrorServer.origin(), hubServer.origin(), "http://127.0.0.1:1");
    HttpTransport transport(dir, 1);  // one at a time: piece 2 is the last transfer
    PieceRun run(store, transport, assembler, verifyAndPlace);
    ByteTally tally;
    std::vector<std::int64_t> reports;
    const auto connection =
        store->received().connect([&](const auto& received) { reports.push_back(received.at(id)); });
    runDraining([&] {
      run.run(plan(file), id, dir, pin, {ModelSource::mirror, ModelSource::huggingface}, tally);
    });
    // The observer writes to a vector local to this loop round, while the store lives on, so it
    // has to be disconnected before the round ends.
    store->received().disconnect(connection);

    EXPECT_EQ(platform::readFile(FileDownload::withExtension(dir / file.path, "part")), content);
    ASSERT_EQ(hubServer.seen().size(), 1u);
    // Piece 2 starts at 2000 and has 500 bytes; the end of an HTTP range is inclusive, hence 2499.
    EXPECT_EQ(hubServer.seen()[0].range, "bytes=2000-2499");
    // For pieces the source named is the one that served last, here the hub with piece 2.
    EXPECT_EQ(store->source().get().at(id), ModelSource::huggingface);
    // Bytes thrown away never stay counted: the tally drops back to the completed piece.
    if (c.name == "bad digest on the mirror") {
      // The bad piece first brings the count to 2000 + 500 = 2500. The search for 2000 starts from
      // there, so the 2000 seen before piece 2 began does not satisfy it.
      const auto full = std::find(reports.begin(), reports.end(), 2500);
      ASSERT_NE(full, reports.end());
      EXPECT_NE(std::find(full, reports.end(), 2000), reports.end());
    }
    EXPECT_EQ(reports.back(), file.size);
  }
}

TEST_F(PieceRunTest, FailuresEndTheTransfer) {
  const std::string content = weights(2, 1000);
  const auto file = pinned("model.safetensors", content);
  const PieceJob piece0 = plan(file)[0];

  {
    SCOPED_TRACE("every source delivers a bad piece");
    const auto bad = [](int, httplib::Response& r) { r.body[0] = '!'; };
    FileServer mirrorServer(mirror(content, bad)), hubServer(hub(content, bad));
    test::useHosts(parts.defaults, mirrorServer.origin(), hubServer.origin(), "http://127.0.0.1:1");
    HttpTransport transport(dir, 8);
    PieceRun run(store, transport, assembler, verifyAndPlace);
    ByteTally tally;
    // Calls transfer for one job, without the workers around it, so the error checked is the one
    // that job ended with.
    const auto error = runFailing<DownloadError>([&] {
      run.transfer(piece0, id, dir, pin, {ModelSource::mirror, ModelSource::huggingface}, tally);
    });
    // The error comes after the last source has failed too, and it names the file without the
    // piece number. The bytes of both attempts are taken off the tally again.
    EXPECT_EQ(error, DownloadError::checksum("model.safetensors"));
    EXPECT_EQ(tally.sum(), 0);
  }
  {
    SCOPED_TRACE("offline on the first source");
    FileServer hubServer(hub(content));
    test::useHosts(parts.defaults, "http://127.0.0.1:1", hubServer.origin(), "http://127.0.0.1:1");
    HttpTransport transport(dir, 8);
    PieceRun run(store, transport, assembler, verifyAndPlace);
    ByteTally tally;
    const auto error = runFailing<DownloadError>([&] {
      run.transfer(piece0, id, dir, pin, {ModelSource::mirror, ModelSource::huggingface}, tally);
    });
    EXPECT_EQ(error.kind(), DownloadError::Kind::offline);
    // The hub could have served the piece, but being offline ends the job at once, so it is not
    // asked.
    EXPECT_TRUE(hubServer.seen().empty());
  }
  {
    SCOPED_TRACE("no source and nothing running");
    HttpTransport transport(dir, 8);
    PieceRun run(store, transport, assembler, verifyAndPlace);
    ByteTally tally;
    // With no source to try and no transfer to join, the job fails with status 0 and does not
    // reach the transport.
    EXPECT_EQ(runFailing<DownloadError>([&] { run.transfer(piece0, id, dir, pin, {}, tally); }),
              DownloadError::http(0));
    EXPECT_EQ(transport.fetches.load(), 0);
  }
  {
    SCOPED_TRACE("a whole file of the wrong size everywhere");
    // Pinned at 10 bytes, while the mirror sends 5 and the hub 12, so both directions of a wrong
    // size are covered.
    const ModelPin::File config{"config.json", 10, hexDigest("0123456789"), std::nullopt};
    FileServer mirrorServer(
        [](const httplib::Request&, httplib::Response& r) { r.set_content("01234", "text/plain"); });
    FileServer hubServer(
        [](const httplib::Request&, httplib::Response& r) { r.set_content("0123456789AB", "text/plain"); });
    test::useHosts(parts.defaults, mirrorServer.origin(), hubServer.origin(), "http://127.0.0.1:1");
    HttpTransport transport(dir, 8);
    PieceRun run(store, transport, assembler, verifyAndPlace);
    ByteTally tally;
    const auto error = runFailing<DownloadError>([&] {
      run.transfer({config, std::nullopt, 0, 10, config.sha256}, id, dir, pin,
                   {ModelSource::mirror, ModelSource::huggingface}, tally);
    });
    EXPECT_EQ(error, DownloadError::sizeMismatch("config.json"));
    // verifyAndPlace was not passed, so the final name must not exist.
    EXPECT_FALSE(fs::exists(dir / "config.json"));
  }
}

TEST_F(PieceRunTest, WholeFilesKeepTheFirstServingSource) {
  const ModelPin::File a{"a.json", 5, hexDigest("aaaaa"), std::nullopt};
  const ModelPin::File b{"b.json", 5, hexDigest("bbbbb"), std::nullopt};
  FileServer mirrorServer([](const httplib::Request& request, httplib::Response& r) {
    if (request.path.ends_with("/a.json"))
      r.set_content("aaaaa", "application/json");
    else
      r.status = 404;
  });
  FileServer hubServer(
      [](const httplib::Request&, httplib::Response& r) { r.set_content("bbbbb", "application/json"); });
  test::useHosts(parts.defaults, mirrorServer.origin(), hubServer.origin(), "http://127.0.0.1:1");
  // One worker, so a.json is served by the mirror before b.json falls through to the hub.
  HttpTransport transport(dir, 1);
  PieceRun run(store, transport, assembler, verifyAndPlace);
  ByteTally tally(100);  // bytes found complete when the fetch planned
  runDraining([&] {
    run.run({{a, std::nullopt, 0, 5, a.sha256}, {b, std::nullopt, 0, 5, b.sha256}}, id, dir, pin,
            {ModelSource::mirror, ModelSource::huggingface}, tally);
  });
  EXPECT_EQ(platform::readFile(dir / "a.json"), "aaaaa");
  EXPECT_EQ(platform::readFile(dir / "b.json"), "bbbbb");
  // Differs from pieces, where the later source replaces the earlier: here the hub served b.json,
  // yet the mirror stays named.
  EXPECT_EQ(store->source().get().at(id), ModelSource::mirror);
  // The tally starts at 100 and gains 5 bytes for each file.
  EXPECT_EQ(tally.sum(), 110);
}

TEST_F(PieceRunTest, ReattachesToTheRunningTransferWithoutNamingASource) {
  const std::string content = weights(1, 700);
  const auto file = pinned("model.safetensors", content);
  FileServer mirrorServer(mirror(content));
  test::useHosts(parts.defaults, mirrorServer.origin(), "http://127.0.0.1:1", "http://127.0.0.1:1");
  HttpTransport transport(dir, 8);
  const PieceJob job = plan(file)[0];
  auto running = ModelSources::request(parts.defaults, ModelSource::mirror, id, revision, file.path,
                                       ModelSources::Piece{0, 0, 700});
  ASSERT_TRUE(running);
  // Registers the mirror's request as already running under the key of this job.
  transport.setRunning(transferKey(id, job), *running);
  PieceRun run(store, transport, assembler, verifyAndPlace);
  ByteTally tally;
  // The source offered has no server behind it, so the piece can arrive only through the running
  // request for the mirror.
  runDraining([&] { run.transfer(job, id, dir, pin, {ModelSource::huggingface}, tally); });
  EXPECT_EQ(transport.fetches.load(), 1);
  // Joining a running transfer leaves the source unset, although its one fetch succeeded.
  EXPECT_FALSE(store->source().get().contains(id));
  EXPECT_EQ(assembler.merged(dir / file.path), std::set<int>{0});
}

TEST_F(PieceRunTest, ReportLeavesAVerifyingStateAlone) {
  store->setTotal(id, 100);
  store->setState(id, State::verifying());
  // The byte count changes in any case, but the state moves only from a downloading one: 40 of 100
  // leaves verifying as it was, while 50 of 100 later gives 0.5.
  store->report(id, 40);
  EXPECT_EQ(store->received().get().at(id), 40);
  EXPECT_EQ(store->state(id), State::verifying());
  store->setState(id, State::downloading(0));
  store->report(id, 50);
  EXPECT_EQ(store->state(id), State::downloading(0.5));
}

TEST_F(PieceRunTest, CancellingStopsEveryTransferAndStartsNoMore) {
  const std::string content = weights(20, 1000);
  const auto file = pinned("model.safetensors", content);
  std::atomic<int> requests{0};
  std::promise<void> eightStarted;
  std::atomic<bool> signalled{false};
  FileServer server([&](const httplib::Request&, httplib::Response& response) {
    // The eighth request fulfils the promise. The exchange guards against a second set_value,
    // which would throw.
    if (++requests == 8 && !signalled.exchange(true)) eightStarted.set_value();
    // A body that trickles, so the transfers are still running when the test cancels.
    response.set_chunked_content_provider("application/octet-stream",
                                          [](std::size_t, httplib::DataSink& sink) {
                                            // One byte every 20 ms needs about 20 seconds for a
                                            // piece of 1000 bytes, so none can finish before the
                                            // stop.
                                            std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                            return sink.write("x", 1);
                                          });
  });
  test::useHosts(parts.defaults, server.origin(), "http://127.0.0.1:1", "http://127.0.0.1:1");
  HttpTransport transport(dir, 8);
  PieceRun run(store, transport, assembler, verifyAndPlace);
  ByteTally tally;
  std::stop_source stop;
  auto started = eightStarted.get_future();
  std::thread canceller([&] {
    // The time limit lets the test cancel even if fewer than eight transfers start; the count
    // below then fails instead of the test waiting forever.
    started.wait_for(std::chrono::seconds(10));
    stop.request_stop();
  });
  EXPECT_THROW(
      runDraining([&] { run.run(plan(file), id, dir, pin, {ModelSource::mirror}, tally, stop.get_token()); }),
      DownloadCancelled);
  // Joined before the stop source and the future it uses are destroyed.
  canceller.join();
  // Of 20 jobs just the first eight reached the server: a worker that was stopped did not take
  // another.
  EXPECT_EQ(requests.load(), 8);
  EXPECT_TRUE(assembler.merged(dir / file.path).empty());
}

// The run over the program's own transfer session, landing files where the session keeps them.
TEST_F(PieceRunTest, RunsOverTheTransferSession) {
  const std::string content = weights(3, 500);
  const auto file = pinned("model.safetensors", content);
  const ModelPin::File config{"config.json", 10, hexDigest("0123456789"), std::nullopt};
  // The mirror has the configuration file and pieces 0 and 1 but answers 404 for piece 2, so one
  // run covers a whole file, mirror pieces and a change of source.
  FileServer mirrorServer([&](const httplib::Request& request, httplib::Response& response) {
    if (request.path.ends_with("/config.json"))
      response.set_content("0123456789", "application/json");
    else
      mirror(content, [](int k, httplib::Response& r) {
        if (k == 2) {
          r.status = 404;
          r.body.clear();
        }
      })(request, response);
  });
  FileServer hubServer(hub(content));
  test::useHosts(parts.defaults, mirrorServer.origin(), hubServer.origin(), "http://127.0.0.1:1");

  // Rooted at the store's folder, so that pieces land beside the destination where the assembler
  // looks for them.
  BackgroundDownloads session(BackgroundDownloads::Options{.root = store->root()});
  SessionTransport transport(session);
  PieceRun run(store, transport, assembler, verifyAndPlace);
  // The whole file is placed ahead of the pieces, so one plan mixes both kinds of job.
  std::vector<PieceJob> jobs{{config, std::nullopt, 0, 10, config.sha256}};
  for (const auto& job : plan(file)) jobs.push_back(job);
  ByteTally tally;
  runDraining([&] { run.run(jobs, id, dir, pin, {ModelSource::mirror, ModelSource::huggingface}, tally); });

  EXPECT_EQ(platform::readFile(dir / "config.json"), "0123456789");
  EXPECT_EQ(platform::readFile(FileDownload::withExtension(dir / file.path, "part")), content);
  EXPECT_EQ(assembler.merged(dir / file.path), (std::set<int>{0, 1, 2}));
  // 10 bytes of configuration and 2500 of weights; the failed attempt at piece 2 adds nothing.
  EXPECT_EQ(tally.sum(), 10 + file.size);
  ASSERT_EQ(hubServer.seen().size(), 1u);
  EXPECT_EQ(hubServer.seen()[0].range, "bytes=2000-2499");
}

}  // namespace
}  // namespace brisel::model
