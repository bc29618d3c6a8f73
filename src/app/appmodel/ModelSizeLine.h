#pragma once

#include "model/store/ModelCatalog.h"
#include "model/store/ModelStore.h"

#include <cstdint>
#include <string>

namespace brisel::app {

// The one-line size text of an on-device model, following its download: the total alone, the bytes
// received "of" the total, "Paused at …", "Checking the files", "On this device, …", or the failure
// sentence unchanged. Byte counts are written in decimal units (core::byteCountText).
std::string sizeLine(const model::ModelStore::State& state, std::int64_t total, std::int64_t received);
// The same for a model of the store: its learnt total, else the catalog's approximate size, and the
// bytes received so far (none: 0).
std::string sizeLine(const model::ModelStore& store, const model::ModelSpec& spec);
// What a model that does not fit this computer says in place of its size.
std::string memoryLine(int minMemoryGB);

}  // namespace brisel::app
