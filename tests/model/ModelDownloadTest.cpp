/*
 * Drives ModelStore through the life of a model on disk: download, verification, placement,
 * resume, retry, cancel, delete and restart. The first fixture builds a store in a temporary home,
 * with faked sleep, network and disk space and a main executor that runs jobs only when drained.
 * The second adds two local HTTP servers whose faults are switched by atomics, since their
 * handlers run on other threads. A download works on its own thread and posts its results, so a
 * test pumps the executor before it reads the outcome. Keys in the defaults carry a running
 * download from one store to the next.
 */
#include "model/download/BackgroundDownloads.h"
#include "support/ManualExecutor.h"
#include "model/store/CachedManifest.h"
#include "model/download/DownloadError.h"
#include "model/download/FileDownload.h"
#include "model/engine/HybridAgent.h"
#include "model/runtime/ThreadPool.h"
#include "model/download/PieceAssembler.h"
#include "model/store/DurableFiles.h"
#include "model/store/ModelStore.h"
#include "platform/AtomicFile.h"
#include "platform/crypto/Digest.h"
#include "platform/Http.h"

#include "ModelTestSupport.h"
#include "support/TempHome.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

namespace brisel::model {
namespace {

namespace fs = std::filesystem;
using State = ModelStore::State;
using namespace std::chrono_literals;

// Lower-case hex, the form in which pins hold their digests; the comparison is by text, so the
// case matters.
std::string sha(const std::string& bytes) {
  return platform::hexEncode(platform::sha256(platform::Bytes(bytes.begin(), bytes.end())));
}

// The parent folders come first because an ofstream does not create them, and its failure would
// pass silently.
void writeBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A missing file reads as a marker text, so a comparison fails with a readable message instead of
// an exception.
std::string readBytes(const fs::path& path) { return platform::readFile(path).value_or("<missing>"); }

// The bytes repeat with a period of 251, which does not divide 1000. Piece 1 of the weights
// therefore starts at phase 247 and piece 2 at 243, so the pieces differ from each other and a
// swapped one fails its digest. Another seed shifts the whole sequence.
std::string pattern(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 % 251);
  return bytes;
}

// Records the retry sleeps instead of sleeping.
struct FakeSleeper {
  // The store's worker appends while the test thread may be reading, so both sides take the lock.
  std::mutex lock;
  std::vector<std::chrono::milliseconds> sleeps;
  ModelStore::Sleeper sleeper() {
    // The callback keeps a pointer to this object, which has to outlive the store that sleeps
    // through it.
    return [this](std::chrono::milliseconds duration, std::stop_token) {
      std::lock_guard guard(lock);
      sleeps.push_back(duration);
    };
  }
  std::vector<std::chrono::milliseconds> taken() {
    std::lock_guard guard(lock);
    return sleeps;
  }
};

class ModelDownloadTest : public ::testing::Test {
 protected:
  // The store exists before the environment is set, and nothing may be downloaded in between, or
  // it would run with the real sleep and network checks.
  void SetUp() override {
    store = std::make_unique<ModelStore>(executor, parts.dependencies(), root());
    environment.sleep = sleeper.sleeper();
    environment.networkSatisfied = [this] { return online.load(); };
    environment.networkExpensive = [] { return false; };
    environment.networkKnown = [] { return true; };
    // An empty value reports no figure, and downloads then go ahead; a test that sets a number
    // puts the space check to work.
    environment.freeSpace = [this](const fs::path&) { return free; };
    // Tests that replace a hook later hand the whole environment over again.
    store->setDownloadEnvironment(environment);
  }

  fs::path root() const { return home.root() / "models"; }

  // Drains the main executor until the model's download task has ended.
  void finish(const std::string& id) {
    // Only a bound for a stuck download, so that it fails the test instead of hanging the run.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (store->isDownloading(id) && std::chrono::steady_clock::now() < deadline) {
      executor.waitForJob(20ms);
      executor.drain();
    }
    // The task can end after the last drain of the loop, with its closing jobs still queued.
    executor.drain();
    // A fatal failure in a helper returns from the helper only; the calling test goes on.
    ASSERT_FALSE(store->isDownloading(id));
  }

  // Members are destroyed from the bottom up, so the store goes first, while the executor, the
  // sleeper and the flags its worker and callbacks use are still alive.
  brisel::test::TempHome home;
  test::StoreParts parts;
  support::ManualExecutor executor;
  FakeSleeper sleeper;
  std::atomic<bool> online{true};
  std::optional<std::int64_t> free;
  ModelStore::DownloadEnvironment environment;
  std::unique_ptr<ModelStore> store;
};

// MARK: - Verification and placement

TEST_F(ModelDownloadTest, VerifyAndPlace) {
  // The pinned size is 100 bytes in each row. The 99-byte row has a wrong digest as well, yet
  // expects sizeMismatch, which fixes the order: size first, then digest.
  const std::string body = pattern(100, 'a');
  struct Case {
    std::string name;
    std::string landed;
    std::string digest;
    std::optional<DownloadError::Kind> error;
  };
  const Case cases[] = {
      {"no digest: placed without hashing", body, "", std::nullopt},
      {"matching digest", body, sha(body), std::nullopt},
      {"one byte short", body.substr(1), sha(body), DownloadError::Kind::sizeMismatch},
      {"other bytes", pattern(100, 'b'), sha(body), DownloadError::Kind::checksum},
      {"uppercase digest never matches", body,
       [&] {
         std::string upper = sha(body);
         // The cast keeps toupper away from negative values, for which it is undefined.
         for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return upper;
       }(),
       DownloadError::Kind::checksum},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dest = root() / "a" / "b" / "config.json";
    const fs::path part = FileDownload::withExtension(dest, "part");
    // An older file already stands at the destination. Success has to replace it, and a failed
    // check has to leave it as it was.
    writeBytes(dest, "old");
    writeBytes(part, c.landed);
    const ModelPin::File file{"config.json", 100, c.digest, std::nullopt};
    store->setState("a/b", State::downloading(0.5));
    try {
      store->verifyAndPlace("a/b", file, part, dest);
      // Reached only when nothing was thrown, so a row that expects an error fails here.
      EXPECT_FALSE(c.error);
      EXPECT_EQ(readBytes(dest), body);
      EXPECT_FALSE(fs::exists(part));
    } catch (const DownloadError& error) {
      ASSERT_TRUE(c.error);
      EXPECT_EQ(error.kind(), *c.error);
      EXPECT_EQ(error.subject(), "config.json");
      // The part goes in both outcomes. A bad one left behind would be picked up as a start by the
      // next attempt.
      EXPECT_FALSE(fs::exists(part));
      EXPECT_EQ(readBytes(dest), "old");
    }
    executor.drain();
    // Showing verifying would have come back as downloading(0), as the large-file test sees, so an
    // untouched 0.5 proves that it was skipped.
    EXPECT_EQ(store->state("a/b"), State::downloading(0.5));  // small files show no verifying
  }
}

TEST_F(ModelDownloadTest, OnlyFilesOverSixtyFourMiBShowVerifying) {
  // The threshold itself and one byte more: the comparison is strict.
  for (const std::int64_t size : {ModelStore::verifyingThreshold, ModelStore::verifyingThreshold + 1}) {
    SCOPED_TRACE(size);
    const fs::path dest = root() / "a" / "b" / "model.safetensors";
    const fs::path part = FileDownload::withExtension(dest, "part");
    fs::create_directories(part.parent_path());
    { std::ofstream(part, std::ios::trunc); }
    // Growing an empty file fills it with zero bytes, which saves building tens of MiB in memory.
    // The digest is then taken from the file itself, so verification passes.
    fs::resize_file(part, static_cast<std::uintmax_t>(size));
    const ModelPin::File file{"model.safetensors", size, FileDownload::sha256(part, 0, std::nullopt),
                              std::nullopt};
    store->setState("a/b", State::downloading(0.25));
    std::vector<State> seen;
    // Connected after the starting state is set, so that only changes made by verifyAndPlace are
    // recorded.
    const auto connection =
        store->states().connect([&](const auto& states) { seen.push_back(states.at("a/b")); });
    store->verifyAndPlace("a/b", file, part, dest);
    executor.drain();
    store->states().disconnect(connection);
    EXPECT_EQ(fs::file_size(dest), static_cast<std::uintmax_t>(size));
    if (size > ModelStore::verifyingThreshold) {
      // The way back from verifying is downloading(0), not the 0.25 from before.
      EXPECT_EQ(seen, (std::vector<State>{State::verifying(), State::downloading(0)}));
    } else {
      EXPECT_TRUE(seen.empty());
    }
    // Clears the large file away before the next size is tried.
    fs::remove(dest);
  }
}

TEST_F(ModelDownloadTest, AdoptOldPart) {
  // A full-size part is taken over only when no piece record lies beside it. The second row has
  // exactly the right bytes and is still left alone, so the record decides and not the contents.
  const std::string body = pattern(300, 'c');
  struct Case {
    std::string name;
    std::string leftover;
    bool pieceRecord;
    std::string digest;
    bool placed;
    bool partStays;
  };
  const Case cases[] = {
      {"full size, no piece record: placed", body, false, sha(body), true, false},
      {"full size beside a piece record: left alone", body, true, sha(body), false, true},
      {"smaller: deleted", body.substr(10), false, sha(body), false, false},
      {"full size with a bad digest: deleted", pattern(300, 'd'), false, sha(body), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A home for each row, since a leftover of one row would change the outcome of the next.
    brisel::test::TempHome caseHome;
    const fs::path dest = caseHome.root() / "model.safetensors";
    const fs::path part = FileDownload::withExtension(dest, "part");
    writeBytes(part, c.leftover);
    if (c.pieceRecord) writeBytes(FileDownload::withExtension(dest, "pieces"), R"({"pieces":[]})");
    // A useless leftover is dropped quietly. The same wrong digest makes verifyAndPlace throw,
    // because there it concerns a file that was just fetched.
    EXPECT_NO_THROW(store->adoptOldPart({"model.safetensors", 300, c.digest, std::nullopt}, dest));
    EXPECT_EQ(fs::exists(dest), c.placed);
    EXPECT_EQ(fs::exists(part), c.partStays);
  }
}

TEST_F(ModelDownloadTest, ReadyMarker) {
  const fs::path dir = root() / "a" / "b";
  // Planted so that its removal can be seen: once the marker is written, the cached file list has
  // to be gone.
  writeBytes(dir / CachedManifest::filesCache, "{}");
  const std::string digest(64, 'e');
  DurableFiles files;
  ModelStore::writeReadyMarker(
      {{"config.json", 1204, "", std::nullopt}, {"model.safetensors", 42, digest, std::nullopt}}, dir, files);
  // One line for each file, holding path, size and digest, with "-" for an empty digest and no
  // newline after the last line.
  EXPECT_EQ(readBytes(dir / ModelStore::readyMarker), "config.json 1204 -\nmodel.safetensors 42 " + digest);
  EXPECT_FALSE(fs::exists(dir / CachedManifest::filesCache));
  // No files give an empty text, so an empty marker file is possible.
  EXPECT_EQ(ModelStore::readyMarkerText({}), "");
}

TEST_F(ModelDownloadTest, FileSetKeepsTopLevelModelFiles) {
  // The file in a subfolder is dropped although its name alone would pass, and the kept files stay
  // in the pin's order.
  ModelPin pin{"r",
               10,
               {{"README.md", 1, "", {}},
                {".gitattributes", 1, "", {}},
                {"sub/config.json", 1, "", {}},
                {"model.safetensors", 1, "", {}},
                {"config.json", 1, "", {}},
                {"chat_template.jinja", 1, "", {}}}};
  std::vector<std::string> paths;
  for (const auto& file : ModelStore::fileSet(pin)) paths.push_back(file.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"model.safetensors", "config.json", "chat_template.jinja"}));
}

TEST_F(ModelDownloadTest, ClearDownloadingOnlyForItsModel) {
  // The key holds a single id. A download that ends late must not erase the record of another one
  // that has started since.
  auto& defaults = parts.defaults;
  defaults.set("brisel.model.downloading", "a/y");
  store->clearDownloading("a/x");
  EXPECT_EQ(defaults.string("brisel.model.downloading"), "a/y");
  store->clearDownloading("a/y");
  EXPECT_FALSE(defaults.string("brisel.model.downloading"));
}

TEST_F(ModelDownloadTest, ReadyMarkerOfAnotherPinIsNotTrusted) {
  const std::string id = ModelCatalog::liteID();
  const auto pin = *ModelCatalog::spec(id).pin();
  auto files = ModelStore::fileSet(pin);
  // Only the marker is written, no model file at all, so the first store's ready state shows that
  // the marker's text alone is compared with the pin.
  writeBytes(root() / id / ModelStore::readyMarker, ModelStore::readyMarkerText(files));
  EXPECT_EQ(ModelStore(executor, parts.dependencies(), root()).state(id), State::ready());
  files.front().sha256 = std::string(64, '0');  // the pin has changed since this marker was written
  writeBytes(root() / id / ModelStore::readyMarker, ModelStore::readyMarkerText(files));
  EXPECT_EQ(ModelStore(executor, parts.dependencies(), root()).state(id), State::notDownloaded());
}

// MARK: - Delete, cancel, waits and texts

TEST_F(ModelDownloadTest, DeleteClearsTheModel) {
  const std::string id = "test/Gone";
  auto& defaults = parts.defaults;
  // The model is set up by hand in each place that deletion has to clear: folder, marker, received
  // bytes, state, Wi-Fi wait and saved download.
  writeBytes(root() / id / "config.json", "{}");
  writeBytes(root() / id / ModelStore::readyMarker, "");
  store->setReceived(id, 5);
  store->setState(id, State::ready());
  // With the network down, the declined question is kept as a wait, both in the observable and in
  // the defaults.
  online = false;
  store->setCellularAsk(id);
  store->answerCellular(false);
  EXPECT_EQ(store->waitingForWiFi().get(), id);
  EXPECT_EQ(defaults.string("brisel.model.waitForWiFi"), id);
  // Written directly, because no download runs in this test.
  defaults.set("brisel.model.downloading", id);
  std::vector<std::string> observed;
  store->onDelete([&](const std::string& deleted) {
    observed.push_back(deleted);
    EXPECT_TRUE(fs::exists(root() / id));  // observers run before the folder goes
  });

  store->deleteModel(id);
  EXPECT_EQ(observed, std::vector<std::string>{id});
  EXPECT_FALSE(fs::exists(root() / id));
  EXPECT_FALSE(store->waitingForWiFi().get());
  EXPECT_FALSE(defaults.string("brisel.model.waitForWiFi"));
  EXPECT_FALSE(defaults.string("brisel.model.downloading"));
  EXPECT_FALSE(store->received().get().contains(id));
  EXPECT_EQ(store->state(id), State::notDownloaded());
}

TEST_F(ModelDownloadTest, DeleteRefusesIdsThatLeaveTheModelsFolder) {
  writeBytes(root() / "keep.txt", "x");
  writeBytes(home.root() / "outside" / "keep.txt", "x");
  // Joined to the models folder, an empty id names that folder itself, "a/../.." climbs to its
  // parent, and an absolute path replaces the folder altogether. Deleting any of these would take
  // far more than one model, so such ids have to be refused before they reach the disk.
  for (const std::string id : {"", "..", "../outside", "a/../..", "/abs/path", "a//b", "a/.", "./a"}) {
    SCOPED_TRACE(id);
    store->deleteModel(id);
    EXPECT_TRUE(fs::exists(root() / "keep.txt"));
    EXPECT_TRUE(fs::exists(home.root() / "outside" / "keep.txt"));
  }
}

TEST_F(ModelDownloadTest, WaitForNetwork) {
  // Time is counted in sleeps here: the online check looks at how often the fake sleeper ran. With
  // polls of 2 s, a network that is back after 5 s is noticed at 6 s, by the third sleep.
  struct Case {
    std::string name;
    int onlineAfterSleeps;  // -1: never
    bool result;
    std::size_t sleeps;
  };
  const Case cases[] = {
      {"online at once", 0, true, 0},
      {"back after 5 seconds: the third sleep sees it", 3, true, 3},
      {"offline for 70 seconds", -1, false, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t slept = 0;
    const bool result = ModelStore::waitForNetwork(
        [&] { return c.onlineAfterSleeps >= 0 && static_cast<int>(slept) >= c.onlineAfterSleeps; },
        [&](std::chrono::milliseconds duration, std::stop_token) {
          EXPECT_EQ(duration, 2s);
          ++slept;
        },
        {});
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(slept, c.sleeps);
  }
  std::stop_source cancelled;
  cancelled.request_stop();
  // A stop ends the wait with true although the network is still down. The result alone does not
  // prove a connection, so a caller has to look at the stop token too.
  EXPECT_TRUE(ModelStore::waitForNetwork([] { return false; }, [](auto, auto) {}, cancelled.get_token()));
}

TEST_F(ModelDownloadTest, Explain) {
  struct Case {
    std::string name;
    // Held as exception_ptr so that one table can carry errors of different types.
    std::exception_ptr error;
    bool online;
    std::string text;
  };
  // The network state can outrank the error: the same 503 reads as a server problem while online
  // and as a missing connection while offline. An offline error with the network up means that the
  // connection kept dropping.
  const Case cases[] = {
      {"http while online", std::make_exception_ptr(DownloadError::http(503)), true,
       "The download server answered 503. Try again in a little while."},
      {"http while offline", std::make_exception_ptr(DownloadError::http(503)), false,
       "No internet connection."},
      {"offline", std::make_exception_ptr(DownloadError::offline()), true,
       "The connection kept dropping. Try again on a steadier network."},
      {"checksum", std::make_exception_ptr(DownloadError::checksum("model.safetensors")), true,
       DownloadError::checksum("model.safetensors").what()},
      {"size", std::make_exception_ptr(DownloadError::sizeMismatch("config.json")), true,
       DownloadError::sizeMismatch("config.json").what()},
      {"other", std::make_exception_ptr(std::runtime_error("Disk trouble.")), true, "Disk trouble."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ModelStore::explain(c.error, c.online), c.text);
  }
  // A failed request: the HTTP layer's own sentence after the prefix.
  platform::HttpSession http;
  platform::HttpRequest request;
  // A local port on which nothing is expected to listen, so the request fails quickly and stays on
  // this machine.
  request.url = "http://127.0.0.1:1/unreachable";
  try {
    http.send(request);
    FAIL() << "no error";
  } catch (const platform::HttpError& error) {
    EXPECT_EQ(ModelStore::explain(std::current_exception(), true),
              std::string("The download kept failing: ") + error.what());
  }
}

// MARK: - Downloads against local servers

// A tiny model served by a mirror and a hub on 127.0.0.1: config.json whole, model.safetensors in
// three pieces of 1000, 1000 and 500 bytes. Each server's behaviour is switched per test.
struct TinyModel {
  static constexpr const char* id = "test/Tiny";
  const std::string config = pattern(100, 'k');
  const std::string weights = pattern(2500, 'w');

  std::atomic<bool> mirrorFiles{true};    // false: the mirror answers 404 for every file
  std::atomic<int> mirrorBadPiece{-1};    // this piece comes from the mirror with other bytes
  std::atomic<int> mirrorShortPiece{-1};  // this piece comes from the mirror cut short
  std::atomic<int> mirrorDropPiece{-1};   // the mirror drops the connection halfway, once
  // Both handlers check this one, so falling back to the other source does not help and the whole
  // attempt fails.
  std::atomic<int> missingPiece{-1};      // neither source has this piece
  std::atomic<int> heldPiece{-1};         // the mirror holds this piece until released
  // A handshake with the test: the handler raises held once the request has arrived, and the test
  // raises released to let it go on.
  std::atomic<bool> held{false};
  std::atomic<bool> released{false};
  std::atomic<bool> hubIgnoresRange{false};  // the hub answers 200 with the whole file
  std::atomic<bool> hubRedirects{false};     // the hub sends file requests on to its storage

  // substr stops at the end of the data, so piece 2 starts at 2000 and has only 500 bytes.
  std::string piece(int k) const { return weights.substr(static_cast<std::size_t>(k) * 1000, 1000); }

  // The revision is "main" because that is what a spec outside the catalog asks for. config.json
  // is smaller than a piece and therefore has no piece digests.
  ModelPin pin() const {
    return {"main",
            1000,
            {{"config.json", 100, sha(config), std::nullopt},
             {"model.safetensors", 2500, sha(weights),
              std::vector<std::string>{sha(piece(0)), sha(piece(1)), sha(piece(2))}}}};
  }

  void mirror(const httplib::Request& request, httplib::Response& response) {
    const std::string base = std::string("/") + id + "/main/";
    // Answered before any fault switch is looked at, so the store can learn the pin even when the
    // mirror has no files.
    if (request.path == base + "manifest.json") {
      response.set_content(core::Json(pin()).dump(), "application/json");
      return;
    }
    if (!mirrorFiles) return void(response.status = 404);
    if (request.path == base + "config.json") return response.set_content(config, "application/octet-stream");
    for (int k = 0; k < 3; ++k) {
      char name[16];
      // Pieces are named by a three-digit index: piece 1 is "001.bin".
      std::snprintf(name, sizeof name, "%03d.bin", k);
      if (request.path != base + "model.safetensors.parts/" + name) continue;
      if (k == missingPiece) return void(response.status = 404);
      if (k == heldPiece) {
        held = true;
        // Gives up after 1000 rounds of 10 ms, about 10 s, so a test that fails before releasing
        // cannot block the server for good.
        for (int i = 0; i < 1000 && !released; ++i) std::this_thread::sleep_for(10ms);
        return void(response.status = 404);
      }
      std::string bytes = piece(k);
      // The length stays right, so only the digest can reveal the damage.
      if (k == mirrorBadPiece) bytes = std::string(bytes.size(), 'x');
      // Cut before the content is set, so the response is complete in itself and merely too short.
      // That differs from the dropped connection below, where the announced length is not reached.
      if (k == mirrorShortPiece) bytes.resize(bytes.size() / 2);
      // The exchange succeeds only for the chosen piece and sets the switch to -1 in the same
      // step. With 1 stored, the first request for piece 1 is dropped and the next one gets the
      // full bytes, even when two arrive together.
      if (int drop = k; mirrorDropPiece.compare_exchange_strong(drop, -1)) {
        response.set_content_provider(bytes.size(), "application/octet-stream",
                                      [bytes](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                        // The provider is called again after the first half has
                                        // gone out; returning false then ends the connection.
                                        if (offset > 0) return false;  // close the connection midway
                                        sink.write(bytes.data(), bytes.size() / 2);
                                        return true;
                                      });
        return;
      }
      return response.set_content(bytes, "application/octet-stream");
    }
    response.status = 404;
  }

  void hub(const httplib::Request& request, httplib::Response& response) {
    const std::string base = std::string("/") + id + "/resolve/main/";
    // The storage path does not begin with the base, so the request that follows the redirect is
    // served instead of redirected again.
    if (hubRedirects && request.path.starts_with(base)) {
      return response.set_redirect("/storage/" + request.path.substr(base.size()), 302);
    }
    const std::string served = request.path.starts_with("/storage/") ? request.path.substr(9)
                               : request.path.starts_with(base)      ? request.path.substr(base.size())
                                                                     : std::string();
    std::string body;
    if (served == "config.json")
      body = config;
    else if (served == "model.safetensors")
      body = weights;
    else
      return void(response.status = 404);
    const std::string range = request.get_header_value("Range");
    // The hub sees no piece numbers, so the piece is recognised by where its range starts: piece 1
    // is "bytes=1000-".
    if (missingPiece >= 0 && range.starts_with("bytes=" + std::to_string(missingPiece * 1000) + "-")) {
      return void(response.status = 404);
    }
    // The server library answers a Range itself; a server that ignores it sends the whole file.
    if (hubIgnoresRange) const_cast<httplib::Request&>(request).ranges.clear();
    response.set_content(body, "application/octet-stream");
  }
};

// Runs real downloads of the tiny model: the store asks the mirror first and the hub second, while
// the test thread plays the main thread by draining the executor.
class ModelFetchTest : public ModelDownloadTest {
 protected:
  void SetUp() override {
    ModelDownloadTest::SetUp();
    // The servers are members and were started before SetUp runs, so their origins are already
    // known.
    test::useHosts(parts.defaults, mirror.origin(), hub.origin(), hub.origin());
  }

  fs::path folder() const { return root() / TinyModel::id; }

  // The file requests (not the manifest) that a server has seen.
  static std::vector<std::string> fileRequests(const test::FileServer& server) {
    std::vector<std::string> paths;
    for (const auto& seen : server.seen()) {
      if (!seen.path.ends_with("manifest.json"))
        paths.push_back(seen.path + (seen.range.empty() ? "" : " " + seen.range));
    }
    return paths;
  }

  void expectPlaced() {
    EXPECT_EQ(readBytes(folder() / "config.json"), model.config);
    // Compared inside EXPECT_TRUE so that a failure does not print 2500 bytes of binary data.
    EXPECT_TRUE(readBytes(folder() / "model.safetensors") == model.weights);
    EXPECT_EQ(readBytes(folder() / ModelStore::readyMarker), ModelStore::readyMarkerText(model.pin().files));
    EXPECT_FALSE(fs::exists(folder() / CachedManifest::filesCache));
    // The working files have to be gone as well, since a leftover part or piece folder would take
    // up space beside the finished model.
    EXPECT_FALSE(fs::exists(folder() / "model.safetensors.part"));
    EXPECT_FALSE(fs::exists(folder() / "model.safetensors.parts"));
  }

  // Runs the main executor's jobs until `done` holds, for at most 30 s; whether it holds.
  bool pumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      executor.waitForJob(10ms);
      executor.drain();
    }
    // Asked once more after the loop, because the last drain may have made it true just as the
    // time ran out.
    return done();
  }

  // Retry sleeps that hold until the gate opens (or the task is stopped), so that what a download
  // does while it waits can be seen. A store that sleeps on it must go before it.
  struct Gate {
    std::mutex lock;
    std::condition_variable_any opened;
    bool open = false;
    std::atomic<int> waits{0};
    ModelStore::Sleeper sleeper() {
      return [this](std::chrono::milliseconds, std::stop_token stop) {
        // Counted before the lock is taken, so a test can see that a sleep has begun even though
        // the gate is closed.
        ++waits;
        std::unique_lock guard(lock);
        // Ends on an open gate or on a stop request. Without the stop token, a store destroyed
        // while the gate is closed would wait for its worker forever.
        opened.wait(guard, stop, [&] { return open; });
      };
    }
    void set(bool value) {
      {
        std::lock_guard guard(lock);
        // The gate stays open once set, so later sleeps pass straight through until it is closed
        // again.
        open = value;
      }
      opened.notify_all();
    }
  };

  // Declared before the servers, whose handlers use it, and therefore destroyed after them.
  TinyModel model;
  // Fixes the order of the sources, which the expectations about the hub depend on.
  test::ScopedEnv order{"BRISEL_MODEL_SOURCES", "mirror,huggingface"};
  test::FileServer mirror{[this](const auto& request, auto& response) { model.mirror(request, response); }};
  test::FileServer hub{[this](const auto& request, auto& response) { model.hub(request, response); }};
};

TEST_F(ModelFetchTest, DownloadScenarios) {
  const std::string id = TinyModel::id;
  struct Case {
    std::string name;
    std::function<void(TinyModel&)> arrange;
    State outcome;
    // The retry waits expected for the row. Moving on to the next source happens within one
    // attempt and costs no wait, which is why the mirror faults expect none.
    std::vector<std::chrono::milliseconds> sleeps;
    bool hubUsed;
  };
  const Case cases[] = {
      {"everything from the mirror", [](TinyModel&) {}, State::ready(), {}, false},
      {"mirror 404, then the hub", [](TinyModel& m) { m.mirrorFiles = false; }, State::ready(), {}, true},
      {"a bad digest on the mirror", [](TinyModel& m) { m.mirrorBadPiece = 1; }, State::ready(), {}, true},
      {"a short body on the mirror", [](TinyModel& m) { m.mirrorShortPiece = 2; }, State::ready(), {}, true},
      {"200 to a Range request",
       [](TinyModel& m) {
         m.mirrorFiles = false;
         m.hubIgnoresRange = true;
       },
       State::failed("The download server answered 200. Try again in a little while."),
       {2s, 8s, 30s},
       true},
      {"mirror 404, the hub redirects to its storage",
       [](TinyModel& m) {
         m.mirrorFiles = false;
         m.hubRedirects = true;
       },
       State::ready(),
       {},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TinyModel& m = model;
    // The rows share one model and one store, so the switches are put back before each row sets
    // its own fault.
    m.mirrorFiles = true;
    m.mirrorBadPiece = m.mirrorShortPiece = m.missingPiece = -1;
    m.hubIgnoresRange = false;
    m.hubRedirects = false;
    c.arrange(m);
    // Removes what the previous row placed; otherwise the model would count as ready and nothing
    // would be fetched.
    store->deleteModel(id);
    executor.drain();
    // The server's list grows over all rows, so only its growth tells whether this row used the
    // hub.
    const auto hubBefore = fileRequests(hub).size();
    sleeper.sleeps.clear();

    std::vector<State> seen;
    const auto connection = store->states().connect([&](const auto& states) {
      // Right after a delete the map may hold no entry for the model.
      if (states.contains(id)) seen.push_back(states.at(id));
    });
    store->download(id);
    finish(id);
    store->states().disconnect(connection);

    EXPECT_EQ(store->state(id), c.outcome);
    EXPECT_EQ(sleeper.taken(), c.sleeps);
    EXPECT_EQ(fileRequests(hub).size() > hubBefore, c.hubUsed);
    ASSERT_FALSE(seen.empty());
    // The first thing observers see is a download at zero, before any bytes have arrived.
    EXPECT_EQ(seen.front(), State::downloading(0));
    // Progress only grows while no attempt fails (a failed one gives its bytes back).
    double last = 0;
    for (const auto& state : seen) {
      if (state.kind != State::Kind::downloading) continue;
      if (c.sleeps.empty() && !c.hubUsed) {
        EXPECT_GE(state.fraction, last);
      }
      last = state.fraction;
    }
    // The record is gone after success and after failure alike, so neither is resumed at the next
    // start.
    EXPECT_FALSE(parts.defaults.string("brisel.model.downloading"));
    if (c.outcome == State::ready()) {
      expectPlaced();
      // 100 bytes of config.json and 2500 of the weights.
      EXPECT_EQ(store->totals().get().at(id), 2600);
      EXPECT_EQ(store->received().get().at(id), 2600);
      EXPECT_EQ(store->progress(id), 1.0);
    }
  }
}

TEST_F(ModelFetchTest, AConnectionDroppedMidPieceIsFetchedAgain) {
  // The switch resets itself after one use, so the second request for the piece can succeed.
  model.mirrorDropPiece = 1;
  store->download(TinyModel::id);
  finish(TinyModel::id);
  EXPECT_EQ(store->state(TinyModel::id), State::ready());
  expectPlaced();
  // The piece is asked for again, from the mirror or from the hub.
  int pieceOne = 0;
  for (const auto& path : fileRequests(mirror)) pieceOne += path.find("001.bin") != std::string::npos;
  for (const auto& path : fileRequests(hub)) pieceOne += path.find("bytes=1000-") != std::string::npos;
  // At least two, because the dropped request counts as well; how the store spreads the repeats
  // over the two sources is left open.
  EXPECT_GE(pieceOne, 2);
}

// Records the operations that decide what survives a power cut, in the order they happen, and does them.
class RecordingFiles : public DurableFiles {
 public:
  void syncFile(const fs::path& path) override {
    // Noted before the operation runs, so one that throws is recorded too.
    note("sync " + path.filename().string());
    DurableFiles::syncFile(path);
  }
  void rename(const fs::path& from, const fs::path& to) override {
    note("rename " + from.filename().string() + " " + to.filename().string());
    DurableFiles::rename(from, to);
  }
  void syncFolder(const fs::path& folder) override {
    note("sync folder " + folder.filename().string());
    DurableFiles::syncFolder(folder);
  }
  void writeAtomically(const fs::path& path, std::string_view contents) override {
    note("write " + path.filename().string());
    DurableFiles::writeAtomically(path, contents);
  }
  std::vector<std::string> operations() {
    std::lock_guard guard(lock_);
    return operations_;
  }

 private:
  void note(std::string operation) {
    // Files are placed from different threads, so the list needs its own lock.
    std::lock_guard guard(lock_);
    operations_.push_back(std::move(operation));
  }
  std::mutex lock_;
  std::vector<std::string> operations_;
};

TEST_F(ModelFetchTest, TheReadyMarkerFollowsTheBytesAndNamesItVouchesFor) {
  // After a power cut the marker must not outlive a file it names: each file's data is synced, it is
  // renamed into place and its folder synced, all before the marker is written. Files placed by
  // different transfers may interleave; each one's own order and the marker's place may not.
  RecordingFiles files;
  // The environment takes a plain pointer, so the recorder has to live until the download has
  // ended, which finish waits for.
  environment.files = &files;
  store->setDownloadEnvironment(environment);
  store->download(TinyModel::id);
  finish(TinyModel::id);
  ASSERT_EQ(store->state(TinyModel::id), State::ready());
  expectPlaced();

  const auto operations = files.operations();
  // An operation that is not found gives the size of the list. That is past every real position,
  // so a missing step fails one of the comparisons below.
  const auto at = [&](const std::string& operation, std::size_t from = 0) {
    const auto found =
        std::find(operations.begin() + static_cast<std::ptrdiff_t>(from), operations.end(), operation);
    return static_cast<std::size_t>(found - operations.begin());
  };
  ASSERT_FALSE(operations.empty());
  EXPECT_EQ(operations.back(), std::string("write ") + ModelStore::readyMarker);
  // A second, earlier write of the marker would vouch for files that were not yet in place.
  EXPECT_EQ(std::count(operations.begin(), operations.end(), operations.back()), 1);
  for (const std::string name : {"config.json", "model.safetensors"}) {
    SCOPED_TRACE(name);
    const auto sync = at("sync " + name + ".part");
    const auto rename = at("rename " + name + ".part " + name);
    // Searched from the rename onwards, because the sync for the other file has the same text and
    // may come earlier.
    const auto folderSync = at("sync folder Tiny", rename);
    EXPECT_LT(sync, rename);
    EXPECT_LT(rename, folderSync);
    // The last position is the marker's, so the folder sync has to come before it.
    EXPECT_LT(folderSync, operations.size() - 1);
  }
}

TEST(DurableFiles, PlacingAFileThatIsNotThereMovesNothing) {
  brisel::test::TempHome home;
  const fs::path folder = home.root() / "placed";
  writeBytes(folder / "kept", "old");
  RecordingFiles files;
  EXPECT_THROW(files.place(folder / "missing.part", folder / "kept"), platform::FileError);
  // Syncing is the first step and already fails, so the rename that would replace the old file is
  // not reached.
  EXPECT_EQ(files.operations(), std::vector<std::string>{"sync missing.part"});
  EXPECT_EQ(readBytes(folder / "kept"), "old");
}

// The store going away in the middle of a transfer stops its download and joins the worker; what
// the worker had posted to the main executor finds no store and does nothing.
TEST_F(ModelFetchTest, DestroyingTheStoreStopsARunningDownload) {
  // Holding the last piece keeps the transfer in flight for as long as the test needs it.
  model.heldPiece = 2;
  store->download(TinyModel::id);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!model.held && std::chrono::steady_clock::now() < deadline) {
    executor.waitForJob(10ms);
    executor.drain();
  }
  ASSERT_TRUE(model.held);
  // The mirror is still holding the request at this point, so the store has to break off its
  // transfer rather than wait for an answer.
  store.reset();
  model.released = true;
  executor.drain();
  // The session is shared beyond the store, so it must not go on with a transfer whose owner is
  // gone.
  EXPECT_TRUE(parts.session.runningKeys().empty());
  // The next store on the same folder picks up the running download's record.
  EXPECT_EQ(parts.defaults.string("brisel.model.downloading"), TinyModel::id);
}

TEST_F(ModelFetchTest, ACancelledDownloadResumesWithOnlyTheMissingPieces) {
  const std::string id = TinyModel::id;
  model.heldPiece = 2;
  store->download(id);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  // Waits until config.json is placed and two pieces are merged. Cancelling earlier would leave an
  // unknown amount on disk, and the exact request list checked below would not hold.
  while ((!model.held || parts.assembler.merged(folder() / "model.safetensors").size() < 2 ||
          !fs::exists(folder() / "config.json")) &&
         std::chrono::steady_clock::now() < deadline) {
    executor.waitForJob(10ms);
    executor.drain();
  }
  store->cancel(id);
  finish(id);
  model.released = true;
  EXPECT_EQ(store->state(id), State::notDownloaded());
  // Cancelling keeps what was merged; this record is what lets the next download skip pieces 0 and
  // 1.
  EXPECT_EQ(parts.assembler.merged(folder() / "model.safetensors"), (std::set<int>{0, 1}));

  model.heldPiece = -1;
  // Requests up to here belong to the cancelled download and are skipped in the comparison.
  const auto mirrorBefore = fileRequests(mirror).size();
  std::vector<std::int64_t> received;
  const auto connection = store->received().connect([&](const auto& all) {
    if (all.contains(id)) received.push_back(all.at(id));
  });
  store->download(id);
  finish(id);
  store->received().disconnect(connection);
  EXPECT_EQ(store->state(id), State::ready());
  expectPlaced();
  const auto requests = fileRequests(mirror);
  EXPECT_EQ(std::vector<std::string>(requests.begin() + static_cast<long>(mirrorBefore), requests.end()),
            std::vector<std::string>{"/test/Tiny/main/model.safetensors.parts/002.bin"});
  // What was on disk counts from the first report on.
  ASSERT_FALSE(received.empty());
  // 100 bytes of config.json and two pieces of 1000 are already there, so no report may fall below
  // 2100.
  for (const auto bytes : received) EXPECT_GE(bytes, 2100);
  EXPECT_EQ(received.back(), 2600);
}

TEST_F(ModelFetchTest, TooLittleRoomFailsAtOnce) {
  const std::string id = TinyModel::id;
  free = 1000;
  store->download(id);
  finish(id);
  // Remaining bytes, with up to three pieces landed beside the growing file, plus the margin.
  const auto expected = DownloadError::noSpace(2600 + 3 * 1000 + ModelStore::spaceMargin, 1000);
  EXPECT_EQ(store->state(id), State::failed(expected.what()));
  // Waiting does not free any space, so this error is not retried.
  EXPECT_TRUE(sleeper.taken().empty());
  // The manifest is left out of this list: the store needs the sizes before it can work out the
  // room, and then stops ahead of the first file.
  EXPECT_TRUE(fileRequests(mirror).empty());
}

TEST_F(ModelFetchTest, DownloadIsIdempotentAndSkipsReadyModels) {
  const std::string id = TinyModel::id;
  store->download(id);
  // The second call finds the download running and must not start another; doubled requests would
  // show in the count below.
  store->download(id);
  finish(id);
  EXPECT_EQ(store->state(id), State::ready());
  const auto requests = fileRequests(mirror).size();
  EXPECT_EQ(requests, 4u);  // config.json and three pieces, once each
  // Removed to show that asking for a model that is ready still records the start and drops the
  // pending question, although nothing is fetched.
  parts.defaults.remove("brisel.model.autoStarted");
  store->setCellularAsk(id);
  store->download(id);
  EXPECT_FALSE(store->isDownloading(id));
  EXPECT_FALSE(store->cellularAsk().get());
  EXPECT_EQ(parts.defaults.boolean("brisel.model.autoStarted"), true);
}

TEST_F(ModelFetchTest, TheHybridAgentsOfferBringsTheModelToReady) {
  const std::string id = TinyModel::id;
  // The agent is given no id, so the selected model is the one its offer is about.
  store->select(id);
  runtime::ThreadPool pool(1);
  runtime::ModelFactory factory(pool);
  HybridAgent agent(*store, factory);
  std::vector<core::AgentEvent> events;
  // The reply runs on a thread of its own, because this thread has to keep draining the executor
  // for the download to start.
  std::thread reply([&] {
    agent.reply(HybridAgent::downloadTitle(ModelCatalog::spec(id)),
                [&](const core::AgentEvent& event) { events.push_back(event); }, {});
  });
  // A model this small can be finished between two checks, so ready ends the loop as well.
  while (!store->isDownloading(id) && store->state(id).kind != State::Kind::ready) {
    executor.waitForJob(10ms);
    executor.drain();
  }
  // Joined before the events are read, since the vector has no lock.
  reply.join();
  finish(id);
  EXPECT_EQ(store->state(id), State::ready());
  EXPECT_FALSE(events.empty());
  expectPlaced();
  EXPECT_TRUE(store->readyModel());
}

TEST_F(ModelFetchTest, WithoutANetworkTheDownloadFailsAfterTheWait) {
  const std::string id = TinyModel::id;
  online = false;
  model.missingPiece = 0;  // the attempt fails; the network stays down
  store->download(id);
  finish(id);
  // The attempt failed on a 404, but with the network down the text is about the connection.
  EXPECT_EQ(store->state(id), State::failed("No internet connection."));
  // One wait of thirty two-second polls, and no retry.
  EXPECT_EQ(sleeper.taken(), std::vector<std::chrono::milliseconds>(30, 2s));
}

TEST_F(ModelFetchTest, WhileTheNetworkIsDownTheFailureShowsAndTryAgainStartsOver) {
  const std::string id = TinyModel::id;
  Gate gate;
  auto env = environment;
  // Only the sleep is replaced; the other hooks stay those of the fixture.
  env.sleep = gate.sleeper();
  store->setDownloadEnvironment(env);
  const State offline = State::failed("No internet connection.");
  struct Case {
    std::string name;
    bool tryAgain;  // asked again during the wait, rather than the network coming back by itself
  };
  for (const Case& c : {Case{"the network comes back", false}, Case{"Try again during the wait", true}}) {
    SCOPED_TRACE(c.name);
    store->deleteModel(id);
    executor.drain();
    // Closed again for each row, since the previous one left it open.
    gate.set(false);
    online = false;
    model.missingPiece = 0;
    std::vector<State> seen;
    const auto connection = store->states().connect([&](const auto& states) {
      if (states.contains(id)) seen.push_back(states.at(id));
    });
    store->download(id);
    // The failure has to be visible while the task is still waiting, not only once it has given
    // up.
    ASSERT_TRUE(pumpUntil([&] { return store->state(id) == offline; }));
    EXPECT_TRUE(store->isDownloading(id)) << "the task still waits for the network";

    // Both causes are removed while the task is held at the gate, so what follows depends only on
    // how it is woken.
    model.missingPiece = -1;
    online = true;
    if (c.tryAgain) {
      store->download(id);
      // Read without draining: the call itself has to change the state, so that the button answers
      // at once.
      EXPECT_EQ(store->state(id).kind, State::Kind::downloading) << "a new attempt starts at once";
    }
    gate.set(true);
    finish(id);
    store->states().disconnect(connection);

    EXPECT_EQ(store->state(id), State::ready());
    expectPlaced();
    // Downloading, the failure while the network is down, then downloading again up to ready.
    const auto failure = std::find(seen.begin(), seen.end(), offline);
    ASSERT_NE(failure, seen.end());
    EXPECT_EQ(seen.front(), State::downloading(0));
    EXPECT_TRUE(std::all_of(seen.begin(), failure, [](const State& s) { return s.kind == State::Kind::downloading; }));
    // Makes sure that there is a state after the failure before the next line reads it.
    ASSERT_NE(failure + 1, seen.end());
    EXPECT_EQ(failure[1].kind, State::Kind::downloading);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), offline), 1) << "the stopped wait shows nothing more";
  }
}

// A quit while a failed attempt waits for its retry leaves nothing for the next start to resume:
// a download that keeps failing (no way to the hosts) would otherwise be tried again at every start.
// The retry's own attempt is a running download again, which a quit leaves for the next start.
TEST_F(ModelFetchTest, OnlyARunningAttemptIsLeftForTheNextStartToResume) {
  const std::string id = TinyModel::id;
  constexpr const char* key = "brisel.model.downloading";
  Gate gate;
  auto env = environment;
  env.sleep = gate.sleeper();
  const auto restart = [&] {
    // The old store is gone before the new one is built, so the two never work on the same folder
    // and defaults together.
    store.reset();
    store = std::make_unique<ModelStore>(executor, parts.dependencies(), root());
    store->setDownloadEnvironment(env);
  };
  // The store's worker sleeps on the gate: the store goes first, however the test ends.
  struct StoreFirst {
    // Refers to the fixture's pointer, so it ends whichever store restart made last.
    std::unique_ptr<ModelStore>& store;
    ~StoreFirst() { store.reset(); }
  } storeFirst{store};
  restart();

  // Quit while the failed attempt waits for its retry.
  model.missingPiece = 0;
  store->download(id);
  EXPECT_EQ(parts.defaults.string(key), id) << "the attempt runs";
  // Both have to hold: the worker is in its retry wait, and the record has been taken back.
  ASSERT_TRUE(pumpUntil([&] { return gate.waits.load() == 1 && !parts.defaults.string(key); }));
  store.reset();
  EXPECT_FALSE(parts.defaults.string(key));

  // Quit while the retry's attempt runs.
  restart();
  // The first store's wait is already counted, and leaving it would let the next condition pass
  // too early.
  gate.waits = 0;
  store->download(id);
  ASSERT_TRUE(pumpUntil([&] { return gate.waits.load() == 1 && !parts.defaults.string(key); }));
  // The piece that failed is the one still to come: the retry asks for it, and the mirror holds it.
  model.missingPiece = -1;
  model.heldPiece = 0;
  // Opened only after the switches are set, so the retry meets the held piece and not the missing
  // one.
  gate.set(true);
  // The held request proves that the retry runs, and the key shows that it is recorded again.
  ASSERT_TRUE(pumpUntil([&] { return model.held.load() && parts.defaults.string(key) == id; }));
  // Ended before the mirror lets go, so the attempt is cut off while it is still running.
  store.reset();
  model.released = true;
  EXPECT_EQ(parts.defaults.string(key), id);
}

TEST_F(ModelFetchTest, DeleteDuringADownloadStartsTheNextFromZero) {
  const std::string id = TinyModel::id;
  model.heldPiece = 2;
  store->download(id);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!model.held && std::chrono::steady_clock::now() < deadline) {
    executor.waitForJob(10ms);
    executor.drain();
  }
  store->deleteModel(id);
  // The store lets go of the download at once, even though its worker may still be busy.
  EXPECT_FALSE(store->isDownloading(id));
  model.released = true;
  // Switched off so that the next download is not held at the same piece.
  model.heldPiece = -1;
  executor.drain();
  EXPECT_EQ(store->state(id), State::notDownloaded());
  // The deleted download winds down on its own thread, and whatever it still wrote goes with it.
  const auto gone = std::chrono::steady_clock::now() + 30s;
  while (fs::exists(folder()) && std::chrono::steady_clock::now() < gone) std::this_thread::sleep_for(5ms);
  EXPECT_FALSE(fs::exists(folder()));

  const auto before = fileRequests(mirror).size();
  store->download(id);
  finish(id);
  EXPECT_EQ(store->state(id), State::ready());
  expectPlaced();
  // Everything again, each file whole. A request of the deleted download may still land after
  // `before`, so the files are counted once each.
  const auto all = fileRequests(mirror);
  std::set<std::string> again;
  for (auto it = all.begin() + static_cast<std::ptrdiff_t>(before); it != all.end(); ++it) {
    // A range would mean that something left over from the deleted download was being continued.
    EXPECT_EQ(it->find(" bytes="), std::string::npos) << *it;
    again.insert(*it);
  }
  // config.json and the three pieces.
  EXPECT_EQ(again.size(), 4u);
}

TEST_F(ModelFetchTest, StartupResumesTheSavedDownload) {
  auto& defaults = parts.defaults;
  // Stands for a previous run that ended in the middle of this download.
  defaults.set("brisel.model.downloading", ModelCatalog::liteID());
  defaults.set("brisel.model.autoStarted", true);
  auto restarted = std::make_unique<ModelStore>(executor, parts.dependencies(), root());
  restarted->setDownloadEnvironment(environment);
  // The constructor only queues the resume, which leaves time to set the environment before the
  // first drain starts it.
  EXPECT_FALSE(restarted->isDownloading(ModelCatalog::liteID()));
  executor.drain();
  EXPECT_TRUE(restarted->isDownloading(ModelCatalog::liteID()));
  EXPECT_EQ(restarted->state(ModelCatalog::liteID()).kind, State::Kind::downloading);
  // Only the start is of interest, as the local servers do not have this model.
  restarted->cancel(ModelCatalog::liteID());
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (restarted->isDownloading(ModelCatalog::liteID()) && std::chrono::steady_clock::now() < deadline) {
    executor.waitForJob(10ms);
    executor.drain();
  }
  EXPECT_EQ(restarted->state(ModelCatalog::liteID()), State::notDownloaded());
  // A download that ended, however it ended, is not resumed at the next launch.
  EXPECT_FALSE(defaults.string("brisel.model.downloading"));
}

TEST_F(ModelFetchTest, AutoStartRunsOncePerInstallation) {
  const std::string id = TinyModel::id;
  store->select(id);
  store->autoStart();
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  // Ends on ready too, in case the whole download fits between two checks.
  while (!store->isDownloading(id) && store->state(id).kind != State::Kind::ready &&
         std::chrono::steady_clock::now() < deadline) {
    executor.waitForJob(10ms);
    executor.drain();
  }
  finish(id);
  EXPECT_EQ(store->state(id), State::ready());
  store->deleteModel(id);
  // Deleting does not undo the mark of the first automatic start, so a model that the user removed
  // is not fetched again.
  store->autoStart();
  // Allows time for a job that should not come; without the wait, a late start would go unnoticed.
  executor.waitForJob(200ms);
  executor.drain();
  EXPECT_FALSE(store->isDownloading(id));
  EXPECT_EQ(store->state(id), State::notDownloaded());
}

TEST_F(ModelFetchTest, AnsweringTheCellularQuestion) {
  const std::string id = TinyModel::id;
  auto& defaults = parts.defaults;
  // Wait for Wi-Fi on a metered network: nothing starts, the wait is remembered.
  environment.networkExpensive = [] { return true; };
  store->setDownloadEnvironment(environment);
  store->setCellularAsk(id);
  store->answerCellular(false);
  EXPECT_FALSE(store->cellularAsk().get());
  EXPECT_EQ(store->waitingForWiFi().get(), id);
  EXPECT_EQ(defaults.string("brisel.model.waitForWiFi"), id);
  EXPECT_FALSE(store->isDownloading(id));
  // Download now: the wait is cleared and the model comes down.
  store->setCellularAsk(id);
  // The network is still metered, so a yes outranks the check that held the download back.
  store->answerCellular(true);
  EXPECT_FALSE(store->waitingForWiFi().get());
  EXPECT_FALSE(defaults.string("brisel.model.waitForWiFi"));
  finish(id);
  EXPECT_EQ(store->state(id), State::ready());
  // Nothing pending: nothing happens.
  store->answerCellular(true);
  EXPECT_FALSE(store->isDownloading(id));
}

// The transfer session hands back the digest of what landed, resumed prefix included, so that merges
// need not read a piece again.
TEST(StreamedDigest, CoversResumedBytes) {
  brisel::test::TempHome home;
  const std::string body = pattern(4000, 's');
  // Makes only the first request fail; exchange returns the old value and sets the new one in one
  // step.
  std::atomic<bool> dropped{false};
  test::FileServer server([&](const httplib::Request&, httplib::Response& response) {
    // The same tag on both answers marks the body as unchanged, so the second half can be joined
    // to the first.
    response.set_header("ETag", "\"v1\"");
    if (!dropped.exchange(true)) {
      response.set_content_provider(body.size(), "application/octet-stream",
                                    [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      if (offset > 0) return false;  // close the connection midway
                                      // 1500 of 4000 bytes arrive before the connection closes,
                                      // and the second request has to start at exactly that
                                      // offset.
                                      sink.write(body.data(), 1500);
                                      return true;
                                    });
      return;
    }
    response.set_content(body, "application/octet-stream");
  });
  BackgroundDownloads session({.root = home.root()});
  // The same key in all three calls is what leads them to the same landing file.
  const std::string key = "a/b\nmodel.safetensors\n-";
  platform::HttpRequest request;
  request.url = server.origin() + "/model.safetensors";
  EXPECT_THROW(session.fetch(key, request, 4000, nullptr), std::exception);
  // Only 2500 bytes come over the network this time, yet the digest covers all 4000, so the part
  // already on disk was counted in.
  EXPECT_EQ(session.fetch(key, request, 4000, nullptr), sha(body));
  const auto seen = server.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].range, "bytes=1500-");
  // A landing file that is already complete is not read again.
  EXPECT_EQ(session.fetch(key, request, 4000, nullptr), std::nullopt);
}

}  // namespace
}  // namespace brisel::model
