#pragma once

#ifndef Q_MOC_RUN
#include "app/host/Wakeups.h"
#include "app/spot/JupiterTokens.h"
#include "app/spot/SpotBook.h"
#include "app/stores/FeedState.h"
#include "platform/Date.h"
#include "platform/MainExecutor.h"
#include "platform/TaskGroup.h"
#include "platform/Uuid.h"
#include "wallet/keys/WalletRecord.h"
#include "wallet/market/JupiterTokenAPI.h"
#include "wallet/market/MarketDiskCache.h"
#include "wallet/market/SolanaTokenReads.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>
#endif

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The Solana tokens (SPL and Token-2022, not SOL itself) that the first wallet holds, with a dollar
// price, a name and a logo each, and the app's own cost basis of them from the spot book. Views ask
// it to refresh; an unforced refresh within 10 s of the end of the last load that reached the network
// does nothing, and one that finds a load running waits for it. A load reads the token accounts,
// looks up the names of tokens off the verified list (cached for 30 days in "spot-meta"), then the
// prices; a result for a wallet that is no longer first is dropped, and a new first wallet empties
// the list before its tokens are read. Lives on the main thread; the reads run on threads it owns.
class SolanaHoldings : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The Solana holdings are made by the application.")
  Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
  Q_PROPERTY(bool lastFailed READ lastFailed NOTIFY lastFailedChanged)
  Q_PROPERTY(bool pricesOld READ pricesOld NOTIFY pricesOldChanged)
  Q_PROPERTY(int count READ count NOTIFY itemsChanged)
  Q_PROPERTY(qint64 bookVersion READ bookVersion NOTIFY bookVersionChanged)
  Q_PROPERTY(bool hasWallet READ hasWallet NOTIFY hasWalletChanged)

 public:
  using Account = wallet::SolanaTokenAccount;

  struct Holding {
    std::string id;  // the mint
    std::string symbol;
    std::string name;
    std::int64_t decimals = 0;
    std::optional<std::string> icon;
    wallet::UInt128 amount = 0;   // base units over all of the owner's accounts of the mint
    std::optional<double> price;  // dollars per whole token; never 0 or below
    bool verified = false;
    bool frozen = false;
    friend bool operator==(const Holding&, const Holding&) = default;
  };

  // One finished spot trade, as the buy and sell flows report it.
  struct Done {
    platform::Uuid id;
    std::string mint;
    std::string symbol;
    double got = 0;
    std::string gotSymbol;
    bool sell = false;
    std::string detail;
    platform::Date date;
    friend bool operator==(const Done&, const Done&) = default;
  };

  struct Position {
    std::optional<double> average, cost, pnl, pct;
    friend bool operator==(const Position&, const Position&) = default;
  };

  // What Jupiter's search said of one mint.
  struct Meta {
    std::string symbol;
    std::string name;
    std::optional<std::string> icon;
    bool verified = false;
    bool found = false;
    platform::Date checked;
    friend bool operator==(const Meta&, const Meta&) = default;
  };

  static constexpr double throttleSeconds = 10;
  static constexpr double againSeconds = 4;
  static constexpr const char* metaKey = "spot-meta";
  static constexpr double metaMaxAge = 2592000;
  static constexpr std::size_t metaBatch = 40;
  static constexpr std::size_t metaPerLoad = 120;
  // A sent swap not found on chain this long after it was sent can no longer land (its blockhash has
  // expired by then).
  static constexpr double landingSeconds = 180;

  // Worker: what became of a sent transaction: true landed, false failed on chain, none not found.
  // Throws when the chain could not be asked.
  using Landed = std::function<std::optional<bool>(const std::string& signature, std::stop_token stop)>;

  struct Services {
    platform::MainExecutor& main;
    Wakeups& wakeups;
    const JupiterTokens& tokens;
    SpotBook& book;
    // The wallet list, first wallet first.
    std::function<std::vector<wallet::WalletRecord>()> wallets;
    // None: every account read fails and no price is known.
    std::shared_ptr<const wallet::SolanaTokenReads> reads = {};
    // None: every name lookup fails.
    std::shared_ptr<const wallet::JupiterTokenAPI> search = {};
    std::optional<wallet::MarketDiskCache> cache = std::nullopt;
    std::function<platform::Date()> now = platform::Date::now;
    // None: a trade waiting for its swap to land is never looked up.
    Landed landed = {};
  };

  explicit SolanaHoldings(Services services, QObject* parent = nullptr);
  ~SolanaHoldings() override;

  const std::vector<Holding>& items() const { return items_; }
  FeedState state() const { return state_; }
  const std::optional<platform::Date>& updated() const { return updated_; }
  bool lastFailed() const { return lastFailed_; }
  bool pricesOld() const { return pricesOld_; }
  const std::optional<Done>& lastDone() const { return lastDone_; }
  qint64 bookVersion() const { return bookVersion_; }
  const std::map<std::string, JupiterTokens::Row>& rows() const { return rows_; }
  const std::map<std::string, Meta>& meta() const { return meta_; }
  int count() const { return static_cast<int>(items_.size()); }
  bool loading() const { return loading_; }
  // The trades waiting for their swaps to land are being looked up.
  bool settling() const { return settling_; }

  // The first wallet has a Solana address.
  bool hasWallet() const;
  const Holding* holding(std::string_view mint) const;
  std::vector<Holding> priced() const;
  std::vector<Holding> unpriced() const;
  double totalValue() const;
  // The app's own cost basis of the holding in the first wallet, from the spot book.
  std::optional<Position> position(const Holding& holding) const;

  // Brings the list up to date (see the class comment); `done` runs on the main thread once this
  // call's wait is over.
  void refresh(bool force, std::function<void()> done);
  Q_INVOKABLE void refresh(bool force) { refresh(force, {}); }

  // After a finished trade: books it (when given) in place of its waiting trade, keeps its result,
  // and refreshes now and again 4 s after that refresh.
  void finished(const std::optional<SpotTrade>& trade, const Done& done);

  // The spot book's waiting trades, for the thread that broadcasts a swap: its trade waits there from
  // before the broadcast. A refresh books one once it finds its signature landed; one that failed
  // on chain, or is still unseen 180 s after it was sent, is dropped. Any thread.
  SpotBook::Handle waitingTrades() const { return book_.handle(); }

  // The token reads (none: nothing is read); safe from any thread.
  const std::shared_ptr<const wallet::SolanaTokenReads>& reads() const { return reads_; }
  // Worker: the owner's balance of `mint` in base units; none when it can't be read.
  std::optional<wallet::UInt128> balance(const std::string& owner, const std::string& mint,
                                         std::stop_token stop = {}) const;
  // After a buy: reads what arrived over `before` (up to three reads 1.5 s apart) on a thread of the
  // model's, and hands it (none: nothing seen) to `then` on the main thread, unless the model went.
  void arrival(const std::string& owner, const std::string& mint, std::optional<wallet::UInt128> before,
               std::function<void(std::optional<wallet::UInt128>)> then);

  // The wallet list changed: views that read hasWallet or positions look again.
  void walletsChanged();

  // The whole tokens of a holding's amount (0 when the text does not read).
  static double held(const Holding& holding);
  static double value(const Holding& holding) { return holding.price ? *holding.price * held(holding) : 0; }
  // The order of the list: priced holdings by falling value, then those without a price by symbol
  // in code-point order. Strict, for a stable sort: equal rows keep the order they were read in, and
  // a value that is not a number never moves a row first.
  static bool before(const Holding& a, const Holding& b);
  // The short name of a mint without one: its first four characters and "…".
  static std::string shortMint(std::string_view mint);

 signals:
  void itemsChanged();
  void stateChanged();
  void updatedChanged();
  void lastFailedChanged();
  void pricesOldChanged();
  void lastDoneChanged();
  void bookVersionChanged();
  void rowsChanged();
  void hasWalletChanged();

 private:
  struct Run;
  std::string firstOwner() const;
  void startLoad(std::function<void()> done);
  void loadEnded();
  void settleWaiting();
  void accountsRead(std::shared_ptr<Run> run, std::optional<std::map<std::string, Account>> accounts);
  void lookUp(std::shared_ptr<Run> run, std::vector<std::string> candidates, std::size_t batch);
  void priceRead(std::shared_ptr<Run> run, std::optional<std::map<std::string, double>> prices);
  std::vector<std::string> metaCandidates(const std::vector<std::string>& mints) const;
  std::optional<Holding> build(const std::string& mint, const Run& run,
                               const std::map<std::string, const JupiterTokens::Row*>& verified,
                               const std::map<std::string, std::optional<double>>& old) const;
  // Runs `work` on a thread of the model's own and hands its result to `then` on the main thread,
  // unless the model has gone.
  template <class T>
  void off(std::function<T(std::stop_token)> work, std::function<void(T)> then);

  void setItems(std::vector<Holding> items);
  void setState(FeedState state);
  void setUpdated(std::optional<platform::Date> updated);
  void setLastFailed(bool failed);
  void setPricesOld(bool old);
  void setRows(std::map<std::string, JupiterTokens::Row> rows);
  QString stateName() const;

  platform::MainExecutor& main_;
  Wakeups& wakeups_;
  const JupiterTokens& tokens_;
  SpotBook& book_;
  std::function<std::vector<wallet::WalletRecord>()> wallets_;
  std::shared_ptr<const wallet::SolanaTokenReads> reads_;
  std::shared_ptr<const wallet::JupiterTokenAPI> search_;
  std::optional<wallet::MarketDiskCache> cache_;
  std::function<platform::Date()> now_;
  Landed landed_;

  std::vector<Holding> items_;
  FeedState state_ = FeedState::loading;
  std::optional<platform::Date> updated_;
  bool lastFailed_ = false;
  bool pricesOld_ = false;
  std::optional<Done> lastDone_;
  qint64 bookVersion_ = 0;
  std::map<std::string, JupiterTokens::Row> rows_;
  std::map<std::string, Meta> meta_;
  bool loading_ = false;
  std::vector<std::function<void()>> waiting_;       // wait for the running load
  std::deque<std::function<void()>> forcedWaiting_;  // each starts a load of its own in turn
  std::optional<platform::Date> last_;               // none: the distant past
  std::string owner_;
  std::set<Wakeups::Id> again_;  // the second refreshes after trades
  bool settling_ = false;        // the waiting trades are being looked up

  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  platform::TaskGroup tasks_;  // last: stopped and joined before the rest goes
};

void to_json(core::Json& j, const SolanaHoldings::Meta& meta);
void from_json(const core::Json& j, SolanaHoldings::Meta& meta);

}  // namespace brisel::app
