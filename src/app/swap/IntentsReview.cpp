/*
 * Builds the approval card of a swap or bridge deposit from three sources. What the user chose
 * comes from the snapshot, what the swap will give and cost comes from the fresh quote, and the
 * fee, checks and warnings come from the prepared deposit. The price guard stands apart: card()
 * doesn't call it, so a caller that wants the live amount held against the preview has to ask
 * priceHolds() itself.
 */
#include "app/swap/IntentsReview.h"

#include "app/swap/IntentsFmt.h"
#include "app/swap/SwapClients.h"
#include "app/swap/SwapSheetState.h"
#include "app/wallets/WalletsViewModel.h"
#include "wallet/WalletError.h"
#include "wallet/intents/IntentsAssets.h"

namespace brisel::app::IntentsReview {

using wallet::IntentsPlace;

// Whole division drops the fraction of the hundredth, so 250 gives 250 - 2 = 248 and 99 gives 99 -
// 0 = 99. The result can't wrap below zero.
wallet::UInt128 threshold(wallet::UInt128 previewOut) { return previewOut - previewOut / 100; }

bool priceHolds(wallet::UInt128 previewOut, wallet::UInt128 liveOut) {
  return liveOut >= threshold(previewOut);
}

std::string placeName(const IntentsPlace& place) { return place.name(); }

std::string shortAddress(const std::string& address) {
  // Counted in characters, so a multi-byte character is never cut in half.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < address.size(); ++i) {
    // In UTF-8 the bytes after a character's first have 10 as their top bits, so every other byte
    // marks where a character starts.
    if ((static_cast<unsigned char>(address[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  if (starts.size() < 15) return address;
  // The cut before starts[6] keeps characters 0 to 5, and the fourth start from the end begins the
  // tail. The length test above ensures both indexes exist and the two ends don't overlap.
  return address.substr(0, starts[6]) + "…" + address.substr(starts[starts.size() - 4]);
}

std::string fromText(const Snapshot& snap) {
  return snap.amountText + " " + snap.fromSym + " on " + snap.fromChain.name;
}

std::string toText(const Snapshot& snap, const wallet::IntentsQuote& fresh) {
  return "about " + IntentsFmt::amount(fresh.amountOutFormatted) + " " + snap.toSym + " on " +
         placeName(snap.to);
}

std::string title(const Snapshot& snap) { return snap.amountText + " " + snap.fromSym + " to " + snap.toSym; }

core::Approval card(const Snapshot& snap, const wallet::IntentsQuote& fresh,
                    const wallet::WalletService::IntentsDeposit& deposit, core::Approval::Operation perform) {
  const wallet::PreparedSend& send = deposit.send;
  // Checked before anything is built, so no card exists for a deposit that can't be sent.
  if (!send.canSend())
    throw wallet::WalletError::blocked(send.blockingReason().value_or(wallet::WalletService::hazardText));

  std::vector<std::vector<std::string>> lines;
  if (snap.origin == wallet::ActionOrigin::agent) lines.push_back({"Prepared by", "Brisel assistant"});
  lines.push_back({"You pay", fromText(snap)});
  lines.push_back({"You get", toText(snap, fresh)});
  // A Bitcoin payout shows its receiving address. Elsewhere the contract row appears only for a
  // symbol that the destination chain neither lists as a token nor uses as its native one, because
  // there the symbol alone doesn't tell the user which token arrives. A place without a chain gets
  // neither row.
  if (snap.to.kind() == IntentsPlace::Kind::bitcoin) {
    lines.push_back({"BTC to", shortAddress(fresh.request.recipient)});
  } else if (const auto chain = snap.to.chain();
             chain && !chain->token(snap.toSym) && snap.toSym != chain->nativeSymbol) {
    const auto listed = wallet::IntentsAssets::token(snap.toSym, snap.to, snap.tokens, std::nullopt);
    lines.push_back({"Token contract", listed && listed->contractAddress
                                           ? shortAddress(*listed->contractAddress)
                                           : std::string("none listed")});
  }
  lines.push_back({"Route", "VESK Intents (Drovo)"});
  lines.push_back({"Deposit to", shortAddress(fresh.depositAddress.value_or(""))});
  lines.push_back({"Cost", SwapSheetState::costText(fresh)});
  lines.push_back({"Network fee", "up to " + send.feeText()});
  lines.push_back({"Time", IntentsFmt::seconds(fresh.seconds)});
  lines.push_back({"Refunds to", shortAddress(fresh.request.refundTo)});
  if (snap.confidential) lines.push_back({"Privacy", "Confidential"});

  std::vector<std::string> checks{std::string("Requested by ") + (snap.origin == wallet::ActionOrigin::agent
                                                                      ? "the assistant, approved by you"
                                                                      : "you")};
  checks.insert(checks.end(), deposit.verdict.passed.begin(), deposit.verdict.passed.end());
  std::vector<std::string> warnings = deposit.verdict.warnings;
  // A passed check needs only its title, while a warning carries its detail too. A check with
  // another status adds nothing to the card.
  for (const auto& check : send.checks) {
    if (check.status == wallet::HazardCheck::Status::pass) checks.push_back(check.title);
    if (check.status == wallet::HazardCheck::Status::warn)
      warnings.push_back(check.title + ": " + check.detail);
  }
  return core::Approval(snap.bridging ? "Bridge via VESK Intents" : "Swap via VESK Intents", title(snap),
                        std::move(lines), std::move(checks), successText, std::nullopt, std::nullopt,
                        std::move(warnings), std::move(perform));
}

}  // namespace brisel::app::IntentsReview
