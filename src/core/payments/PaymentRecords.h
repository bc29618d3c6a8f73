#pragma once

// The stored records of the user's payees and scheduled payments, and the JSON of "payments.json":
// identifiers as upper-case UUID text, dates as seconds since 2001, optional members written only
// when present, unknown members ignored, and any missing or wrongly typed member fails the file.

#include "core/json/JsonCoding.h"
#include "platform/Date.h"
#include "platform/Uuid.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::core {

enum class PayRepeat { once, weekly, monthly };

template <>
struct EnumNames<PayRepeat> {
  static constexpr std::string_view typeName = "PayRepeat";
  static constexpr std::array<std::pair<PayRepeat, std::string_view>, 3> names{{
      {PayRepeat::once, "once"},
      {PayRepeat::weekly, "weekly"},
      {PayRepeat::monthly, "monthly"},
  }};
};

struct Payee {
  platform::Uuid id;
  std::string name;  // display name; also the address's label in the address book
  std::string addr;  // as typed

  friend bool operator==(const Payee&, const Payee&) = default;
};

struct ScheduledPayment {
  platform::Uuid id;
  std::string payee;  // the payee's name as shown
  std::string addr;
  double amount = 0;  // in units of `token`
  std::string token;
  std::string note;
  platform::Date next;  // the next due date and time
  PayRepeat repeats = PayRepeat::once;
  bool paused = false;
  std::optional<platform::Uuid> payeeID;  // the payee this payment follows
  std::optional<std::string> exact;       // the amount as typed, normalised
  std::optional<platform::Date> lastPaid;

  friend bool operator==(const ScheduledPayment&, const ScheduledPayment&) = default;
};

// The whole file.
struct SavedPayments {
  std::vector<Payee> payees;
  std::vector<ScheduledPayment> schedule;

  friend bool operator==(const SavedPayments&, const SavedPayments&) = default;
};

void to_json(Json& j, const Payee& p);
void from_json(const Json& j, Payee& p);
void to_json(Json& j, const ScheduledPayment& p);
void from_json(const Json& j, ScheduledPayment& p);
void to_json(Json& j, const SavedPayments& s);
void from_json(const Json& j, SavedPayments& s);

}  // namespace brisel::core
