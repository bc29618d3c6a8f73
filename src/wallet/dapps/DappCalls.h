#pragma once

// The calldata decoder's own parts, shared by its two files: the reading of one plain call
// (DappDecoder.cpp) and of a wrapper that batches plain calls to its own contract
// (DappWrappedCalls.cpp). Not for other callers: DappDecoder::transaction is the way in.

#include "wallet/dapps/DappDecoder.h"
#include "wallet/dapps/DappLists.h"

#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::wallet::DappDecoder::calls {

// What reading one call gave: whether its form was recognised, the intent it makes (its rows
// without the attached value's), whether the attached value then decides the payee and outflow,
// and why a recognised selector was not read.
// An unrecognised reading may still hold rows and warnings (a wrapper's readable calls), shown below
// the undecoded call's own, and the warning that replaces the usual one.
struct Reading {
  bool recognised = false;
  DappIntent intent;
  bool valueDecides = true;
  std::optional<std::string> malformed;
  std::optional<std::string> undecodedWarning;
  // How much a recognised call grants or moves, and the token or item it does so with, for a list of
  // calls.
  lists::Size size;
  std::string name;
};

// The most entries of one list (a batch's items, a signature's tokens, a wrapper's calls) shown one
// by one; the rest are summed up in a last row.
inline constexpr std::size_t kListedEntries = 16;
// The most calls of a wrapper read one by one; a longer one stays undecoded.
inline constexpr std::size_t kMaxWrappedCalls = 64;

// The warning of a wrapper whose calls can't all be read.
inline constexpr const char* kUnreadBatch =
    "Brisel can't decode every call this batch makes. They may move your tokens or let others spend them. "
    "Only approve it if you trust this site.";

// A plain call of one of the recognised forms, as `request` makes it (its data, from, to and value).
Reading plainCall(const DappTransactionRequest& request, const Chain& chain, const EVMClient& client,
                  const Prices& prices, std::stop_token stop);

// A multicall or aggregate whose inner calls are all plain calls to the contract itself, read one
// level down. A wrapper that can't be read so is not recognised, but carries the rows of the calls
// it could read and its own warning; any other call gives an empty reading.
Reading wrappedCalls(const DappTransactionRequest& request, const Chain& chain, const EVMClient& client,
                     const Prices& prices, std::stop_token stop);

// Runs `each(i, stop)` for every i below `count` on at most `atOnce` workers, each taking the next i
// until none is left; a stop ends the ones still to come.
void sideBySide(std::size_t count, std::size_t atOnce, std::stop_token stop,
                const std::function<void(std::size_t, std::stop_token)>& each);

// A contract's totalSupply() answer, a 32-byte word; none for any other answer.
std::optional<platform::Bytes> totalSupply(const EVMAddress& contract, const EVMClient& client,
                                           std::stop_token stop);

// Decimal digits as an amount of a token with `decimals`, the fraction cut (never rounded) at
// `maxFraction`.
std::string formatUnits(const std::string& digits, int decimals, int maxFraction);

// The decimal digits of a big-endian number of any width.
std::string digits(std::span<const std::uint8_t> number);

// One id of an item batch and the amount of it that moves, as a list of items shows it: "3 × item #12".
lists::Entry itemEntry(std::span<const std::uint8_t> id, std::span<const std::uint8_t> amount);

// The decimal digits of the exact sum of big-endian numbers of at most 32 bytes each (a batch's
// amounts), however many there are.
std::string sumDigits(const std::vector<std::span<const std::uint8_t>>& numbers);

}  // namespace brisel::wallet::DappDecoder::calls
