#pragma once

// What the batch card, its rows list and the batch review show of a plan: every text, count and
// choice, worked out from the plan alone (the wallet's name comes in from the caller).

#include "wallet/service/BatchPlan.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brisel::app {

struct BatchTexts {
  static constexpr const char* goneText = "This batch isn't on this device anymore.";

  // A row's address as the list shows it: "0x1234…abcd", or what was typed when it did not parse.
  static std::string shortAddress(const wallet::BatchRow& row);
  // The state line of a row that is not ready.
  static std::string stateText(const wallet::BatchRow& row);
  // The tone of that line: "green", "amber", "red", or "" for a ready row.
  static std::string stateTone(const wallet::BatchRow& row);
  // "25 USDC", or "–" when the row has no amount.
  static std::string amountText(const wallet::BatchRow& row, const std::string& symbol);
  // The row's explorer page, when it has a hash and its chain has pages.
  static std::optional<std::string> link(const wallet::BatchRow& row, const wallet::BatchPlan& plan);
  // The symbol at the row's end ("" for none) and its tone.
  static std::pair<std::string, std::string> mark(const wallet::BatchRow& row, const wallet::BatchPlan& plan);

  static std::size_t confirmed(const wallet::BatchPlan& plan);
  static std::size_t failed(const wallet::BatchPlan& plan);
  static bool allReady(const wallet::BatchPlan& plan);            // every valid row still ready
  static std::string networkName(const wallet::BatchPlan& plan);  // "" for a chain the table lacks

  // The card.
  static std::string headTitle(const wallet::BatchPlan& plan);
  static bool progressShown(const wallet::BatchPlan& plan, bool running);
  static std::string statusText(const wallet::BatchPlan& plan, bool running);
  static std::string countText(const wallet::BatchPlan& plan);
  static double fraction(const wallet::BatchPlan& plan);
  static std::string cardButton(const wallet::BatchPlan& plan, bool running);
  static std::string doneText(const wallet::BatchPlan& plan);
  // "+ 4 more" under a list cut at `limit`, or "".
  static std::string moreText(const wallet::BatchPlan& plan, std::optional<std::size_t> limit);

  // The review sheet.
  static std::string title(const wallet::BatchPlan& plan);
  // The review as the chat's status line names it: its title in sentence case and its payees, the
  // first three by address ("send 10 USDC to 2 addresses (0x1111…1111, 0x2222…2222)").
  static std::string reviewWords(const wallet::BatchPlan& plan);
  static std::string subtitle(const wallet::BatchPlan& plan);
  static std::vector<std::pair<std::string, std::string>> summary(
      const wallet::BatchPlan& plan, const std::optional<std::string>& walletName);
  static std::string progress(const wallet::BatchPlan& plan);  // "Sending 2 of 5"
  static std::string sheetButton(const wallet::BatchPlan& plan, bool running);
};

}  // namespace brisel::app
