#pragma once

// What the spot screens read of a wallet's Solana tokens, beside the wallet's own client: every token
// account of an owner under both token programs folded into one balance per mint, USD prices of mints
// from Jupiter's price API, one mint's balance, and the short poll that sees bought tokens arrive.
// Always the endpoint it is given (the mainnet one in the app). Stateless; calls block the calling
// thread and honour its stop token; usable from any thread.

#include "wallet/Units.h"
#include "wallet/market/MarketHTTP.h"
#include "wallet/rpc/JSONRPCClient.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet {

// One mint's balance at one owner, summed over the owner's accounts of it.
struct SolanaTokenAccount {
  UInt128 amount = 0;         // base units
  std::int64_t decimals = 0;  // as the first account of the mint reported them
  bool frozen = false;        // any of the accounts is frozen by the issuer
  friend bool operator==(const SolanaTokenAccount&, const SolanaTokenAccount&) = default;
};

class SolanaTokenReads {
 public:
  static constexpr std::string_view wsolMint = "So11111111111111111111111111111111111111112";
  static constexpr std::string_view token2022Program = "TokenzQdBNbLqP5VEhdkAS6EPFLC1PHnBqCXEpPxuEb";
  static constexpr std::size_t priceBatch = 50;
  static constexpr int arrivalReads = 3;
  static constexpr double arrivalPause = 1.5;

  // Waits `seconds` unless `stop` fires first (then returns at once). Tests pass their own.
  using Pause = std::function<void(double seconds, std::stop_token stop)>;

  struct Options {
    std::string rpc;                          // the cluster's JSON-RPC endpoint
    std::shared_ptr<RpcTransport> transport;  // carries the JSON-RPC reads
    std::shared_ptr<const MarketHTTP> http;   // the market door, for the price API
    std::string priceBase;                    // Jupiter's API base ("https://lite-api.jup.ag")
    Pause pause = {};                         // the steady clock's when none
  };

  explicit SolanaTokenReads(Options options);

  // Every token account of `owner` (text passed unchanged) under SPL Token and Token-2022, read at
  // once, folded by mint. Accounts that are native, of wrapped SOL, empty, or not in the parsed form
  // are skipped one by one. Throws the error of the read that failed first (the other is stopped and
  // waited for; nothing partial is returned), and WalletError::badResponse when two amounts of one
  // mint add up past 128 bits (logged).
  std::map<std::string, SolanaTokenAccount> readAccounts(std::string_view owner,
                                                         std::stop_token stop = {}) const;

  // USD per whole token for the mints, asked in batches of 50 in order, each one fresh GET. A batch
  // that fails or whose answer is no object adds nothing; none only when no batch gave an object.
  // An empty list gives an empty map without a request. Never throws.
  std::optional<std::map<std::string, double>> prices(const std::vector<std::string>& mints,
                                                      std::stop_token stop = {}) const;

  // The owner's balance of `mint` in base units (0 when it holds none); none for a text that is no
  // Solana key (nothing is sent) or any failure. Never throws.
  std::optional<UInt128> balance(std::string_view owner, std::string_view mint,
                                 std::stop_token stop = {}) const;

  // After a buy: up to three balance reads 1.5 s apart; the increase over `before` at the first read
  // that shows one, else none. None at once without `before`. Never throws.
  std::optional<UInt128> received(std::string_view owner, std::string_view mint,
                                  std::optional<UInt128> before, std::stop_token stop = {}) const;

  // The price API's URL for one batch.
  std::string priceURL(const std::vector<std::string>& batch) const;

 private:
  Options options_;
  JSONRPCClient rpc_;
};

}  // namespace brisel::wallet
