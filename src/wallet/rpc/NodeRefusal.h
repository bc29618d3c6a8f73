#pragma once

// What a node's error answer to a broadcast says about the transaction, read from the answer itself:
// the words and codes known to mean the node judged the request or the transaction and turned it away
// (so it is not in its pool), those that say the node has it already, and everything else, which
// proves nothing. The wallet's broadcast rule (wallet/service/BroadcastFailure.h) is built on it.

#include "wallet/WalletError.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet {

namespace broadcast {

// A node's message as words of ASCII letters in lower case ("NONCE_TOO_LOW" is "nonce too low"), so
// that no wording is matched inside another word.
inline std::vector<std::string> words(std::string_view message) {
  std::vector<std::string> out(1);
  for (const char c : message) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter) {
      out.back() += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    } else if (!out.back().empty()) {
      out.emplace_back();
    }
  }
  if (out.back().empty()) out.pop_back();
  return out;
}

// Whether `phrase` occurs in `list` as consecutive words.
inline bool has(const std::vector<std::string>& list, std::initializer_list<std::string_view> phrase) {
  if (phrase.size() == 0 || list.size() < phrase.size()) return false;
  for (std::size_t i = 0; i + phrase.size() <= list.size(); ++i) {
    std::size_t j = 0;
    for (const auto word : phrase) {
      if (list[i + j] != word) break;
      ++j;
    }
    if (j == phrase.size()) return true;
  }
  return false;
}

}  // namespace broadcast

// Whether a node's error message says it already has the transaction. The nodes' wordings: geth,
// erigon and reth "already known" (older geth "known transaction: <hash>"), Nethermind
// "AlreadyKnown", Besu "Known transaction", OpenEthereum "Transaction with the same hash was already
// imported.", and a Solana node's "This transaction has already been processed". (ganache has none:
// it answers a repeat as a nonce or replacement refusal, or takes it again.) "unknown transaction"
// and "not known" are no match.
inline bool saysAlreadyKnown(std::string_view message) {
  using broadcast::has;
  const auto words = broadcast::words(message);
  return has(words, {"alreadyknown"}) || has(words, {"already", "known"}) ||
         has(words, {"already", "imported"}) || has(words, {"known", "transaction"}) ||
         has(words, {"already", "been", "processed"});
}

// Whether a node's error message is one known to mean that it judged the transaction and turned it
// away, so that it is not in its pool. The wordings, by what they refuse:
// - the nonce: geth, erigon and reth "nonce too low" / "nonce too high", Besu "NONCE_TOO_LOW",
//   Nethermind "OldNonce", ganache "the tx doesn't have the correct nonce";
// - the fee: "transaction underpriced", "replacement transaction underpriced", Nethermind
//   "FeeTooLow", Besu "GAS_PRICE_TOO_LOW", "max fee per gas less than block base fee", geth's
//   "tx fee (…) exceeds the configured cap", "intrinsic gas too low", "exceeds block gas limit";
// - the funds: "insufficient funds for gas * price + value", Nethermind "InsufficientFunds";
// - the signature or the parameters: "invalid sender", "invalid signature", "invalid chain id",
//   "invalid argument 0: …", "rlp: …", "only replay-protected (EIP-155) transactions allowed",
//   "transaction type not supported", "Unknown transaction type", "oversized data", a Solana
//   node's "Transaction signature verification failure";
// - a failed preflight: a Solana node's "Transaction simulation failed: …" (a blockhash not found
//   included).
inline bool saysNotTaken(std::string_view message) {
  using broadcast::has;
  const auto words = broadcast::words(message);
  for (const auto& word : words) {
    // "nonce", and the one-word forms "oldnonce" or "noncetoolow"; "underpriced"; "feetoolow",
    // "insufficientfunds".
    if (word.find("nonce") != std::string::npos) return true;
    if (word == "underpriced" || word == "feetoolow" || word.starts_with("insufficient")) return true;
    if (word == "rlp" || word == "oversized") return true;
  }
  for (const auto invalid : {"signature", "sender", "chain", "argument", "arguments", "params", "parameters",
                             "transaction", "rlp"}) {
    if (has(words, {"invalid", invalid})) return true;
  }
  return has(words, {"fee", "too", "low"}) || has(words, {"price", "too", "low"}) ||
         has(words, {"base", "fee"}) || has(words, {"configured", "cap"}) ||
         has(words, {"intrinsic", "gas"}) || has(words, {"block", "gas", "limit"}) ||
         has(words, {"replay", "protected"}) || has(words, {"type", "not", "supported"}) ||
         has(words, {"unknown", "transaction", "type"}) || has(words, {"signature", "verification"}) ||
         has(words, {"simulation", "failed"}) || has(words, {"preflight"}) ||
         has(words, {"blockhash", "not", "found"});
}

// Whether a JSON-RPC error code says the request itself was turned away: a parse error (-32700), an
// invalid request (-32600), an unknown method (-32601), invalid parameters (-32602), a rejected
// transaction (-32003), a limit exceeded (-32005: a rate limit, or a Solana node too far behind to
// run the preflight).
inline bool codeSaysNotTaken(std::int64_t code) {
  return code == -32700 || code == -32600 || code == -32601 || code == -32602 || code == -32003 ||
         code == -32005;
}

enum class NodeRefusal { notTaken, alreadyKnown, unclear };

// A WalletError::rpc of a broadcast. HTTP statuses (100-599) are the transport's, of which only 429
// (a rate limit) turns the request away unread; JSON-RPC error codes lie outside them. Any other kind
// of error is unclear.
inline NodeRefusal readNodeRefusal(const WalletError& error) {
  if (error.kind() != WalletError::Kind::rpc) return NodeRefusal::unclear;
  if (error.code() == 429) return NodeRefusal::notTaken;
  if (error.code() >= 100 && error.code() <= 599) return NodeRefusal::unclear;
  if (saysAlreadyKnown(error.payload())) return NodeRefusal::alreadyKnown;
  if (codeSaysNotTaken(error.code()) || saysNotTaken(error.payload())) return NodeRefusal::notTaken;
  return NodeRefusal::unclear;
}

}  // namespace brisel::wallet
