// The simulation's part of a page transaction's review: for a call the decoder could not read, what
// the wallet sends and gets, the NFTs that leave it and the spending rights it grants, and the
// dollars that count toward the daily limit.

#include "wallet/dapps/DappDecoder.h"

#include "wallet/dapps/DappCalls.h"
#include "wallet/dapps/DappLists.h"

#include "wallet/Token.h"

#include <algorithm>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brisel::wallet::DappDecoder {

namespace {

// applySimulation looks for this warning in the intent by comparing the whole string, so it is
// replaced only where the stored wording equals this text exactly.
constexpr const char* kUndecoded =
    "Brisel can't decode this call, so it can't tell which tokens it moves. Only approve it if you trust "
    "this site.";
constexpr const char* kRights =
    "This call lets another address take your tokens later. Only approve it if you trust this site.";
constexpr const char* kPartlyPriced =
    "Some of what you send has no price, so only part of it counts toward your daily limit.";

// How one balance change is worded and valued. Without decimals the raw integer amount is shown
// and no dollar value can be worked out; without a price the amount is shown but counts as
// unpriced.
struct Asset {
  std::string symbol;
  std::optional<int> decimals;
  std::optional<Decimal> price;
};

}  // namespace

// Adds to an intent the decoder left undecoded and does nothing to a decoded one. Rows are
// gathered first and appended together, so an empty list can be told apart as "No change". The
// dollar outflow is settled last, once tokens and NFTs have both had their say in whether anything
// was sent and whether all of it had a price.
void applySimulation(DappIntent& intent, const std::optional<EVMSimulatedTransfers>& simulation,
                     const DappTransactionRequest& request, const Chain& chain, const EVMClient& client,
                     const Prices& prices, std::stop_token stop) {
  if (intent.decoded) return;
  // With no simulation the call is assumed to move funds. A call carrying no native value gets an
  // unknown outflow, or zero on a testnet; one that does carry value keeps the outflow already on
  // the intent.
  if (!simulation) {
    intent.movesFunds = true;
    if (request.value == 0) intent.outflowUSD = chain.isTestnet ? std::optional(Decimal(0)) : std::nullopt;
    return;
  }

  // Sums only the sends that could be priced; unpriced records that something was left out, so the
  // total is not taken as complete.
  Decimal total(0);
  bool sends = false;
  bool unpriced = false;
  std::vector<std::vector<std::string>> rows;

  for (const EVMBalanceChange& change : simulation->changes) {
    Asset asset;
    // A change without a token address is the chain's native coin.
    if (!change.token) {
      asset.symbol = chain.nativeSymbol;
      asset.decimals = chain.nativeDecimals;
      if (chain.isTestnet) {
        asset.price = Decimal(0);
      } else if (const auto found = prices.find(chain.nativeSymbol); found != prices.end()) {
        asset.price = Decimal::fromDouble(found->second);
      }
    } else {
      const auto found = token(*change.token, chain, client, stop);
      // A token that can't be looked up has no decimals, so its amount appears as a bare integer
      // of "units of" its short address.
      if (!found) {
        asset.symbol = "units of " + shortAddress(*change.token);
      } else {
        asset.symbol = found->known ? found->symbol : found->symbol + " (unverified)";
        asset.decimals = found->decimals;
        // The symbol alone is not enough to price a token at one dollar, since any contract can
        // report any symbol; it must also be known. Other tokens stay without a price here, except
        // on a testnet, where all are worth zero.
        if (found->known && TokenTable::stableSymbols().contains(found->symbol)) asset.price = Decimal(1);
      }
      if (chain.isTestnet) asset.price = Decimal(0);
    }
    const auto text = [&](UInt128 amount) {
      return (asset.decimals ? Units::format(amount, *asset.decimals, 6) : decimalString(amount)) + " " +
             asset.symbol;
    };
    // Only the net movement matters: 8 sent and 5 received is a send of 3, and equal amounts add
    // no row and no dollars.
    if (change.received == change.sent) continue;
    if (change.received > change.sent) {
      rows.push_back({"You get", text(change.netReceived())});
      continue;
    }
    const UInt128 amount = change.netSent();
    rows.push_back({"You send", text(amount)});
    sends = true;
    std::optional<Decimal> usd;
    if (asset.price && asset.decimals) {
      // Formatted again without the 6 used for the displayed text, so the dollar figure doesn't
      // depend on how the row is shortened.
      if (const auto whole = Decimal::parse(Units::format(amount, *asset.decimals))) {
        try {
          usd = *whole * *asset.price;
        } catch (const DecimalOverflow&) {}
      }
    }
    // Reached when the price or decimals are missing, the amount doesn't parse or the product
    // overflows. The row stays, and the send is marked as unpriced instead of counting as zero.
    if (!usd) {
      unpriced = true;
      continue;
    }
    try {
      total += *usd;
    } catch (const DecimalOverflow&) {
      unpriced = true;
    }
  }

  // NFTs out, per collection in order of first appearance: how many leave (an ERC-1155 id counts by
  // its amount, an ERC-721 item once), then each item that leaves, worded as the item batch's own
  // review words it. A collection whose transfers carry only zero amounts moves nothing, and says so.
  struct Item {
    // The id and amounts are kept as raw big-endian-sized words of bytes and become decimal text
    // only when a row is built.
    EVMNFTTransfer::Word id;
    bool multi;
    std::vector<std::span<const std::uint8_t>> amounts;
  };
  // Items keep their order of first appearance, and index maps an id to its position in items. The
  // multi flag is part of the key, so the same id under the two token standards stays two items.
  // The spans own nothing: they view the amounts of the simulation's transfers, which must outlive
  // them.
  struct Collection {
    EVMAddress contract;
    std::vector<Item> items;
    std::map<std::pair<EVMNFTTransfer::Word, bool>, std::size_t> index;
    std::vector<std::span<const std::uint8_t>> amounts;
  };
  std::vector<Collection> collections;
  std::unordered_map<EVMAddress, std::size_t> byContract;
  for (const EVMNFTTransfer& sent : simulation->nftsSent) {
    // The current size is the position a new collection is about to take, so the third distinct
    // contract is stored under 2. The reference to the collection is taken after the push, which
    // may move the elements.
    const auto [place, first] = byContract.try_emplace(sent.contract, collections.size());
    if (first) collections.push_back(Collection{sent.contract, {}, {}, {}});
    Collection& collection = collections[place->second];
    const auto [at, fresh] = collection.index.try_emplace({sent.id, sent.multi}, collection.items.size());
    if (fresh) collection.items.push_back(Item{sent.id, sent.multi, {}});
    Item& item = collection.items[at->second];
    // An item leaves the wallet once however often the call moves it.
    if (!sent.multi && !fresh) continue;
    // Each amount counts twice over, for the item and for its collection: id 7 sent as 2 and then
    // 3 reads "5 × item #7" and adds 5 to the collection's count.
    item.amounts.emplace_back(sent.amount);
    collection.amounts.emplace_back(sent.amount);
  }
  bool nftsLeave = false;
  for (const Collection& collection : collections) {
    const std::string count = calls::sumDigits(collection.amounts);
    const std::string from = " from " + shortAddress(collection.contract);
    if (count == "0") {
      rows.push_back({"You send", "No NFTs" + from});
      continue;
    }
    nftsLeave = true;
    rows.push_back({"You send", count + (count == "1" ? " NFT" : " NFTs") + from});
    std::vector<lists::Entry> entries;
    for (const Item& item : collection.items) {
      const std::string amount = calls::sumDigits(item.amounts);
      // An item whose transfers sum to zero is left out even when others in its collection do
      // leave.
      if (amount == "0") continue;
      const std::string id = calls::digits(item.id);
      lists::Entry entry;
      entry.name = "item #" + id;
      entry.amount = item.multi ? amount + " \u00d7 item #" + id : entry.name;
      entry.rows = {{"Item", item.multi ? entry.amount : "#" + id}};
      entry.size.kind = lists::Size::Kind::count;
      // Reads the decimal text back into a number one digit at a time: "12" gives 1, then 12.
      for (const char digit : amount) entry.size.count = entry.size.count * 10 + (digit - '0');
      entries.push_back(std::move(entry));
    }
    const auto arranged = lists::arrange(entries, "Item", chain, client, stop, calls::kListedEntries);
    rows.insert(rows.end(), arranged.rows.begin(), arranged.rows.end());
  }
  // NFTs have no price here, so one leaving is enough to make the outflow partial or unknown.
  if (nftsLeave) {
    sends = true;
    unpriced = true;
  }

  // A grant adds a row and a warning but doesn't count as a send, so it leaves movesFunds and the
  // outflow untouched.
  for (const EVMApprovalGrant& grant : simulation->approvals) {
    const auto found = token(grant.contract, chain, client, stop);
    const std::string name = !found         ? shortAddress(grant.contract)
                             : found->known ? found->symbol
                                            : found->symbol + " (unverified)";
    rows.push_back({"Lets spend", name + ", by " + shortAddress(grant.spender)});
  }
  if (!simulation->approvals.empty()) intent.warnings.push_back(kRights);

  if (rows.empty()) rows.push_back({"Your balances", "No change"});
  intent.lines.insert(intent.lines.end(), rows.begin(), rows.end());
  intent.checks.push_back("Simulated on " + chain.name + ": balance changes shown");
  // The undecoded call's warning (a wrapper's own, for a batch it couldn't read) gives way to the
  // simulation's.
  if (const auto old = std::find_if(intent.warnings.begin(), intent.warnings.end(),
                                    [](const std::string& w) { return w == kUndecoded || w == calls::kUnreadBatch; });
      old != intent.warnings.end()) {
    *old = "Brisel can't decode this call. What you send and get comes from a simulation on " + chain.name +
           ", and it can change if the chain does before this lands. Only approve it if you trust this site.";
  }

  // A call that only receives, grants rights or changes nothing keeps the movesFunds and outflow
  // the intent came with.
  if (!sends) return;
  intent.movesFunds = true;
  // Tested before unpriced, because on a testnet even an unpriced send counts as zero dollars.
  if (chain.isTestnet) {
    intent.outflowUSD = Decimal(0);
  } else if (unpriced) {
    // $40 of a priced token plus one NFT counts as 40 with a warning that it is partial. The NFT
    // alone leaves the outflow empty, meaning unknown, which must not be confused with zero.
    if (total > Decimal(0)) {
      intent.outflowUSD = total;
      intent.warnings.push_back(kPartlyPriced);
    } else {
      intent.outflowUSD = std::nullopt;
    }
  } else {
    intent.outflowUSD = total;
  }
}

}  // namespace brisel::wallet::DappDecoder
