#pragma once

#include "core/records/CardFwd.h"
#include "core/records/LiveTrade.h"
#include "platform/Uuid.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brisel::core {

// One prepared operation (in practice a money move) that waits for the user's explicit approval: what
// the review shows, the text shown on success, an optional receipt card and live trade, and the
// operation that carries the move out.
//
// The operation is never stored. An approval read from JSON has no operation and is marked
// `restored`, so it can never be performed: the review tells the user it has expired.
struct Approval {
  // Carries the move out. Runs on a worker thread (it may block), may be called from any thread and is
  // shared by every copy of the approval. Returns the id of what went out (the transaction hash, or
  // the last one when the move sends several; "" when there is none); throws on failure, and the
  // exception's what() is what the user sees.
  using Operation = std::function<std::string()>;

  platform::Uuid uid = platform::Uuid::random();  // this one approval object; not stored, not compared
  std::string kind;                               // short name of the kind of operation
  std::string title;                              // headline of the review; also its identity
  std::vector<std::vector<std::string>> lines;    // facts of the move: label, then value
  std::vector<std::string> checks;                // checks that passed
  std::string success;                            // shown once the move succeeded
  std::optional<Card> receipt;                    // a card prepared with the move
  std::optional<LiveTrade> live;                  // the live trade of a trading approval
  std::shared_ptr<const Operation> perform;       // none for an approval that cannot be performed
  std::vector<std::string> warnings;              // shown with a warning sign; never stored
  bool restored = false;                          // read back from JSON

  // An approval with a new random uid, empty and not restored; used by the JSON reader.
  Approval() = default;
  Approval(std::string kind, std::string title, std::vector<std::vector<std::string>> lines,
           std::vector<std::string> checks, std::string success, std::optional<Card> receipt = std::nullopt,
           std::optional<LiveTrade> live = std::nullopt, std::vector<std::string> warnings = {},
           Operation perform = nullptr);

  // Lists key approvals by title, never by uid.
  const std::string& id() const { return title; }

  // By content: kind, title, lines, checks, success, receipt, live. The uid, the operation, the
  // warnings and the restored mark are not compared, so an approval equals its copy read from JSON.
  friend bool operator==(const Approval& a, const Approval& b);
};

// JSON: "kind", "title", "lines", "checks", "success" and, when present, "receipt" and "live".
// Reading gives a new uid, no live trade unless stored, no operation, no warnings and `restored` true.
void to_json(Json& j, const Approval& approval);
void from_json(const Json& j, Approval& approval);

}  // namespace brisel::core
