#pragma once

// Polymarket's trading pieces that need no wallet: the protocol's contracts on Polygon, the limit
// buy built from a USDC amount, the two EIP-712 documents a wallet signs (the ClobAuth sign-in and
// the CLOB Order), the CLOB's API credentials, and the token approvals an order still needs.

#include "platform/crypto/SecretBytes.h"
#include "wallet/Units.h"
#include "wallet/defi/ContractCall.h"
#include "wallet/evm/EIP712.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/evm/EVMClient.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::wallet::Polymarket {

// Polygon, where every order is signed and every approval sent.
inline constexpr std::uint64_t chainId = 137;
// The CTF Exchange (orders of ordinary markets), the Neg Risk CTF Exchange (orders of neg-risk
// markets), the Neg Risk Adapter, USDC.e (6 decimals, what the markets settle in) and the
// Conditional Tokens contract that holds outcome shares.
inline constexpr std::string_view exchange = "0x4bFb41d5B3570DeFd03C39a9A4D8dE6Bd8B8982E";
inline constexpr std::string_view negRiskExchange = "0xC5d563A36AE78145C45a50134d48A1215220f80a";
inline constexpr std::string_view negRiskAdapter = "0xd91E80cF2E7be2e162c6513ceD06f1dD0dA35296";
inline constexpr std::string_view usdcE = "0x2791Bca1f2de4661ED88A30C99A7a9449Aa84174";
inline constexpr std::string_view ctf = "0x4D97DCd97eC945f40cF65F87097ACe5EA0476045";
// The taker of every order.
inline constexpr std::string_view zeroAddress = "0x0000000000000000000000000000000000000000";

// One CLOB order before signing.
struct Order {
  std::uint64_t salt = 0;   // 1 ... 999,999,999, makes the order unique
  std::string maker;        // the address that pays and signs
  std::string tokenID;      // the outcome token, decimal text
  UInt128 makerAmount = 0;  // what the maker gives, 6 decimals (USDC.e for a buy)
  UInt128 takerAmount = 0;  // what the maker receives, 6 decimals (shares for a buy)
  int side = 0;             // 0 buys, anything else sells
  bool negRisk = false;     // chooses the verifying exchange
  int feeRateBps = 0;       // the fee rate the person reviewed
  bool operator==(const Order&) const = default;
};

// A wallet's CLOB API credentials: the key, the base64url HMAC secret and the passphrase. Kept in the
// Secret Service as {"apiKey", "secret", "passphrase"}; never logged or shown.
struct Credentials {
  std::string apiKey;
  platform::SecretBytes secret;
  platform::SecretBytes passphrase;

  // The stored JSON; none when it lacks one of the three texts.
  static std::optional<Credentials> fromJSON(std::string_view text);
  std::string toJSON() const;
};

struct Buy {
  Order order;
  double price = 0;  // the limit price
};

// A limit buy of `usdc` (cut to whole cents) at two ticks above the best ask, rounded up to the
// tick grid and capped at the highest grid price not above 0.99, filled for the whole hundredths of
// a share that amount buys. The arithmetic runs on whole micro-units of USDC, so prices on the grid
// stay on it. Throws WalletError::invalidAmount for an amount or price that is negative or not
// finite, or a tick that is not a positive whole number of micro-units.
Buy marketBuy(const std::string& maker, const std::string& tokenID, double usdc, double bestAsk, double tick,
              bool negRisk, int feeRateBps);

// The ClobAuth sign-in document of `address` at `timestamp` (seconds since 1970).
EIP712 clobAuth(const std::string& address, std::int64_t timestamp, std::uint64_t nonce);
// The Order document, verified by the neg-risk exchange for neg-risk orders.
EIP712 orderData(const Order& order);

// The USDC.e approvals `order` still needs from `owner`, read on Polygon through `polygon`: for each
// exchange-side contract that takes the order's USDC.e (the CTF Exchange; for a neg-risk order the
// Neg Risk CTF Exchange and the Neg Risk Adapter) whose allowance is below the order's maker amount,
// an approve of exactly that amount. Nothing is approved beyond the order, and no standing operator
// right over outcome shares is asked for: a buy does not need one. Reads run one after another;
// the node's errors pass through, an answer that is not hex is WalletError::badResponse("eth_call").
std::vector<ContractCall> approvalCalls(const EVMAddress& owner, const Order& order, const EVMClient& polygon,
                                        std::stop_token stop = {});

}  // namespace brisel::wallet::Polymarket
