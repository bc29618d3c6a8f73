#include "app/assistant/ServiceAgents.h"

#include "app/assistant/ModeAgent.h"
#include "app/assistant/StoppableToolbox.h"
#include "services/Services.h"
#include "wallet/tools/BriselToolbox.h"
#include "wallet/tools/WalletTools.h"

#include <cstdio>

namespace brisel::app {

ServiceAgents::ServiceAgents(services::Services& services, platform::MainExecutor& main)
    : AgentFactory(services.toolMarkets()), services_(services), main_(main) {}

std::shared_ptr<core::Agent> ServiceAgents::make(std::optional<long long> backgroundRun) {
  std::shared_ptr<wallet::WalletTools> tools;
  try {
    tools = std::make_shared<wallet::WalletTools>(services_.walletService(), main_, services_.intents());
    tools->setPresentSwap(
        [this, backgroundRun](const wallet::SwapIntent& swap) { present(swap, backgroundRun); });
  } catch (const std::exception& error) {
    std::fprintf(stderr, "brisel: the assistant has no wallet tools: %s\n", error.what());
  }
  // Each agent has a toolbox of its own, named by its label. The wallet tools wait for the main
  // thread, which joins a reply's thread when it stops the reply.
  return ModeAgent::make(
      services_.modelStore(), services_.modelFactory(), services_.cloudClient(), services_.cloudSettings(),
      services_.defaults(),
      [this, tools, backgroundRun,
       context = toolboxContext()](const std::string& label) -> std::shared_ptr<core::AgentToolbox> {
        auto toolbox = std::make_shared<wallet::BriselToolbox>(label, tools, context);
        // A background run is an automation's: nobody typed what its reviews ask for.
        toolbox->setAutomationRun(backgroundRun.has_value());
        toolbox->setAccountRead([this](std::stop_token stop) { return readAccount(stop); });
        toolbox->setSendDesk(sendDesk());
        toolbox->setTradeDesk(tradeDesk());
        toolbox->setMultisendDesk(multisendDesk());
        toolbox->setYieldsDesk(yieldsDesk());
        toolbox->setDepositDesk(depositDesk());
        toolbox->setWithdrawDesk(withdrawDesk());
        return std::make_shared<StoppableToolbox>(std::move(toolbox));
      });
}

}  // namespace brisel::app
