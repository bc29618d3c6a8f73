#pragma once

// The readable meaning of a Solana transaction a site asks the wallet to sign: one row per
// instruction, the warnings of instructions that hand over control of the user's funds or that the
// review can't read, the priority fee the Compute Budget instructions set, what the wallet sends
// (from its own account and from the nonce, stake and derived accounts it controls) with every
// recipient, and a title that sums those sends per asset. Everything here is pure: no network, no
// storage.

#include "wallet/Chain.h"
#include "wallet/JSON.h"
#include "wallet/defi/SolanaSimResult.h"
#include "wallet/service/Decimal.h"
#include "wallet/solana/SolanaPublicKey.h"
#include "wallet/solana/SolanaWireMessage.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brisel::wallet {

struct SolanaReview {
  std::string title;
  std::vector<std::vector<std::string>> lines;  // label, text
  std::vector<std::string> warnings;
  std::vector<std::string> checks;           // left empty by the decoder
  std::vector<std::string> unknownPrograms;  // Base58 ids, each once, in order of first use
  std::uint64_t priorityFeeLamports = 0;
  std::vector<SolanaBalanceChange> changes;  // left empty by the decoder
  std::optional<Decimal> outflowUSD = Decimal(0);
  bool movesFunds = false;
  // The first recipient of the wallet's funds, then the others in order, none twice: the spending
  // policy judges each of them.
  std::optional<std::string> payee;
  std::vector<std::string> otherPayees;
  // Lamports the wallet sends: from its own account, and from accounts it controls (included).
  std::uint64_t directLamports = 0;
  // The part of directLamports that leaves accounts the wallet controls other than its own (a nonce
  // or stake account it is the authority of, an account derived from its key): a simulation of the
  // wallet's balances doesn't show it.
  std::uint64_t controlledLamports = 0;
  Decimal directStableUSD = Decimal(0);
  bool directUnpriced = false;
  // A figure of the message (the priority fee, the direct lamports, a stablecoin sum) went past what
  // it can hold; the values above are then capped and can't be trusted. Only a hostile message gets
  // there, and the request is refused.
  bool overflowed = false;

  // The dollar value of what the wallet sends directly: 0 on a testnet; none when something the
  // wallet sends can't be priced, or when lamports go out without a SOL price.
  std::optional<Decimal> directOutflowUSD(const Chain& chain, std::optional<double> solPrice) const;
  // The dollar value of controlledLamports: 0 on a testnet and when there are none; none without a
  // SOL price.
  std::optional<Decimal> controlledOutflowUSD(const Chain& chain, std::optional<double> solPrice) const;
};

namespace SolanaDecoder {

// Reads the message's instructions against its full account list (`keys`: static keys, then the
// looked-up ones), the wallet's key, the chain (for token symbols) and the simulated token balances
// by account index. Never fails: short data and indexes past the lists read as "?", 0 or "units".
SolanaReview review(const SolanaWireMessage& message, const std::vector<SolanaPublicKey>& keys,
                    const SolanaPublicKey& wallet, const Chain& chain,
                    const std::map<int, SolanaTokenBalance>& tokenInfo);

// Warnings for the risky extensions of a Token-2022 mint, from its raw account data, each beginning
// with `symbol`. None for data that is no extended mint.
std::vector<std::string> mintExtensionWarnings(std::span<const std::uint8_t> data, const std::string& symbol);

// The dollar value of the wallet's outflows among `changes`: 0 on a testnet; SOL and wrapped SOL at
// the SOL price, stablecoins at face value; none as soon as a needed SOL price is missing or another
// token is spent. Throws DecimalOverflow for a sum past what a decimal holds.
std::optional<Decimal> outflowUSD(const std::vector<SolanaBalanceChange>& changes, const Chain& chain,
                                  std::optional<double> solPrice);

// The Sign In With Solana text for a domain, the wallet's Base58 address and the page's input.
std::string signInMessage(const std::string& domain, const std::string& address, const JSON& input);

// Why the page's sign-in fields can't be written into that text: a line break in any of them (it
// would forge lines of the signed text), or a value outside the Sign In With Solana grammar (a domain
// that is no authority, a URI or resource that is no URI, a version other than 1, a chain outside the
// Solana clusters, a nonce under 8 letters and digits, a time that is no RFC 3339 date-time, a request
// id outside the URI path characters, an empty field). None when they can. Members of other JSON
// kinds are not read by the builder and not judged here.
std::optional<std::string> signInRefusal(const JSON& input);

// The host of a sign-in domain: its first piece between ":"s (the whole text when there is none).
std::string signInHost(const std::string& domain);

}  // namespace SolanaDecoder

}  // namespace brisel::wallet
