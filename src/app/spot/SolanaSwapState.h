#pragma once

#ifndef Q_MOC_RUN
#include "app/host/Wakeups.h"
#include "app/shell/Toasts.h"
#include "app/spot/JupiterTokens.h"
#include "app/spot/SolanaHoldings.h"
#include "app/spot/SpotPanel.h"
#include "app/spot/TradeBuy.h"
#include "app/stores/MarketPoll.h"
#include "platform/Date.h"
#include "platform/MainExecutor.h"
#include "platform/TaskGroup.h"
#include "wallet/defi/Jupiter.h"
#include "wallet/market/JupiterTokenAPI.h"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>
#endif

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class WalletsViewModel;

// The state of the Solana spot and memes screens: the token list (Jupiter's verified list for the
// mode and search, then the rows of a live Jupiter search), the holdings strip, the selected token,
// and the buy quote for the typed amount. Typing waits before it asks: 0.45 s of quiet before a
// quote, 0.35 s before a name search, none for a pasted mint; a newer key drops the older task and
// its answer. While the screen is shown it refreshes the verified list (at once if older than 600 s,
// every 300 s if older than 240 s) and asks the holdings every 30 s. Nothing outlives it: leaving
// the screen discards the search, the selection and the quote. Made by the screen's QML file (over
// the app root), which binds `active` and `width`; lives on the main thread.
class SolanaSwapState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The spot screen's state is made by the app root.")
  Q_PROPERTY(bool memes READ memes CONSTANT)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
  Q_PROPERTY(bool wide READ wide NOTIFY widthChanged)
  Q_PROPERTY(QString search READ searchText WRITE setSearchText NOTIFY searchChanged)
  Q_PROPERTY(bool payUSDC READ payUSDC WRITE setPayUSDC NOTIFY payChanged)
  Q_PROPERTY(QString amtText READ amtText WRITE setAmtText NOTIFY amountChanged)
  Q_PROPERTY(bool sellUSDC READ sellUSDC WRITE setSellUSDC NOTIFY sellUSDCChanged)
  Q_PROPERTY(QString selId READ selId NOTIFY selChanged)
  Q_PROPERTY(QVariantMap selected READ selectedMap NOTIFY selChanged)
  Q_PROPERTY(bool quoting READ quoting NOTIFY quoteChanged)
  Q_PROPERTY(QString quoteError READ quoteErrorText NOTIFY quoteChanged)
  Q_PROPERTY(QString quoteText READ quoteText NOTIFY quoteChanged)
  Q_PROPERTY(QString remoteFor READ remoteForText NOTIFY remoteChanged)
  Q_PROPERTY(bool remoteLoading READ remoteLoading NOTIFY remoteChanged)
  Q_PROPERTY(bool remoteFailed READ remoteFailed NOTIFY remoteChanged)
  Q_PROPERTY(int searchTick READ searchTick NOTIFY remoteChanged)
  // The column: the field's placeholder, the rows ({id, symbol, line, icon, logoKey, price, change,
  // up, tags: [{text, serious}], selected}), the status lines before and after them ({kind, text,
  // retry: "list", "search" or ""}; empty for none), the footnote ("" for none) and the holdings
  // strip's chips ({id, symbol, icon, logoKey, value, label, selected}; empty when hidden).
  Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
  Q_PROPERTY(QVariantList rows READ rowList NOTIFY listChanged)
  Q_PROPERTY(QVariantMap lead READ lead NOTIFY listChanged)
  Q_PROPERTY(QVariantMap trail READ trail NOTIFY listChanged)
  Q_PROPERTY(QString footnote READ footnoteText NOTIFY footnoteChanged)
  Q_PROPERTY(QVariantList chips READ chipList NOTIFY chipsChanged)
  // The buy panel of the selected token: {available, usd, amount, quoted, detail, tone, warnings,
  // refusal, unverified, disabled, funding, footnote}; empty without a selection.
  Q_PROPERTY(QVariantMap box READ boxMap NOTIFY boxChanged)
  // The position card of the selected token ({} when the wallet doesn't hold it): {amount, value,
  // priced, average, result, tone, frozen, sellFor, toUSDC}.
  Q_PROPERTY(QVariantMap card READ cardMap NOTIFY cardChanged)
  // The finished trade shown in place of the panel ({} for none): {id, got, gotSymbol, sell, detail}.
  Q_PROPERTY(QVariantMap done READ doneMap NOTIFY doneChanged)
  // Whether a review is open (the app root keeps it current).
  Q_PROPERTY(bool reviewing READ reviewing WRITE setReviewing NOTIFY reviewingChanged)

 public:
  using Row = JupiterTokens::Row;
  // An exact-input quote of `amount` base units at `slippageBps`; throws the client's errors.
  using Quoter = std::function<wallet::Jupiter::Quote(const wallet::Jupiter::Token& from,
                                                      const wallet::Jupiter::Token& to, std::uint64_t amount,
                                                      int slippageBps, std::stop_token stop)>;
  using Search =
      std::function<std::vector<wallet::JupiterTokenFound>(const std::string& text, std::stop_token)>;

  static constexpr double quoteDelay = 0.45;
  static constexpr double searchDelay = 0.35;
  static constexpr double narrowBelow = 680;
  static constexpr std::size_t chipCap = 8;
  static constexpr int slippageBps = 50;
  static constexpr const char* pickText = "Pick a token to buy.";
  static constexpr double doneFor = 3.2;    // the result shows this long
  static constexpr double doneWithin = 30;  // a result older than this is never shown

  struct Services {
    platform::MainExecutor& main;
    Wakeups& wakeups;
    JupiterTokens& tokens;
    SolanaHoldings& holdings;
    Toasts& toasts;
    // The wallet's holdings and prices, for the pay balances and the SOL price (none: nothing held).
    const WalletsViewModel* wallets = nullptr;
    // None: every search fails; none: every quote fails.
    Search search = {};
    Quoter quote = {};
    std::function<platform::Date()> now = platform::Date::now;
    std::function<std::string()> locale = {};
    // The buys and sells (none: "Swap" and the sell buttons do nothing), and the funding sheet.
    TradeBuy* trade = nullptr;
    std::function<void(TradeBuy::FundGoal)> fund = {};
  };

  SolanaSwapState(bool memes, Services services, QObject* parent = nullptr);
  ~SolanaSwapState() override;

  bool memes() const { return memes_; }
  bool active() const { return active_; }
  void setActive(bool active);
  double width() const { return width_; }
  void setWidth(double width);
  bool wide() const { return width_ >= narrowBelow; }

  const std::string& search() const { return search_; }
  void setSearch(std::string text);
  bool payUSDC() const { return payUSDC_; }
  void setPayUSDC(bool pay);
  const std::string& amount() const { return amtText_; }
  void setAmount(std::string text);
  bool sellUSDC() const { return sellUSDC_; }
  void setSellUSDC(bool sell);
  const std::optional<Row>& sel() const { return sel_; }
  const std::optional<wallet::Jupiter::Quote>& quote() const { return quote_; }
  bool quoting() const { return quoting_; }
  const std::optional<std::string>& quoteError() const { return quoteError_; }
  const std::vector<Row>& remote() const { return remote_; }
  const std::string& remoteFor() const { return remoteFor_; }
  bool remoteLoading() const { return remoteLoading_; }
  bool remoteFailed() const { return remoteFailed_; }
  int searchTick() const { return searchTick_; }

  // The rows the list shows: `list`, then the search's rows not already in it, verified ones (or
  // unaudited) first, each kind by falling liquidity; search rows answering an older text never show.
  std::vector<Row> merged(const std::vector<Row>& list) const;
  std::vector<Row> shownRows() const;
  // Selects the first row of the verified list for the mode and search, unless a token is selected.
  void pickFirst();
  // The row of a mint among the verified list, the search's rows and the holdings' rows.
  std::optional<Row> rowFor(std::string_view mint) const;
  // The holdings the strip shows (none while a search is typed).
  std::vector<SolanaHoldings::Holding> strip() const;
  // The first wallet's USDC and SOL on Solana, and the typed buy in dollars.
  double usdcHeld() const;
  double solHeld() const;
  // Whether the first wallet's Solana balances were ever read (without a wallet nothing is held).
  bool heldKnown() const;
  double usd() const;
  std::optional<double> solPrice() const;

  // A tap on a row; a tap on a held token's chip (its row, else one looked up by its mint).
  Q_INVOKABLE void choose(const QString& mint);
  Q_INVOKABLE void chooseHolding(const QString& mint);
  Q_INVOKABLE void clearSearch() { setSearch({}); }
  // The token list's retries: a forced reload of the verified list; the search once more.
  Q_INVOKABLE void retryList();
  Q_INVOKABLE void retrySearch();

  // The panel's actions: a quick amount (a fraction of spendable), "Swap", "Add funds", and a sell
  // button of the position card (25, 50 or 100 percent).
  Q_INVOKABLE void quick(double fraction);
  Q_INVOKABLE void swap();
  Q_INVOKABLE void addFunds();
  Q_INVOKABLE void sell(int percent);
  bool reviewing() const { return reviewing_; }
  void setReviewing(bool open);
  const std::optional<SolanaHoldings::Done>& done() const { return done_; }
  const std::optional<platform::Uuid>& seenDone() const { return seenDone_; }
  // Presents the latest finished trade when it is new, recent and no review is open.
  void showDone();
  SpotPanel::Box panel() const;

  // Texts of the column, shared with the tests.
  static std::string trimmed(std::string_view text);
  static bool mintLike(std::string_view text);
  static std::string amountSentence(const wallet::Jupiter::Token& pay);
  static std::string chipValue(double value);
  static std::string changeText(double change);
  std::string freshness() const;
  std::string footnote() const;

  QString searchText() const { return QString::fromStdString(search_); }
  void setSearchText(const QString& text) { setSearch(text.toStdString()); }
  QString amtText() const { return QString::fromStdString(amtText_); }
  void setAmtText(const QString& text) { setAmount(text.toStdString()); }
  QString selId() const { return sel_ ? QString::fromStdString(sel_->id) : QString(); }
  QVariantMap selectedMap() const;
  QString quoteErrorText() const { return quoteError_ ? QString::fromStdString(*quoteError_) : QString(); }
  QString quoteText() const;
  QString remoteForText() const { return QString::fromStdString(remoteFor_); }
  QString placeholder() const;
  QVariantList rowList() const;
  QVariantMap lead() const;
  QVariantMap trail() const;
  QString footnoteText() const { return QString::fromStdString(footnote()); }
  QVariantList chipList() const;
  QVariantMap boxMap() const;
  QVariantMap cardMap() const;
  // The panel's and the card's values for the views (the gallery builds its pictures with them).
  static QVariantMap boxFor(const Row& sel, const SpotPanel::Box& box,
                            const std::optional<wallet::Jupiter::Quote>& quote, double usd,
                            const std::string& locale, platform::Date now);
  static QVariantMap cardFor(const SpotPanel::Card& card);
  QVariantMap doneMap() const;

 signals:
  void activeChanged();
  void widthChanged();
  void searchChanged();
  void payChanged();
  void amountChanged();
  void sellUSDCChanged();
  void selChanged();
  void quoteChanged();
  void remoteChanged();
  void listChanged();
  void footnoteChanged();
  void chipsChanged();
  void boxChanged();
  void cardChanged();
  void doneChanged();
  void reviewingChanged();

 private:
  void setSel(std::optional<Row> row);
  void requote();
  void startQuote(std::uint64_t generation, wallet::Jupiter::Token pay, wallet::Jupiter::Token to,
                  std::uint64_t units);
  void searchJupiter();
  void startSearch(std::uint64_t generation, std::string trimmedText);
  void stopWork();
  void setDone(std::optional<SolanaHoldings::Done> done);
  void tickMinute();
  std::size_t searchLength() const;
  std::string locale() const;

  bool memes_;
  platform::MainExecutor& main_;
  Wakeups& wakeups_;
  JupiterTokens& tokens_;
  SolanaHoldings& holdings_;
  Toasts& toasts_;
  const WalletsViewModel* wallets_;
  Search searchCall_;
  Quoter quoteCall_;
  std::function<platform::Date()> now_;
  std::function<std::string()> locale_;

  bool active_ = false;
  double width_ = 900;
  std::string search_;
  std::optional<Row> sel_;
  bool payUSDC_ = true;
  std::string amtText_ = "10";
  std::optional<wallet::Jupiter::Quote> quote_;
  bool quoting_ = false;
  std::optional<std::string> quoteError_;
  std::vector<Row> remote_;
  std::string remoteFor_;
  bool remoteLoading_ = false;
  bool remoteFailed_ = false;
  int searchTick_ = 0;
  bool sellUSDC_ = true;
  int seenCount_ = 0;
  TradeBuy* trade_;
  std::function<void(TradeBuy::FundGoal)> fund_;
  bool reviewing_ = false;
  std::optional<SolanaHoldings::Done> done_;
  std::optional<platform::Uuid> seenDone_;
  std::optional<Wakeups::Id> doneWait_;

  // The keyed tasks: a newer generation makes an older one's pause and answer stale.
  std::uint64_t quoteGen_ = 0;
  std::uint64_t searchGen_ = 0;
  std::uint64_t selectGen_ = 0;
  std::optional<Wakeups::Id> quoteWait_, searchWait_, minuteWait_;
  std::shared_ptr<std::stop_source> quoteStop_, searchStop_;
  MarketPoll listPoll_;
  MarketPoll holdingsPoll_;

  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  platform::TaskGroup tasks_;  // last: stopped and joined before the rest goes
};

}  // namespace brisel::app
