#pragma once

// One thing a chain's history says a wallet did, as plain facts: what kind of move it was, how much of
// which token, the other side and the call made. The app words it into an activity row; nothing here
// is a text shown to the user except the names that come from the chain (symbols, methods, accounts).
// The Solana history keeps these records in its disk cache, as JSON objects by field name.

#include "core/json/JsonCoding.h"
#include "platform/Date.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::wallet {

struct HistoryRecord {
  enum class Kind { received, sent, swap, deposit, contract };
  enum class Status { confirmed, failed, pending };
  // Which of the facts below describe the move.
  enum class Event {
    // `quantity` of `symbol` came in (kind received) or went out (sent); `counterparty` is the other
    // side when one is known.
    transfer,
    // `moves`: what left the wallet (negative amounts) and what came in (positive).
    swap,
    // The wallet called `method` (empty when the explorer named none) on `counterparty`, with
    // `quantity` of `symbol` attached (zero: nothing).
    call,
    // `counterparty` called `method` on the wallet.
    callIn,
    // A transaction with `counterparty` that moved nothing the explorer told.
    interaction,
    // The wallet took part and none of its balances changed.
    programCall,
    // Listed for the wallet, but the transaction itself could not be read.
    unread,
    // Hyperliquid's ledger, each of `quantity` USDC: a deposit from the bridge, a withdrawal to it, a
    // move between the user's own balances on the exchange, and a transfer to or from another user.
    exchangeDeposit,
    exchangeWithdrawal,
    exchangeMove,
    exchangeTransfer,
  };
  struct Move {
    std::string symbol;
    double amount = 0;  // signed whole tokens

    friend bool operator==(const Move&, const Move&) = default;
  };

  std::string id;
  Kind kind = Kind::contract;
  Event event = Event::programCall;
  std::string chainID;
  platform::Date date;
  std::optional<std::string> tx;
  Status status = Status::confirmed;
  std::optional<std::string> link;
  std::optional<double> amount;  // signed whole tokens: negative leaves the wallet
  std::string symbol;
  double quantity = 0;  // the magnitude the move names
  std::optional<std::string> counterparty;
  std::string method;
  std::vector<Move> moves;

  friend bool operator==(const HistoryRecord&, const HistoryRecord&) = default;
};

// Throws core::DecodingError for a missing or mistyped required key and for an unknown case name.
void to_json(core::Json& j, const HistoryRecord& record);
void from_json(const core::Json& j, HistoryRecord& record);
void to_json(core::Json& j, const HistoryRecord::Move& move);
void from_json(const core::Json& j, HistoryRecord::Move& move);

// What a history read throws when it read some records before one of its requests failed: the
// records read, and the source counts as failed.
class PartialHistory : public std::runtime_error {
 public:
  explicit PartialHistory(std::vector<HistoryRecord> records,
                          const std::string& why = "Part of the history couldn't be read.")
      : std::runtime_error(why), records(std::move(records)) {}
  std::vector<HistoryRecord> records;
};

}  // namespace brisel::wallet

template <>
struct brisel::core::EnumNames<brisel::wallet::HistoryRecord::Kind> {
  using K = brisel::wallet::HistoryRecord::Kind;
  static constexpr std::string_view typeName = "HistoryRecord.Kind";
  static constexpr std::array<std::pair<K, std::string_view>, 5> names{{
      {K::received, "received"},
      {K::sent, "sent"},
      {K::swap, "swap"},
      {K::deposit, "deposit"},
      {K::contract, "contract"},
  }};
};

template <>
struct brisel::core::EnumNames<brisel::wallet::HistoryRecord::Status> {
  using S = brisel::wallet::HistoryRecord::Status;
  static constexpr std::string_view typeName = "HistoryRecord.Status";
  static constexpr std::array<std::pair<S, std::string_view>, 3> names{{
      {S::confirmed, "confirmed"},
      {S::failed, "failed"},
      {S::pending, "pending"},
  }};
};

template <>
struct brisel::core::EnumNames<brisel::wallet::HistoryRecord::Event> {
  using E = brisel::wallet::HistoryRecord::Event;
  static constexpr std::string_view typeName = "HistoryRecord.Event";
  static constexpr std::array<std::pair<E, std::string_view>, 11> names{{
      {E::transfer, "transfer"},
      {E::swap, "swap"},
      {E::call, "call"},
      {E::callIn, "callIn"},
      {E::interaction, "interaction"},
      {E::programCall, "programCall"},
      {E::unread, "unread"},
      {E::exchangeDeposit, "exchangeDeposit"},
      {E::exchangeWithdrawal, "exchangeWithdrawal"},
      {E::exchangeMove, "exchangeMove"},
      {E::exchangeTransfer, "exchangeTransfer"},
  }};
};
