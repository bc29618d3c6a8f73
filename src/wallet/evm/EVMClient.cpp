/*
 * Wraps one JSON-RPC endpoint in typed calls: parameters are written as hex text, and answers are
 * read back through quantity, hexData or u64. An answer of the wrong shape generally becomes
 * WalletError::badResponse with a label naming the value, though optional fee and receipt fields
 * fall back to zero. Reads are plain calls, while sendRawTransaction uses broadcast and, when the
 * node refuses, asks whether it already holds the transaction. waitForReceipt is a polling loop
 * over receipt.
 */
#include "wallet/evm/EVMClient.h"

#include "wallet/Bytes.h"
#include "wallet/evm/ERC20.h"
#include "wallet/WalletError.h"
#include "wallet/rpc/NodeRefusal.h"
#include "platform/Hex.h"
#include "platform/crypto/Digest.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace brisel::wallet {

namespace {

// Takes a pointer so that the result of member can be passed straight in: a missing field, a
// non-string and an unreadable number all give nothing.
std::optional<UInt128> quantity(const JSON* answer) {
  if (!answer || !answer->is_string()) return std::nullopt;
  return uint128FromQuantity(answer->get_ref<const std::string&>());
}

std::optional<platform::Bytes> hexData(const JSON& answer) {
  if (!answer.is_string()) return std::nullopt;
  return platform::hexDecode(answer.get_ref<const std::string&>(), platform::HexPrefix::optional);
}

// 2 x base + tip, saturating: a cap past 128 bits cannot be paid anyway.
UInt128 feeCap(UInt128 baseFee, UInt128 tip) {
  constexpr UInt128 kMax = std::numeric_limits<UInt128>::max();
  // Above half the maximum, doubling would wrap around to a small cap. In the normal case a base
  // of 30 and a tip of 2 give 62, which leaves room for the base fee to rise before inclusion.
  if (baseFee > kMax / 2) return kMax;
  const UInt128 twice = baseFee * 2;
  return tip > kMax - twice ? kMax : twice + tip;
}

}  // namespace

std::string quantityText(UInt128 value) {
  // The loop below writes no digit for zero, which would leave a bare "0x".
  if (value == 0) return "0x0";
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string digits;
  while (value != 0) {
    // The lowest four bits come out first, so each digit goes in front: 26 gives "a", then "1a".
    digits.insert(digits.begin(), kDigits[static_cast<int>(value & 0xF)]);
    value >>= 4;
  }
  return "0x" + digits;
}

EVMClient::EVMClient(std::string url, std::shared_ptr<RpcTransport> session)
    : rpc_(std::move(url), std::move(session)) {}

EVMClient::EVMClient(JSONRPCClient rpc) : rpc_(std::move(rpc)) {}

std::uint64_t EVMClient::u64(const JSON& answer, const std::string& label) {
  auto value = quantity(&answer);
  // The range is checked before the cast, which would otherwise silently drop the upper 64 bits.
  if (!value || *value > std::numeric_limits<std::uint64_t>::max()) throw WalletError::badResponse(label);
  return static_cast<std::uint64_t>(*value);
}

JSON EVMClient::callObject(const EVMAddress& to, std::span<const std::uint8_t> data,
                           const std::optional<EVMAddress>& from, UInt128 value) {
  JSON object{{"to", to.checksummed()}, {"data", platform::hexEncode0x(data)}};
  if (from) object["from"] = from->checksummed();
  // An absent value means zero to the node, so a plain contract call stays free of the field.
  if (value != 0) object["value"] = quantityText(value);
  return object;
}

std::uint64_t EVMClient::chainId(std::stop_token stop) const {
  return u64(rpc_.call("eth_chainId", {}, stop), "eth_chainId");
}

std::uint64_t EVMClient::blockNumber(std::stop_token stop) const {
  return u64(rpc_.call("eth_blockNumber", {}, stop), "eth_blockNumber");
}

UInt128 EVMClient::balance(const EVMAddress& address, const std::string& block, std::stop_token stop) const {
  const JSON answer = rpc_.call("eth_getBalance", {address.checksummed(), block}, stop);
  auto value = quantity(&answer);
  if (!value) throw WalletError::badResponse("balance");
  return *value;
}

UInt128 EVMClient::tokenBalance(const EVMAddress& token, const EVMAddress& owner, const std::string& block,
                                std::stop_token stop) const {
  const JSON object{{"to", token.checksummed()}, {"data", platform::hexEncode0x(ERC20::balanceOf(owner))}};
  const JSON answer = rpc_.call("eth_call", {object, block}, stop);
  auto data = hexData(answer);
  if (!data) throw WalletError::badResponse("eth_call");
  // A uint256 return value is exactly one word. Empty return data, such as an address without code
  // gives, is a bad answer and not a balance of zero; so is a balance past 128 bits.
  auto value = data->size() == 32 ? uint128FromBigEndian(*data) : std::nullopt;
  if (!value) throw WalletError::badResponse("balanceOf");
  return *value;
}

std::uint64_t EVMClient::nonce(const EVMAddress& address, std::stop_token stop) const {
  return u64(rpc_.call("eth_getTransactionCount", {address.checksummed(), "pending"}, stop), "nonce");
}

EVMFees EVMClient::fees(std::stop_token stop) const {
  // Asks for five blocks up to the latest, with the 50th percentile of the tips paid in each.
  const JSON history = rpc_.call("eth_feeHistory", {"0x5", "latest", JSON::array({50})}, stop);
  const JSON* baseFees = member(history, "baseFeePerGas");
  if (!baseFees || !baseFees->is_array() || baseFees->empty()) throw WalletError::badResponse("feeHistory");
  // eth_feeHistory lists one base fee more than the blocks asked for; the last entry is that of
  // the block after the newest, the earliest one a new transaction can enter.
  auto baseFee = quantity(&baseFees->back());
  if (!baseFee) throw WalletError::badResponse("baseFee");

  std::vector<UInt128> tips;
  if (const JSON* rewards = member(history, "reward"); rewards && rewards->is_array()) {
    for (const JSON& entry : *rewards) {
      if (!entry.is_array() || entry.empty()) continue;
      // One percentile was asked for, so each block's entry has a single value at its front;
      // blocks with no readable tip are left out of the median.
      if (auto tip = quantity(&entry.front())) tips.push_back(*tip);
    }
  }
  std::sort(tips.begin(), tips.end());
  // The median keeps one unusual block from setting the tip. With an even count it is the upper of
  // the middle two: 1, 2, 3, 4 gives index 2, so 3.
  const UInt128 tip = tips.empty() ? 0 : tips[tips.size() / 2];
  // A median of zero is treated like no history at all and goes on to the fallbacks.
  if (tip != 0) return {*baseFee, tip, feeCap(*baseFee, tip)};

  // The fallbacks are best effort: their failures count as zero, but a cancelled call stays cancelled.
  auto quantityOrZero = [&](std::string_view method) -> UInt128 {
    try {
      const JSON answer = rpc_.call(method, {}, stop);
      return quantity(&answer).value_or(0);
    } catch (const std::exception&) {
      // Without this rethrow a cancelled call would look like a fee of zero.
      if (stop.stop_requested()) throw;
      return 0;
    }
  };
  const UInt128 priority = quantityOrZero("eth_maxPriorityFeePerGas");
  // With neither a base fee nor a priority fee, the legacy gas price serves as both tip and cap.
  // With a base fee present, a zero priority is kept and the cap is twice the base.
  if (*baseFee == 0 && priority == 0) {
    const UInt128 gasPrice = quantityOrZero("eth_gasPrice");
    return {0, gasPrice, gasPrice};
  }
  return {*baseFee, priority, feeCap(*baseFee, priority)};
}

std::uint64_t EVMClient::estimateGas(const EVMAddress& from, const EVMAddress& to,
                                     std::span<const std::uint8_t> data, UInt128 value,
                                     std::stop_token stop) const {
  return u64(rpc_.call("eth_estimateGas", {callObject(to, data, from, value)}, stop), "estimateGas");
}

platform::Bytes EVMClient::call(const EVMAddress& to, std::span<const std::uint8_t> data,
                                const std::optional<EVMAddress>& from, UInt128 value,
                                const std::string& block, std::stop_token stop) const {
  // The answer is the contract's raw return data; it may be empty, and decoding it is left to the
  // caller.
  auto bytes = hexData(rpc_.call("eth_call", {callObject(to, data, from, value), block}, stop));
  if (!bytes) throw WalletError::badResponse("eth_call");
  return *bytes;
}

platform::Bytes EVMClient::getCode(const EVMAddress& address, const std::string& block,
                                   std::stop_token stop) const {
  auto bytes = hexData(rpc_.call("eth_getCode", {address.checksummed(), block}, stop));
  if (!bytes) throw WalletError::badResponse("eth_getCode");
  return *bytes;
}

std::string EVMClient::sendRawTransaction(std::span<const std::uint8_t> raw, std::stop_token stop) const {
  JSON hash;
  try {
    hash = rpc_.broadcast("eth_sendRawTransaction", {platform::hexEncode0x(raw)}, stop);
  } catch (const WalletError& refusal) {
    // A node that turns the bytes away while it holds a transaction under their hash has it all the
    // same: the bytes reached it before, and the refusal speaks of the second delivery ("already
    // known", "transaction underpriced" as for a replacement while the first waits in the pool, or
    // "nonce too low" once it was mined). Only what reads as the node's own refusal (a JSON-RPC
    // error, not a rate limit's status) is looked into; any other failure leaves the outcome unknown
    // as it is.
    const bool status = refusal.code() >= 100 && refusal.code() <= 599;
    if (status || readNodeRefusal(refusal) == NodeRefusal::unclear) throw;
    // A transaction's hash is the Keccak-256 of its signed bytes, so it can be worked out without
    // the node having returned it.
    const std::string own = platform::hexEncode0x(platform::keccak256(raw));
    bool held = false;
    try {
      // The node answers null for a hash it doesn't know; anything else means it holds the
      // transaction, pending or mined.
      held = !rpc_.call("eth_getTransactionByHash", {own}, stop).is_null();
    } catch (const std::exception&) {
      // The node couldn't be asked (or the app is quitting): a refusal of a second delivery can't be
      // told from one of the first, so the transaction may be on the network.
      throw WalletError::pending(own, std::nullopt);
    }
    if (held) return own;
    // The inner try has ended by now, so this rethrows the node's original refusal.
    throw;
  }
  if (!hash.is_string()) throw WalletError::badResponse("send");
  return hash.get<std::string>();
}

std::optional<EVMReceipt> EVMClient::receipt(const std::string& hash, std::stop_token stop) const {
  const JSON answer = rpc_.call("eth_getTransactionReceipt", {hash}, stop);
  // A null answer is the normal state before mining, so it is kept apart from a malformed receipt,
  // which throws.
  if (answer.is_null()) return std::nullopt;
  if (!member(answer, "status")) throw WalletError::badResponse("receipt");
  auto status = quantity(member(answer, "status"));
  if (!status) throw WalletError::badResponse("status");
  const JSON* block = member(answer, "blockNumber");
  // A missing block number is passed on as JSON null, so u64 reports it in the same way as an
  // unreadable one.
  const std::uint64_t blockNumber = u64(block ? *block : JSON(), "block");
  auto gasUsed = quantity(member(answer, "gasUsed"));
  if (!gasUsed) throw WalletError::badResponse("gasUsed");
  const UInt128 price = quantity(member(answer, "effectiveGasPrice")).value_or(0);
  // Only status 1 counts as success; a reverted transaction still yields a receipt, so callers
  // have to look at the flag.
  return EVMReceipt{hash, *status == 1, blockNumber, *gasUsed, price};
}

EVMReceipt EVMClient::waitForReceipt(const std::string& hash, std::chrono::duration<double> timeout,
                                     std::chrono::duration<double> every, std::stop_token stop) const {
  // The steady clock keeps the deadline unaffected by changes to the system time.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(timeout);
  while (true) {
    // The deadline is tested before each poll, so a timeout of zero throws without asking the
    // node, and the wait can run past the deadline by one sleep or one slow poll.
    if (std::chrono::steady_clock::now() >= deadline) throw WalletError::timeout();
    if (stop.stop_requested()) throw WalletError::cancelled();
    try {
      if (auto found = receipt(hash, stop)) return *found;
    } catch (const WalletError& error) {
      // Cancellation is the one WalletError that leaves the loop; a bad response is polled again
      // like a lost connection, so a node that keeps sending them ends in a timeout.
      if (error.kind() == WalletError::Kind::cancelled) throw;
    } catch (const std::exception&) {
      // A failed poll is "not yet": the node may be briefly unreachable while the transaction mines.
    }
    JSONRPCClient::sleep(every.count(), stop);
  }
}

}  // namespace brisel::wallet
