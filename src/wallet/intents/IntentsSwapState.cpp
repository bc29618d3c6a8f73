/*
 * Reads one status answer, taking each member on its own so that a damaged one costs only its own
 * field. The status and time come from the top level, amounts and transactions from "swapDetails",
 * and the refund address from the request echoed inside "quoteResponse". The helpers return none
 * or an empty list instead of throwing when a member is absent or has the wrong type.
 */
#include "wallet/intents/IntentsSwapState.h"

#include "platform/Url.h"
#include "wallet/intents/BaseUnits.h"
#include "wallet/intents/Drovo.h"

namespace brisel::wallet {

namespace {

std::optional<std::string> textOf(const JSON& object, const char* key) {
  const JSON* value = member(object, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// Keeps the answer's order. An entry without a text "hash" is dropped, since nothing would
// identify the transaction.
std::vector<IntentsSwapState::Tx> transactions(const JSON& details, const char* key) {
  std::vector<IntentsSwapState::Tx> out;
  const JSON* list = member(details, key);
  if (!list || !list->is_array()) return out;
  for (const auto& element : *list) {
    if (!element.is_object()) continue;
    const auto hash = textOf(element, "hash");
    if (!hash) continue;
    std::optional<std::string> url = textOf(element, "explorerUrl");
    // Only a web page is a link the app may open.
    if (url) {
      const auto parsed = platform::Url::tryParse(*url);
      // Only the link is discarded; the transaction stays in the list with its hash.
      if (!parsed || !parsed->isHttp()) url.reset();
    }
    out.push_back({*hash, std::move(url)});
  }
  return out;
}

}  // namespace

IntentsSwapState::IntentsSwapState(const JSON& answer) {
  if (!answer.is_object()) return;
  if (const auto raw = textOf(answer, "status")) {
    // status and knownStatus are set together. An unlisted text such as "QUEUED" leaves
    // pendingDeposit with knownStatus false, so test that flag before acting on the status.
    if (const auto known = IntentsStatus::fromRawValue(*raw)) {
      status = *known;
      knownStatus = true;
    }
  }
  if (const auto text = textOf(answer, "updatedAt")) updatedAt = Drovo::date(*text);
  if (const JSON* details = member(answer, "swapDetails"); details && details->is_object()) {
    amountInFormatted = textOf(*details, "amountInFormatted");
    amountOutFormatted = textOf(*details, "amountOutFormatted");
    refundedFormatted = textOf(*details, "refundedAmountFormatted");
    refundReason = textOf(*details, "refundReason");
    depositedFormatted = textOf(*details, "depositedAmountFormatted");
    // The dollar value and the refunded base units are parsed into numbers, while the formatted
    // amounts above stay as the text that was received.
    if (const auto text = textOf(*details, "amountOutUsd")) amountOutUSD = readDecimalText(*text);
    if (const auto text = textOf(*details, "refundedAmount")) refundedAmount = readBaseUnits(*text);
    originTxs = transactions(*details, "originChainTxHashes");
    destinationTxs = transactions(*details, "destinationChainTxHashes");
    // These hashes are plain texts, not objects with a link like the two lists above; elements of
    // another type are skipped.
    if (const JSON* hashes = member(*details, "veskTxHashes"); hashes && hashes->is_array()) {
      for (const auto& hash : *hashes) {
        if (hash.is_string()) veskTxs.push_back(hash.get<std::string>());
      }
    }
  }
  if (const JSON* response = member(answer, "quoteResponse"); response && response->is_object()) {
    // Each level is checked before the next is opened, so a gap anywhere leaves refundTo at none.
    if (const JSON* request = member(*response, "quoteRequest"); request && request->is_object()) {
      refundTo = textOf(*request, "refundTo");
    }
  }
}

}  // namespace brisel::wallet
