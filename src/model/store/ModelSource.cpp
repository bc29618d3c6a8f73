/*
 * Turns a source, model id, revision and path into an HTTP request, and reads the developer's
 * choice of sources. request() takes its URL from address(), which looks up the host settings on
 * every call, so a changed setting applies to the next request. The raw names serve both the JSON
 * form and the override text, and modelSourceFromRaw is the inverse of rawValue.
 */
#include "model/store/ModelSource.h"

#include "platform/Url.h"
#include "platform/UserDefaults.h"
#include "platform/Text.h"

#include <cstdio>
#include <cstdlib>

namespace brisel::model {

std::string_view rawValue(ModelSource source) {
  switch (source) {
    case ModelSource::mirror:
      return "mirror";
    case ModelSource::modelscope:
      return "modelscope";
    case ModelSource::huggingface:
      return "huggingface";
  }
  // Reached only by a value outside the enum. The switch has no default, so compilers can warn
  // when a new source is not handled.
  return "mirror";
}

std::optional<ModelSource> modelSourceFromRaw(std::string_view raw) {
  // Searching through rawValue keeps the names in one place. A new source must also be added to
  // allCases, or its name will not be recognised.
  for (const ModelSource source : ModelSources::allCases) {
    if (rawValue(source) == raw) return source;
  }
  return std::nullopt;
}

void to_json(core::Json& j, const ModelSource& source) { j = std::string(rawValue(source)); }

void from_json(const core::Json& j, ModelSource& source) {
  // Tested first so that a wrong type is reported as a DecodingError. An unknown name throws as
  // well, unlike in parse(), which skips it.
  if (!j.is_string()) {
    throw core::DecodingError(
        core::DecodingError::Kind::typeMismatch,
        "Expected to decode String but found " + std::string(j.type_name()) + " instead.");
  }
  const auto parsed = modelSourceFromRaw(j.get<std::string>());
  if (!parsed) {
    throw core::DecodingError(
        core::DecodingError::Kind::dataCorrupted,
        "Cannot initialize ModelSource from invalid String value " + j.get<std::string>());
  }
  source = *parsed;
}

namespace ModelSources {

namespace {

std::string setting(const platform::UserDefaults& defaults, std::string_view key, std::string_view fallback) {
  if (auto value = defaults.string(key); value && !value->empty()) {
    while (!value->empty() && value->back() == '/') value->pop_back();
    return *value;
  }
  return std::string(fallback);
}

}  // namespace

std::string mirrorHost(const platform::UserDefaults& defaults) {
  return setting(defaults, "briselModelMirrorHost", "https://models.brisel.app");
}
std::string huggingfaceHost(const platform::UserDefaults& defaults) {
  return setting(defaults, "briselHuggingFaceHost", "https://huggingface.co");
}
std::string modelscopeHost(const platform::UserDefaults& defaults) {
  return setting(defaults, "briselModelScopeHost", "https://www.modelscope.cn");
}

std::optional<std::vector<ModelSource>> parse(std::string_view text) {
  std::vector<ModelSource> sources;
  while (true) {
    const std::size_t comma = text.find(',');
    // For the last part comma is npos, and substr then takes all that is left. "mirror,
    // other,huggingface" yields mirror and huggingface.
    const std::string_view part = platform::trimmingSpacesAndTabs(text.substr(0, comma));
    if (const auto source = modelSourceFromRaw(part)) sources.push_back(*source);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (sources.empty()) return std::nullopt;
  return sources;
}

std::optional<std::vector<ModelSource>> forced(const platform::UserDefaults& defaults) {
  // A set variable decides alone: when it names no known source the result is none, and the saved
  // setting is not read.
  if (const char* variable = std::getenv("BRISEL_MODEL_SOURCES")) return parse(variable);
  if (const auto saved = defaults.string("briselModelSources")) return parse(*saved);
  return std::nullopt;
}

std::string repositoryName(const std::string& id) {
  std::string last;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = id.find('/', start);
    const std::size_t end = slash == std::string::npos ? id.size() : slash;
    // Empty components do not replace the last good one, so "owner/name/" still gives "name".
    if (end > start) last = id.substr(start, end - start);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return last.empty() ? id : last;
}

std::string address(const platform::UserDefaults& defaults, ModelSource source, const std::string& id,
                    const std::string& revision, const std::string& path, std::optional<int> mirrorPiece) {
  switch (source) {
    case ModelSource::mirror: {
      std::string url = mirrorHost(defaults) + "/" + id + "/" + revision + "/" + path;
      if (mirrorPiece) {
        char name[32];
        // Pads to at least three digits: piece 7 of "a.safetensors" ends in
        // "a.safetensors.parts/007.bin", piece 1234 in "1234.bin". The longest int needs 16
        // characters with the ending and terminator, so the buffer is large enough.
        std::snprintf(name, sizeof name, "%03d.bin", *mirrorPiece);
        url += ".parts/";
        url += name;
      }
      return url;
    }
    case ModelSource::huggingface:
      return huggingfaceHost(defaults) + "/" + id + "/resolve/" + revision + "/" + path;
    case ModelSource::modelscope:
      // Neither the revision nor the owner in the id takes part here: the files come from the
      // master branch of the fixed account.
      return modelscopeHost(defaults) + "/models/" + std::string(modelscopeOwner) + "/" + repositoryName(id) +
             "/resolve/master/" + path;
  }
  return {};
}

bool isValidURL(const std::string& url) {
  const auto parsed = platform::Url::tryParse(url);
  return parsed && parsed->isHttp();
}

std::string hostOf(const std::string& url) {
  const auto parsed = platform::Url::tryParse(url);
  return parsed ? parsed->host() : "-";
}

std::optional<platform::HttpRequest> request(const platform::UserDefaults& defaults, ModelSource source,
                                             const std::string& id, const std::string& revision,
                                             const std::string& path, std::optional<Piece> piece) {
  // True only for a piece from the mirror, whose URL already names the piece. Sending a Range as
  // well would ask for a part of that smaller file, at offsets meant for the whole one.
  const bool ownFile = source == ModelSource::mirror && piece;
  platform::HttpRequest request;
  request.url = address(defaults, source, id, revision, path,
                        ownFile ? std::optional<int>(piece->index) : std::nullopt);
  if (!isValidURL(request.url)) return std::nullopt;
  // A slow but steady transfer of a large piece must not time out, so the limit is on silence.
  request.connectTimeout = std::chrono::seconds(60);
  request.idleTimeout = std::chrono::seconds(60);
  // Hubs answer file requests with a redirect to their storage; the bytes are checked against the pins.
  request.followRedirects = true;
  // HTTP ranges include their last byte, hence the minus one: offset 100 and length 50 give
  // "bytes=100-149". The length must be at least 1, or the end would lie before the start.
  if (piece && !ownFile) {
    request.headers.push_back({"Range", "bytes=" + std::to_string(piece->offset) + "-" +
                                            std::to_string(piece->offset + piece->length - 1)});
  }
  return request;
}

}  // namespace ModelSources

}  // namespace brisel::model
