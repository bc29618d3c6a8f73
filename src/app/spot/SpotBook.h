#pragma once

// The app's own memory of its Solana spot trades, for the cost basis beside each holding: the last
// 2000 trades in the order they were booked, in "spot-book.json" of the data folder. A trade is told
// apart from another by its transaction and mint alone; booking one twice changes nothing. Tokens
// that came in any other way never enter it. Read once when made; each new trade rewrites the file
// (a failed save keeps the trade in memory, and LocalJSON tells the user). Used on the main thread.

#include "app/spot/SpotTrade.h"
#include "app/stores/LocalJSON.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app {

class SpotBook {
 public:
  static constexpr std::string_view file = "spot-book.json";
  static constexpr std::size_t cap = 2000;
  // Trades whose swap was sent but not seen confirmed, each waiting for its signature to land.
  static constexpr std::string_view waitingFile = "spot-pending.json";
  static constexpr std::size_t waitingCap = 50;

  // What the book's trades leave held of one mint in one wallet: whole tokens (above 0) and their
  // dollar cost (never below 0).
  struct Basis {
    double tokens = 0;
    double usd = 0;
    friend bool operator==(const Basis&, const Basis&) = default;
  };

  // `files` must outlive the book; a damaged file is moved aside by it and the book starts empty.
  explicit SpotBook(const LocalJSON& files);

  const std::vector<SpotTrade>& trades() const { return trades_; }

  // Books the trade and saves the file, unless one with the same tx and mint is booked.
  void record(const SpotTrade& trade);

  // The trades waiting for their swap to land, oldest first; keeping one with a tx already waiting
  // changes nothing. Each change rewrites the waiting file.
  const std::vector<SpotTrade>& waiting() const { return waiting_; }
  void wait(const SpotTrade& trade);
  // The waiting trade of `tx` landed: booked (once) and no longer waiting.
  void landed(std::string_view tx);
  // The waiting trade of `tx` can no longer land: dropped unbooked.
  void drop(std::string_view tx);

  // The average-cost basis of `mint` in the wallet `walletID` (both compared exactly): buys add their
  // tokens and dollars, a sell takes out the share of the cost it sells (never more than is held;
  // a sell of nothing held is ignored), in date order with ties in book order. Amounts that do not
  // read as positive are skipped. None when nothing is held.
  std::optional<Basis> basis(std::string_view mint, std::string_view walletID) const;

  // Whole tokens of a base-unit text ("+" allowed; anything else, or past 128 bits, is 0).
  static double wholeTokens(std::string_view tokens, std::int64_t decimals);

 private:
  const LocalJSON& files_;
  std::vector<SpotTrade> trades_;
  std::vector<SpotTrade> waiting_;
};

}  // namespace brisel::app
