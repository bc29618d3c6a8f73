#pragma once

#include "model/store/ModelCatalog.h"
#include "model/store/ModelSource.h"
#include "platform/Http.h"

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::model {

// One entry of the Hugging Face hub's tree listing of a repository.
struct RepoFile {
  struct LFS {
    std::string oid;  // SHA-256 hex of the content
    std::int64_t size = 0;
    friend bool operator==(const LFS&, const LFS&) = default;
  };
  std::string type;  // "file", "directory", ...
  std::string path;
  std::int64_t size = 0;
  std::optional<LFS> lfs;

  friend bool operator==(const RepoFile&, const RepoFile&) = default;
};

void to_json(core::Json& j, const RepoFile::LFS& lfs);
void from_json(const core::Json& j, RepoFile::LFS& lfs);
void to_json(core::Json& j, const RepoFile& file);
void from_json(const core::Json& j, RepoFile& file);

// Where the file list of a model comes from. The calls block on the network; the fetch runs them off
// the main executor.
namespace model_manifest {

struct Result {
  ModelPin pin;
  std::vector<ModelSource> sources;  // the candidates, in order
};

// The pin and candidate sources of a model: its built-in pin; else the manifest cached in `folder`;
// else the mirror's manifest; else the hub's listing (both of which are then cached in `folder`).
// Throws what the hub listing throws (DownloadError, core::DecodingError), or DownloadCancelled.
Result manifest(const platform::UserDefaults& defaults, platform::HttpSession& session, const ModelSpec& spec,
                const std::filesystem::path& folder, std::stop_token stop = {});

// The mirror's manifest.json of the spec's revision; none on any failure, or when the manifest names
// another revision.
std::optional<ModelPin> mirrorManifest(const platform::UserDefaults& defaults, platform::HttpSession& session,
                                       const ModelSpec& spec, std::stop_token stop = {});

// The top-level files of a repository that a model needs (.safetensors, .json, .jinja), smallest
// first. Throws DownloadError::offline when the hub cannot be reached, DownloadError::http for any
// status but 200, core::DecodingError for a body that is no listing, DownloadCancelled when stopped.
std::vector<RepoFile> listFiles(const platform::UserDefaults& defaults, platform::HttpSession& session,
                                const std::string& repo, const std::string& revision,
                                std::stop_token stop = {});

}  // namespace model_manifest

}  // namespace brisel::model
