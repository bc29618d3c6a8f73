/*
 * Words chain history records as activity rows. Each row first takes over the record's plain
 * fields, then the record's event picks the sentence in `what` and, for some events, a second line
 * in `detail`. The kind and the event are separate: the kind sets the row's symbol and tells
 * incoming from outgoing, the event sets the wording. Nothing is kept between records, and rows
 * keep the records' order.
 */
#include "app/activity/history/HistoryRows.h"

#include "app/kit/AddressText.h"
#include "app/kit/MoneyFmt.h"
#include "wallet/Chain.h"

#include <cmath>

namespace brisel::app::HistoryRows {

namespace {

using wallet::HistoryRecord;
using Event = HistoryRecord::Event;

ActivityItem::Kind kindOf(HistoryRecord::Kind kind) {
  switch (kind) {
    case HistoryRecord::Kind::received:
      return ActivityItem::Kind::received;
    case HistoryRecord::Kind::sent:
      return ActivityItem::Kind::sent;
    case HistoryRecord::Kind::swap:
      return ActivityItem::Kind::swap;
    case HistoryRecord::Kind::deposit:
      return ActivityItem::Kind::deposit;
    case HistoryRecord::Kind::contract:
      return ActivityItem::Kind::contract;
  }
  return ActivityItem::Kind::contract;
}

// ActivityText compares these words exactly: "Confirmed" hides the status and "Failed" marks it as
// failed. Changing a word here without changing it there alters how rows show.
std::string statusText(HistoryRecord::Status status) {
  switch (status) {
    case HistoryRecord::Status::confirmed:
      return "Confirmed";
    case HistoryRecord::Status::failed:
      return "Failed";
    case HistoryRecord::Status::pending:
      return "Pending";
  }
  return "Confirmed";
}

// The moves of one direction of a swap: "5 USDC, 0.1 SOL".
std::string moveList(const HistoryRecord& record, bool ins) {
  std::string out;
  for (const auto& move : record.moves) {
    // Skips the moves of the other direction, and zero amounts in both. With moves of -5 USDC and
    // +0.1 SOL, `ins` false lists the USDC and `ins` true the SOL, both without a sign.
    if (ins ? move.amount <= 0 : move.amount >= 0) continue;
    if (!out.empty()) out += ", ";
    out += MoneyFmt::amount(std::abs(move.amount)) + " " + move.symbol;
  }
  return out;
}

}  // namespace

ActivityItem row(const HistoryRecord& record, const std::string& walletID) {
  ActivityItem item;
  item.id = record.id;
  item.kind = kindOf(record.kind);
  item.chainID = record.chainID;
  item.walletID = walletID;
  item.amount = record.amount;
  item.symbol = record.symbol;
  item.date = record.date;
  item.tx = record.tx;
  item.status = statusText(record.status);
  item.link = record.link;

  const bool named = record.chainID == wallet::Chain::vesk().id;  // account names, not addresses
  const auto party = [&]() -> std::string {
    // A missing counterparty reads as an empty name. value_or returns a new string, and binding it
    // to the reference keeps it alive until the return.
    const std::string& who = record.counterparty.value_or(std::string());
    return named ? who : shortAddr(who);
  };
  const std::string money = MoneyFmt::amount(record.quantity);
  // Only the received kind counts as incoming; with any other kind the transfer events below read
  // "Sent".
  const bool incoming = record.kind == HistoryRecord::Kind::received;
  switch (record.event) {
    case Event::transfer:
      item.what = std::string(incoming ? "Received " : "Sent ") + money + " " + record.symbol;
      // The sender goes on the detail line, but the recipient joins the main sentence. Without a
      // counterparty the row says just "Sent" or "Received" with the amount.
      if (record.counterparty) {
        if (incoming) {
          item.detail = "From " + party();
        } else {
          item.what += " to " + party();
        }
      }
      break;
    case Event::swap:
      item.what = "Swapped " + moveList(record, false) + " for " + moveList(record, true);
      break;
    case Event::call:
      if (named) {
        item.what = "Called " + record.method + " on " + party();
      } else {
        // Outside VESK a call may come without a method name and then reads "Contract call on" and
        // the shortened address.
        item.what = (record.method.empty() ? std::string("Contract call") : record.method) + " on " + party();
      }
      // A call that moved no money gets no detail line.
      if (record.quantity > 0) item.detail = money + " " + record.symbol + " attached";
      break;
    case Event::callIn:
      item.what = record.method + " from " + party();
      break;
    case Event::interaction:
      item.what = "Transaction with " + party();
      break;
    case Event::programCall:
      item.what = "Program call";
      item.detail = "No balance change";
      break;
    case Event::unread:
      item.what = "Transaction";
      item.detail = unreadDetail;
      break;
    case Event::exchangeDeposit:
      // The Hyperliquid sentences name USDC themselves and do not read the record's symbol.
      item.what = "Deposited " + money + " USDC to Hyperliquid";
      item.detail = "Hyperliquid";
      break;
    case Event::exchangeWithdrawal:
      item.what = "Withdrew " + money + " USDC from Hyperliquid";
      item.detail = "Hyperliquid, to Arbitrum";
      break;
    case Event::exchangeMove:
      item.what = "Moved " + money + " USDC on Hyperliquid";
      item.detail = "Hyperliquid";
      break;
    case Event::exchangeTransfer:
      item.what = std::string(incoming ? "Received " : "Sent ") + money + " USDC on Hyperliquid";
      item.detail = "Hyperliquid";
      break;
  }
  return item;
}

std::vector<ActivityItem> rows(const std::vector<HistoryRecord>& records, const std::string& walletID) {
  std::vector<ActivityItem> out;
  out.reserve(records.size());
  for (const auto& record : records) out.push_back(row(record, walletID));
  return out;
}

}  // namespace brisel::app::HistoryRows
