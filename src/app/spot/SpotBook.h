#pragma once

// The app's own memory of its Solana spot trades, for the cost basis beside each holding: the last
// 2000 trades in the order they were booked, in "spot-book.json" of the data folder. A trade is told
// apart from another by its transaction and mint alone; booking one twice changes nothing. Tokens
// that came in any other way never enter it. Read once when made; each new trade rewrites the file
// (a failed save keeps the trade in memory, and LocalJSON tells the user). Used on the main thread.
//
// A trade whose swap may be on the network but has not been seen landed waits in a file of its own,
// "spot-pending.json": it goes there before its swap's broadcast, on the thread that broadcasts it,
// through a Handle (the waiting trades have their own lock, and the handle outlives the book
// harmlessly), so that neither a quit nor a kill at any moment leaves a sent swap out of both files.
// It leaves the waiting file only once it is booked, or can no longer land.

#include "app/spot/SpotTrade.h"
#include "app/stores/LocalJSON.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::app {

class SpotBook {
  struct Shared;

 public:
  static constexpr std::string_view file = "spot-book.json";
  static constexpr std::size_t cap = 2000;
  // Trades whose swap was sent but not seen confirmed, each waiting for its signature to land.
  static constexpr std::string_view waitingFile = "spot-pending.json";
  static constexpr std::size_t waitingCap = 50;
  // Why a swap whose waiting trade can't be written is not sent.
  static constexpr std::string_view notKeptText = "the spot trades couldn't be saved";

  // What the book's trades leave held of one mint in one wallet: whole tokens (above 0) and their
  // dollar cost (never below 0).
  struct Basis {
    double tokens = 0;
    double usd = 0;
    friend bool operator==(const Basis&, const Basis&) = default;
  };

  // `files` must outlive the book; a damaged file is moved aside by it and the book starts empty.
  explicit SpotBook(const LocalJSON& files);
  ~SpotBook();
  SpotBook(const SpotBook&) = delete;
  SpotBook& operator=(const SpotBook&) = delete;

  const std::vector<SpotTrade>& trades() const { return trades_; }

  // Books the trade and saves the file, unless one with the same tx and mint is booked. True when
  // it is on record: the file was written, the trade was booked before, or no data folder is kept.
  bool record(const SpotTrade& trade);

  // The trades waiting for their swap to land, oldest first (a copy: a handle may change them
  // meanwhile); keeping one with a tx already waiting changes nothing. Each change rewrites the
  // waiting file.
  std::vector<SpotTrade> waiting() const;
  void wait(const SpotTrade& trade);
  // The waiting trade of `tx` landed: booked (once), then no longer waiting. One whose booking
  // can't be written keeps waiting, for the next look-up to book.
  void landed(std::string_view tx);
  // The swap of trade.tx landed and `trade` is what it brought: booked as that, in place of a
  // booking its waiting trade made meanwhile (the quote's amount), then no longer waiting.
  void landed(const SpotTrade& trade);
  // The waiting trade of `tx` can no longer land: dropped unbooked.
  void drop(std::string_view tx);

  // The waiting trades for the thread that broadcasts a swap. Copyable; any thread. Once the book
  // is gone nothing changes any more, and each change answers false.
  class Handle {
   public:
    // Puts `trade` among the waiting trades, as SpotBook::wait does. True when it is kept: the file
    // was written, or no data folder is kept at all. Otherwise the waiting trades stay as they were.
    bool wait(const SpotTrade& trade) const;
    // The swap of `tx` certainly stayed unsent: its waiting trade goes. False when that can't be
    // written (it stays, for a look-up to drop).
    bool drop(const std::string& tx) const;

   private:
    friend class SpotBook;
    explicit Handle(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<Shared> shared_;
  };
  Handle handle() const { return Handle(shared_); }

  // The average-cost basis of `mint` in the wallet `walletID` (both compared exactly): buys add their
  // tokens and dollars, a sell takes out the share of the cost it sells (never more than is held;
  // a sell of nothing held is ignored), in date order with ties in book order. Amounts that do not
  // read as positive are skipped. None when nothing is held.
  std::optional<Basis> basis(std::string_view mint, std::string_view walletID) const;

  // Whole tokens of a base-unit text ("+" allowed; anything else, or past 128 bits, is 0).
  static double wholeTokens(std::string_view tokens, std::int64_t decimals);

 private:
  // Writes the booked trades: true when they are kept as they are now (written, or no data folder
  // is kept).
  bool save();

  const LocalJSON& files_;
  std::vector<SpotTrade> trades_;
  bool saved_ = true;               // the last write of the booked trades kept them
  std::shared_ptr<Shared> shared_;  // the waiting trades
};

}  // namespace brisel::app
