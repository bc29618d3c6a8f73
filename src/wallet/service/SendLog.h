#pragma once

// The sends this app broadcast, newest first and at most 500, for the activity feed. A wallet's
// entries leave with the wallet.

#include "platform/Date.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "wallet/Chain.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace brisel::wallet {

class SendLog {
 public:
  struct Entry {
    std::string hash;  // also the entry's identity
    std::string chainID;
    platform::Uuid walletID;
    std::string amount;  // display text in whole units
    std::string symbol;
    std::string recipient;
    std::optional<std::string> label;
    platform::Date date;
    std::optional<platform::Uuid> review = std::nullopt;  // the review the send was approved on
    std::optional<std::string> pays = std::nullopt;       // what it pays (PreparedSend::pays)

    const std::string& id() const { return hash; }
    // The chain-table row, or nothing for an id the table no longer has.
    const Chain* chain() const { return Chain::withId(chainID); }
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  static constexpr const char* key = "brisel.wallet.sendLog";
  static constexpr std::size_t capacity = 500;

  explicit SendLog(std::shared_ptr<platform::UserDefaults> defaults);

  std::vector<Entry> entries() const;
  // Puts the entry first, replacing any entry with the same hash, and drops the oldest beyond 500.
  void record(const Entry& entry);
  void remove(const platform::Uuid& wallet);
  // Drops the entry of one transaction (one that, as it turned out, never went through).
  void removeEntry(const std::string& hash);
  // Whether a send approved on `review` is in the log.
  bool containsReview(const platform::Uuid& review) const;
  // The entry of the send that pays `pays`, when one is in the log.
  std::optional<Entry> paying(const std::string& pays) const;

 private:
  std::shared_ptr<platform::UserDefaults> defaults_;
  mutable std::mutex lock_;
};

void to_json(nlohmann::json& j, const SendLog::Entry& entry);
void from_json(const nlohmann::json& j, SendLog::Entry& entry);

}  // namespace brisel::wallet
