#include "model/BackgroundDownloads.h"
#include "model/CachedManifest.h"
#include "model/DownloadError.h"
#include "model/FileDownload.h"
#include "model/HybridAgent.h"
#include "model/ModelStore.h"
#include "platform/AtomicFile.h"
#include "platform/Digest.h"
#include "platform/Http.h"

#include "ModelTestSupport.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>

namespace brisel::model {
namespace {

namespace fs = std::filesystem;
using State = ModelStore::State;
using namespace std::chrono_literals;

std::string sha(const std::string& bytes) {
  return platform::hexString(platform::sha256(platform::Bytes(bytes.begin(), bytes.end())));
}

void writeBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readBytes(const fs::path& path) { return platform::readFile(path).value_or("<missing>"); }

std::string pattern(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 % 251);
  return bytes;
}

// Records the retry sleeps instead of sleeping.
struct FakeSleeper {
  std::mutex lock;
  std::vector<std::chrono::milliseconds> sleeps;
  ModelStore::Sleeper sleeper() {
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
  void SetUp() override {
    store = std::make_unique<ModelStore>(executor, root());
    environment.sleep = sleeper.sleeper();
    environment.networkSatisfied = [this] { return online.load(); };
    environment.networkExpensive = [] { return false; };
    environment.networkKnown = [] { return true; };
    environment.freeSpace = [this](const fs::path&) { return free; };
    store->setDownloadEnvironment(environment);
  }

  fs::path root() const { return home.root() / "models"; }

  // Drains the main executor until the model's download task has ended.
  void finish(const std::string& id) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (store->isDownloading(id) && std::chrono::steady_clock::now() < deadline) {
      executor.waitForJob(20ms);
      executor.drain();
    }
    executor.drain();
    ASSERT_FALSE(store->isDownloading(id));
  }

  brisel::test::TempHome home;
  platform::ManualExecutor executor;
  FakeSleeper sleeper;
  std::atomic<bool> online{true};
  std::optional<std::int64_t> free;
  ModelStore::DownloadEnvironment environment;
  std::unique_ptr<ModelStore> store;
};

// MARK: - Verification and placement

TEST_F(ModelDownloadTest, VerifyAndPlace) {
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
      {"uppercase digest never matches", body, [&] {
         std::string upper = sha(body);
         for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return upper;
       }(), DownloadError::Kind::checksum},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dest = root() / "a" / "b" / "config.json";
    const fs::path part = FileDownload::withExtension(dest, "part");
    writeBytes(dest, "old");
    writeBytes(part, c.landed);
    const ModelPin::File file{"config.json", 100, c.digest, std::nullopt};
    store->setState("a/b", State::downloading(0.5));
    try {
      store->verifyAndPlace("a/b", file, part, dest);
      EXPECT_FALSE(c.error);
      EXPECT_EQ(readBytes(dest), body);
      EXPECT_FALSE(fs::exists(part));
    } catch (const DownloadError& error) {
      ASSERT_TRUE(c.error);
      EXPECT_EQ(error.kind(), *c.error);
      EXPECT_EQ(error.subject(), "config.json");
      EXPECT_FALSE(fs::exists(part));
      EXPECT_EQ(readBytes(dest), "old");
    }
    executor.drain();
    EXPECT_EQ(store->state("a/b"), State::downloading(0.5));  // small files show no verifying
  }
}

TEST_F(ModelDownloadTest, OnlyFilesOverSixtyFourMiBShowVerifying) {
  for (const std::int64_t size : {ModelStore::verifyingThreshold, ModelStore::verifyingThreshold + 1}) {
    SCOPED_TRACE(size);
    const fs::path dest = root() / "a" / "b" / "model.safetensors";
    const fs::path part = FileDownload::withExtension(dest, "part");
    fs::create_directories(part.parent_path());
    { std::ofstream(part, std::ios::trunc); }
    fs::resize_file(part, static_cast<std::uintmax_t>(size));
    const ModelPin::File file{"model.safetensors", size, FileDownload::sha256(part, 0, std::nullopt), std::nullopt};
    store->setState("a/b", State::downloading(0.25));
    std::vector<State> seen;
    const auto connection = store->states().connect([&](const auto& states) { seen.push_back(states.at("a/b")); });
    store->verifyAndPlace("a/b", file, part, dest);
    executor.drain();
    store->states().disconnect(connection);
    EXPECT_EQ(fs::file_size(dest), static_cast<std::uintmax_t>(size));
    if (size > ModelStore::verifyingThreshold) {
      EXPECT_EQ(seen, (std::vector<State>{State::verifying(), State::downloading(0)}));
    } else {
      EXPECT_TRUE(seen.empty());
    }
    fs::remove(dest);
  }
}

TEST_F(ModelDownloadTest, AdoptOldPart) {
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
    brisel::test::TempHome caseHome;
    const fs::path dest = caseHome.root() / "model.safetensors";
    const fs::path part = FileDownload::withExtension(dest, "part");
    writeBytes(part, c.leftover);
    if (c.pieceRecord) writeBytes(FileDownload::withExtension(dest, "pieces"), R"({"pieces":[]})");
    EXPECT_NO_THROW(store->adoptOldPart({"model.safetensors", 300, c.digest, std::nullopt}, dest));
    EXPECT_EQ(fs::exists(dest), c.placed);
    EXPECT_EQ(fs::exists(part), c.partStays);
  }
}

TEST_F(ModelDownloadTest, ReadyMarker) {
  const fs::path dir = root() / "a" / "b";
  writeBytes(dir / CachedManifest::filesCache, "{}");
  const std::string digest(64, 'e');
  ModelStore::writeReadyMarker({{"config.json", 1204, "", std::nullopt}, {"model.safetensors", 42, digest, std::nullopt}},
                               dir);
  EXPECT_EQ(readBytes(dir / ModelStore::readyMarker), "config.json 1204 -\nmodel.safetensors 42 " + digest);
  EXPECT_FALSE(fs::exists(dir / CachedManifest::filesCache));
  EXPECT_EQ(ModelStore::readyMarkerText({}), "");
}

TEST_F(ModelDownloadTest, FileSetKeepsTopLevelModelFiles) {
  ModelPin pin{"r", 10, {{"README.md", 1, "", {}}, {".gitattributes", 1, "", {}}, {"sub/config.json", 1, "", {}},
                         {"model.safetensors", 1, "", {}}, {"config.json", 1, "", {}}, {"chat_template.jinja", 1, "", {}}}};
  std::vector<std::string> paths;
  for (const auto& file : ModelStore::fileSet(pin)) paths.push_back(file.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"model.safetensors", "config.json", "chat_template.jinja"}));
}

TEST_F(ModelDownloadTest, ClearDownloadingOnlyForItsModel) {
  auto defaults = platform::UserDefaults::standard();
  defaults->set("brisel.model.downloading", "a/y");
  store->clearDownloading("a/x");
  EXPECT_EQ(defaults->string("brisel.model.downloading"), "a/y");
  store->clearDownloading("a/y");
  EXPECT_FALSE(defaults->string("brisel.model.downloading"));
}

TEST_F(ModelDownloadTest, ReadyMarkerOfAnotherPinIsNotTrusted) {
  const std::string id = ModelCatalog::liteID();
  const auto pin = *ModelCatalog::spec(id).pin();
  auto files = ModelStore::fileSet(pin);
  writeBytes(root() / id / ModelStore::readyMarker, ModelStore::readyMarkerText(files));
  EXPECT_EQ(ModelStore(executor, root()).state(id), State::ready());
  files.front().sha256 = std::string(64, '0');  // the pin has changed since this marker was written
  writeBytes(root() / id / ModelStore::readyMarker, ModelStore::readyMarkerText(files));
  EXPECT_EQ(ModelStore(executor, root()).state(id), State::notDownloaded());
}

// MARK: - Delete, cancel, waits and texts

TEST_F(ModelDownloadTest, DeleteClearsTheModel) {
  const std::string id = "test/Gone";
  auto defaults = platform::UserDefaults::standard();
  writeBytes(root() / id / "config.json", "{}");
  writeBytes(root() / id / ModelStore::readyMarker, "");
  store->setReceived(id, 5);
  store->setState(id, State::ready());
  online = false;
  store->setCellularAsk(id);
  store->answerCellular(false);
  EXPECT_EQ(store->waitingForWiFi().get(), id);
  EXPECT_EQ(defaults->string("brisel.model.waitForWiFi"), id);
  defaults->set("brisel.model.downloading", id);
  std::vector<std::string> observed;
  store->onDelete([&](const std::string& deleted) {
    observed.push_back(deleted);
    EXPECT_TRUE(fs::exists(root() / id));  // observers run before the folder goes
  });

  store->deleteModel(id);
  EXPECT_EQ(observed, std::vector<std::string>{id});
  EXPECT_FALSE(fs::exists(root() / id));
  EXPECT_FALSE(store->waitingForWiFi().get());
  EXPECT_FALSE(defaults->string("brisel.model.waitForWiFi"));
  EXPECT_FALSE(defaults->string("brisel.model.downloading"));
  EXPECT_FALSE(store->received().get().contains(id));
  EXPECT_EQ(store->state(id), State::notDownloaded());
}

TEST_F(ModelDownloadTest, DeleteRefusesIdsThatLeaveTheModelsFolder) {
  writeBytes(root() / "keep.txt", "x");
  writeBytes(home.root() / "outside" / "keep.txt", "x");
  for (const std::string id : {"", "..", "../outside", "a/../..", "/abs/path", "a//b", "a/.", "./a"}) {
    SCOPED_TRACE(id);
    store->deleteModel(id);
    EXPECT_TRUE(fs::exists(root() / "keep.txt"));
    EXPECT_TRUE(fs::exists(home.root() / "outside" / "keep.txt"));
  }
}

TEST_F(ModelDownloadTest, WaitForNetwork) {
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
  EXPECT_TRUE(ModelStore::waitForNetwork([] { return false; }, [](auto, auto) {}, cancelled.get_token()));
}

TEST_F(ModelDownloadTest, Explain) {
  struct Case {
    std::string name;
    std::exception_ptr error;
    bool online;
    std::string text;
  };
  const Case cases[] = {
      {"http while online", std::make_exception_ptr(DownloadError::http(503)), true,
       "The download server answered 503. Try again in a little while."},
      {"http while offline", std::make_exception_ptr(DownloadError::http(503)), false, "No internet connection."},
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
  request.url = "http://127.0.0.1:1/unreachable";
  try {
    http.send(request);
    FAIL() << "no error";
  } catch (const platform::HttpError& error) {
    EXPECT_EQ(ModelStore::explain(std::current_exception(), true),
              std::string("The download kept failing: ") + error.what());
  }
}

}  // namespace
}  // namespace brisel::model
