/*
 * Turns a model's download state and byte counts into one line of text; the store overload looks
 * the counts up and leaves the wording to the other.
 */
#include "app/appmodel/ModelSizeLine.h"

#include "core/records/Attachment.h"

#include <algorithm>

namespace brisel::app {

namespace {

// Negative counts become 0 before the cast, which would otherwise turn -1 into a huge unsigned
// number.
std::string bytes(std::int64_t count) {
  return core::byteCountText(static_cast<std::uint64_t>(std::max<std::int64_t>(count, 0)));
}

}  // namespace

std::string sizeLine(const model::ModelStore::State& state, std::int64_t total, std::int64_t received) {
  using Kind = model::ModelStore::State::Kind;
  switch (state.kind) {
    case Kind::downloading:
      return bytes(received) + " of " + bytes(total);
    case Kind::failed:
      return state.message;
    case Kind::verifying:
      return "Checking the files";
    case Kind::ready:
      return "On this device, " + bytes(total);
    // Only this state goes on to the lines below the switch, where a single received byte is
    // enough for the paused text.
    case Kind::notDownloaded:
      break;
  }
  if (received >= 1) return "Paused at " + bytes(received) + " of " + bytes(total);
  return bytes(total);
}

std::string sizeLine(const model::ModelStore& store, const model::ModelSpec& spec) {
  const auto& totals = store.totals().get();
  const auto& received = store.received().get();
  const auto total = totals.find(spec.id);
  const auto got = received.find(spec.id);
  // A model missing from the maps is no error: the catalog estimate and 0 stand in.
  return sizeLine(store.state(spec.id), total != totals.end() ? total->second : spec.approxBytes,
                  got != received.end() ? got->second : 0);
}

std::string memoryLine(int minMemoryGB) { return "Needs " + std::to_string(minMemoryGB) + " GB of memory"; }

}  // namespace brisel::app
