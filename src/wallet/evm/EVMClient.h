#pragma once

// The program's door to one EVM chain: balances, token balances, nonces, fee suggestions, gas
// estimates, read-only calls, code, broadcasting and receipts, all through one JSON-RPC endpoint.
// A client holds no mutable state and may be used from any number of threads at once.

#include "platform/crypto/Digest.h"
#include "wallet/evm/BigEndian.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/evm/EVMSimulation.h"
#include "wallet/rpc/JSONRPCClient.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>

namespace brisel::wallet {

struct EVMFees {
  UInt128 baseFee = 0;
  UInt128 maxPriorityFeePerGas = 0;
  UInt128 maxFeePerGas = 0;
  bool operator==(const EVMFees&) const = default;
};

struct EVMReceipt {
  std::string hash;
  bool success = false;
  std::uint64_t blockNumber = 0;
  UInt128 gasUsed = 0;
  UInt128 effectiveGasPrice = 0;  // 0 when the node does not report it
  bool operator==(const EVMReceipt&) const = default;
};

class EVMClient {
 public:
  EVMClient(std::string url, std::shared_ptr<RpcTransport> session);
  explicit EVMClient(JSONRPCClient rpc);

  // Methods this client does not wrap go through `rpc()` with the same rules.
  const JSONRPCClient& rpc() const { return rpc_; }

  std::uint64_t chainId(std::stop_token stop = {}) const;
  std::uint64_t blockNumber(std::stop_token stop = {}) const;
  UInt128 balance(const EVMAddress& address, const std::string& block = "latest",
                  std::stop_token stop = {}) const;
  UInt128 tokenBalance(const EVMAddress& token, const EVMAddress& owner, const std::string& block = "latest",
                       std::stop_token stop = {}) const;
  // The pending nonce: transactions already in the node's pool count.
  std::uint64_t nonce(const EVMAddress& address, std::stop_token stop = {}) const;
  EVMFees fees(std::stop_token stop = {}) const;
  // The node's estimate, without any margin.
  std::uint64_t estimateGas(const EVMAddress& from, const EVMAddress& to, std::span<const std::uint8_t> data,
                            UInt128 value, std::stop_token stop = {}) const;
  platform::Bytes call(const EVMAddress& to, std::span<const std::uint8_t> data,
                       const std::optional<EVMAddress>& from = std::nullopt, UInt128 value = 0,
                       const std::string& block = "latest", std::stop_token stop = {}) const;
  // Empty when the address holds no contract.
  platform::Bytes getCode(const EVMAddress& address, const std::string& block = "latest",
                          std::stop_token stop = {}) const;
  // The transaction hash, as the node gave it. A broadcast (JSONRPCClient::broadcast): once it went
  // out, a stop still waits a little for the node's answer. When the node refuses the bytes (a
  // JSON-RPC error that reads as a refusal, NodeRefusal.h) but holds a transaction under their own
  // hash, it has them: that hash is the answer; when it can't be asked whether it holds one, the
  // outcome is unknown (WalletError::pending with that hash). Otherwise the node's error comes
  // through.
  std::string sendRawTransaction(std::span<const std::uint8_t> raw, std::stop_token stop = {}) const;
  // Nothing while the transaction is not mined.
  std::optional<EVMReceipt> receipt(const std::string& hash, std::stop_token stop = {}) const;
  // Polls `receipt` every `every` until one comes or `timeout` passes (WalletError::timeout()).
  // Errors of single polls count as "not yet". Cancellation through `stop` throws
  // WalletError::cancelled().
  EVMReceipt waitForReceipt(const std::string& hash, std::chrono::duration<double> timeout,
                            std::chrono::duration<double> every, std::stop_token stop = {}) const;

  // The call object of eth_call and eth_estimateGas: "to", "data", "from" when given, "value" when
  // not zero.
  static JSON callObject(const EVMAddress& to, std::span<const std::uint8_t> data,
                         const std::optional<EVMAddress>& from, UInt128 value);
  // A quantity string that fits 64 bits, else WalletError::badResponse(label).
  static std::uint64_t u64(const JSON& answer, const std::string& label);

  // Runs one call through "eth_simulateV1" at "latest" with transfer tracing and reads what it does
  // to `from` (EVMSimulation.cpp). Throws the call's error, or those of parseSimulatedTransfers.
  EVMSimulatedTransfers simulateDappTransfers(const EVMAddress& from, const EVMAddress& to,
                                              std::span<const std::uint8_t> data, UInt128 value,
                                              std::stop_token stop = {}) const;
  // Reads the "result" of an eth_simulateV1 answer for `wallet`: WalletError::badResponse for an
  // answer of the wrong shape, WalletError::simulationFailed when the call reverts.
  static EVMSimulatedTransfers parseSimulatedTransfers(const JSON& result, const EVMAddress& wallet);
  // The address (twenty 0xee bytes) from which traced native-coin movements are reported.
  static const EVMAddress& nativeTransferPseudo();
  // Logs an answer may hold; more is a bad answer.
  static constexpr std::size_t maxSimulatedLogs = 10000;
  // NFT items (ERC-721 items, ERC-1155 ids) an answer may send out of the wallet; more is a bad answer.
  static constexpr std::size_t maxSimulatedItems = 10000;

 private:
  JSONRPCClient rpc_;
};

// "0x" and the lower-case hex digits of a quantity, without leading zeros ("0x0" for zero).
std::string quantityText(UInt128 value);

}  // namespace brisel::wallet
