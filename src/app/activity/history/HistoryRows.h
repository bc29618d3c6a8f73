#pragma once

// The activity rows of the chain histories' records: the words and money texts of each move, as the
// feed lists them.

#include "app/activity/ActivityItem.h"
#include "wallet/history/HistoryRecord.h"

#include <string>
#include <vector>

namespace brisel::app::HistoryRows {

// What a transaction the Solana history could list but not read says.
inline constexpr const char* unreadDetail = "Details couldn't be read";

// The row of `record` for the wallet `walletID`. Addresses are shortened ("0x12ab…cdef"); VESK
// account names are shown whole.
ActivityItem row(const wallet::HistoryRecord& record, const std::string& walletID);
std::vector<ActivityItem> rows(const std::vector<wallet::HistoryRecord>& records,
                               const std::string& walletID);

}  // namespace brisel::app::HistoryRows
