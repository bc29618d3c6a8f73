#pragma once

// One row of the activity feed: a money action of this app (the ledger), a send of the wallet
// service, a tracked VESK Intents swap, or a transfer an explorer reported. Rows are named by `id`;
// two rows are equal when their id and status are, so a list whose rows kept their ids and statuses
// in the same order counts as unchanged. Stored in the ledger's file as a JSON object by field name.

#include "core/json/JsonCoding.h"
#include "platform/Date.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::core {
class UserCalendar;
}

namespace brisel::app {

using core::UserCalendar;

struct ActivityItem {
  // Stored as its own name; any other text is no kind.
  enum class Kind { received, sent, swap, deposit, contract };

  std::string id;
  Kind kind = Kind::sent;
  std::string chainID;
  std::string walletID;  // upper-case hyphenated UUID text, empty for a row of no wallet
  std::string what;
  std::string detail;
  std::optional<double> amount;  // signed whole tokens: negative leaves the wallet
  std::string symbol;
  platform::Date date;
  std::optional<std::string> tx;
  std::string status;
  std::optional<std::string> link;

  // "" without an amount or for zero (negative zero too); else "+" or "−" (U+2212), the magnitude
  // as MoneyFmt::amount writes it, a space and the symbol.
  std::string amountText() const;
  // The date as the user's locale writes an abbreviated month, the day, the hour (with its AM/PM
  // marker where the locale has one) and the minute, in the system's time zone; never a year.
  std::string when() const;
  std::string when(const UserCalendar& calendar) const;

  friend bool operator==(const ActivityItem& a, const ActivityItem& b) {
    return a.id == b.id && a.status == b.status;
  }
};

// The `when` text of many rows: the locale's pattern and its formatter are made once, since making
// them costs far more than formatting a date.
class ActivityWhen {
 public:
  explicit ActivityWhen(const UserCalendar& calendar);
  ActivityWhen();  // the system's zone and locale, now
  ~ActivityWhen();
  ActivityWhen(const ActivityWhen&) = delete;
  ActivityWhen& operator=(const ActivityWhen&) = delete;
  std::string format(platform::Date date) const;

 private:
  struct Formatter;
  std::unique_ptr<Formatter> formatter_;
};

std::string_view rawValue(ActivityItem::Kind kind);
std::optional<ActivityItem::Kind> activityKindFromRawValue(std::string_view raw);

// Throws core::DecodingError for a missing or mistyped required key and for a kind outside the five.
void to_json(core::Json& j, const ActivityItem& item);
void from_json(const core::Json& j, ActivityItem& item);

// What a history source throws when it read some rows before one of its requests failed: the feed
// keeps the rows and names the source as failed.
class PartialHistory : public std::runtime_error {
 public:
  explicit PartialHistory(std::vector<ActivityItem> items,
                          const std::string& why = "Part of the history couldn't be read.")
      : std::runtime_error(why), items(std::move(items)) {}
  std::vector<ActivityItem> items;
};

}  // namespace brisel::app

template <>
struct std::hash<brisel::app::ActivityItem> {
  std::size_t operator()(const brisel::app::ActivityItem& item) const noexcept {
    return std::hash<std::string>{}(item.id);
  }
};

template <>
struct brisel::core::EnumNames<brisel::app::ActivityItem::Kind> {
  static constexpr std::string_view typeName = "ActivityItem.Kind";
  static constexpr std::array<std::pair<brisel::app::ActivityItem::Kind, std::string_view>, 5> names{{
      {brisel::app::ActivityItem::Kind::received, "received"},
      {brisel::app::ActivityItem::Kind::sent, "sent"},
      {brisel::app::ActivityItem::Kind::swap, "swap"},
      {brisel::app::ActivityItem::Kind::deposit, "deposit"},
      {brisel::app::ActivityItem::Kind::contract, "contract"},
  }};
};
