#pragma once

#include "app/wallets/TokenGroup.h"
#include "app/wallets/WalletAccount.h"
#include "wallet/Chain.h"
#include "wallet/tools/SwapIntent.h"

#include <optional>
#include <string>

namespace brisel::app {

// Which sheet of the wallet area to show, and with what. The Wallets page keeps at most one in its
// sheet slot. Wallets are named by their id text.
struct WalletSheet {
  enum class Case {
    send,
    swap,
    tryQuote,
    agentSwap,
    transfer,
    receive,
    history,
    token,
    activity,
    addWallet,
    phrase
  };
  // The first step of the wallet-creation sheet.
  enum class Step { pick, create, importPhrase, backup, quiz, done };

  Case kind = Case::send;
  // `from` of send, swap, quote and transfer; `wallet` of receive and history; the wallet of phrase.
  std::optional<std::string> wallet;
  std::optional<wallet::Chain> chain;
  std::optional<std::string> token;  // a token symbol
  bool bridge = false;
  std::optional<wallet::SwapIntent> intent;  // agentSwap
  std::optional<TokenGroup> group;           // token
  std::string activityID;                    // activity: the activity item's id
  WalletAccount::Custody custody = WalletAccount::Custody::local;
  std::optional<Step> start;  // addWallet

  static WalletSheet send(std::optional<std::string> from = {}, std::optional<wallet::Chain> chain = {},
                          std::optional<std::string> token = {});
  static WalletSheet swap(std::optional<std::string> from, bool bridge, std::optional<std::string> token = {},
                          std::optional<wallet::Chain> chain = {});
  static WalletSheet tryQuote(std::optional<std::string> from = {});
  static WalletSheet agentSwap(wallet::SwapIntent intent);
  static WalletSheet transfer(std::optional<std::string> from = {});
  static WalletSheet receive(std::optional<std::string> wallet = {});
  static WalletSheet history(std::optional<std::string> wallet = {});
  static WalletSheet tokenSheet(TokenGroup group);
  static WalletSheet activity(std::string itemID);
  static WalletSheet addWallet(WalletAccount::Custody custody, std::optional<Step> start = {});
  static WalletSheet phrase(std::string walletID);

  // What tells one presentation from the next: "send", "swap", "quote", "agent-" + the intent's id,
  // "transfer", "receive", "history", "token-" + the group's id, "activity-" + the item's id,
  // "add-local" / "add-privy" (the start step is not part of it), "phrase-" + the wallet id.
  std::string id() const;
  // Whether the sheet may open only when at least one wallet exists.
  bool needsWallet() const;
  // The case's name in words, as the placeholder sheets show it ("Send", "Swap", ...).
  std::string title() const;

  // The wallet a sheet starts from: `from` when given, else the page's current wallet, else "".
  std::string startingWallet(const std::optional<std::string>& currentWallet) const;
  // The wallet-creation sheet's first step and its name field's first text.
  Step firstStep() const { return start.value_or(Step::pick); }
  std::string startName(std::size_t walletCount) const;

  // The token sheet's action router: "send", "receive" and "swap" act on the group's top holding
  // (the largest amount, the earlier one on a tie); any other word gives none.
  static std::optional<WalletSheet> tokenAction(const TokenGroup& group, const std::string& word);
};

}  // namespace brisel::app
