#pragma once

// The networks the wallet works with. The table is compiled in; only the JSON-RPC endpoints are
// settings (Chain::rpcEndpoint), the table's addresses their defaults.

#include "core/json/JsonCoding.h"
#include "wallet/Token.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::platform {
class UserDefaults;
}

namespace brisel::wallet {

// The chain family, stored as its raw value ("evm", "solana", "vesk").
enum class ChainKind { evm, solana, vesk };

std::string_view rawValue(ChainKind kind);
std::optional<ChainKind> chainKindFromRawValue(std::string_view raw);

struct Chain {
  std::string id;    // table key: lower case, stable, used in stored data and tool arguments
  std::string name;  // display name
  ChainKind kind = ChainKind::evm;
  std::optional<std::uint64_t> chainId;  // EIP-155 id, EVM rows only
  std::string nativeSymbol;
  int nativeDecimals = 18;
  std::string logo;
  std::string rpc;       // public JSON-RPC endpoint
  std::string explorer;  // block-explorer base, no trailing "/"; empty on the Solana rows
  bool isTestnet = false;
  std::optional<std::string> mainnetID;  // test rows: the id of the matching main network

  static const Chain& ethereum();
  static const Chain& base();
  static const Chain& bnb();
  static const Chain& monad();
  static const Chain& arbitrum();
  static const Chain& polygon();
  static const Chain& robinhood();
  static const Chain& solana();
  static const Chain& vesk();
  static const Chain& sepolia();
  static const Chain& baseSepolia();
  static const Chain& bnbTestnet();
  static const Chain& monadTestnet();
  static const Chain& arbitrumSepolia();
  static const Chain& robinhoodTestnet();
  static const Chain& solanaDevnet();

  // All sixteen rows in table order; the main networks; the test networks.
  static const std::vector<Chain>& all();
  static const std::vector<Chain>& mainnets();
  static const std::vector<Chain>& testnets();
  // The chain preselected for a new send.
  static const Chain& defaultSend();

  // The row with exactly this id (case-sensitive), or nothing.
  static const Chain* withId(std::string_view id);
  // The row with this EIP-155 chain id, or nothing.
  static const Chain* withChainId(std::uint64_t chainId);

  // The known tokens of this chain, in table order; the first whose symbol matches ignoring case.
  std::vector<Token> tokens() const;
  std::optional<Token> token(std::string_view symbol) const;

  // Explorer links for a transaction and for an address; nothing when the text does not make a
  // valid URL.
  std::optional<std::string> explorerTxURL(std::string_view tx) const;
  std::optional<std::string> explorerAddressURL(std::string_view address) const;

  // Where this network's reads and sends go: the "brisel.rpc.<id>" setting when it holds an http(s)
  // address (a node of the user's own), else `rpc`.
  std::string rpcEndpoint(const platform::UserDefaults& settings) const;
  static std::string rpcSettingKey(std::string_view id);

  // Chains are the same chain when their ids are equal.
  friend bool operator==(const Chain& a, const Chain& b) { return a.id == b.id; }
};

// The shared Solana explorer base (not stored in the Solana rows).
std::string_view solanaExplorerBase();

}  // namespace brisel::wallet

template <>
struct std::hash<brisel::wallet::Chain> {
  std::size_t operator()(const brisel::wallet::Chain& c) const noexcept {
    return std::hash<std::string>{}(c.id);
  }
};

template <>
struct brisel::core::EnumNames<brisel::wallet::ChainKind> {
  static constexpr std::string_view typeName = "ChainKind";
  static constexpr std::array<std::pair<brisel::wallet::ChainKind, std::string_view>, 3> names{{
      {brisel::wallet::ChainKind::evm, "evm"},
      {brisel::wallet::ChainKind::solana, "solana"},
      {brisel::wallet::ChainKind::vesk, "vesk"},
  }};
};
