#pragma once

// The rules the send, transfer and swap sheets share: the network list of their menus, the family
// words, the share of a holding that a fraction chip fills in, and the comparison of a typed amount
// with a holding in base units.

#include "app/wallets/Holding.h"
#include "wallet/Chain.h"
#include "wallet/Units.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app {

// Every network, the test networks first and then the main ones, each group in table order. Built
// once; every reader sees the same list.
const std::vector<wallet::Chain>& sendPickerChains();
// The title of a network in the network menus: its name.
std::string sendChainTitle(const wallet::Chain& chain);
// Whether sends on `chain` are switched off in this build (never while mainnet sends are enabled).
bool sendLocked(const wallet::Chain& chain);
inline constexpr const char* kLockedNoteText =
    "Sends on this network are switched off in this build. Pick another network.";

// The family's title where a saved address's family is named ("EVM networks", "Solana", "VESK"),
// and its short word in sentences ("EVM", "Solana", "VESK").
std::string familyTitle(wallet::ChainKind kind);
std::string familyWord(wallet::ChainKind kind);
// The logo of a family's mark: "ethereum", "solana", "vesk".
std::string familyLogo(wallet::ChainKind kind);

// The decimals of `symbol` on `chain`: the native coin's, or the token table's; none for a symbol
// the network does not list.
std::optional<int> decimalsOf(const wallet::Chain& chain, std::string_view symbol);
// The sentence for an amount (plain decimal text) written with more fraction digits than `symbol`
// has (`places`): "USDC has 6 decimals; this amount has 7."; none when it fits, or without `places`.
std::optional<std::string> extraDecimalsText(std::string_view symbol, std::optional<int> places,
                                             std::string_view plainAmount);

// The text a share chip fills in: `share` (1.0 the whole holding, more counts as 1.0) of the
// holding, rounded down. The balance is read from its exact text in the token's own decimals, the
// share is taken in steps of 1/10000 (rounded half away from zero), the product is floored in
// integers and the result cut to at most 8 fraction digits. "0" without a holding or with none of
// it. A holding whose exact text does not read, or a share not above zero, takes the share of the
// number instead, floored at 8 fraction digits.
std::string fractionText(const std::optional<Holding>& held, double share);

// A typed amount (already plain decimal text) against a holding, in base units of the holding's
// token: whether it is above what is held. Without a holding anything above zero is too much.
// When either side does not read in the token's decimals, the numbers are compared instead.
bool exceedsHolding(const std::string& plainAmount, double value, const std::optional<Holding>& held);

// The amount field's trailing text: "0.9 available" (the holding's amount, "0" without one) once a
// read of the balance answered; "Balance unknown" until one does, never a guessed 0.
std::string availableText(const std::optional<Holding>& held, bool known);

// The holding a payment of `plainAmount` `token` is sent from, among `holdings` on `chains`: the
// first that covers it, taking the wallets in `walletOrder` and each wallet's networks in the order
// of `chains`; when none does, the largest (by amount) of those above zero; none when nothing of the
// token is held there.
std::optional<Holding> payingHolding(const std::vector<Holding>& holdings, const std::vector<std::string>& walletOrder,
                                     const std::vector<wallet::Chain>& chains, const std::string& token,
                                     const std::string& plainAmount);

// Whether `text` (trimmed of white space and line breaks) is an address of `kind` that can be saved:
// an EVM address (no names), a Solana key, or a VESK account in any letter case.
namespace EVMOrSolana {
bool valid(std::string_view text, wallet::ChainKind kind);
}

}  // namespace brisel::app
