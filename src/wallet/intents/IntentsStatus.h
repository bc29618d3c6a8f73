#pragma once

// The seven states of a VESK Intents swap as Drovo reports them, with what the app makes of each:
// whether following it can stop, whether it went other than quoted, its place on the four-stage
// progress display and its one-line text.

#include <array>
#include <optional>
#include <string_view>

namespace brisel::wallet {

class IntentsStatus {
 public:
  enum Value { pendingDeposit, knownDepositTx, processing, success, incompleteDeposit, refunded, failed };

  constexpr IntentsStatus(Value value = pendingDeposit) : value_(value) {}  // NOLINT: a status is its value
  constexpr operator Value() const { return value_; }                       // NOLINT: switch over it

  static constexpr std::array<Value, 7> allCases{pendingDeposit,    knownDepositTx, processing, success,
                                                 incompleteDeposit, refunded,       failed};
  // Exact text only ("SUCCESS"); none for anything else.
  static std::optional<IntentsStatus> fromRawValue(std::string_view raw);

  std::string_view rawValue() const;
  // An end state: following the swap stops.
  bool isFinal() const;
  // An incomplete deposit, a refund or a failure.
  bool isProblem() const;
  // 0 waiting for the deposit, 1 deposit seen, 2 under way or ended without delivery, 3 delivered.
  int step() const;
  std::string_view headline() const;

 private:
  Value value_;
};

}  // namespace brisel::wallet
