#include "app/assistant/ServiceAgents.h"

#include "app/assistant/ModeAgent.h"
#include "app/assistant/StoppableToolbox.h"
#include "services/Services.h"
#include "wallet/tools/WalletToolbox.h"
#include "wallet/tools/WalletTools.h"

#include <cstdio>

namespace brisel::app {

ServiceAgents::ServiceAgents(services::Services& services, platform::MainExecutor& main)
    : services_(services), main_(main) {}

std::shared_ptr<core::Agent> ServiceAgents::make(std::optional<long long> backgroundRun) {
  std::shared_ptr<core::AgentToolbox> toolbox;
  try {
    auto tools = std::make_shared<wallet::WalletTools>(services_.walletService(), main_, services_.intents());
    tools->setPresentSwap(
        [this, backgroundRun](const wallet::SwapIntent& swap) { present(swap, backgroundRun); });
    // They wait for the main thread, which joins a reply's thread when it stops the reply.
    toolbox = std::make_shared<StoppableToolbox>(std::make_shared<wallet::WalletToolbox>(std::move(tools)));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "brisel: the assistant has no wallet tools: %s\n", error.what());
  }
  return ModeAgent::make(services_.modelStore(), services_.modelFactory(), services_.cloudClient(),
                         services_.cloudSettings(), services_.defaults(),
                         [toolbox](const std::string&) { return toolbox; });
}

}  // namespace brisel::app
