/*
 * Keeps what the app says about each status in one table and answers by using the enum value as
 * the row index. Rows and enum must therefore stay in the same order, or a status would show
 * another one's text and flags. fromRawValue() goes the other way, from text to value.
 */
#include "wallet/intents/IntentsStatus.h"

namespace brisel::wallet {

namespace {

// The flags are independent: an incomplete deposit is a problem but not final, so it sits at step
// 0 and is still followed.
struct Row {
  std::string_view raw;
  bool isFinal;
  bool isProblem;
  int step;
  std::string_view headline;
};

// In the order of IntentsStatus::Value.
constexpr std::array<Row, 7> kRows{{
    {"PENDING_DEPOSIT", false, false, 0, "Waiting for your deposit"},
    {"KNOWN_DEPOSIT_TX", false, false, 1, "Deposit seen, waiting for confirmations"},
    {"PROCESSING", false, false, 2, "Solvers are filling the swap on VESK Intents"},
    {"SUCCESS", true, false, 3, "Delivered"},
    {"INCOMPLETE_DEPOSIT", false, true, 0, "Deposit was less than the quote"},
    {"REFUNDED", true, true, 2, "Refunded"},
    {"FAILED", true, true, 2, "Swap failed"},
}};

}  // namespace

std::optional<IntentsStatus> IntentsStatus::fromRawValue(std::string_view raw) {
  // The match is case-sensitive: "success" finds no row and gives none.
  for (const auto value : allCases) {
    if (kRows[value].raw == raw) return IntentsStatus(value);
  }
  return std::nullopt;
}

std::string_view IntentsStatus::rawValue() const { return kRows[value_].raw; }
bool IntentsStatus::isFinal() const { return kRows[value_].isFinal; }
bool IntentsStatus::isProblem() const { return kRows[value_].isProblem; }
int IntentsStatus::step() const { return kRows[value_].step; }
std::string_view IntentsStatus::headline() const { return kRows[value_].headline; }

}  // namespace brisel::wallet
