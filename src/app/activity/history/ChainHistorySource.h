#pragma once

// The feed's history source over the wallet's chain readers: each job read by its source, its records
// worded as activity rows of the job's wallet.

#include "app/activity/HistorySource.h"
#include "wallet/history/ChainHistory.h"

#include <memory>

namespace brisel::app {

class ChainHistorySource final : public HistorySource {
 public:
  explicit ChainHistorySource(std::shared_ptr<const wallet::ChainHistory> history)
      : history_(std::move(history)) {}

  std::vector<ActivityItem> fetch(const HistoryJob& job, std::stop_token stop) override;

 private:
  std::shared_ptr<const wallet::ChainHistory> history_;
};

}  // namespace brisel::app
