#pragma once

#include "app/assistant/AgentFactory.h"

namespace brisel::platform {
class MainExecutor;
}
namespace brisel::services {
class Services;
}

namespace brisel::app {

// The program's agents over its services: each reply goes to the device or the confidential cloud by
// the chat mode stored at that moment, with a toolbox of its own per agent (the calculator, position
// math, add funds, and the wallet tools: balances, dry quotes and swaps prepared for the user's
// review), so a swap is known to come from the chat or from one run. A wallet list that cannot be
// read leaves the wallet tools answering an error; the wallet pages say why.
class ServiceAgents final : public AgentFactory {
 public:
  // Both must outlive the factory and every agent it made.
  ServiceAgents(services::Services& services, platform::MainExecutor& main);
  std::shared_ptr<core::Agent> make(std::optional<long long> backgroundRun) override;

 private:
  services::Services& services_;
  platform::MainExecutor& main_;
};

}  // namespace brisel::app
