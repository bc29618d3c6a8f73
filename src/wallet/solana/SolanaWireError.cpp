/*
 * Builds the three kinds of wire error, each with a short detail and a full sentence for the user.
 */
#include "wallet/solana/SolanaWireError.h"

namespace brisel::wallet {

SolanaWireError SolanaWireError::truncated(std::string what) {
  // The sentence is built first because the return moves `what` away; `invalid` depends on the
  // same order.
  std::string sentence = "The transaction is cut short (" + what + ").";
  return {Kind::truncated, std::move(what), std::move(sentence)};
}

SolanaWireError SolanaWireError::unsupportedVersion(int version) {
  std::string number = std::to_string(version);
  return {Kind::unsupportedVersion, number, "Brisel can't read Solana transaction version " + number + "."};
}

SolanaWireError SolanaWireError::invalid(std::string reason) {
  std::string sentence = "The transaction isn't valid: " + reason + ".";
  return {Kind::invalid, std::move(reason), std::move(sentence)};
}

}  // namespace brisel::wallet
