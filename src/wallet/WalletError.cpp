/*
 * Turns an error's kind and payload into the sentence shown to the user. The constructor builds
 * that text once through `sentence` and stores it, so later reads only return the stored string.
 * The factories here fix the kind and pass their arguments on to the constructor.
 */
#include "wallet/WalletError.h"

namespace brisel::wallet {

namespace {

std::string sentence(WalletError::Kind kind, const std::string& payload,
                     const std::optional<std::string>& explorer) {
  using K = WalletError::Kind;
  switch (kind) {
    case K::invalidAddress:
      return "Not a valid address: " + payload;
    case K::invalidAmount:
      return "Not a valid amount: " + payload;
    case K::nameNotFound:
      return "Couldn't resolve " + payload + ".";
    case K::rpc:
      return "Network error: " + payload;
    case K::badResponse:
      return "Unexpected response: " + payload;
    case K::simulationFailed:
      return "Simulation failed: " + payload;
    case K::blocked:
    case K::insufficientFunds:
    case K::vault:
      // A sentence written by the raiser; the description is never empty.
      return payload.empty() ? std::string("Something went wrong.") : payload;
    case K::pending: {
      std::string text =
          "Sent, still confirming. It may still go through, so don't send it again. Hash: " + payload;
      // Only an engaged optional adds a second line; without one the text ends at the hash.
      if (explorer) text += "\n" + *explorer;
      return text;
    }
    case K::invalidMnemonic:
      return "That recovery phrase isn't valid.";
    case K::invalidKey:
      return "Key derivation failed.";
    case K::unknownToken:
      return "That token isn't supported on this network.";
    case K::cancelled:
      return "Cancelled.";
    case K::timeout:
      return "Timed out waiting for confirmation.";
  }
  // Reached only if `kind` holds none of the enumerators, since every case above returns.
  return "Something went wrong.";
}

}  // namespace

// Members initialise in declaration order, so `description_` must stay declared last: `sentence`
// reads the filled members, as the parameters have been moved from.
WalletError::WalletError(Kind kind, std::string payload, std::int64_t code,
                         std::optional<std::string> explorer)
    : kind_(kind),
      payload_(std::move(payload)),
      code_(code),
      explorer_(std::move(explorer)),
      description_(sentence(kind_, payload_, explorer_)) {}

WalletError WalletError::rpc(std::int64_t code, std::string message) {
  return WalletError(Kind::rpc, std::move(message), code);
}

// The 0 fills the code slot, which comes before the explorer.
WalletError WalletError::pending(std::string hash, std::optional<std::string> explorer) {
  return WalletError(Kind::pending, std::move(hash), 0, std::move(explorer));
}

}  // namespace brisel::wallet
