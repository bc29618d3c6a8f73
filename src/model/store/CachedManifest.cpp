/*
 * Stores the manifest as a JSON object holding the pin and the sources; writer and reader must
 * keep the same two keys.
 */
#include "model/store/CachedManifest.h"

namespace brisel::model {

void to_json(core::Json& j, const CachedManifest& manifest) {
  j = core::ObjectWriter().put("pin", manifest.pin).put("sources", manifest.sources).take();
}

void from_json(const core::Json& j, CachedManifest& manifest) {
  const core::ObjectReader reader(j);
  manifest.pin = reader.required<ModelPin>("pin");
  manifest.sources = reader.required<std::vector<ModelSource>>("sources");
}

}  // namespace brisel::model
