#pragma once

#include "app/AppRoot.h"

#include <memory>

namespace brisel::services {
class Services;
}

namespace brisel::app {

// The app root's parts over the running services: the wallets, market data, tools and clients the
// services own, borrowed for the root's life (the services outlive the root), with the given agents
// and password prompt.
AppRoot::Parts serviceParts(platform::MainExecutor& main, services::Services& services,
                            std::shared_ptr<PasswordPrompt> passwords, std::unique_ptr<AgentFactory> agents);

// The assistant's agents over the services, as the app asks for them.
std::unique_ptr<AgentFactory> serviceAgents(services::Services& services, platform::MainExecutor& main);

}  // namespace brisel::app
