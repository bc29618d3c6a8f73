#pragma once

// The agent that answers on this device: makes sure the selected model is loaded, lets the tool
// loop run the turn with the engine as its text source, and closes the reply with the notices the
// engine's outcome calls for. It also prefills the engine's prompt cache with the system prompt and
// the tool list, which every reply's prompt begins with.

#include "core/agent/Agent.h"
#include "core/agent/AgentToolbox.h"
#include "core/tools/ToolChat.h"
#include "model/engine/GenerationStats.h"
#include "model/engine/LocalEngine.h"
#include "model/store/ModelStore.h"
#include "platform/TaskGroup.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace brisel::model {

class LocalAgent : public core::Agent {
 public:
  using StatsCallback = std::function<void(const GenerationStats&)>;

  // The device's thermal pressure, as the reply's status line reports it.
  enum class ThermalState { nominal, fair, serious, critical };
  using ThermalSource = std::function<ThermalState()>;

  // Construct on the main executor's thread: it registers with the store's deletions. Models are
  // loaded through `factory`; the store and the factory must outlive the agent.
  LocalAgent(ModelStore& store, runtime::ModelFactory& factory,
             std::shared_ptr<core::AgentToolbox> toolbox = nullptr, StatsCallback onStats = {});
  // Stops the background work (warm-up, prefills, unloads) and joins it.
  ~LocalAgent() override;
  LocalAgent(const LocalAgent&) = delete;
  LocalAgent& operator=(const LocalAgent&) = delete;

  // Loads the ready model, if any, and prefills the system prompt, in the background.
  void warmUp();
  void reset() override;
  void setContext(const std::string& name, const std::vector<std::string>& memory) override;
  void reply(const std::string& prompt, const core::AgentEventSink& sink, std::stop_token stop) override;

  // The tools offered to the model; read when a reply starts.
  std::shared_ptr<core::AgentToolbox> toolbox() const;
  void setToolbox(std::shared_ptr<core::AgentToolbox> toolbox);
  void setThermalSource(ThermalSource source);

  LocalEngine& engine() { return *engine_; }
  core::ToolChat& chat() { return chat_; }
  // Blocks until the warm-up and prefills started so far have ended.
  void waitForBackgroundWork();

  static std::string systemPrompt();
  static std::string instructions(const std::string& name, const std::vector<std::string>& memory);
  // Reads the hottest thermal zone against its trip points: at a passive or hot trip point serious,
  // at a critical one critical; nominal when the system tells nothing.
  static ThermalState systemThermalState();

 private:
  void prefill(std::stop_token stop);
  void background(std::function<void(std::stop_token)> work);

  // What the store's deletion handler reaches the agent through: the handler outlives the agent, so
  // the agent clears it when it goes.
  struct DeleteLink {
    std::mutex mutex;
    LocalAgent* agent = nullptr;
  };

  ModelStore& store_;
  std::shared_ptr<LocalEngine> engine_;
  core::ToolChat chat_;
  StatsCallback onStats_;
  mutable std::mutex mutex_;
  std::shared_ptr<core::AgentToolbox> toolbox_;
  ThermalSource thermal_;
  std::shared_ptr<DeleteLink> deleteLink_;
  platform::TaskGroup tasks_;  // last: stopped and joined before the fields its work uses go
};

}  // namespace brisel::model
