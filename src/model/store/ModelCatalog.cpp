/*
 * Describes the built-in models and picks the default one by physical memory. The list is built
 * once, and an id outside it gets a spec made on the spot. The default choice and the fit test
 * share one memory reading, whose source can be replaced under a mutex.
 */
#include "model/store/ModelCatalog.h"

#include "model/CatalogData.h"

#include <unistd.h>

#include <cmath>
#include <mutex>

namespace brisel::model {

namespace {

std::string idOf(const catalog_data::Model& model) {
  return std::string(catalog_data::owner) + "/" + std::string(model.name);
}

std::mutex memorySourceLock;
std::function<std::uint64_t()> memorySource;

std::uint64_t systemPhysicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf reports failure as -1, which the casts would turn into a huge number. Returning 0
  // makes the lite model the default instead.
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

// The last non-empty component of `id` split on "/", or the whole id when it has none.
std::string lastComponent(const std::string& id) {
  std::string last;
  std::size_t start = 0;
  while (start <= id.size()) {
    const std::size_t slash = id.find('/', start);
    const std::size_t end = slash == std::string::npos ? id.size() : slash;
    // Only a non-empty piece replaces the last one, so "a/b/" gives "b", while "//" falls back to
    // the whole id.
    if (end > start) last = id.substr(start, end - start);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return last.empty() ? id : last;
}

}  // namespace

std::optional<ModelPin> ModelSpec::pin() const {
  const auto& pins = ModelPins::all();
  const auto found = pins.find(id);
  // A pin counts only for its own revision; the same id at another revision has none.
  if (found == pins.end() || found->second.revision != revision) return std::nullopt;
  return found->second;
}

const std::string& ModelCatalog::fullID() {
  static const std::string id = idOf(catalog_data::full);
  return id;
}

const std::string& ModelCatalog::liteID() {
  static const std::string id = idOf(catalog_data::lite);
  return id;
}

const std::vector<ModelSpec>& ModelCatalog::all() {
  static const std::vector<ModelSpec> specs{
      {fullID(), std::string(catalog_data::full.revision), "Brisel 1.2",
       "Brisel's full model, trained on its trading tools. Private, offline.", 2270000000, 7, true},
      {liteID(), std::string(catalog_data::lite.revision), "Brisel 1.1 Lite",
       "Smaller and quicker. Leaves more memory for your other apps.", 980000000, 5, true},
  };
  return specs;
}

int ModelCatalog::deviceMemoryGB() {
  std::function<std::uint64_t()> source;
  {
    std::lock_guard lock(memorySourceLock);
    // Copied under the lock but called after its release, so a source that itself calls
    // setPhysicalMemorySource cannot deadlock.
    source = memorySource;
  }
  const std::uint64_t bytes = source ? source() : systemPhysicalMemory();
  // Rounds to the nearest GiB: 6.6 counts as 7 and gets the full model, 6.4 counts as 6 and gets
  // the lite one.
  return static_cast<int>(std::llround(std::ldexp(static_cast<double>(bytes), -30)));
}

std::string ModelCatalog::defaultID() { return deviceMemoryGB() < 7 ? liteID() : fullID(); }

ModelSpec ModelCatalog::spec(const std::string& id) {
  for (const auto& spec : all()) {
    if (spec.id == id) return spec;
  }
  // The memory minimum of 0 lets an unlisted model pass fits on every device.
  return ModelSpec{id, "main", lastComponent(id), "", 0, 0, true};
}

bool ModelCatalog::fits(const ModelSpec& spec) { return deviceMemoryGB() >= spec.minMemoryGB; }

void ModelCatalog::setPhysicalMemorySource(std::function<std::uint64_t()> source) {
  std::lock_guard lock(memorySourceLock);
  memorySource = std::move(source);
}

}  // namespace brisel::model

std::size_t std::hash<brisel::model::ModelSpec>::operator()(
    const brisel::model::ModelSpec& spec) const noexcept {
  std::size_t seed = 0;
  const auto mix = [&seed](std::size_t value) {
    // Mixing in the shifted seed makes the result depend on field order, so swapping name and
    // detail normally changes the hash.
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  };
  mix(std::hash<std::string>{}(spec.id));
  mix(std::hash<std::string>{}(spec.revision));
  mix(std::hash<std::string>{}(spec.name));
  mix(std::hash<std::string>{}(spec.detail));
  mix(std::hash<std::int64_t>{}(spec.approxBytes));
  mix(std::hash<int>{}(spec.minMemoryGB));
  mix(std::hash<bool>{}(spec.supported));
  return seed;
}
