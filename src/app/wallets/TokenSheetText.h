#pragma once

// What the token sheet shows of one token group: the headline (its dollar value when its first
// holding has a price, else its amount), the change line and its colour, the price of one token,
// and one row per wallet and network, largest amount first.

#include "app/wallets/TokenGroup.h"
#include "app/wallets/WalletAccount.h"

#include <string>
#include <string_view>
#include <vector>

namespace brisel::app {

struct TokenSheetRow {
  std::string wallet;  // its name, or "Wallet" for one the list does not have
  std::string chainName;
  std::string logo;
  std::string value;   // dollars (cents below $10), else "Testnet" or "No price"
  std::string amount;  // "1.5 ETH"
  friend bool operator==(const TokenSheetRow&, const TokenSheetRow&) = default;
};

struct TokenSheetText {
  std::string title;
  std::string subtitle;  // the name, with " (testnet)" on test networks
  std::string headline;
  std::string change;
  int changeTone = 0;  // 1 green (0 or more), -1 red, 0 muted (no price or no change)
  bool priced = false;
  std::string price;  // "$3,000.00"; below one cent three significant digits in `locale`
  std::string logoChainID;
  std::string logoChainLogo;
  std::vector<TokenSheetRow> rows;
  friend bool operator==(const TokenSheetText&, const TokenSheetText&) = default;

  static TokenSheetText of(const TokenGroup& group, const std::vector<WalletAccount>& wallets,
                           std::string_view locale);
  // Dollars with two digits from one cent; below it "$" and three significant digits in `locale`.
  static std::string priceText(double price, std::string_view locale);
};

}  // namespace brisel::app
