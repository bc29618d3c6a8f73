#pragma once

#include "core/agent/Agent.h"
#include "wallet/tools/BriselToolbox.h"
#include "wallet/tools/ToolboxContext.h"
#include "wallet/tools/SwapIntent.h"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace brisel::app {

// Makes the assistant's agents: one for the open chat and a fresh one for each background run, so
// a run keeps its own history and context. Swaps an agent's tools prepare go to the handler set
// here, with the run they came from (none: the open chat). Used on the main thread.
class AgentFactory {
 public:
  using PresentSwap =
      std::function<void(const wallet::SwapIntent& swap, std::optional<long long> backgroundRun)>;

  // `markets`: the live-markets reads every agent's toolbox shares; the default hosts when none.
  explicit AgentFactory(std::shared_ptr<wallet::ToolMarkets> markets = nullptr)
      : toolbox_(std::make_shared<wallet::ToolboxContext>(std::move(markets))) {}
  virtual ~AgentFactory() = default;
  // An agent for the open chat when `backgroundRun` is none, else for that background run (the app
  // model's backgroundGeneration() when it started).
  virtual std::shared_ptr<core::Agent> make(std::optional<long long> backgroundRun) = 0;

  // Where prepared swaps go from now on; until one is set they are dropped.
  void setPresentSwap(PresentSwap present) { present_ = std::move(present); }
  // Where the agents' tools read the Hyperliquid account from now on; until one is set they say
  // they couldn't.
  void setHyperliquidAccount(wallet::HyperliquidAccountRead read) { account_ = std::move(read); }
  // Where the agents' money tools read the wallets and the Hyperliquid account from now on; until
  // they are set, "prepare_send" and "prepare_trade" are unknown tools.
  void setMoneyDesks(std::shared_ptr<wallet::SendDesk> send, std::shared_ptr<wallet::TradeDesk> trade) {
    sendDesk_ = std::move(send);
    tradeDesk_ = std::move(trade);
  }
  // Where the agents' batch tool plans and keeps batches from now on.
  void setMultisendDesk(std::shared_ptr<wallet::MultisendDesk> desk) { multisendDesk_ = std::move(desk); }
  void setYieldsDesk(std::shared_ptr<wallet::YieldsDesk> desk) { yieldsDesk_ = std::move(desk); }
  void setDepositDesk(std::shared_ptr<wallet::DepositDesk> desk) { depositDesk_ = std::move(desk); }
  void setWithdrawDesk(std::shared_ptr<wallet::WithdrawDesk> desk) { withdrawDesk_ = std::move(desk); }
  // The app model's picture flag, copied on every assignment: a batch send the assistant plans
  // from the chat is checked as read from a picture while it is set.
  void setPictureInChat(bool picture) { toolbox_->setPictureInChat(picture); }
  // What the agents' toolboxes share: the markets and the picture flag.
  const std::shared_ptr<wallet::ToolboxContext>& toolboxContext() const { return toolbox_; }

 protected:
  void present(const wallet::SwapIntent& swap, std::optional<long long> backgroundRun) const {
    if (present_) present_(swap, backgroundRun);
  }
  const std::shared_ptr<wallet::SendDesk>& sendDesk() const { return sendDesk_; }
  const std::shared_ptr<wallet::TradeDesk>& tradeDesk() const { return tradeDesk_; }
  const std::shared_ptr<wallet::MultisendDesk>& multisendDesk() const { return multisendDesk_; }
  const std::shared_ptr<wallet::YieldsDesk>& yieldsDesk() const { return yieldsDesk_; }
  const std::shared_ptr<wallet::DepositDesk>& depositDesk() const { return depositDesk_; }
  const std::shared_ptr<wallet::WithdrawDesk>& withdrawDesk() const { return withdrawDesk_; }
  wallet::HyperliquidAccountView readAccount(std::stop_token stop) const {
    if (!account_) {
      wallet::HyperliquidAccountView unread;
      unread.hasWallet = true;
      return unread;
    }
    return account_(stop);
  }

 private:
  PresentSwap present_;
  wallet::HyperliquidAccountRead account_;
  std::shared_ptr<wallet::ToolboxContext> toolbox_;
  std::shared_ptr<wallet::SendDesk> sendDesk_;
  std::shared_ptr<wallet::TradeDesk> tradeDesk_;
  std::shared_ptr<wallet::MultisendDesk> multisendDesk_;
  std::shared_ptr<wallet::YieldsDesk> yieldsDesk_;
  std::shared_ptr<wallet::DepositDesk> depositDesk_;
  std::shared_ptr<wallet::WithdrawDesk> withdrawDesk_;
};

// Hands out one agent for the chat and every run: for the gallery and the view tests, whose agents
// are doubles or a fixed pair.
class FixedAgentFactory final : public AgentFactory {
 public:
  explicit FixedAgentFactory(std::shared_ptr<core::Agent> agent) : agent_(std::move(agent)) {}
  std::shared_ptr<core::Agent> make(std::optional<long long>) override { return agent_; }

 private:
  std::shared_ptr<core::Agent> agent_;
};

}  // namespace brisel::app
