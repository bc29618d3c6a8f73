#pragma once

#include "model/store/ModelPin.h"
#include "model/store/ModelSource.h"

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::model {

// Ranks the download sources before a fetch by timing one small ranged request against each
// candidate, all at the same moment.
namespace SourceRace {

// The length of the probe: at most 512 KiB of the largest file.
inline constexpr std::int64_t probeLimit = 524288;

// The sources in the order in which to try them: the forced order of `defaults` when there is one
// (nothing is
// probed then); the candidates unchanged when there are no files; otherwise the sources that
// answered, fastest first, followed by the untimed candidates among the live sources, in the live
// order. Blocks for the slowest probe (each bounded by 6 seconds); never throws. `stop` ends every
// probe early, leaving those without a time.
std::vector<ModelSource> rank(const platform::UserDefaults& defaults, const std::string& model,
                              const std::optional<ModelPin>& pin, const std::string& revision,
                              const std::vector<ModelPin::File>& files,
                              const std::vector<ModelSource>& candidates, std::stop_token stop = {});

}  // namespace SourceRace

}  // namespace brisel::model
