#pragma once

// Reads a page's EVM transaction into plain words: native sends and the token calls (ERC-20 approve,
// increaseAllowance, transfer and transferFrom, which ERC-721 collections share for one item, the
// NFT setApprovalForAll, ERC-1155's batch transfer and the Permit2 approve), and a multicall or
// aggregate of such calls to its own contract one level down; any other call is an undecoded
// contract call with a warning. The simulation's balance changes can then refine the review of a
// call it could not read (DappSimulation.cpp).
//
// No state: the chain's token table first, else the contract's own symbol() and decimals() (and,
// before a call that ERC-20 and ERC-721 share, whether it is a collection), read again on every
// decode. Nothing here throws; a failed read only lowers the detail, and an answer that says neither
// token nor collection is worded as the grant it may be. The functions that read the chain block on
// the network, so they run off the main executor.

#include "wallet/Chain.h"
#include "wallet/Units.h"
#include "wallet/dapps/DappIntent.h"
#include "wallet/evm/EIP712.h"
#include "wallet/evm/EVMClient.h"
#include "wallet/evm/EVMSimulation.h"
#include "wallet/service/DappTransaction.h"

#include <map>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::wallet {

namespace DappDecoder {

// USD prices by symbol (a chain's native symbol such as "ETH"); may be empty.
using Prices = std::map<std::string, double>;

// The selectors, hashed once per process from their signatures.
const platform::Bytes& approveSel();         // approve(address,uint256)
const platform::Bytes& transferSel();        // transfer(address,uint256)
const platform::Bytes& transferFromSel();    // transferFrom(address,address,uint256)
const platform::Bytes& increaseSel();        // increaseAllowance(address,uint256)
const platform::Bytes& approvalForAllSel();  // setApprovalForAll(address,bool)
const platform::Bytes& permit2ApproveSel();  // approve(address,address,uint160,uint48)
const platform::Bytes& safeBatchTransferSel();  // safeBatchTransferFrom(address,address,uint256[],uint256[],bytes)
const platform::Bytes& multicallSel();          // multicall(bytes[])
const platform::Bytes& multicallDeadlineSel();  // multicall(uint256,bytes[])
const platform::Bytes& aggregateSel();          // aggregate((address,bytes)[])
const platform::Bytes& aggregate3Sel();         // aggregate3((address,bool,bytes)[])

// The readable meaning of `request` on `chain`. The only network reads are token lookups.
DappIntent transaction(const DappTransactionRequest& request, const Chain& chain, const EVMClient& client,
                       const Prices& prices, std::stop_token stop = {});

// Fills an undecoded intent from the simulated transfers (none: no simulation, or it failed); a
// decoded intent stays as it is. Only the request's value is read.
void applySimulation(DappIntent& intent, const std::optional<EVMSimulatedTransfers>& simulation,
                     const DappTransactionRequest& request, const Chain& chain, const EVMClient& client,
                     const Prices& prices, std::stop_token stop = {});

// The token at `contract`: the chain table's entry (known), else the contract's own symbol and
// decimals (unknown); none when the contract answers no decimals of at most 36.
std::optional<DappToken> token(const EVMAddress& contract, const Chain& chain, const EVMClient& client,
                               std::stop_token stop = {});

// The tokens at `contracts`, in their order, each as token() reads it: side by side, at most
// tokenLookupsAtOnce contracts at a time, so a long list costs a few round trips rather than one per
// token. Three lookups of two reads each fill the six connections an HTTP session keeps to one host.
// A lookup stopped early gives none.
inline constexpr std::size_t tokenLookupsAtOnce = 3;
std::vector<std::optional<DappToken>> tokens(const std::vector<EVMAddress>& contracts, const Chain& chain,
                                             const EVMClient& client, std::stop_token stop = {});

// ABI argument `index` after the 4-byte selector: its 32-byte word; the word as an address (upper 12
// bytes zero); the word as an amount (outer none: no word; inner none: 2^128 or more).
std::optional<std::span<const std::uint8_t>> word(std::span<const std::uint8_t> data, std::size_t index);
std::optional<EVMAddress> address(std::span<const std::uint8_t> data, std::size_t index);
std::optional<std::optional<UInt128>> amount(std::span<const std::uint8_t> data, std::size_t index);

// An allowance as text, and whether it counts as unlimited (none, or at least 2^127 - 1).
std::pair<std::string, bool> allowanceText(const std::optional<UInt128>& amount,
                                           const std::optional<DappToken>& token);

// The text a symbol() call answered: a fixed 32-byte word or an ABI string of at most 64 bytes,
// printable ASCII only, at most 16 characters; none otherwise.
std::optional<std::string> abiString(std::span<const std::uint8_t> answer);

// The short display form: the first 6 characters, "…" and the last 4 (of the checksummed text for
// an address; a text shorter than 15 characters stays as it is).
std::string shortText(std::string_view text);
std::string shortAddress(const EVMAddress& address);

// The readable meaning of a message a page asks the wallet to sign, for the page at `host`: its
// text (cut for the review at 420 characters), a sign-in text's domain compared with the host, or
// bytes that aren't readable text as hexadecimal (at most 64 shown) with a warning.
DappIntent message(std::span<const std::uint8_t> bytes, std::string_view host);

// The families of typed data the review reads on their own; everything else is shown field by field.
enum class TypedDataKind { permit, permit2Allowance, permit2Transfer, order, other };
TypedDataKind typedDataKind(const EIP712& data);

// The readable meaning of typed data a page asks the wallet to sign on `chain`: a permit, a Permit2
// allowance or signature transfer (every entry, the unlimited ones first; a longer list than the
// review shows keeps those that grant the most and sums up the rest, DappLists.h), a marketplace
// order, or the first fields of anything else. The only network reads are token lookups, one per
// token of a list (and the supplies that judge a long list's amounts). A time of 2^64 - 1 or more, of
// any width, reads "Never". The domain's chain id is not read here.
DappIntent typedData(const EIP712& data, const Chain& chain, const EVMClient& client,
                     std::stop_token stop = {});

// A typed-data value read as an amount: a string as it is, a number as its whole-number text; "0x"
// then a hex quantity, else decimal digits with an optional sign ("-" only for zero). Outer none: no
// value, or one of another kind; inner none: empty text, no number, or 2^128 or more.
std::optional<std::optional<UInt128>> typedNumber(const JSON* value);

// A moment in seconds since 1970 as the review shows a deadline: abbreviated date and short time, in
// `locale` and `zone` (empty: the user's).
std::string dateText(std::int64_t seconds, std::string_view locale = {}, std::string_view zone = {});

// The native value's dollars: 0 for no value and on test networks; none without a price.
std::optional<Decimal> nativeOutflowUSD(UInt128 value, const Chain& chain, const Prices& prices);

}  // namespace DappDecoder

}  // namespace brisel::wallet
