#pragma once

#include "model/store/ModelPin.h"
#include "model/store/ModelSource.h"

#include <vector>

namespace brisel::model {

// A model's file list with the sources that can serve it, kept in the model folder (filesCache)
// while a model without a built-in pin downloads.
struct CachedManifest {
  ModelPin pin;
  std::vector<ModelSource> sources;

  static constexpr const char* filesCache = ".brisel-files.json";

  friend bool operator==(const CachedManifest&, const CachedManifest&) = default;
};

void to_json(core::Json& j, const CachedManifest& manifest);
void from_json(const core::Json& j, CachedManifest& manifest);

}  // namespace brisel::model
