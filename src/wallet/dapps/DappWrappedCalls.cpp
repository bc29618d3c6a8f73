// Wrappers that batch calls, read one level down. multicall(bytes[]) and multicall(uint256, bytes[])
// run each call on their own contract for the same sender (a delegatecall to itself), so each is a
// plain call of the page's wallet to that contract; aggregate((address,bytes)[]) and
// aggregate3((address,bool,bytes)[]) name a target per call, and are read only when every target is
// the contract itself. A grant inside is worded as the grant it is. A wrapper whose calls can't all
// be read stays undecoded, with the calls it could read and a warning that it may move tokens or
// let others spend them.

#include "wallet/dapps/DappAbi.h"
#include "wallet/dapps/DappCalls.h"
#include "wallet/dapps/DappLists.h"

#include "platform/Hex.h"

#include <algorithm>
#include <string>
#include <vector>

namespace brisel::wallet::DappDecoder::calls {

namespace {

// The wrapper's calls: none for another call, or one whose arguments don't read; `elsewhere` when
// one of them goes to another contract.
std::optional<std::vector<DappAbi::Bytes>> innerCalls(const DappTransactionRequest& request, bool& wrapper,
                                                      bool& elsewhere) {
  const std::span<const std::uint8_t> data = request.data;
  wrapper = false;
  elsewhere = false;
  if (data.size() < 4) return std::nullopt;
  const platform::Bytes sel(data.begin(), data.begin() + 4);
  const DappAbi::Bytes args = data.subspan(4);
  if (sel == multicallSel() || sel == multicallDeadlineSel()) {
    wrapper = true;
    return DappAbi::bytesArray(args, sel == multicallSel() ? 0 : 1);
  }
  if (sel != aggregateSel() && sel != aggregate3Sel()) return std::nullopt;
  wrapper = true;
  const auto targets = DappAbi::callArray(args, 0, sel == aggregateSel() ? 1 : 2);
  if (!targets) return std::nullopt;
  std::vector<DappAbi::Bytes> out;
  for (const DappAbi::Call& call : *targets) {
    if (call.target != request.to) elsewhere = true;
    out.push_back(call.data);
  }
  return out;
}

}  // namespace

Reading wrappedCalls(const DappTransactionRequest& request, const Chain& chain, const EVMClient& client,
                     const Prices& prices, std::stop_token stop) {
  Reading reading;
  bool wrapper = false;
  bool elsewhere = false;
  const auto inner = innerCalls(request, wrapper, elsewhere);
  if (!wrapper) return reading;
  reading.undecodedWarning = kUnreadBatch;
  if (!inner || elsewhere || inner->size() > kMaxWrappedCalls) return reading;

  DappIntent& intent = reading.intent;
  const std::string to = shortAddress(request.to);
  if (inner->empty()) {
    reading.recognised = true;
    intent.title = "Run no calls";
    intent.lines = {{"Contract", to}, {"Calls", "None: this batch does nothing"}};
    return reading;
  }

  std::vector<DappIntent> read;
  std::vector<lists::Entry> entries;
  for (std::size_t i = 0; i < inner->size(); ++i) {
    const DappTransactionRequest call{request.from, request.to, 0,
                                      platform::Bytes((*inner)[i].begin(), (*inner)[i].end()), std::nullopt};
    Reading one = plainCall(call, chain, client, prices, stop);
    if (!one.recognised) continue;
    lists::Entry entry;
    entry.rows.push_back(
        {"Call " + std::to_string(i + 1) + " of " + std::to_string(inner->size()), one.intent.title});
    entry.rows.insert(entry.rows.end(), one.intent.lines.begin(), one.intent.lines.end());
    entry.size = one.size;
    entry.name = one.name;
    entry.amount = one.intent.title;
    entries.push_back(std::move(entry));
    read.push_back(std::move(one.intent));
  }
  const bool whole = read.size() == inner->size();

  const auto addWarning = [&](const std::string& warning) {
    if (std::find(intent.warnings.begin(), intent.warnings.end(), warning) == intent.warnings.end())
      intent.warnings.push_back(warning);
  };
  if (whole && read.size() == 1) {
    intent = read.front();
  } else {
    // A long list keeps the calls that grant or move the most among its rows, with their warnings,
    // and sums up the rest.
    intent.title = std::to_string(inner->size()) + " calls in one transaction";
    const auto arranged = lists::arrange(entries, "Calls", chain, client, stop, kListedEntries);
    intent.lines = arranged.rows;
    for (const std::size_t i : arranged.shown) {
      for (const auto& warning : read[i].warnings) addWarning(warning);
    }
  }
  if (!whole) return reading;
  reading.recognised = true;

  // What leaves the wallet: every call that moves funds counts, each recipient goes to the policy,
  // and the dollars are known only when every moving call's are.
  bool moves = false;
  std::optional<Decimal> total = Decimal(0);
  std::vector<EVMAddress> payees;
  for (const DappIntent& one : read) {
    if (!one.movesFunds) continue;
    moves = true;
    if (one.payee && std::find(payees.begin(), payees.end(), *one.payee) == payees.end())
      payees.push_back(*one.payee);
    if (!total || !one.outflowUSD) {
      total = std::nullopt;
      continue;
    }
    try {
      total = *total + *one.outflowUSD;
    } catch (const DecimalOverflow&) {
      total = std::nullopt;
    }
  }
  intent.movesFunds = moves;
  intent.payee = payees.empty() ? std::nullopt : std::optional(payees.front());
  intent.otherPayees =
      payees.empty() ? std::vector<EVMAddress>{} : std::vector(payees.begin() + 1, payees.end());
  intent.outflowUSD = moves ? total : std::nullopt;
  intent.decoded = true;
  if (moves) {
    // The attached value leaves too: the dollars are known only with its price.
    reading.valueDecides = false;
    if (request.value != 0) {
      const auto native = nativeOutflowUSD(request.value, chain, prices);
      try {
        intent.outflowUSD = total && native ? std::optional(*total + *native) : std::nullopt;
      } catch (const DecimalOverflow&) {
        intent.outflowUSD = std::nullopt;
      }
    }
  }
  return reading;
}

}  // namespace brisel::wallet::DappDecoder::calls
