#pragma once

// The wallet's only door to the VESK chain's JSON-RPC endpoint: account state, token balances and
// registration through view calls, the access-key nonce, a recent block hash, the gas price, and the
// broadcast of a signed transaction up to its optimistic execution. The client keeps no mutable state
// and may be used from any number of threads at once.

#include "wallet/JSON.h"
#include "wallet/Units.h"
#include "wallet/rpc/JSONRPCClient.h"
#include "wallet/rpc/RpcTransport.h"
#include "wallet/vesk/SignedVeskTransaction.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

namespace brisel::wallet {

class VeskClient {
 public:
  // An error answer of the chain. Its description is the chain's text.
  class RPCError : public std::exception {
   public:
    RPCError(std::string cause, std::string message)
        : cause_(std::move(cause)), message_(std::move(message)) {}
    const std::string& cause() const { return cause_; }
    const std::string& message() const { return message_; }
    const std::string& description() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

   private:
    std::string cause_;
    std::string message_;
  };

  struct AccountState {
    UInt128 amount = 0;              // yocto
    UInt128 locked = 0;              // yocto
    std::uint64_t storageUsage = 0;  // bytes
    // What can be spent: the amount less the storage cost (10^19 yocto a byte), then less `locked`;
    // 0 when either takes it all.
    UInt128 available() const;
    bool operator==(const AccountState&) const = default;
  };

  // What the chain said of a broadcast. `pending` is set when the answer does not show the
  // transaction's outcome: it may still land, so it is neither a success nor a failure.
  struct SendOutcome {
    std::string hash;
    bool success = false;
    std::optional<std::string> failure;
    bool pending = false;
    bool unknown = false;  // pending because the node doesn't know the transaction
    bool operator==(const SendOutcome&) const = default;
  };

  static constexpr int kMaxRetries = 4;
  static constexpr std::chrono::seconds kTimeout{25};
  static constexpr std::size_t kMaxAnswerDepth = 128;
  // A view call's return value is read from a byte list; a contract cannot make the wallet hold more.
  static constexpr std::size_t kMaxViewBytes = 1 << 20;

  // `url` is the chain's endpoint (a setting); `session` carries the requests; `sleeper` is for tests.
  VeskClient(std::string url, std::shared_ptr<RpcTransport> session, JSONRPCClient::Sleeper sleeper = {});

  const std::string& url() const { return url_; }
  const std::shared_ptr<RpcTransport>& session() const { return session_; }

  // The answer's "result". Throws RPCError for an error answer, WalletError::rpc for HTTP failures and
  // persistent rate limiting, WalletError::badResponse(method) without a result, the JSON reader's
  // error for a body that is not JSON, and the transport's own error (time-out, no connection).
  JSON call(std::string_view method, const JSON& params, std::stop_token stop = {}) const;

  // None when the chain does not know the account.
  std::optional<AccountState> account(std::string_view id, std::stop_token stop = {}) const;
  // The return value of a view call; null when it is not JSON.
  JSON view(std::string_view contract, std::string_view method, std::span<const std::uint8_t> args,
            std::stop_token stop = {}) const;
  UInt128 ftBalance(std::string_view token, std::string_view owner, std::stop_token stop = {}) const;
  bool isRegistered(std::string_view token, std::string_view account, std::stop_token stop = {}) const;
  // `publicKey` as "ed25519:" + Base58.
  std::uint64_t accessKeyNonce(std::string_view account, std::string_view publicKey,
                               std::stop_token stop = {}) const;
  platform::Bytes latestBlockHash(std::stop_token stop = {}) const;
  UInt128 gasPrice(std::stop_token stop = {}) const;
  SendOutcome send(const SignedVeskTransaction& signedTransaction, std::stop_token stop = {}) const;
  // One look at a transaction sent earlier by `sender`: its outcome once executed, or pending while the
  // node shows no execution status or does not know the transaction (then also unknown).
  SendOutcome transactionStatus(const std::string& hash, std::string_view sender,
                                std::stop_token stop = {}) const;

 private:
  // `call` whose request, once it went out, may wait `stopGrace` for its answer after a stop.
  JSON call(std::string_view method, const JSON& params, std::stop_token stop,
            std::chrono::milliseconds stopGrace) const;
  // A send_tx or tx result read as an outcome; `fallbackHash` when the result names none.
  static SendOutcome readOutcome(const JSON& result, const std::string& fallbackHash);

  std::string url_;
  std::shared_ptr<RpcTransport> session_;
  JSONRPCClient::Sleeper sleeper_;
};

}  // namespace brisel::wallet
