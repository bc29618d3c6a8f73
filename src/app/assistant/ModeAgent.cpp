/*
 * Builds a device agent and a cloud agent and forwards each call to them. `reply` goes to one
 * agent, picked from the stored mode, while `reset` and `setContext` go to both, device first. No
 * mode is cached here, so the stored setting is the only state that decides the route.
 */
#include "app/assistant/ModeAgent.h"

#include "app/assistant/ChatMode.h"
#include "cloud/client/VeskCloudAgent.h"
#include "model/engine/HybridAgent.h"
#include "platform/UserDefaults.h"

namespace brisel::app {

ModeAgent::ModeAgent(std::shared_ptr<core::Agent> local, std::shared_ptr<core::Agent> cloud,
                     const platform::UserDefaults& defaults)
    : local_(std::move(local)), cloud_(std::move(cloud)), defaults_(defaults) {}

std::shared_ptr<ModeAgent> ModeAgent::make(model::ModelStore& store, runtime::ModelFactory& factory,
                                           const cloud::VeskAICloud& cloud, cloud::CloudSettings& settings,
                                           const platform::UserDefaults& defaults,
                                           const Toolboxes& toolboxes) {
  auto hybrid = std::make_shared<model::HybridAgent>(store, factory);
  // Calling an empty function object would throw, so it is tested first and the agent gets a null
  // toolbox instead. This is done while `hybrid` still has its own type, since ModeAgent holds it
  // as a plain core::Agent.
  hybrid->local().setToolbox(toolboxes ? toolboxes(deviceLabel) : nullptr);
  auto remote =
      std::make_shared<cloud::VeskCloudAgent>(cloud, settings, toolboxes ? toolboxes(cloudLabel) : nullptr);
  return std::make_shared<ModeAgent>(std::move(hybrid), std::move(remote), defaults);
}

void ModeAgent::reply(const std::string& prompt, const core::AgentEventSink& sink, std::stop_token stop) {
  // Read on every reply: a switch takes effect at the next message, a running reply keeps its agent.
  auto& chosen = chat_mode::stored(defaults_) == ChatMode::cloud ? *cloud_ : *local_;
  chosen.reply(prompt, sink, stop);
}

void ModeAgent::reset() {
  local_->reset();
  cloud_->reset();
}

void ModeAgent::setContext(const std::string& name, const std::vector<std::string>& memory) {
  local_->setContext(name, memory);
  cloud_->setContext(name, memory);
}

}  // namespace brisel::app
