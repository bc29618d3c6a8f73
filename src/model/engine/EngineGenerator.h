#pragma once

#include "core/agent/TurnGenerator.h"
#include "model/engine/GenerationStats.h"
#include "model/engine/LocalEngine.h"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace brisel::model {

// The tool loop's text source on the device: every generation is a reply of the engine (its own
// parameters, its cut flag updated), measured from the request to the first piece.
class EngineGenerator final : public core::TurnGenerator {
 public:
  using StatsCallback = std::function<void(const GenerationStats&)>;

  EngineGenerator(std::shared_ptr<LocalEngine> engine, StatsCallback onStats, std::optional<double> loadTime)
      : engine_(std::move(engine)), onStats_(std::move(onStats)), loadTime_(loadTime) {}

  // Returns quietly once `stop` is requested; throws the engine's failures otherwise (including
  // GenerationCancelled when no model is loaded or the engine was interrupted).
  void generate(const std::string& prompt, const core::EventSink<std::string>& piece,
                std::stop_token stop) override;

 private:
  std::shared_ptr<LocalEngine> engine_;
  StatsCallback onStats_;
  std::optional<double> loadTime_;
};

}  // namespace brisel::model
