/*
 * Runs one history job: the job's source picks the reader, and the records it returns become
 * activity rows of the job's wallet. A read that breaks off midway takes the same path, so its
 * rows are not lost.
 */
#include "app/activity/history/ChainHistorySource.h"

#include "app/activity/history/HistoryRows.h"

namespace brisel::app {

std::vector<ActivityItem> ChainHistorySource::fetch(const HistoryJob& job, std::stop_token stop) {
  const auto read = [&]() -> std::vector<wallet::HistoryRecord> {
    switch (job.source) {
      case HistoryJob::Source::solana:
        return history_->solana(job.address, job.walletID, stop);
      case HistoryJob::Source::vesk:
        return history_->vesk(job.address, stop);
      case HistoryJob::Source::etherscan:
        // A job for an EVM network that names none reads as an empty history, not as a failure.
        if (!job.chain) return {};
        return history_->etherscan(*job.chain, job.address, job.key, stop);
      case HistoryJob::Source::blockscout:
        if (!job.chain) return {};
        return history_->blockscout(*job.chain, job.host, job.address, stop);
      case HistoryJob::Source::hyperliquid:
        return history_->hyperliquid(job.address, stop);
    }
    return {};
  };
  try {
    return HistoryRows::rows(read(), job.walletID);
  } catch (const wallet::PartialHistory& partial) {
    // The wallet layer's exception becomes the feed's own type, with the records read so far made
    // into rows and the message kept.
    throw PartialHistory(HistoryRows::rows(partial.records, job.walletID), partial.what());
  }
}

}  // namespace brisel::app
