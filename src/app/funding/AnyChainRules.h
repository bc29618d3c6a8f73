#pragma once

// The rules and texts of adding funds from any chain through a VESK Intents deposit address: the
// payouts offered for the wallet goal, the source menu over the token list, the names of the intents
// chains, the wallet's own refund address, the check of a typed refund address, the amount in base
// units, the deposit view's lines and the record of an issued address. Pure.

#include "app/funding/FundingRecords.h"
#include "platform/Date.h"
#include "wallet/Chain.h"
#include "wallet/Units.h"
#include "wallet/intents/IntentsPlace.h"
#include "wallet/intents/IntentsQuote.h"
#include "wallet/intents/IntentsToken.h"
#include "wallet/intents/TrackedSwap.h"
#include "wallet/keys/WalletRecord.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app::AnyChainRules {

// A payout the user can pick when the goal is the wallet.
struct Target {
  wallet::Chain chain;
  std::string symbol;
  friend bool operator==(const Target& a, const Target& b) {
    return a.chain.id == b.chain.id && a.symbol == b.symbol;
  }
};

// VESK, USDC on Base, Arbitrum and Solana, ETH on Base, Arbitrum and Ethereum, SOL: in menu order.
const std::vector<Target>& targets();
// The asset ids put first in the source menu, in order.
const std::vector<std::string>& popular();
// The intents chain codes whose addresses are EVM addresses.
const std::set<std::string>& evmCodes();
// The display name of an intents chain code; none for a code without one.
std::optional<std::string> chainName(std::string_view code);

// Where the goal pays out and in what: the goal's chain and symbol, the picked target for the wallet,
// Hyperliquid's USDC.
struct Destination {
  wallet::IntentsPlace place;
  std::string symbol;
};
Destination destination(const FundGoal& goal, const Target& target);
// A place's name: the chain's name, "Bitcoin" or "Hyperliquid".
std::string placeName(const wallet::IntentsPlace& place);

// The source menu: the popular tokens first (each once, those the list lacks skipped), then every
// other token not on "hypercore", stably sorted by symbol and then chain code in code-point order.
std::vector<wallet::IntentsToken> options(const std::vector<wallet::IntentsToken>& tokens);
// "<symbol> on <chain name>": wrapped VESK as "VESK", an unnamed chain code upper-cased.
std::string label(const wallet::IntentsToken& token);
// The menu's logo key: "vesk" for wrapped VESK, else the symbol.
std::string logoKey(const wallet::IntentsToken& token);
// The refund field's chain name: the code's name, else the code as it is.
std::string refundChainName(std::string_view code);

// The wallet's own address on the token's chain: Solana, VESK (when it has an account) or EVM; none
// for every other chain.
std::optional<std::string> ownRefund(const wallet::IntentsToken& token, const wallet::WalletRecord& wallet);
// "This wallet, " and the address, shortened past 14 characters to its first 6, "…" and its last 4.
std::string ownRefundLine(std::string_view address);

// Whether the wallet can check addresses of the token's chain (EVM, Solana, Bitcoin, VESK).
bool refundCheckable(std::string_view code);
// The sentence refusing a typed refund address that is no address of the token's chain; none when it
// is one, or when the chain's addresses can't be checked here.
std::optional<std::string> refundProblem(const wallet::IntentsToken& token, std::string_view address);

// The wallet's own address at the destination; none when it has none there (or for Bitcoin).
std::optional<std::string> recipient(const wallet::IntentsPlace& place, const wallet::WalletRecord& wallet);

// The amount field's trailing text for the token's price and the typed value: "≈ $12.34" while a
// value is typed, "1 = $90,000" without one, "" without a price.
std::string amountTrailing(const std::optional<double>& price, double value);
// The plain amount (as AmountText::normalize writes it) in base units of a token of `decimals`
// decimals, its fraction cut to min(decimals, 10) digits; none when it does not read or is not
// above 0.
std::optional<wallet::UInt128> baseUnits(std::string_view plain, std::int64_t decimals);

// The deposit view's "Send" value: "from <minimum in>" for a flexible input (at the token's decimals,
// 8 without a token), else "exactly <amount in>"; then a space and the token's label when there is one.
std::string sendLine(const wallet::IntentsQuote& quote, const std::optional<wallet::IntentsToken>& token);
// A decimal amount text of the service in the app's amount form; other text unchanged.
std::string serviceAmount(std::string_view text);
// The address whole up to 20 characters, else its first 9, "…" and its last 7.
std::string addressText(std::string_view address);
// The logo over the QR code: "" without a token, "vesk" for wrapped VESK, else the symbol.
std::string qrLogo(const std::optional<wallet::IntentsToken>& token);

// The ledger's record of an issued deposit address: an external swap waiting for its deposit.
wallet::TrackedSwap record(const wallet::IntentsQuote& quote, const wallet::IntentsToken& source,
                           const Destination& dest, const platform::Uuid& walletID, platform::Date now);

inline constexpr const char* loadingText = "Loading what VESK Intents accepts";
inline constexpr const char* noAnswerText = "VESK Intents didn't answer.";
inline constexpr const char* swapText =
    "Coins already in Brisel? Swap them instead, no deposit address needed.";
inline constexpr const char* hiddenText =
    "Address hidden. If you already sent funds, they still arrive and show in Activity.";
inline constexpr const char* noAccountText = "Add a VESK account to this wallet first.";
inline constexpr const char* noAddressText = "Drovo returned no deposit address";
inline constexpr const char* unsignedText =
    "Drovo's signature on this quote didn't check out here, so Brisel won't show its deposit address. "
    "Get a new quote.";

}  // namespace brisel::app::AnyChainRules
