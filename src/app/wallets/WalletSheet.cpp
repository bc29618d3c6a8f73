/*
 * Builds wallet sheet descriptions and answers questions about them: identity, title, starting
 * wallet, first name and whether a wallet must exist. Each factory starts from the defaults, sets
 * the kind and fills in the fields that kind uses, so the kind decides which fields carry meaning.
 * The query methods branch on the kind and change nothing. The token router picks a holding and
 * hands its wallet and network to the same factories.
 */
#include "app/wallets/WalletSheet.h"

#include <utility>

namespace brisel::app {

WalletSheet WalletSheet::send(std::optional<std::string> from, std::optional<wallet::Chain> chain,
                              std::optional<std::string> token) {
  WalletSheet s;
  s.kind = Case::send;
  s.wallet = std::move(from);
  s.chain = std::move(chain);
  s.token = std::move(token);
  return s;
}

// Takes the token before the chain, the reverse of send, so positional arguments can't be copied
// from one call to the other. The bridge flag changes the title but not the id: a bridge and a
// swap both answer "swap".
WalletSheet WalletSheet::swap(std::optional<std::string> from, bool bridge, std::optional<std::string> token,
                              std::optional<wallet::Chain> chain) {
  WalletSheet s;
  s.kind = Case::swap;
  s.wallet = std::move(from);
  s.bridge = bridge;
  s.token = std::move(token);
  s.chain = std::move(chain);
  return s;
}

WalletSheet WalletSheet::tryQuote(std::optional<std::string> from) {
  WalletSheet s;
  s.kind = Case::tryQuote;
  s.wallet = std::move(from);
  return s;
}

// Leaves the wallet field empty. startingWallet doesn't read it for this kind and uses the page's
// current wallet instead.
WalletSheet WalletSheet::agentSwap(wallet::SwapIntent intent) {
  WalletSheet s;
  s.kind = Case::agentSwap;
  s.intent = std::move(intent);
  return s;
}

WalletSheet WalletSheet::transfer(std::optional<std::string> from) {
  WalletSheet s;
  s.kind = Case::transfer;
  s.wallet = std::move(from);
  return s;
}

WalletSheet WalletSheet::receive(std::optional<std::string> wallet) {
  WalletSheet s;
  s.kind = Case::receive;
  s.wallet = std::move(wallet);
  return s;
}

WalletSheet WalletSheet::history(std::optional<std::string> wallet) {
  WalletSheet s;
  s.kind = Case::history;
  s.wallet = std::move(wallet);
  return s;
}

WalletSheet WalletSheet::tokenSheet(TokenGroup group) {
  WalletSheet s;
  s.kind = Case::token;
  s.group = std::move(group);
  return s;
}

WalletSheet WalletSheet::activity(std::string itemID) {
  WalletSheet s;
  s.kind = Case::activity;
  s.activityID = std::move(itemID);
  return s;
}

// An empty start stays empty here and is read as Step::pick through firstStep, which gives the
// title "Add a wallet".
WalletSheet WalletSheet::addWallet(WalletAccount::Custody custody, std::optional<Step> start) {
  WalletSheet s;
  s.kind = Case::addWallet;
  s.custody = custody;
  s.start = start;
  return s;
}

WalletSheet WalletSheet::phrase(std::string walletID) {
  WalletSheet s;
  s.kind = Case::phrase;
  s.wallet = std::move(walletID);
  return s;
}

// Two sheets with equal ids count as the same presentation in WalletsPageModel::setSheet, which
// then emits no change. A send from one wallet and a send from another both give "send", while two
// activity items differ by their item id.
std::string WalletSheet::id() const {
  switch (kind) {
    case Case::send:
      return "send";
    case Case::swap:
      return "swap";
    case Case::tryQuote:
      return "quote";
    case Case::agentSwap:
      // A missing intent gives just "agent-", so the id can be asked for on a half-filled sheet.
      return "agent-" + (intent ? intent->id.uuidString() : std::string());
    case Case::transfer:
      return "transfer";
    case Case::receive:
      return "receive";
    case Case::history:
      return "history";
    case Case::token:
      return "token-" + (group ? group->id() : std::string());
    case Case::activity:
      return "activity-" + activityID;
    case Case::addWallet:
      return "add-" + std::string(rawValue(custody));
    case Case::phrase:
      return "phrase-" + wallet.value_or("");
  }
  // Every enumerator returns above. This line serves only a kind outside the enum and keeps the
  // function returning a value.
  return {};
}

// The default branch requires a wallet, so a newly added case is held back on an empty wallet list
// until it is named among the exceptions.
bool WalletSheet::needsWallet() const {
  switch (kind) {
    case Case::history:
    case Case::token:
    case Case::activity:
    case Case::addWallet:
      return false;
    default:
      return true;
  }
}

std::string WalletSheet::title() const {
  switch (kind) {
    case Case::send:
      return "Send";
    case Case::swap:
      return bridge ? "Bridge" : "Swap";
    case Case::tryQuote:
      return "Quote preview";
    case Case::agentSwap:
      return "Assistant’s swap";
    case Case::transfer:
      return "Transfer";
    case Case::receive:
      return "Receive";
    case Case::history:
      return "History";
    case Case::token:
      return "Token " + (group ? group->symbol : std::string());
    case Case::activity:
      return "Activity";
    case Case::addWallet:
      // The title follows the step the sheet starts at, not the step the user has reached since.
      // Each branch returns, so control never runs on into the phrase case.
      switch (firstStep()) {
        case Step::create:
          return "Create a wallet";
        case Step::importPhrase:
          return "Import a wallet";
        default:
          return "Add a wallet";
      }
    case Case::phrase:
      return "Recovery phrase";
  }
  return {};
}

// An agent swap skips the sheet's own wallet even if one is set. For the other kinds, a given
// wallet wins over the current one.
std::string WalletSheet::startingWallet(const std::optional<std::string>& currentWallet) const {
  if (kind == Case::agentSwap) return currentWallet.value_or("");
  if (wallet) return *wallet;
  return currentWallet.value_or("");
}

std::string WalletSheet::startName(std::size_t walletCount) const {
  if (firstStep() == Step::importPhrase) return "Imported";
  // The number is the count plus one: with two wallets the suggestion is "Wallet 3".
  return "Wallet " + std::to_string(walletCount + 1);
}

std::optional<WalletSheet> WalletSheet::tokenAction(const TokenGroup& group, const std::string& word) {
  const Holding* top = nullptr;
  // The strict comparison keeps the first of equal amounts: for 2, 5, 5 the second part wins. The
  // pointer refers into the caller's group, so its values are copied out below.
  for (const auto& part : group.parts)
    if (!top || part.amount > top->amount) top = &part;
  std::optional<std::string> from;
  std::optional<wallet::Chain> chain;
  // With no parts, both values stay empty. The send or swap sheet then still carries the symbol,
  // but no wallet or network.
  if (top) {
    from = top->walletID;
    chain = top->chain;
  }
  if (word == "send") return send(from, chain, group.symbol);
  if (word == "receive") return receive(from);
  if (word == "swap") return swap(from, false, group.symbol, chain);
  return std::nullopt;
}

}  // namespace brisel::app
