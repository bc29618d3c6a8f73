#pragma once

// The assistant's tool set: one instance per agent, told apart only by its label ("Brisel on this
// device", "Brisel Private Cloud") and whether an automation's run uses it. run() reads the model's argument text (anything that is not a JSON
// object counts as no arguments), picks the tool by its exact name and answers compact JSON; a tool
// that puts something in front of the user adds an action. Runs on the reply's worker thread; the
// wallet tools wait for the main executor there.

#include "core/agent/AgentToolbox.h"
#include "wallet/Chain.h"
#include "wallet/defi/Hyperliquid.h"
#include "wallet/tools/DepositTool.h"
#include "wallet/tools/MultisendTool.h"
#include "wallet/tools/SendTool.h"
#include "wallet/tools/ToolMarkets.h"
#include "wallet/tools/TradeTool.h"
#include "wallet/tools/WithdrawTool.h"
#include "wallet/tools/ToolboxContext.h"
#include "wallet/tools/WalletTools.h"
#include "wallet/tools/YieldsTool.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::wallet {

// The app's Hyperliquid account as the "hyperliquid_account" tool reads it, after a fresh load.
struct HyperliquidAccountView {
  bool hasWallet = false;
  std::optional<Hyperliquid::Account> account;
};
// Reads it for a tool call on the reply's worker thread (the store lives on the main thread).
// Throws to report a failure; returns early once `stop` is requested.
using HyperliquidAccountRead = std::function<HyperliquidAccountView(std::stop_token stop)>;

class BriselToolbox final : public core::AgentToolbox {
 public:
  static constexpr const char* onDeviceLabel = "Brisel on this device";
  static constexpr const char* cloudLabel = "Brisel Private Cloud";

  // `wallet` runs "get_balances", "get_quote" and "prepare_swap"; without it they answer an error.
  // `context` (shared by both agents' toolboxes) reads live markets for "get_price",
  // "search_markets" and the market maximum of "position_math", and holds the open chat's picture
  // flag; without it, a context of the toolbox's own with the default hosts.
  BriselToolbox(std::string label, std::shared_ptr<WalletTools> wallet,
                std::shared_ptr<ToolboxContext> context);

  const std::string& label() const { return label_; }
  // Marks the toolbox as an automation's: its reviews say an automation run asked, not a message
  // the user typed.
  void setAutomationRun(bool automation) { automation_ = automation; }
  // The reviews' "Asked for by" line: "<label>, from your message", or "<label>, from an automation
  // run" for an automation's toolbox.
  std::string askedBy() const {
    return label_ + (automation_ ? ", from an automation run" : ", from your message");
  }
  const ToolboxContext& context() const { return *context_; }
  // Where "hyperliquid_account" reads the account; without it the tool answers that it couldn't.
  void setAccountRead(HyperliquidAccountRead read) { accountRead_ = std::move(read); }
  // Where "prepare_send" and "prepare_trade" read the wallets and the Hyperliquid account; without
  // them the tools are unknown here.
  void setSendDesk(std::shared_ptr<SendDesk> desk) { sendDesk_ = std::move(desk); }
  void setTradeDesk(std::shared_ptr<TradeDesk> desk) { tradeDesk_ = std::move(desk); }
  // Where "prepare_multisend" plans and keeps batches; without it the tool is unknown here.
  void setMultisendDesk(std::shared_ptr<MultisendDesk> desk) { multisendDesk_ = std::move(desk); }
  // Where "get_yields" reads the yield pools; without it the tool is unknown here.
  void setYieldsDesk(std::shared_ptr<YieldsDesk> desk) { yieldsDesk_ = std::move(desk); }
  // Where "prepare_deposit" reads the wallet, the policy and the pool; without it the tool is unknown here.
  void setDepositDesk(std::shared_ptr<DepositDesk> desk) { depositDesk_ = std::move(desk); }
  // Where "prepare_withdraw" reads the wallets and positions and builds the review; without it the
  // tool is unknown here.
  void setWithdrawDesk(std::shared_ptr<WithdrawDesk> desk) { withdrawDesk_ = std::move(desk); }

  // The "hyperliquid_account" object of an account.
  static nlohmann::json accountAnswer(const Hyperliquid::Account& account);

  core::ToolOutcome run(const std::string& name, const std::string& arguments, std::stop_token stop) override;

  // The main network a name typed by the model stands for ("BSC", "bnb chain", "eth", "poly").
  static const Chain* findChain(std::string_view name);

 private:
  core::ToolOutcome openAddFunds(const nlohmann::json& arguments) const;

  std::string label_;
  bool automation_ = false;
  std::shared_ptr<WalletTools> wallet_;
  std::shared_ptr<ToolboxContext> context_;
  HyperliquidAccountRead accountRead_;
  std::shared_ptr<SendDesk> sendDesk_;
  std::shared_ptr<TradeDesk> tradeDesk_;
  std::shared_ptr<MultisendDesk> multisendDesk_;
  std::shared_ptr<YieldsDesk> yieldsDesk_;
  std::shared_ptr<DepositDesk> depositDesk_;
  std::shared_ptr<WithdrawDesk> withdrawDesk_;
};

}  // namespace brisel::wallet
