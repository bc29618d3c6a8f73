#pragma once

// How a review lists what a signature or a batch grants or moves, entry by entry (a Permit2 list's
// tokens, an item batch's ids, a multicall's calls, the items a simulation shows leaving): a list
// longer than the review shows keeps the entries that may grant or move the most among the rows
// shown, and sums up the rest in one row that names their tokens and the largest of them. Only the
// calldata and typed-data decoders use it.

#include "wallet/Chain.h"
#include "wallet/dapps/DappIntent.h"
#include "wallet/evm/EVMClient.h"

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::wallet::DappDecoder::lists {

using Rows = std::vector<std::vector<std::string>>;

// How much one entry grants or moves, as far as it can be told.
struct Size {
  enum class Kind {
    unlimited,  // no bound: all of a token, every item of a collection, an amount past any supply
    amount,     // `amount` base units of `token` (none: a contract that answered as no token)
    count,      // `count` of an item, compared only with the other items of its list
    unknown,    // what it is worth can't be told (one item of a collection, a batch inside a batch)
  };
  Kind kind = Kind::unknown;
  UInt128 amount = 0;
  std::optional<DappToken> token;
  double count = 0;
};

struct Entry {
  Rows rows;  // what the review shows of it
  Size size;
  std::string name;    // the token or item a summed-up rest names it by: "USDC", "item #5"
  std::string amount;  // its amount as that rest says it: "1000 USDC", "Unlimited DAI", "3 × item #5"
};

// From this many base units' worth of dollars, or this share of a token's supply, an amount counts as
// large. A stablecoin of the chain's token table on a main network is worth its amount in dollars;
// any other token is judged by its share of the supply its contract answers; a token whose worth
// can't be read that way counts as large.
inline constexpr double largeUSD = 1000;
inline constexpr double largeShare = 0.001;
// The most distinct tokens whose supply one list reads; past it a token counts as of unknown worth.
inline constexpr std::size_t maxSupplyReads = 32;
// The most tokens a summed-up rest names one by one.
inline constexpr std::size_t maxNamed = 24;

struct Arranged {
  Rows rows;
  std::vector<std::size_t> shown;  // the entries shown, by index, in the order shown
};

// The rows of `entries`. A list of at most `shown` + 1 entries is shown whole, in the order given. A
// longer one shows `shown` entries: the unlimited ones first, then the large ones, largest first
// (items by their count), then those whose worth can't be told, then the rest, largest first; and
// after them one row labelled `label` for the rest: "And 24 more, 1 of them unlimited: USDC, DAI; the
// largest is Unlimited DAI". Reads the supplies it needs from the chain, side by side.
Arranged arrange(const std::vector<Entry>& entries, const std::string& label, const Chain& chain,
                 const EVMClient& client, std::stop_token stop, std::size_t shown);

}  // namespace brisel::wallet::DappDecoder::lists
