// Feeds arbitrary bytes to everything that reads a model's file list from outside: the mirror's
// manifest, the cached manifest in a model folder, the hub's tree listing, and the forced source order.
#include "model/store/CachedManifest.h"
#include "model/store/ModelManifest.h"
#include "model/store/ModelPin.h"
#include "model/store/ModelSource.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace brisel;
using namespace brisel::model;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)ModelSources::parse(text);
  core::Json json;
  try {
    json = core::Json::parse(text);
  } catch (const core::Json::exception&) {
    return 0;
  }
  try {
    const auto pin = core::decode<ModelPin>(json);
    if (core::decode<ModelPin>(core::Json(pin)) != pin) __builtin_trap();
  } catch (const core::DecodingError&) {}
  try {
    const auto cached = core::decode<CachedManifest>(json);
    if (core::decode<CachedManifest>(core::Json(cached)) != cached) __builtin_trap();
  } catch (const core::DecodingError&) {}
  try {
    const auto files = core::decode<std::vector<RepoFile>>(json);
    if (core::decode<std::vector<RepoFile>>(core::Json(files)) != files) __builtin_trap();
  } catch (const core::DecodingError&) {}
  return 0;
}
