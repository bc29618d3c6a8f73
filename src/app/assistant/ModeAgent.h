#pragma once

#include "core/agent/Agent.h"
#include "core/agent/AgentToolbox.h"

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::platform {
class UserDefaults;
}
namespace brisel::model {
class ModelStore;
}
namespace brisel::runtime {
class ModelFactory;
}
namespace brisel::cloud {
class CloudSettings;
class VeskAICloud;
}  // namespace brisel::cloud

namespace brisel::app {

// The agent every chat reply goes through: it holds the on-device agent and the confidential-cloud
// agent and hands each reply to one of them by the chat mode stored at that moment ("cloud" exactly:
// the cloud; anything else: the device). The chosen agent's events pass through unchanged. Reset and
// context always reach both, so a switch of mode finds the other agent already up to date.
class ModeAgent : public core::Agent {
 public:
  // The tool set of one agent, by its label; none while the app has no tools to offer.
  using Toolboxes = std::function<std::shared_ptr<core::AgentToolbox>(const std::string& label)>;
  static constexpr const char* deviceLabel = "Brisel on this device";
  static constexpr const char* cloudLabel = "Brisel Private Cloud";

  // `defaults` must outlive the agent.
  ModeAgent(std::shared_ptr<core::Agent> local, std::shared_ptr<core::Agent> cloud,
            const platform::UserDefaults& defaults);

  // The app's stack: a hybrid on-device agent on the model store and a cloud agent on `cloud`, each
  // with its own tool set. Built on the main thread; the store, factory, settings and defaults must
  // outlive it.
  static std::shared_ptr<ModeAgent> make(model::ModelStore& store, runtime::ModelFactory& factory,
                                         const cloud::VeskAICloud& cloud, cloud::CloudSettings& settings,
                                         const platform::UserDefaults& defaults,
                                         const Toolboxes& toolboxes = {});

  void reply(const std::string& prompt, const core::AgentEventSink& sink, std::stop_token stop) override;
  void reset() override;
  void setContext(const std::string& name, const std::vector<std::string>& memory) override;

  core::Agent& local() const { return *local_; }
  core::Agent& cloud() const { return *cloud_; }

 private:
  const std::shared_ptr<core::Agent> local_;
  const std::shared_ptr<core::Agent> cloud_;
  const platform::UserDefaults& defaults_;
};

}  // namespace brisel::app
