#pragma once

// Solana transactions that someone else built (a swap aggregator's, a site's), taken as they are:
// simulated without signatures to read the wallet's balance changes, signed inside the key vault at
// the wallet's own signer position, and sent as they are.

#include "wallet/Chain.h"
#include "wallet/JSON.h"
#include "wallet/Units.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/WalletRecord.h"
#include "wallet/solana/SolanaClient.h"
#include "wallet/solana/SolanaPublicKey.h"
#include "wallet/solana/SolanaWireTransaction.h"

#include <cstdint>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet {

__extension__ typedef __int128 Int128;

// What a node's simulation says about a transaction's accounts.
struct SolanaSimResult {
  struct TokenBalance {
    int accountIndex = 0;
    std::string mint;
    std::optional<std::string> owner;  // the token account's owner, Base58
    UInt128 amount = 0;                // base units
    int decimals = 0;
    std::optional<std::string> programId = std::nullopt;  // the token program that owns the account
    bool operator==(const TokenBalance&) const = default;
  };
  // The simulation's error as text (a text error as it is, anything else as compact JSON); none
  // when the transaction would succeed.
  std::optional<std::string> error;
  // Lamports per account of the transaction, in account order; empty when the node gave none.
  std::vector<std::uint64_t> preBalances;
  std::vector<std::uint64_t> postBalances;
  std::vector<TokenBalance> preTokenBalances;
  std::vector<TokenBalance> postTokenBalances;
  // A token list was missing or could not be read in full (both lists are then left empty). Read as
  // empty, an unreadable "before" list would count what the wallet holds as a gain, so the changes
  // can't be trusted.
  bool tokenListsUnreadable = false;
  std::vector<std::string> logs;
  std::uint64_t unitsConsumed = 0;
  std::optional<std::uint64_t> fee;  // lamports, when the node reports it
  // A number of the answer (units, fee, a balance) was negative, not finite or past 64 bits. Such an
  // answer is no account of the transaction: whoever reads it refuses to go on.
  bool outOfRange = false;
  bool operator==(const SolanaSimResult&) const = default;

  // A node lists at most this many accounts for one transaction; longer lists are refused.
  static constexpr std::size_t maxEntries = 256;

  // Both balance lists read and of one length: the only case in which a position names the same
  // account before and after.
  bool hasBalances() const { return !preBalances.empty() && preBalances.size() == postBalances.size(); }

  // The "value" object of a simulation answer. Members that are missing read as their defaults. A
  // balance list with any element that is not a number in range leaves both lists empty: skipping it
  // would shift every later position onto another account. A token list that is missing or has an
  // element that can't be read in full leaves both token lists empty and sets tokenListsUnreadable.
  static SolanaSimResult read(const JSON& value);
};

using SolanaTokenBalance = SolanaSimResult::TokenBalance;

// One change of the wallet's holdings.
struct SolanaBalanceChange {
  std::string symbol;
  std::optional<std::string> mint;  // none for native SOL
  int decimals = 0;
  Int128 delta = 0;  // signed base units
  bool operator==(const SolanaBalanceChange&) const = default;

  // "+" or "−" (minus sign), the magnitude with at most 6 fraction digits, a space, the symbol.
  std::string text() const;
};

namespace SolanaDecoder {

// A text of 13 or more characters as its first 4, "…" and its last 4; a shorter one as it is.
// (The short form of Solana addresses in reviews.)
std::string shortened(std::string_view text);

// The display text of a mint on a chain, and whether the token table knows it: "wSOL" for wrapped
// SOL; the table's symbol on the chain (the devnet rows for a testnet); else "token " and the short
// mint, not known.
struct Symbol {
  std::string text;
  bool known = false;
  bool operator==(const Symbol&) const = default;
};
Symbol symbol(std::string_view mint, const Chain& chain);

// The wallet's changes: native SOL first (when the wallet's first position among `keys` is inside
// balance lists of the same non-zero length and the change is not 0), then per mint in ascending
// order of its text, the summed post − pre amounts of the token accounts the wallet owns (mints whose
// total is 0 left out), named by `symbol`. A mint's decimals are those of its last "after" entry, else
// of its first "before" one. A total past the signed 128-bit range is no answer of a real node:
// WalletError::badResponse("simulate").
std::vector<SolanaBalanceChange> changes(const SolanaSimResult& simulation,
                                         const std::vector<SolanaPublicKey>& keys,
                                         const SolanaPublicKey& wallet, const Chain& chain);

// The little-endian number at `offset` of instruction data, or none when the data is too short.
std::optional<std::uint32_t> u32(std::span<const std::uint8_t> data, std::size_t offset);
std::optional<std::uint64_t> u64(std::span<const std::uint8_t> data, std::size_t offset);

}  // namespace SolanaDecoder

namespace SolanaDapp {

inline constexpr const char* notInvolvedText =
    "This transaction doesn't involve your wallet, so Brisel won't sign it.";
inline constexpr const char* notSignerText =
    "This transaction uses your wallet but doesn't ask for its signature. Brisel won't sign it.";
inline constexpr const char* selfCheckText =
    "The signature failed its self-check. Nothing was returned to the site.";

// "simulateTransaction" of the unsigned transaction as it is (no signature check, its own blockhash).
// Request errors pass through; an answer without a readable "value" is WalletError::badResponse.
SolanaSimResult simulate(const SolanaClient& client, const SolanaWireTransaction& transaction,
                         std::stop_token stop = {});
// "getMultipleAccounts" in base64 at "confirmed": the raw data of each account that has readable
// data, by address. No request for an empty list; missing and unreadable entries are left out.
std::map<std::string, platform::Bytes> accountsData(const SolanaClient& client,
                                                    const std::vector<std::string>& addresses,
                                                    std::stop_token stop = {});
// "sendTransaction" of the transaction as it is (at most 5 retries by the node); gives the signature
// text.
std::string sendRaw(const SolanaClient& client, const SolanaWireTransaction& transaction, bool skipPreflight,
                    std::stop_token stop = {});
// Signs at the wallet's signer position inside the vault (asking for the wallet password with
// `reason`) and checks the signature before handing the transaction back.
SolanaWireTransaction sign(KeyVault& vault, const WalletRecord& wallet, SolanaWireTransaction transaction,
                           std::string_view reason);

}  // namespace SolanaDapp

}  // namespace brisel::wallet
