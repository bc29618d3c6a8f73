#pragma once

// The assistant's door to the wallet tools: runs "get_balances", "get_quote" and "prepare_swap"
// through WalletTools and gives every other name the unknown-tool answer, so a toolbox of the app can
// hand these three names over unchanged. Runs on the assistant's worker thread, never on the main
// executor.

#include "core/agent/AgentToolbox.h"
#include "wallet/tools/WalletTools.h"

#include <memory>

namespace brisel::wallet {

class WalletToolbox final : public core::AgentToolbox {
 public:
  explicit WalletToolbox(std::shared_ptr<WalletTools> tools) : tools_(std::move(tools)) {}

  core::ToolOutcome run(const std::string& name, const std::string& arguments,
                        std::stop_token stop) override {
    return core::ToolOutcome(tools_->call(name, std::string_view(arguments), stop));
  }

 private:
  std::shared_ptr<WalletTools> tools_;
};

}  // namespace brisel::wallet
