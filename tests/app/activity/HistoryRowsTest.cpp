// The chain histories' records worded as activity rows: every kind of move, on an EVM network (the
// other side shortened), on VESK (account names whole) and on Hyperliquid, and the status texts.

#include "app/activity/history/HistoryRows.h"
#include "app/kit/AddressText.h"
#include "app/kit/MoneyFmt.h"

#include <gtest/gtest.h>

namespace brisel::app {
namespace {

using wallet::HistoryRecord;
using Event = HistoryRecord::Event;
using RKind = HistoryRecord::Kind;
using Kind = ActivityItem::Kind;

// Long enough to be shortened, so the EVM cases can tell a shortened address from a whole account
// name.
const std::string kOther = "0x1111111111111111111111111111111111111111";
// The expected texts use the app's own number format, so these tests fix the words around an
// amount and don't break when its format changes.
std::string amt(double value) { return MoneyFmt::amount(value); }

// A record with just the fields the wording reads. It sets neither the signed amount nor a date,
// link or status; the second test fills those in itself.
HistoryRecord record(std::string chain, RKind kind, Event event, double quantity, std::string symbol,
                     std::optional<std::string> counterparty = std::nullopt, std::string method = {},
                     std::vector<HistoryRecord::Move> moves = {}) {
  HistoryRecord r;
  r.id = "id";
  r.chainID = std::move(chain);
  r.kind = kind;
  r.event = event;
  // The size without a sign. The direction is told by the kind, and for a swap by the sign of each
  // move.
  r.quantity = quantity;
  r.symbol = std::move(symbol);
  r.counterparty = std::move(counterparty);
  r.method = std::move(method);
  r.moves = std::move(moves);
  return r;
}

// The words depend on the event together with the kind and the network: one exchangeTransfer event
// reads "Received" or "Sent" by its kind, and a call reads "deposit on" an address on Base but
// "Called stake on" an account on VESK.
TEST(HistoryRows, EachMoveHasItsWords) {
  struct Case {
    std::string name;
    HistoryRecord input;
    Kind kind;
    std::string what, detail;
  };
  // A swap's sentence is built from its moves: −5 USDC, +7 USDT and −0.5 SOL give "5 USDC, 0.5 SOL
  // for 7 USDT", with the signs dropped and each side in the order of the list. With no outgoing
  // move that side is empty, which leaves two blanks before "for". A call mentions attached value
  // only when the quantity isn't zero, and a missing method name becomes "Contract call". A
  // transfer without a known other side simply drops the "From" or "to" part.
  const std::vector<Case> cases = {
      {"received, from someone", record("base", RKind::received, Event::transfer, 2.5, "USDC", kOther),
       Kind::received, "Received " + amt(2.5) + " USDC", "From " + shortAddr(kOther)},
      {"sent, to someone", record("base", RKind::sent, Event::transfer, 1, "ETH", kOther), Kind::sent,
       "Sent " + amt(1) + " ETH to " + shortAddr(kOther), ""},
      {"received from nobody known", record("solana", RKind::received, Event::transfer, 150, "USDT"),
       Kind::received, "Received " + amt(150) + " USDT", ""},
      {"sent to nobody known", record("solana", RKind::sent, Event::transfer, 1, "SOL"), Kind::sent,
       "Sent " + amt(1) + " SOL", ""},
      {"a swap with outs and ins",
       record("solana", RKind::swap, Event::swap, 7, "USDT", std::nullopt, "",
              {{"USDC", -5}, {"USDT", 7}, {"SOL", -0.5}}),
       Kind::swap, "Swapped " + amt(5) + " USDC, " + amt(0.5) + " SOL for " + amt(7) + " USDT", ""},
      {"a swap without outs",
       record("solana", RKind::swap, Event::swap, 1, "USDC", std::nullopt, "", {{"USDC", 1}, {"USDT", 2}}),
       Kind::swap, "Swapped  for " + amt(1) + " USDC, " + amt(2) + " USDT", ""},
      {"a call with value", record("base", RKind::contract, Event::call, 0.02, "ETH", kOther, "deposit"),
       Kind::contract, "deposit on " + shortAddr(kOther), amt(0.02) + " ETH attached"},
      {"a call the explorer named no method of",
       record("ethereum", RKind::contract, Event::call, 0, "ETH", kOther), Kind::contract,
       "Contract call on " + shortAddr(kOther), ""},
      {"a VESK call", record("vesk", RKind::contract, Event::call, 1, "VESK", "app.vesk", "stake"),
       Kind::contract, "Called stake on app.vesk", amt(1) + " VESK attached"},
      {"a VESK receipt names the account whole",
       record("vesk", RKind::received, Event::transfer, 1.5, "VESK", "a-rather-long-account.vesk"),
       Kind::received, "Received " + amt(1.5) + " VESK", "From a-rather-long-account.vesk"},
      {"a VESK send", record("vesk", RKind::sent, Event::transfer, 0.75, "VESK", "dave"), Kind::sent,
       "Sent " + amt(0.75) + " VESK to dave", ""},
      {"a call on the wallet", record("vesk", RKind::contract, Event::callIn, 0, "VESK", "bob", "ping"),
       Kind::contract, "ping from bob", ""},
      {"a bare transaction", record("vesk", RKind::contract, Event::interaction, 0, "VESK", "carol"),
       Kind::contract, "Transaction with carol", ""},
      {"no balance change", record("solana", RKind::contract, Event::programCall, 0, ""), Kind::contract,
       "Program call", "No balance change"},
      {"a transaction that couldn't be read", record("solana", RKind::contract, Event::unread, 0, ""),
       Kind::contract, "Transaction", "Details couldn't be read"},
      {"a deposit to the exchange",
       record("hyperliquid", RKind::deposit, Event::exchangeDeposit, 250.5, "USDC"), Kind::deposit,
       "Deposited " + amt(250.5) + " USDC to Hyperliquid", "Hyperliquid"},
      {"a withdrawal", record("hyperliquid", RKind::sent, Event::exchangeWithdrawal, 10, "USDC"), Kind::sent,
       "Withdrew " + amt(10) + " USDC from Hyperliquid", "Hyperliquid, to Arbitrum"},
      {"between the user's own balances",
       record("hyperliquid", RKind::contract, Event::exchangeMove, 7, "USDC"), Kind::contract,
       "Moved " + amt(7) + " USDC on Hyperliquid", "Hyperliquid"},
      {"from another user", record("hyperliquid", RKind::received, Event::exchangeTransfer, 5, "USDC"),
       Kind::received, "Received " + amt(5) + " USDC on Hyperliquid", "Hyperliquid"},
      {"to another user", record("hyperliquid", RKind::sent, Event::exchangeTransfer, 3, "USDC"), Kind::sent,
       "Sent " + amt(3) + " USDC on Hyperliquid", "Hyperliquid"},
  };
  for (const auto& c : cases) {
    // Adds the case's name to a failure of any of the three checks below, which would otherwise
    // not say which record it was.
    SCOPED_TRACE(c.name);
    // The record itself names no wallet, so the caller passes the id in; the second test checks
    // that it arrives in the row.
    const ActivityItem row = HistoryRows::row(c.input, "W");
    EXPECT_EQ(row.kind, c.kind);
    EXPECT_EQ(row.what, c.what);
    EXPECT_EQ(row.detail, c.detail);
  }
}

// Covers what passes through unworded: id, network, signed amount, symbol, date, transaction and
// link. The status is the one fact here that is turned into text.
TEST(HistoryRows, TheRowKeepsTheRecordsFactsAndTakesTheWallet) {
  auto input = record("ethereum", RKind::sent, Event::transfer, 1, "ETH", kOther);
  input.id = "0xabc";
  // The signed amount is separate from the quantity of 1 given above: the sentence uses the
  // quantity, the amount column this one.
  input.amount = -1;
  input.date = platform::Date::fromUnix(1'767'261'600);
  input.tx = "0xabc";
  input.link = "https://etherscan.io/tx/0xabc";
  const std::vector<std::pair<HistoryRecord::Status, std::string>> statuses = {
      {HistoryRecord::Status::confirmed, "Confirmed"},
      {HistoryRecord::Status::failed, "Failed"},
      {HistoryRecord::Status::pending, "Pending"}};
  for (const auto& [status, text] : statuses) {
    // Only the status changes between rounds, so the checks below also show that a failed or
    // pending record keeps all its other facts.
    input.status = status;
    // Uses the call for a whole list, where the first test words one record at a time.
    const auto rows = HistoryRows::rows({input}, "WALLET");
    // Has to hold before the first row is taken, since front() on an empty list is undefined.
    ASSERT_EQ(rows.size(), 1u);
    const auto& row = rows.front();
    EXPECT_EQ(row.status, text);
    EXPECT_EQ(row.id, "0xabc");
    EXPECT_EQ(row.walletID, "WALLET");
    EXPECT_EQ(row.chainID, "ethereum");
    EXPECT_EQ(row.amount, -1);
    EXPECT_EQ(row.symbol, "ETH");
    EXPECT_EQ(row.date, input.date);
    EXPECT_EQ(row.tx, "0xabc");
    EXPECT_EQ(row.link, input.link);
    // The sign is the true minus U+2212 and not a hyphen, and it comes from the amount of −1.
    EXPECT_EQ(row.amountText(), "\u2212" + amt(1) + " ETH");
  }
}

}  // namespace
}  // namespace brisel::app
