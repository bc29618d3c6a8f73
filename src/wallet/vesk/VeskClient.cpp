/*
 * Talks JSON-RPC to a VESK node and turns its answers into wallet types. Every request passes
 * through call, which retries when the node is busy, raises RPCError for an error the node reports
 * and WalletError for a bad HTTP status or a missing result. Token reads go through view, which
 * decodes the bytes a contract returns. send and transactionStatus both leave the verdict to
 * readOutcome.
 */
#include "wallet/vesk/VeskClient.h"

#include "platform/Base64.h"
#include "wallet/WalletError.h"
#include "wallet/solana/Base58.h"

#include <cmath>
#include <limits>

namespace brisel::wallet {

namespace {

// A decimal text of an unsigned 128-bit value: digits only, no sign, no overflow.
std::optional<UInt128> uint128FromDecimal(const JSON* value) {
  if (!value || !value->is_string()) return std::nullopt;
  const auto& text = value->get_ref<const std::string&>();
  // The largest 128-bit value has 39 digits, so longer text is refused unread.
  if (text.empty() || text.size() > 39) return std::nullopt;
  UInt128 result = 0;
  constexpr UInt128 max = ~static_cast<UInt128>(0);
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<unsigned>(c - '0');
    // Tests before multiplying, since unsigned overflow would wrap silently. The same rule with a
    // maximum of 255: after 25, digit 5 gives (255 - 5) / 10 = 25 and passes, while digit 6 gives
    // 24 and is refused.
    if (result > (max - digit) / 10) return std::nullopt;
    result = result * 10 + digit;
  }
  return result;
}

// A JSON number as an unsigned 64-bit value, any fraction dropped; nothing for other values or a
// number outside the range.
std::optional<std::uint64_t> uint64FromNumber(const JSON* value) {
  if (!value || !value->is_number()) return std::nullopt;
  // Must come before the signed case: unsigned numbers count as integers too, and one above the
  // int64 range would turn negative there.
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  if (value->is_number_integer()) {
    const auto v = value->get<std::int64_t>();
    return v < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(v));
  }
  const double v = std::trunc(value->get<double>());
  // The bound is 2^64, the first double beyond the range; casting it or anything larger would be
  // undefined.
  if (!std::isfinite(v) || v < 0 || v >= 18446744073709551616.0) return std::nullopt;
  return static_cast<std::uint64_t>(v);
}

// The parameters shared by the account, contract and access key reads, all asked of final state.
JSON query(std::string_view requestType, std::string_view account) {
  JSON params = JSON::object();
  params["request_type"] = std::string(requestType);
  params["finality"] = "final";
  params["account_id"] = std::string(account);
  return params;
}

platform::Bytes accountArgs(std::string_view account) {
  const std::string text = writeJSON(JSON::object({{"account_id", std::string(account)}}));
  return platform::Bytes(text.begin(), text.end());
}

// Lets a failure be reported even when its details cannot be written as text; the caller then
// supplies a fixed word.
std::optional<std::string> compact(const JSON& value) {
  try {
    return writeJSON(value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

UInt128 VeskClient::AccountState::available() const {
  // 10^19 yocto are held back per stored byte, so 100 bytes hold back 10^21, or 0.001 VESK. Even
  // the largest 64-bit usage gives about 1.8 * 10^38, which still fits 128 bits.
  constexpr UInt128 perByte = 10'000'000'000'000'000'000ULL;
  const UInt128 storage = static_cast<UInt128>(storageUsage) * perByte;
  // Each subtraction is guarded because unsigned values would wrap to a huge balance. With an
  // amount of 5 * 10^21, storage of 10^21 and 3 * 10^21 locked, 10^21 remains.
  if (storage >= amount) return 0;
  const UInt128 rest = amount - storage;
  return rest < locked ? 0 : rest - locked;
}

VeskClient::VeskClient(std::string url, std::shared_ptr<RpcTransport> session, JSONRPCClient::Sleeper sleeper)
    : url_(std::move(url)), session_(std::move(session)), sleeper_(std::move(sleeper)) {
  // An empty sleeper would throw when called on the first retry.
  if (!sleeper_) sleeper_ = &JSONRPCClient::sleep;
}

JSON VeskClient::call(std::string_view method, const JSON& params, std::stop_token stop) const {
  return call(method, params, stop, std::chrono::milliseconds(0));
}

JSON VeskClient::call(std::string_view method, const JSON& params, std::stop_token stop,
                      std::chrono::milliseconds stopGrace) const {
  RpcRequest request;
  request.url = url_;
  request.headers = {{"Content-Type", "application/json"}};
  request.timeout = kTimeout;
  request.stopGrace = stopGrace;
  request.body =
      writeJSON({{"jsonrpc", "2.0"}, {"id", "brisel"}, {"method", std::string(method)}, {"params", params}});

  RpcAnswer answer = session_->post(request, stop);
  // Only status 429 is repeated, with a wait before each new post, so a request is posted at most
  // kMaxRetries + 1 times.
  for (int attempt = 0; answer.status == 429; ++attempt) {
    if (attempt >= kMaxRetries)
      throw WalletError::rpc(429, "The network is busy. Try again in a few seconds.");
    sleeper_(JSONRPCClient::retrySeconds(&answer, attempt + 1), stop);
    answer = session_->post(request, stop);
  }
  // Decided on the status alone; the body of such an answer is not parsed.
  if (answer.status < 200 || answer.status > 299) {
    const std::string host = JSONRPCClient::hostOf(url_);
    throw WalletError::rpc(answer.status, "HTTP " + std::to_string(answer.status) + " from " +
                                              (host == "node" ? "VESK RPC" : host));
  }

  JSON body = readJSON(answer.body, {.maxDepth = kMaxAnswerDepth});
  // An "error" member of null counts as no error.
  if (const JSON* error = member(body, "error"); error && !error->is_null()) {
    std::string cause = "ERROR";
    std::string message = "VESK RPC error";
    if (error->is_object()) {
      // The nested cause is more specific than the error's own name, so it wins. An error named
      // "HANDLER_ERROR" with the cause "UNKNOWN_ACCOUNT" is raised as "UNKNOWN_ACCOUNT", the text
      // that account compares with.
      const JSON* causeMember = member(*error, "cause");
      const JSON* causeName = causeMember ? member(*causeMember, "name") : nullptr;
      if (causeName && causeName->is_string()) {
        cause = causeName->get<std::string>();
      } else if (const JSON* name = member(*error, "name"); name && name->is_string()) {
        cause = name->get<std::string>();
      }
      // Text in "data" is preferred to "message"; if neither is text, the general wording stays.
      if (const JSON* data = member(*error, "data"); data && data->is_string()) {
        message = data->get<std::string>();
      } else if (const JSON* text = member(*error, "message"); text && text->is_string()) {
        message = text->get<std::string>();
      }
    }
    throw RPCError(std::move(cause), std::move(message));
  }
  if (body.is_object()) {
    // A result of null is still returned; only an absent one is a bad response.
    if (auto result = body.find("result"); result != body.end()) return std::move(*result);
  }
  throw WalletError::badResponse(std::string(method));
}

std::optional<VeskClient::AccountState> VeskClient::account(std::string_view id, std::stop_token stop) const {
  JSON result;
  try {
    result = call("query", query("view_account", id), stop);
  } catch (const RPCError& error) {
    // An account that does not exist is an ordinary answer here, while every other node error goes
    // on to the caller.
    if (error.cause() == "UNKNOWN_ACCOUNT") return std::nullopt;
    throw;
  }
  const auto amount = uint128FromDecimal(member(result, "amount"));
  // The balance is required. The locked amount and storage usage below fall back to 0 when missing
  // or unreadable.
  if (!amount) throw WalletError::badResponse("view_account");
  AccountState state;
  state.amount = *amount;
  state.locked = uint128FromDecimal(member(result, "locked")).value_or(0);
  state.storageUsage = uint64FromNumber(member(result, "storage_usage")).value_or(0);
  return state;
}

JSON VeskClient::view(std::string_view contract, std::string_view method, std::span<const std::uint8_t> args,
                      std::stop_token stop) const {
  JSON params = query("call_function", contract);
  params["method_name"] = std::string(method);
  params["args_base64"] = platform::base64Encode(args);
  const JSON result = call("query", params, stop);

  std::string text;
  if (const JSON* bytes = member(result, "result"); bytes && bytes->is_array()) {
    // The contract's answer arrives as an array of byte values: [34, 53, 34] becomes the JSON text
    // "5" with its quotes. The size limit is checked before each byte is added, so the text never
    // grows past kMaxViewBytes.
    for (const auto& element : *bytes) {
      if (!element.is_number()) continue;
      if (text.size() >= kMaxViewBytes) throw WalletError::badResponse("call_function");
      const auto byte = uint64FromNumber(&element).value_or(0);
      text.push_back(static_cast<char>(static_cast<std::uint8_t>(byte)));
    }
  }
  // No bytes, or bytes that are not JSON, give null just as a contract's own null does. ftBalance
  // then reads 0 and isRegistered reads false.
  if (text.empty()) return nullptr;
  try {
    return readJSON(text, {.maxDepth = kMaxAnswerDepth});
  } catch (const nlohmann::json::exception&) {
    return nullptr;
  } catch (const WalletError&) {
    return nullptr;
  }
}

UInt128 VeskClient::ftBalance(std::string_view token, std::string_view owner, std::stop_token stop) const {
  const JSON value = view(token, "ft_balance_of", accountArgs(owner), stop);
  // The balance is expected as decimal text, not as a JSON number; anything else reads as 0. Node
  // and network errors still throw.
  return uint128FromDecimal(&value).value_or(0);
}

bool VeskClient::isRegistered(std::string_view token, std::string_view account, std::stop_token stop) const {
  // Any answer other than null counts as registered, whatever balance it states.
  return !view(token, "storage_balance_of", accountArgs(account), stop).is_null();
}

std::uint64_t VeskClient::accessKeyNonce(std::string_view account, std::string_view publicKey,
                                         std::stop_token stop) const {
  JSON params = query("view_access_key", account);
  params["public_key"] = std::string(publicKey);
  const JSON result = call("query", params, stop);
  const auto nonce = uint64FromNumber(member(result, "nonce"));
  // There is no fallback, because a made-up nonce would end up in a signed transaction. The value
  // is returned as read, without adding one.
  if (!nonce) throw WalletError::badResponse("view_access_key");
  return *nonce;
}

platform::Bytes VeskClient::latestBlockHash(std::stop_token stop) const {
  const JSON result = call("block", JSON::object({{"finality", "final"}}), stop);
  const JSON* header = member(result, "header");
  const JSON* hash = header ? member(*header, "hash") : nullptr;
  if (hash && hash->is_string()) {
    // 32 bytes never take more than 44 Base58 characters; longer text is not decoded at all.
    const auto& text = hash->get_ref<const std::string&>();
    if (text.size() <= 44) {
      if (auto bytes = Base58::decode(text); bytes && bytes->size() == 32) return *bytes;
    }
  }
  throw WalletError::badResponse("block");
}

UInt128 VeskClient::gasPrice(std::stop_token stop) const {
  const JSON result = call("gas_price", JSON::array({nullptr}), stop);
  // Only a missing or unreadable price falls back to this figure; a failed request throws from
  // call.
  return uint128FromDecimal(member(result, "gas_price")).value_or(100'000'000);
}

VeskClient::SendOutcome VeskClient::send(const SignedVeskTransaction& signedTransaction,
                                         std::stop_token stop) const {
  JSON params = JSON::object();
  params["signed_tx_base64"] = signedTransaction.base64();
  params["wait_until"] = "EXECUTED_OPTIMISTIC";
  // A broadcast: once it went out, a stop still waits a little for the node's answer.
  const JSON result = call("send_tx", params, stop, JSONRPCClient::kBroadcastStopGrace);

  // The locally computed hash goes along, so the outcome names the transaction even when the
  // answer does not.
  return readOutcome(result, signedTransaction.transaction.hashString());
}

VeskClient::SendOutcome VeskClient::transactionStatus(const std::string& hash, std::string_view sender,
                                                      std::stop_token stop) const {
  JSON params = JSON::object();
  params["tx_hash"] = hash;
  params["sender_account_id"] = std::string(sender);
  params["wait_until"] = "NONE";
  try {
    return readOutcome(call("tx", params, stop), hash);
  } catch (const RPCError& error) {
    // Not seen (yet, or any more, on this node): nothing can be said of it.
    if (error.cause() != "UNKNOWN_TRANSACTION") throw;
    // Both flags are set: pending because no verdict exists, unknown to tell this from a
    // transaction the node has seen.
    SendOutcome outcome;
    outcome.hash = hash;
    outcome.pending = true;
    outcome.unknown = true;
    return outcome;
  }
}

// Checks run from least to most certain: no status means pending, then a failure of the
// transaction, then a failure of a receipt, and success only when none applied.
VeskClient::SendOutcome VeskClient::readOutcome(const JSON& result, const std::string& fallbackHash) {
  SendOutcome outcome;
  outcome.hash = fallbackHash;
  const JSON* transaction = member(result, "transaction");
  if (const JSON* hash = transaction ? member(*transaction, "hash") : nullptr; hash && hash->is_string()) {
    outcome.hash = hash->get<std::string>();
  }
  // Without an execution status the answer says nothing of the outcome: the transaction may still
  // land or fail, so it is reported as pending, never as executed.
  const JSON* status = member(result, "status");
  if (!status || !status->is_object()) {
    outcome.pending = true;
    return outcome;
  }
  if (const JSON* failure = member(*status, "Failure"); failure && !failure->is_null()) {
    // The fallback word keeps the failure set even if its details cannot be written.
    outcome.failure = compact(*failure).value_or("failed");
    return outcome;
  }
  // The transaction's own status can look fine while a receipt it led to failed, so each receipt
  // is checked and the first failure is reported.
  if (const JSON* receipts = member(result, "receipts_outcome"); receipts && receipts->is_array()) {
    for (const auto& receipt : *receipts) {
      const JSON* receiptOutcome = member(receipt, "outcome");
      const JSON* receiptStatus = receiptOutcome ? member(*receiptOutcome, "status") : nullptr;
      const JSON* failure = receiptStatus ? member(*receiptStatus, "Failure") : nullptr;
      if (failure && !failure->is_null()) {
        outcome.failure = compact(*failure).value_or("a receipt failed");
        return outcome;
      }
    }
  }
  outcome.success = true;
  return outcome;
}

}  // namespace brisel::wallet
