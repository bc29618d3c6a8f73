#pragma once

#ifndef Q_MOC_RUN
#include "app/wallets/WalletSheet.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;
class WalletsViewModel;

// The Wallets page's state: what the content shows (no wallet, all wallets, one wallet), the one
// sheet slot of the wallet area with its hand-over, the wallet being removed, and the router that
// turns the app model's request word into a sheet, a selection, a tab or the funding sheet.
// Lives on the main thread; its one delay comes in through `After`, so tests drive it by hand.
class WalletsPageModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY walletsChanged)
  Q_PROPERTY(QString selected READ selectedText WRITE setSelectedText NOTIFY selectedChanged)
  Q_PROPERTY(QString allTab READ allTabText WRITE setAllTabText NOTIFY allTabChanged)
  // "empty", "all" or "one".
  Q_PROPERTY(QString content READ content NOTIFY contentChanged)
  Q_PROPERTY(QString currentWallet READ currentWalletText NOTIFY contentChanged)
  Q_PROPERTY(QString currentName READ currentName NOTIFY contentChanged)
  Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
  Q_PROPERTY(bool wide READ wide NOTIFY widthChanged)
  Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)
  Q_PROPERTY(QString sheetId READ sheetId NOTIFY sheetChanged)
  Q_PROPERTY(QString sheetTitle READ sheetTitle NOTIFY sheetChanged)
  // Which lifecycle sheet shows: "addWallet", "phrase", or "" for any other; its wallet id text and
  // the add-wallet sheet's start step ("create", "importPhrase" or "").
  Q_PROPERTY(QString sheetCase READ sheetCase NOTIFY sheetChanged)
  Q_PROPERTY(QString sheetWallet READ sheetWallet NOTIFY sheetChanged)
  Q_PROPERTY(QString sheetStart READ sheetStart NOTIFY sheetChanged)
  // The activity sheet's feed row id; "" for any other sheet.
  Q_PROPERTY(QString sheetActivity READ sheetActivity NOTIFY sheetChanged)
  Q_PROPERTY(bool handingOver READ handingOver NOTIFY handingOverChanged)
  // The id of the wallet whose removal is being confirmed; empty for none.
  Q_PROPERTY(QString removing READ removingText NOTIFY removingChanged)
  Q_PROPERTY(QString removingName READ removingName NOTIFY removingChanged)
  // The main networks' logo names, in table order (the networks one phrase covers).
  Q_PROPERTY(QStringList mainnetLogos READ mainnetLogos CONSTANT)
  // Set by "fund-any": the funding sheet starts on any network.
  Q_PROPERTY(bool fundAnyChain READ fundAnyChain WRITE setFundAnyChain NOTIFY fundAnyChainChanged)

 public:
  using After = std::function<void(std::chrono::milliseconds delay, std::function<void()> job)>;
  static constexpr std::chrono::milliseconds handOver{380};
  static constexpr const char* all = "all";
  // The tabs of the all-wallets view, by their raw texts; each is also a request word.
  static const std::vector<std::string>& allTabs();

  // With no `after`, Qt's single-shot timers on this object's thread.
  explicit WalletsPageModel(QObject* parent = nullptr);
  WalletsPageModel(AppModel* model, WalletsViewModel* wallets, After after, QObject* parent = nullptr);
  ~WalletsPageModel() override;

  AppModel* model() const { return model_; }
  void setModel(AppModel* model);
  WalletsViewModel* wallets() const { return wallets_; }
  void setWallets(WalletsViewModel* wallets);

  const std::string& selected() const { return selected_; }
  void setSelected(std::string id);
  const std::string& allTab() const { return allTab_; }
  const std::optional<WalletSheet>& sheet() const { return sheet_; }
  bool handingOver() const { return pending_.has_value(); }
  const std::optional<std::string>& removing() const { return removing_; }
  bool fundAnyChain() const { return fundAnyChain_; }
  void setFundAnyChain(bool on);
  // `selected` unless "all"; else the first wallet's id; else none.
  std::optional<std::string> currentWallet() const;

  // Shows `next`, turning it into wallet creation when it needs a wallet and there is none, and a
  // receive into the funding sheet. With a sheet showing, closes it at once and shows `next` after
  // the hand-over; a newer open cancels a waiting one.
  void open(WalletSheet next);
  // A wallet row's menu: "Receive" shows that wallet's receive sheet itself (its address and code,
  // not the add-funds sheet a receive request opens), "Transfer to another wallet" the transfer
  // sheet starting from it.
  Q_INVOKABLE void openReceive(const QString& walletID);
  Q_INVOKABLE void openTransfer(const QString& walletID);
  // Reads the app model's request word once, clears it and acts on it; a word stored while another
  // route shows waits.
  Q_INVOKABLE void readRequest();
  // The page came on screen: the request first, then the single-wallet rule.
  Q_INVOKABLE void appeared();
  // The approval host closes the page's sheets: the slot empties and a waiting hand-over is dropped,
  // so no sheet comes up over the approval.
  Q_INVOKABLE void closeSheets();
  // The user closed the sheet, or it dismissed itself.
  Q_INVOKABLE void dismissSheet();
  // From the overview: show that wallet.
  Q_INVOKABLE void pick(const QString& walletID);
  // From the overview ("Back up words", "Recovery phrase"): that wallet's recovery phrase sheet.
  Q_INVOKABLE void openPhrase(const QString& walletID) { open(WalletSheet::phrase(walletID.toStdString())); }
  // From the picker and the wallet views: confirm the removal of that wallet (asks only).
  Q_INVOKABLE void askRemove(const QString& walletID);
  Q_INVOKABLE void cancelRemove();
  // From the picker's add row: wallet creation with that custody ("local" or "privy").
  Q_INVOKABLE void add(const QString& custody);
  // The no-wallet view's buttons: wallet creation with local custody at the step "create" or
  // "importPhrase".
  Q_INVOKABLE void startWallet(const QString& start);
  QStringList mainnetLogos() const;
  // A token sheet's action word for the token sheet showing now.
  Q_INVOKABLE void tokenAction(const QString& word);
  // A balance card's button for one wallet (its id text) or every wallet (""): "history",
  // "receive", "send", "swap", "bridge" or "quote"; any other word does nothing.
  Q_INVOKABLE void ask(const QString& word, const QString& walletID);
  // A token list's row: the group of that id among the wallet's (or every wallet's, "") holdings on
  // the list's network ("" for all); nothing when no such group is held any more.
  Q_INVOKABLE void openToken(const QString& walletID, const QString& chainID, const QString& groupID);
  // An activity row: its detail sheet.
  Q_INVOKABLE void openActivity(const QString& itemID);

  // Property adapters.
  QString selectedText() const { return QString::fromStdString(selected_); }
  void setSelectedText(const QString& id) { setSelected(id.toStdString()); }
  QString allTabText() const { return QString::fromStdString(allTab_); }
  void setAllTabText(const QString& tab);
  QString content() const;
  QString currentWalletText() const { return QString::fromStdString(currentWallet().value_or("")); }
  double width() const { return width_; }
  void setWidth(double width);
  bool wide() const { return width_ > 720; }
  bool sheetOpen() const { return sheet_.has_value(); }
  QString sheetId() const { return sheet_ ? QString::fromStdString(sheet_->id()) : QString(); }
  QString sheetTitle() const { return sheet_ ? QString::fromStdString(sheet_->title()) : QString(); }
  QString sheetCase() const;
  QString sheetWallet() const {
    return sheet_ ? QString::fromStdString(sheet_->wallet.value_or("")) : QString();
  }
  QString sheetStart() const;
  QString sheetActivity() const {
    return sheet_ && sheet_->kind == WalletSheet::Case::activity ? QString::fromStdString(sheet_->activityID)
                                                                 : QString();
  }
  QString removingText() const { return QString::fromStdString(removing_.value_or("")); }
  QString removingName() const;
  QString currentName() const;

 signals:
  void modelChanged();
  void walletsChanged();
  void selectedChanged();
  void allTabChanged();
  void contentChanged();
  void widthChanged();
  void sheetChanged();
  void handingOverChanged();
  void removingChanged();
  void fundAnyChainChanged();

 private:
  void setSheet(std::optional<WalletSheet> sheet);
  void setAllTab(std::string tab);
  void cancelPending();
  // open(), with a receive shown as the receive sheet when `ownReceive`, else as the add-funds sheet.
  void show(WalletSheet next, bool ownReceive);
  void walletListChanged();
  void repairSelection(const std::vector<std::string>& ids);
  void startSwap(bool bridge);
  void swapNow(bool bridge);
  bool hasWallet(const std::string& id) const;
  std::vector<std::string> walletIDs() const;

  QPointer<AppModel> model_;
  QPointer<WalletsViewModel> wallets_;
  QMetaObject::Connection requestWatch_, listWatch_, totalWatch_;
  After after_;
  std::string selected_ = all;
  std::optional<WalletSheet> sheet_;
  std::optional<std::string> removing_;
  std::string allTab_ = "tokens";
  double width_ = 900;
  bool fundAnyChain_ = false;
  std::vector<std::string> ids_;  // the wallet ids as last seen, for the repair
  // The waiting hand-over: its number (a newer open or a close makes it stale) and its sheet.
  unsigned long long handOverTicket_ = 0;
  std::optional<WalletSheet> pending_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// The toolbar wallet picker's own state: whether its menu shows, and the delayed removal ask.
class WalletPickerModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool open READ open WRITE setOpen NOTIFY openChanged)
  // The networks a wallet row names beside its address: every mainnet, since one recovery phrase
  // gives an address on each (logo names, in the chain table's order).
  Q_PROPERTY(QStringList rowLogos READ rowLogos CONSTANT)

 public:
  using After = WalletsPageModel::After;
  static constexpr std::chrono::milliseconds removeWait{350};

  explicit WalletPickerModel(QObject* parent = nullptr);
  explicit WalletPickerModel(After after, QObject* parent = nullptr);

  bool open() const { return open_; }
  void setOpen(bool open);
  Q_INVOKABLE void toggle() { setOpen(!open_); }
  // A row: the selection becomes that id ("all" or a wallet id), and the menu closes.
  Q_INVOKABLE void choose(const QString& id);
  // "Remove from this computer": closes the menu, then asks the page 0.35 s later (never cancelled).
  Q_INVOKABLE void remove(const QString& walletID);
  // The add row: closes the menu and asks the page at once.
  Q_INVOKABLE void add();

  // Texts of the menu: "0 wallets", "1 wallet", "3 wallets"; a row's value ("$—" without a total).
  static QString countLine(int wallets);
  static QString valueLine(const QVariant& usd);
  Q_INVOKABLE QString countText(int wallets) const { return countLine(wallets); }
  Q_INVOKABLE QString valueText(const QVariant& usd) const { return valueLine(usd); }
  static QStringList rowLogos();

 signals:
  void openChanged();
  void chosen(const QString& id);
  void removeAsked(const QString& walletID);
  void addAsked(const QString& custody);

 private:
  After after_;
  bool open_ = false;
};

}  // namespace brisel::app
