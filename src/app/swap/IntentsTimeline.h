#pragma once

// The four steps of one VESK Intents swap as its progress display draws them (deposit sent, deposit
// seen by Drovo, solvers swapping, delivered), worked out from the swap's ledger record and its last
// status answer: each step's title, detail, marker and explorer link, and the boxed note of a swap
// with a problem (a partial deposit, a refund, a failure). Pure.

#include "wallet/intents/IntentsStatus.h"
#include "wallet/intents/IntentsSwapState.h"
#include "wallet/intents/TrackedSwap.h"

#include <QVariantMap>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app::IntentsTimeline {

enum class Mark { done, problem, active, pending };

struct Step {
  std::string title;
  std::optional<std::string> detail;
  Mark mark = Mark::pending;
  // The marker's symbol and tint ("green", "red" or "amber") of a done or problem step.
  std::string symbol;
  std::string tint;
  bool current = false;
  std::optional<std::string> link;  // an http(s) explorer page
  friend bool operator==(const Step&, const Step&) = default;
};

struct Note {
  std::string symbol;
  std::string tint;
  std::string text;
  friend bool operator==(const Note&, const Note&) = default;
};

// The state's status, else the swap's, else waiting for the deposit.
wallet::IntentsStatus status(const std::optional<wallet::TrackedSwap>& swap,
                             const std::optional<wallet::IntentsSwapState>& state);
std::vector<Step> steps(const std::optional<wallet::TrackedSwap>& swap,
                        const std::optional<wallet::IntentsSwapState>& state, bool external);
// None unless the status is an incomplete deposit, a refund or a failure.
std::optional<Note> problem(const std::optional<wallet::TrackedSwap>& swap,
                            const std::optional<wallet::IntentsSwapState>& state);

// A hash or deposit address of 19 characters or more as its first 8, "…" and its last 6.
std::string shortHash(std::string_view text);
// A refund address of 15 characters or more as its first 6, "…" and its last 4.
std::string shortAddress(std::string_view text);
// The words of a refund reason code.
std::string reasonText(std::string_view code);

// For the views: `steps` (each with `title`, `detail` (empty for none), `mark` ("done", "problem",
// "active" or "pending"), `symbol`, `tint`, `current` and `link` (empty for none)) and `note` (with
// `symbol`, `tint` and `text`; empty `text` for none).
QVariantMap variant(const std::optional<wallet::TrackedSwap>& swap,
                    const std::optional<wallet::IntentsSwapState>& state, bool external);

}  // namespace brisel::app::IntentsTimeline
