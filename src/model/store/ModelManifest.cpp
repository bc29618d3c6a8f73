/*
 * Works out which files make up a model and where they may be fetched from. manifest() tries its
 * answers in a fixed order and stops at the first: the built-in pin, the list cached in the model
 * folder, the mirror's manifest, then the hub's listing. A mirror or cache failure just moves the
 * search on, while a hub failure reaches the caller as an exception because nothing comes after
 * it. Answers from the network are written to the cache, so a later call for the same folder can
 * do without a request.
 */
#include "model/store/ModelManifest.h"

#include "model/store/CachedManifest.h"
#include "model/download/DownloadError.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <fstream>

namespace brisel::model {

void to_json(core::Json& j, const RepoFile::LFS& lfs) {
  j = core::ObjectWriter().put("oid", lfs.oid).put("size", lfs.size).take();
}

void from_json(const core::Json& j, RepoFile::LFS& lfs) {
  const core::ObjectReader reader(j);
  lfs.oid = reader.required<std::string>("oid");
  lfs.size = reader.required<std::int64_t>("size");
}

void to_json(core::Json& j, const RepoFile& file) {
  j = core::ObjectWriter()
          .put("type", file.type)
          .put("path", file.path)
          .put("size", file.size)
          .put("lfs", file.lfs)
          .take();
}

void from_json(const core::Json& j, RepoFile& file) {
  const core::ObjectReader reader(j);
  file.type = reader.required<std::string>("type");
  file.path = reader.required<std::string>("path");
  file.size = reader.required<std::int64_t>("size");
  // Absent for files the hub does not keep in LFS. manifest() then has no digest to take and
  // leaves the pin's sha256 empty.
  file.lfs = reader.optional<RepoFile::LFS>("lfs");
}

namespace model_manifest {

namespace {

// 128 × 1024 × 1024 bytes. It goes into pins built from a hub listing, whose files carry no piece
// digests.
constexpr std::int64_t hubPieceSize = 134217728;

platform::HttpRequest getRequest(std::string url) {
  platform::HttpRequest request;
  request.url = std::move(url);
  request.idleTimeout = std::chrono::seconds(60);
  request.followRedirects = true;  // hubs redirect to their storage; what comes back is checked
  return request;
}

// A file list from outside names where files land in the model folder: each path must stay inside
// it (relative, no empty, "." or ".." components).
bool staysInFolder(const ModelPin& pin) {
  // Cuts each path at its slashes and tests every part: "a/b.json" gives "a" and "b.json" and
  // passes, while "a//b" and "a/" each give an empty part and fail. One bad path rejects the whole
  // pin; a pin without files passes.
  return std::all_of(pin.files.begin(), pin.files.end(), [](const ModelPin::File& file) {
    // A NUL would end the name early in system calls that take C strings, so the file opened would
    // not be the path tested here.
    if (file.path.empty() || file.path.front() == '/' || file.path.find('\0') != std::string::npos)
      return false;
    std::size_t start = 0;
    while (true) {
      const std::size_t slash = file.path.find('/', start);
      const std::string_view part = std::string_view(file.path).substr(
          start, slash == std::string::npos ? std::string::npos : slash - start);
      if (part.empty() || part == "." || part == "..") return false;
      if (slash == std::string::npos) return true;
      start = slash + 1;
    }
  });
}

// A plain write: a failure only costs asking the server again next time.
void writeCache(const std::filesystem::path& folder, const CachedManifest& manifest) {
  try {
    std::error_code error;
    // An error is deliberately dropped: without the folder the stream below does not open, and
    // writing to it does nothing and throws nothing.
    std::filesystem::create_directories(folder, error);
    std::ofstream out(folder / CachedManifest::filesCache, std::ios::binary | std::ios::trunc);
    out << core::Json(manifest).dump();
  } catch (const std::exception&) {}
}

// A missing file, broken JSON, a missing field and a path outside the folder all count as no
// cache, so manifest() asks the network and writes the file anew. That also covers a write that
// was cut short.
std::optional<CachedManifest> readCache(const std::filesystem::path& folder) {
  try {
    const auto text = platform::readFile(folder / CachedManifest::filesCache);
    if (!text) return std::nullopt;
    auto manifest = core::Json::parse(*text).get<CachedManifest>();
    if (!staysInFolder(manifest.pin)) return std::nullopt;
    return manifest;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool endsWith(const std::string& text, std::string_view suffix) {
  // The size test must come first: for a text shorter than the suffix the subtraction would wrap
  // round and compare would throw.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::optional<ModelPin> mirrorManifest(const platform::UserDefaults& defaults, platform::HttpSession& session,
                                       const ModelSpec& spec, std::stop_token stop) {
  const std::string url =
      ModelSources::mirrorHost(defaults) + "/" + spec.id + "/" + spec.revision + "/manifest.json";
  // The host comes from a user setting, so the joined address may be no URL at all.
  if (!ModelSources::isValidURL(url)) return std::nullopt;
  try {
    const auto response = session.send(getRequest(url), stop);
    if (response.status != 200) return std::nullopt;
    const auto pin = core::Json::parse(response.body.begin(), response.body.end()).get<ModelPin>();
    // A pin of another revision would give sizes and digests that do not belong to the files at
    // this revision's addresses.
    if (pin.revision != spec.revision || !staysInFolder(pin)) return std::nullopt;
    return pin;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::vector<RepoFile> listFiles(const platform::UserDefaults& defaults, platform::HttpSession& session,
                                const std::string& repo, const std::string& revision, std::stop_token stop) {
  const std::string url =
      ModelSources::huggingfaceHost(defaults) + "/api/models/" + repo + "/tree/" + revision;
  // No request can be made, as if no server had answered.
  if (!ModelSources::isValidURL(url)) throw DownloadError::http(0);
  platform::HttpResponse response;
  try {
    response = session.send(getRequest(url), stop);
  } catch (const platform::HttpError& error) {
    // A stop is kept apart from a network failure, so that the caller does not report a cancelled
    // download as being offline.
    if (error.kind() == platform::HttpError::Kind::cancelled) throw DownloadCancelled();
    throw DownloadError::offline();
  }
  if (response.status != 200) throw DownloadError::http(response.status);

  core::Json body;
  try {
    // Only text that is not JSON is translated here. Valid JSON of the wrong shape is left to the
    // decode step below.
    body = core::Json::parse(response.body.begin(), response.body.end());
  } catch (const core::Json::parse_error&) {
    throw core::DecodingError(core::DecodingError::Kind::dataCorrupted, "The given data was not valid JSON.");
  }
  auto files = core::decode<std::vector<RepoFile>>(body);
  // Keeps "config.json", but drops "README.md" for its ending and "extra/config.json" for its
  // slash.
  std::erase_if(files, [](const RepoFile& file) {
    const bool wanted =
        endsWith(file.path, ".safetensors") || endsWith(file.path, ".json") || endsWith(file.path, ".jinja");
    return file.type != "file" || file.path.find('/') != std::string::npos || !wanted;
  });
  // Stable, so files of equal size keep the hub's order. manifest() copies this order into the
  // pin.
  std::stable_sort(files.begin(), files.end(),
                   [](const RepoFile& a, const RepoFile& b) { return a.size < b.size; });
  return files;
}

Result manifest(const platform::UserDefaults& defaults, platform::HttpSession& session, const ModelSpec& spec,
                const std::filesystem::path& folder, std::stop_token stop) {
  const std::vector<ModelSource> live(ModelSources::live.begin(), ModelSources::live.end());
  if (auto pin = spec.pin()) return {std::move(*pin), live};
  // The cache answers whatever revision it was written for, until the model is complete.
  if (auto cached = readCache(folder)) return {std::move(cached->pin), std::move(cached->sources)};
  if (auto pin = mirrorManifest(defaults, session, spec, stop)) {
    // The cache entry copies the pin, so this must come before the return moves it away.
    writeCache(folder, CachedManifest{*pin, live});
    return {std::move(*pin), live};
  }
  // mirrorManifest answers none for a stopped request as for a failed one. Without this test a
  // stop would lead on to the hub request.
  if (stop.stop_requested()) throw DownloadCancelled();

  ModelPin pin{spec.revision, hubPieceSize, {}};
  for (const auto& file : listFiles(defaults, session, spec.id, spec.revision, stop)) {
    pin.files.push_back({file.path, file.size, file.lfs ? file.lfs->oid : std::string(), std::nullopt});
  }
  // The mirror gave no usable manifest for this revision, so it is no candidate. The cache stores
  // this list too, which keeps later calls from offering the mirror with the hub's file list.
  const std::vector<ModelSource> hub{ModelSource::huggingface};
  writeCache(folder, CachedManifest{pin, hub});
  return {std::move(pin), hub};
}

}  // namespace model_manifest

}  // namespace brisel::model
