/*
 * Checks how a model's pin and its ordered list of download sources are resolved: from the pin
 * built into the spec, then the cache file in the model folder, then the mirror's manifest, then
 * the hub's file listing. The fixture starts two local HTTP servers, points the defaults at them,
 * and lets tests compare the result with the cache on disk and the requests each server saw. Two
 * smaller suites at the end fix the wording of download errors and the JSON form of a cached
 * manifest.
 */
#include "model/store/ModelManifest.h"

#include "model/store/CachedManifest.h"
#include "model/download/DownloadError.h"
#include "ModelTestSupport.h"
#include "platform/AtomicFile.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace brisel::model {
namespace {

using test::FileServer;
namespace fs = std::filesystem;

// Answers by path; anything else is a 404.
FileServer::Handler routes(std::map<std::string, std::pair<int, std::string>> table) {
  // The table is captured by value because the handler keeps answering after routes has returned.
  // Matching is on the exact path, so an empty table makes a server that is reachable but has
  // nothing.
  return [table](const httplib::Request& request, httplib::Response& response) {
    const auto found = table.find(request.path);
    if (found == table.end()) {
      response.status = 404;
      return;
    }
    response.status = found->second.first;
    response.set_content(found->second.second, "application/json");
  };
}

// Of these eight entries four end up in a pin: the directory, README.md, .gitattributes and the
// nested assets/extra.json are dropped. Only the lfs oid becomes a sha256; the plain oid "x" on
// config.json is ignored, leaving its checksum empty.
const std::string listing = R"([
  {"type": "file", "path": "config.json", "size": 700, "oid": "x"},
  {"type": "file", "path": "model.safetensors", "size": 2000000000,
   "lfs": {"oid": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "size": 2000000000}},
  {"type": "file", "path": "tokenizer.json", "size": 11000000},
  {"type": "directory", "path": "assets", "size": 0},
  {"type": "file", "path": "README.md", "size": 10},
  {"type": "file", "path": ".gitattributes", "size": 20},
  {"type": "file", "path": "assets/extra.json", "size": 5},
  {"type": "file", "path": "generation_config.json", "size": 700}
])";

class ModelManifestTest : public ::testing::Test {
 protected:
  // May be called again within one test. Each call builds new servers with empty request logs, so
  // the hosts have to be set afterwards, once both new origins are known.
  void serve(std::map<std::string, std::pair<int, std::string>> mirror,
             std::map<std::string, std::pair<int, std::string>> hub) {
    mirrorServer = std::make_unique<FileServer>(routes(std::move(mirror)));
    hubServer = std::make_unique<FileServer>(routes(std::move(hub)));
    test::useHosts(defaults, mirrorServer->origin(), hubServer->origin(), "https://unused.example");
  }
  // Reads the disk on every call, so it shows what was really written. No readable file gives
  // nullopt, while undecodable text throws.
  std::optional<CachedManifest> cached() const {
    const auto text = platform::readFile(folder / CachedManifest::filesCache);
    if (!text) return std::nullopt;
    return core::Json::parse(*text).get<CachedManifest>();
  }
  // The folder is created first because ofstream does not create directories. The temporary stream
  // closes at the end of its statement, so the text is on disk before a following fetch.
  void writeCached(const std::string& text) const {
    fs::create_directories(folder);
    std::ofstream(folder / CachedManifest::filesCache) << text;
  }
  model_manifest::Result fetch() { return model_manifest::manifest(defaults, session, spec, folder); }

  // Declared first because defaults and folder are built from it, and members are initialised in
  // declaration order. It is also destroyed last, after the servers.
  brisel::test::TempHome home;
  platform::UserDefaults defaults{home.configHome() / "Brisel" / "defaults.json"};
  platform::HttpSession session;
  const ModelSpec spec = ModelCatalog::spec("someone/Thing");  // no built-in pin, revision "main"
  const fs::path folder = home.root() / "models" / "someone" / "Thing";
  const std::string mirrorPath = "/someone/Thing/main/manifest.json";
  const std::string hubPath = "/api/models/someone/Thing/tree/main";
  std::unique_ptr<FileServer> mirrorServer, hubServer;
};

// The piece size of 1000 tells this pin apart from one built out of the hub listing, which gets
// 134217728.
const std::string mirrorPin =
    R"({"revision": "main", "pieceSize": 1000, "files": [{"path": "config.json", "size": 3, "sha256": "ab"}]})";

// Cache, mirror and hub all hold usable answers here, so consulting any of them before the
// built-in pin would show in the result or in the request logs.
TEST_F(ModelManifestTest, BuiltInPinTouchesNeitherNetworkNorCache) {
  serve({{mirrorPath, {200, mirrorPin}}}, {{hubPath, {200, listing}}});
  const ModelSpec full = ModelCatalog::spec(ModelCatalog::fullID());
  writeCached(R"({"pin": {"revision": "old", "pieceSize": 1, "files": []}, "sources": ["huggingface"]})");
  const auto result = model_manifest::manifest(defaults, session, full, folder);
  EXPECT_EQ(result.pin, *full.pin());
  EXPECT_EQ(result.sources, (std::vector<ModelSource>{ModelSource::mirror, ModelSource::huggingface}));
  EXPECT_TRUE(mirrorServer->seen().empty());
  EXPECT_TRUE(hubServer->seen().empty());
  // Still "old", so the built-in pin was not written over the existing cache either.
  EXPECT_EQ(cached()->pin.revision, "old");
}

// The cached revision "old" differs from the spec's "main" and still wins. The cached source order
// is kept too, with modelscope first.
TEST_F(ModelManifestTest, CacheOfAnEarlierRevisionIsUsedAsItIs) {
  serve({{mirrorPath, {200, mirrorPin}}}, {{hubPath, {200, listing}}});
  writeCached(
      R"({"pin": {"revision": "old", "pieceSize": 7, "files": [{"path": "a.json", "size": 1, "sha256": ""}]},
                  "sources": ["modelscope", "huggingface"]})");
  const auto result = fetch();
  EXPECT_EQ(result.pin.revision, "old");
  EXPECT_EQ(result.pin.pieceSize, 7);
  EXPECT_EQ(result.sources, (std::vector<ModelSource>{ModelSource::modelscope, ModelSource::huggingface}));
  EXPECT_TRUE(mirrorServer->seen().empty());
  EXPECT_TRUE(hubServer->seen().empty());
}

TEST_F(ModelManifestTest, MirrorManifestIsUsedAndCached) {
  serve({{mirrorPath, {200, mirrorPin}}}, {{hubPath, {200, listing}}});
  writeCached("not json");  // an undecodable cache is skipped
  const auto result = fetch();
  EXPECT_EQ(result.pin.pieceSize, 1000);
  ASSERT_EQ(result.pin.files.size(), 1u);
  // The hub is listed as a second source although it was never asked.
  EXPECT_EQ(result.sources, (std::vector<ModelSource>{ModelSource::mirror, ModelSource::huggingface}));
  EXPECT_TRUE(hubServer->seen().empty());
  // ASSERT stops the test here, since the next lines dereference the optional.
  ASSERT_TRUE(cached());
  EXPECT_EQ(cached()->pin, result.pin);
  EXPECT_EQ(cached()->sources, result.sources);
}

TEST_F(ModelManifestTest, UnusableMirrorFallsBackToTheHubListing) {
  // Each entry spoils the mirror in one way. "malformed" lacks pieceSize, and "500" carries a
  // perfectly valid body, so the status alone must rule it out. In the last two the JSON is well
  // formed and only the file path is unacceptable.
  const std::pair<std::string, std::map<std::string, std::pair<int, std::string>>> mirrors[] = {
      {"404", {}},
      {"other revision", {{mirrorPath, {200, R"({"revision": "v2", "pieceSize": 1, "files": []})"}}}},
      {"malformed", {{mirrorPath, {200, R"({"revision": "main", "files": []})"}}}},
      {"500", {{mirrorPath, {500, mirrorPin}}}},
      {"path leaving the folder",
       {{mirrorPath,
         {200,
          R"({"revision": "main", "pieceSize": 1, "files": [{"path": "../x.json", "size": 1, "sha256": ""}]})"}}}},
      {"absolute path",
       {{mirrorPath,
         {200,
          R"({"revision": "main", "pieceSize": 1, "files": [{"path": "/etc/x.json", "size": 1, "sha256": ""}]})"}}}},
  };
  for (const auto& [name, mirror] : mirrors) {
    SCOPED_TRACE(name);
    std::error_code error;
    // Each successful round leaves a cache behind, which would answer the next round before its
    // mirror was tried.
    fs::remove_all(folder, error);
    serve(mirror, {{hubPath, {200, listing}}});
    const auto result = fetch();
    // A mirror that failed is left out of the sources, not just moved behind the hub.
    EXPECT_EQ(result.sources, std::vector<ModelSource>{ModelSource::huggingface});
    EXPECT_EQ(hubServer->seen().size(), 1u);
  }

  // An unreachable mirror too.
  std::error_code error;
  fs::remove_all(folder, error);
  serve({}, {{hubPath, {200, listing}}});
  // Has to follow serve, which sets the hosts itself. Nothing is expected to listen on port 1, so
  // the connection fails instead of returning a status.
  defaults.set("briselModelMirrorHost", "http://127.0.0.1:1");
  EXPECT_EQ(fetch().sources, std::vector<ModelSource>{ModelSource::huggingface});
}

TEST_F(ModelManifestTest, HubListingBecomesASmallestFirstPin) {
  serve({}, {{hubPath, {200, listing}}});
  const auto result = fetch();
  EXPECT_EQ(result.pin.revision, "main");
  // 128 * 1024 * 1024 bytes; the listing itself carries no piece size.
  EXPECT_EQ(result.pin.pieceSize, 134217728);
  // The listing's sizes run 700, 2000000000, 11000000, 700 once the dropped entries are gone, so
  // both the large files and the second 700 have to move.
  const std::vector<ModelPin::File> expected{
      {"config.json", 700, "", std::nullopt},
      {"generation_config.json", 700, "", std::nullopt},  // equal sizes keep the listing's order
      {"tokenizer.json", 11000000, "", std::nullopt},
      {"model.safetensors", 2000000000, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       std::nullopt},
  };
  EXPECT_EQ(result.pin.files, expected);
  EXPECT_EQ(result.sources, std::vector<ModelSource>{ModelSource::huggingface});
  ASSERT_TRUE(cached());
  EXPECT_EQ(cached()->pin, result.pin);
  EXPECT_EQ(cached()->sources, std::vector<ModelSource>{ModelSource::huggingface});
  ASSERT_EQ(hubServer->seen().size(), 1u);
  EXPECT_EQ(hubServer->seen()[0].path, hubPath);

  // The next attempt is answered by the cache alone.
  fetch();
  // Still one request in total, counting the first fetch.
  EXPECT_EQ(hubServer->seen().size(), 1u);
}

TEST_F(ModelManifestTest, HubFailuresReachTheCaller) {
  // The mirror answers 404 in every round, so the error that surfaces is the hub's. No cleanup is
  // needed between rounds because a failed fetch caches nothing.
  for (const int status : {401, 404, 500}) {
    serve({}, {{hubPath, {status, "{}"}}});
    // Caught by hand because EXPECT_THROW checks only the type, and the status inside the error
    // matters here.
    try {
      fetch();
      ADD_FAILURE() << "no error for " << status;
    } catch (const DownloadError& error) {
      EXPECT_EQ(error, DownloadError::http(status));
    }
  }

  // In order: a missing size, a size given as a string, an lfs object holding only a one-letter
  // oid, an object where an array belongs, and text that is not JSON.
  const std::string bodies[] = {
      R"([{"type": "file", "path": "config.json"}])",
      R"([{"type": "file", "path": "config.json", "size": "700"}])",
      R"([{"type": "file", "path": "m.safetensors", "size": 1, "lfs": {"oid": "a"}}])",
      R"({"files": []})",
      "<html>",
  };
  for (const auto& body : bodies) {
    SCOPED_TRACE(body);
    serve({}, {{hubPath, {200, body}}});
    EXPECT_THROW(fetch(), core::DecodingError);
    EXPECT_FALSE(cached());
  }

  serve({}, {});
  // Replaces the hosts serve has just set. With the mirror alone unreachable the hub still
  // answers; with both gone the caller gets an offline error.
  test::useHosts(defaults, "http://127.0.0.1:1", "http://127.0.0.1:1", "https://unused.example");
  try {
    fetch();
    ADD_FAILURE() << "no error without a network";
  } catch (const DownloadError& error) {
    EXPECT_EQ(error.kind(), DownloadError::Kind::offline);
  }
}

TEST(DownloadErrorTest, TextsTheUserSees) {
  // noSpace takes the bytes needed, then the bytes free, and prints units of 1000000000 bytes to
  // one decimal. 410000000 and 400000000 therefore both read 0.4, 2263022529 reads 2.3, and
  // 50000000 rounds up from 0.05 to 0.1.
  const std::pair<DownloadError, std::string> cases[] = {
      {DownloadError::http(404), "The server answered 404."},
      {DownloadError::http(0), "The server answered 0."},
      {DownloadError::sizeMismatch("model.safetensors piece 3"),
       "model.safetensors piece 3 came down the wrong size."},
      {DownloadError::checksum("config.json"), "config.json failed its checksum."},
      {DownloadError::noSpace(410000000, 400000000),
       "Not enough space. Brisel needs 0.4 GB free and this computer has 0.4 GB. Free up some space, then "
       "try again."},
      {DownloadError::noSpace(2263022529, 50000000),
       "Not enough space. Brisel needs 2.3 GB free and this computer has 0.1 GB. Free up some space, then "
       "try again."},
      {DownloadError::offline(), "No internet connection."},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.what(), text);
}

TEST(CachedManifestTest, JsonFormRequiresBothKeys) {
  const auto manifest =
      core::Json::parse(
          R"({"pin":{"revision":"main","pieceSize":134217728,"files":[{"path":"config.json","size":1204,"sha256":""}]},"sources":["huggingface"]})")
          .get<CachedManifest>();
  EXPECT_EQ(manifest.sources, std::vector<ModelSource>{ModelSource::huggingface});
  // Writing the manifest out and reading it back must lose nothing, as the cache depends on that
  // round trip.
  EXPECT_EQ(core::Json(manifest).get<CachedManifest>(), manifest);
  EXPECT_THROW(core::Json::parse(R"({"sources":[]})").get<CachedManifest>(), core::DecodingError);
  EXPECT_THROW(
      core::Json::parse(R"({"pin":{"revision":"r","pieceSize":1,"files":[]}})").get<CachedManifest>(),
      core::DecodingError);
  // Both keys are present here; the unknown source name "ftp" is refused rather than skipped.
  EXPECT_THROW(core::Json::parse(R"({"pin":{"revision":"r","pieceSize":1,"files":[]},"sources":["ftp"]})")
                   .get<CachedManifest>(),
               core::DecodingError);
}

}  // namespace
}  // namespace brisel::model
