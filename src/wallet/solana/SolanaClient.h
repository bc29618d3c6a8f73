#pragma once

// The wallet's only reader and writer of a Solana cluster: balances, token holdings, the latest
// blockhash, priority fees, account existence, simulation, fees, broadcasting and confirmation, each
// one or two JSON-RPC calls at commitment "confirmed". The client holds no mutable state, caches
// nothing, and may be used from any number of threads at once.

#include "platform/crypto/Digest.h"
#include "wallet/Units.h"
#include "wallet/rpc/JSONRPCClient.h"
#include "wallet/solana/SolanaLookupTable.h"
#include "wallet/solana/SolanaMessage.h"
#include "wallet/solana/SolanaPublicKey.h"
#include "wallet/solana/SolanaTransaction.h"
#include "wallet/solana/SolanaWireMessage.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet {

struct SolanaSimulation {
  struct Account {
    std::uint64_t lamports = 0;
    std::optional<UInt128> tokenAmount;  // raw base units of a parsed token account only
    bool operator==(const Account&) const = default;
  };
  // None when the transaction would succeed; otherwise the node's error as compact JSON text.
  std::optional<std::string> error;
  std::uint64_t unitsConsumed = 0;
  std::vector<std::string> logs;
  // One element per requested address, in request order; none for a missing or unreadable entry.
  std::vector<std::optional<Account>> accounts;
  bool operator==(const SolanaSimulation&) const = default;
};

struct SolanaBlockhash {
  platform::Bytes hash;  // exactly 32 bytes
  std::uint64_t lastValidBlockHeight = 0;
  bool operator==(const SolanaBlockhash&) const = default;
};

struct SolanaConfirmation {
  bool success = false;
  std::uint64_t slot = 0;
  std::optional<std::string> failure;  // "failed on chain" when the transaction landed with an error
  bool operator==(const SolanaConfirmation&) const = default;
};

class SolanaClient {
 public:
  // Waits a number of seconds or throws WalletError::cancelled() when `stop` fires; tests may pass
  // their own. The default sleeps on the steady clock.
  using Sleeper = JSONRPCClient::Sleeper;

  static constexpr std::string_view kToken2022Program = "TokenzQdBNbLqP5VEhdkAS6EPFLC1PHnBqCXEpPxuEb";
  static constexpr double kPollSeconds = 1.5;
  static constexpr std::uint64_t kMinPriorityFee = 1000;
  static constexpr std::uint64_t kMaxPriorityFee = 5'000'000;

  // `url` is the cluster's endpoint (a setting).
  SolanaClient(std::string url, std::shared_ptr<RpcTransport> session, Sleeper sleeper = {});
  explicit SolanaClient(JSONRPCClient rpc, Sleeper sleeper = {});

  const JSONRPCClient& rpc() const { return rpc_; }

  // Lamports of an account (0 for one that does not exist).
  std::uint64_t balance(const SolanaPublicKey& address, std::stop_token stop = {}) const;
  // The total of the owner's token accounts of `mint`, under either token program. An answer that
  // cannot be read in full fails with WalletError::badResponse: a partial sum is never reported as
  // the balance.
  UInt128 tokenBalance(const SolanaPublicKey& owner, const SolanaPublicKey& mint,
                       std::stop_token stop = {}) const;
  // The totals of several mints from two concurrent requests (SPL Token and Token-2022); one entry
  // per requested mint, 0 for a mint without accounts. Fails as a whole, like tokenBalance.
  std::map<SolanaPublicKey, UInt128> tokenBalances(const SolanaPublicKey& owner,
                                                   const std::vector<SolanaPublicKey>& mints,
                                                   std::stop_token stop = {}) const;
  bool accountExists(const SolanaPublicKey& address, std::stop_token stop = {}) const;
  // The raw amount held by one token account; none when the answer carries no readable amount.
  std::optional<UInt128> tokenAccountAmount(const SolanaPublicKey& account, std::stop_token stop = {}) const;
  // Lamports an account of `bytes` bytes must hold to be rent-exempt. WalletError::badResponse("rent")
  // for an answer that is not a whole number of lamports.
  std::uint64_t rentExemptMinimum(std::uint64_t bytes, std::stop_token stop = {}) const;
  SolanaBlockhash latestBlockhash(std::stop_token stop = {}) const;
  // The cluster's block height at commitment "confirmed".
  std::uint64_t blockHeight(std::stop_token stop = {}) const;
  // Micro-lamports per compute unit: the upper median of recent non-zero fees, within
  // [1000, 5,000,000].
  std::uint64_t priorityFee(const std::vector<SolanaPublicKey>& accounts, std::stop_token stop = {}) const;
  // Runs the transaction on the node without signature checks and with a fresh blockhash, and reads
  // back the given accounts as they would be afterwards.
  SolanaSimulation simulate(const SolanaTransaction& transaction,
                            const std::vector<SolanaPublicKey>& accounts, std::stop_token stop = {}) const;
  // Lamports the network charges for the message.
  std::uint64_t fee(const SolanaMessage& message, std::stop_token stop = {}) const;
  // Broadcasts a signed transaction (the node simulates it first) and gives its signature. Once it
  // went out, a stop still waits a little for the node's answer (JSONRPCClient::broadcast).
  std::string send(const SolanaTransaction& transaction, std::stop_token stop = {}) const;
  // One look at the signature's status: its outcome once confirmed or finalized, else none. Nodes
  // keep recent statuses only for a few minutes; `searchHistory` also looks in the ledger's history.
  std::optional<SolanaConfirmation> signatureStatus(const std::string& signature, std::stop_token stop = {},
                                                    bool searchHistory = false) const;
  // Polls the signature's status every 1.5 s until it is confirmed or finalized. Failed polls are
  // retried; WalletError::timeout() when `timeout` passes first, WalletError::cancelled() on `stop`.
  SolanaConfirmation waitForConfirmation(const std::string& signature, std::chrono::duration<double> timeout,
                                         std::stop_token stop = {}) const;
  // The address lists of the lookup tables a v0 message names, in one getMultipleAccounts call (none
  // for a message without lookups). Throws SolanaWireError for a table that is missing or is not a
  // lookup table, and the RPC client's errors unchanged.
  SolanaLookupTable::Tables lookupTables(const SolanaWireMessage& message, std::stop_token stop = {}) const;

  // The answer readers, shared with the tests.
  // A number that is integral, at least 0 and below 2^64.
  static std::optional<std::uint64_t> exactU64(const nlohmann::json& value);
  // A finite number at least 0 and below 2^64, truncated toward zero.
  static std::optional<std::uint64_t> truncatedU64(const nlohmann::json& value);
  // Decimal token-amount text: ASCII digits after at most one "+" ("-" only for zero), at most
  // 2^128 - 1.
  static std::optional<UInt128> tokenAmount(std::string_view text);

 private:
  nlohmann::json call(std::string_view method, const nlohmann::json& params, std::stop_token stop) const;

  JSONRPCClient rpc_;
  Sleeper sleeper_;
};

}  // namespace brisel::wallet
