#pragma once

#include "model/store/ModelPin.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brisel::model {

// One catalogued model.
struct ModelSpec {
  std::string id;                // hub repository id, owner "/" name; the model's key everywhere
  std::string revision;          // pinned commit (40 lowercase hex), "main" for an uncatalogued id
  std::string name;              // display name
  std::string detail;            // one line for the model sheet
  std::int64_t approxBytes = 0;  // download size, for display only
  int minMemoryGB = 0;           // smallest device memory (deviceMemoryGB) at which it fits
  bool supported = true;         // may be selected at start-up

  // The built-in pin for this id, when its revision is this spec's revision.
  std::optional<ModelPin> pin() const;

  friend bool operator==(const ModelSpec&, const ModelSpec&) = default;
};

// The fixed list of models offered to run on this computer.
class ModelCatalog {
 public:
  ModelCatalog() = delete;

  static const std::string& fullID();
  static const std::string& liteID();
  // The full model, then the lite model.
  static const std::vector<ModelSpec>& all();

  // Physical memory in bytes × 2^-30, rounded half away from zero. Read afresh every time.
  static int deviceMemoryGB();
  // The lite model on a computer with less than 7 GB, else the full model.
  static std::string defaultID();
  // The catalogued spec with exactly this id, or a stand-alone spec for any other id: revision
  // "main", the id's last non-empty "/" component as name, no sizes, supported.
  static ModelSpec spec(const std::string& id);
  static bool fits(const ModelSpec& spec);

  // Where deviceMemoryGB reads the physical memory in bytes (the system's by default). Tests put a
  // fixed size here; an empty function restores the system's.
  static void setPhysicalMemorySource(std::function<std::uint64_t()> source);
};

}  // namespace brisel::model

template <>
struct std::hash<brisel::model::ModelSpec> {
  std::size_t operator()(const brisel::model::ModelSpec& spec) const noexcept;
};
