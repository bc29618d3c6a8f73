#pragma once

// A batch send: one asset on one EVM chain, from one wallet to many recipients, under one review and
// one approval. Planning (WalletService::planBatch) makes it with every row judged and the review's
// lines; the run (WalletService::runBatch) moves rows on to sent, confirmed or failed. The UI's batch
// store keeps plans as JSON, so a stored plan comes back as outside input: the run checks it again.

#include "platform/Date.h"
#include "platform/Uuid.h"
#include "wallet/Chain.h"
#include "core/json/JsonCoding.h"
#include "wallet/service/PolicyVerdict.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::wallet {

struct BatchRow {
  enum class Status { invalid, ready, sent, confirmed, failed };

  std::int64_t line = 0;  // 1-based position in the list as given
  std::string input;      // the address text as given, trimmed
  std::string address;    // EIP-55 text when the input parsed, else ""
  std::string amount;     // the amount text without thousands separators, else ""
  std::optional<std::string> problem;
  Status status = Status::invalid;
  std::optional<std::string> hash;
  std::optional<std::string> error;

  friend bool operator==(const BatchRow&, const BatchRow&) = default;
};

struct BatchPlan {
  std::string id;  // upper-case UUID text
  platform::Uuid walletID;
  std::string chainID;
  std::string symbol;
  std::optional<std::string> tokenAddress;  // none for the native coin
  std::int64_t decimals = 18;
  std::vector<BatchRow> rows;
  std::string total;    // sum of the ready rows, full precision
  std::string feeText;  // "0.000375 ETH"
  std::uint64_t gasLimit = 0;
  std::vector<std::string> checks;
  std::vector<std::string> warnings;
  std::vector<std::string> blocks;
  ActionOrigin origin = ActionOrigin::user;
  std::optional<std::string> source;
  platform::Date created;
  std::optional<std::string> unitUSD;  // plain decimal text

  // The table's chain of `chainID`, or none.
  std::optional<Chain> chain() const;
  std::vector<BatchRow> valid() const;      // not invalid
  std::vector<BatchRow> invalid() const;    // invalid
  std::vector<BatchRow> remaining() const;  // ready or failed: what a run or a resume sends
  bool done() const;                        // some valid row, and every valid row confirmed
  bool canSend() const;                     // no block and something remaining

  friend bool operator==(const BatchPlan&, const BatchPlan&) = default;
};

// One recipient pair, raw as the caller split it.
struct BatchRecipient {
  std::string address;
  std::string amount;
  friend bool operator==(const BatchRecipient&, const BatchRecipient&) = default;
};

// The JSON form: keys are the field names, absent optionals left out (missing or null on reading),
// "created" seconds since 2001-01-01 UTC. An unknown status or origin text fails to decode.
void to_json(nlohmann::json& j, const BatchRow& row);
void from_json(const nlohmann::json& j, BatchRow& row);
void to_json(nlohmann::json& j, const BatchPlan& plan);
void from_json(const nlohmann::json& j, BatchPlan& plan);

}  // namespace brisel::wallet

template <>
struct brisel::core::EnumNames<brisel::wallet::BatchRow::Status> {
  static constexpr std::string_view typeName = "BatchRow.Status";
  static constexpr std::array<std::pair<brisel::wallet::BatchRow::Status, std::string_view>, 5> names{{
      {brisel::wallet::BatchRow::Status::invalid, "invalid"},
      {brisel::wallet::BatchRow::Status::ready, "ready"},
      {brisel::wallet::BatchRow::Status::sent, "sent"},
      {brisel::wallet::BatchRow::Status::confirmed, "confirmed"},
      {brisel::wallet::BatchRow::Status::failed, "failed"},
  }};
};
