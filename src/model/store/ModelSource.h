#pragma once

#include "core/json/JsonCoding.h"
#include "platform/Http.h"
#include "platform/UserDefaults.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::model {

// Where a model's files come from: the maker's own mirror (a plain file server) or one of the two
// public hubs. Its JSON form is its raw value.
enum class ModelSource { mirror, modelscope, huggingface };

std::string_view rawValue(ModelSource source);
std::optional<ModelSource> modelSourceFromRaw(std::string_view raw);

namespace ModelSources {

inline constexpr std::array<ModelSource, 3> allCases{ModelSource::mirror, ModelSource::modelscope,
                                                     ModelSource::huggingface};
// The sources used by default, in this order. ModelScope is only used when forced.
inline constexpr std::array<ModelSource, 2> live{ModelSource::mirror, ModelSource::huggingface};

// The account that publishes the models on ModelScope (whatever the owner part of a model id is).
inline constexpr std::string_view modelscopeOwner = "BriselAiLabs";

// Base addresses (scheme included, no trailing slash). Each is a user-defaults setting with a built-in
// default: "briselModelMirrorHost", "briselHuggingFaceHost", "briselModelScopeHost".
std::string mirrorHost(const platform::UserDefaults& defaults);
std::string huggingfaceHost(const platform::UserDefaults& defaults);
std::string modelscopeHost(const platform::UserDefaults& defaults);

// The developer's override of the source order: BRISEL_MODEL_SOURCES when the variable is set (even
// empty), else the "briselModelSources" setting of `defaults`. Comma-separated raw values, trimmed of spaces and
// tabs, case-sensitive; unknown names are skipped and duplicates kept. None when nothing is
// recognised.
std::optional<std::vector<ModelSource>> forced(const platform::UserDefaults& defaults);
// The same parsing, of a given text.
std::optional<std::vector<ModelSource>> parse(std::string_view text);

// A piece of a file: its index and its byte range.
struct Piece {
  int index = 0;
  std::int64_t offset = 0;
  std::int64_t length = 0;
};

// The repository name: the last non-empty "/" component of a model id (the whole id if none).
std::string repositoryName(const std::string& id);

// The address of a whole file, or of a piece's own file on the mirror (path + ".parts/%03d.bin").
std::string address(const platform::UserDefaults& defaults, ModelSource source, const std::string& id,
                    const std::string& revision, const std::string& path,
                    std::optional<int> mirrorPiece = std::nullopt);

// A GET for a file or one of its pieces on `source`: the mirror serves a piece as its own file, the
// hubs serve the byte range of the whole file. None when the address is not a valid URL. The request
// fails when no byte arrives for 60 seconds.
std::optional<platform::HttpRequest> request(const platform::UserDefaults& defaults, ModelSource source,
                                             const std::string& id, const std::string& revision,
                                             const std::string& path,
                                             std::optional<Piece> piece = std::nullopt);

// The host of a URL, or "-" when it has none.
std::string hostOf(const std::string& url);

// Whether `url` is an absolute http(s) URL that the HTTP layer accepts.
bool isValidURL(const std::string& url);

}  // namespace ModelSources

void to_json(core::Json& j, const ModelSource& source);
void from_json(const core::Json& j, ModelSource& source);

}  // namespace brisel::model
