#pragma once

#ifndef Q_MOC_RUN
#include "app/shell/Toasts.h"
#include "app/wallets/Holding.h"
#include "app/wallets/SavedAddress.h"
#include "app/wallets/WalletAccount.h"
#include "wallet/Chain.h"
#include "wallet/keys/SealedStore.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class ApprovalHost;
class Toasts;
class ToastCenter;
class WalletsPageModel;
class WalletsViewModel;

// The send sheet's state: one token from one of the user's wallets to one typed, pasted or saved
// address. It fills itself when the sheet opens (a prefilled send under a minute old, the page's
// request, or the largest holding once balances are known), checks the recipient against the
// network, the saved addresses, the user's own wallets and "Whitelist only", keeps the "Save an
// address" form, and ends in a review: prepared by the wallets view model and handed to the page's
// approval host. Nothing moves money here. Lives on the main thread; the form only binds to it.
//
// Turning "Whitelist only" off asks for the wallet password first (turning it on does not): the
// wallets view model asks on its own worker, and the switch stays on unless the owner check passes.
class SendSheetState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY changed)
  Q_PROPERTY(brisel::app::ApprovalHost* host READ host WRITE setHost NOTIFY changed)
  Q_PROPERTY(brisel::app::ToastCenter* toasts READ toastCenter WRITE setToasts NOTIFY changed)
  // The form's fields.
  Q_PROPERTY(QString fromID READ fromIDText WRITE setFromIDText NOTIFY changed)
  Q_PROPERTY(int chainIndex READ chainIndex WRITE setChainIndex NOTIFY changed)
  Q_PROPERTY(QString token READ tokenText WRITE setTokenText NOTIFY changed)
  Q_PROPERTY(QString address READ addressText WRITE setAddressText NOTIFY changed)
  Q_PROPERTY(QString amount READ amountText WRITE setAmountText NOTIFY changed)
  Q_PROPERTY(bool adding READ adding NOTIFY changed)
  Q_PROPERTY(QString newLabel READ newLabelText WRITE setNewLabelText NOTIFY changed)
  // "evm", "solana" or "vesk".
  Q_PROPERTY(QString newKind READ newKindText WRITE setNewKindText NOTIFY changed)
  Q_PROPERTY(QString newAddress READ newAddressText WRITE setNewAddressText NOTIFY changed)
  Q_PROPERTY(QString error READ errorText NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool autoPick READ autoPick NOTIFY changed)
  // What the form shows.
  Q_PROPERTY(QVariantList walletOptions READ walletOptions NOTIFY changed)  // [{id, title, symbol}]
  Q_PROPERTY(QString fromTitle READ fromTitle NOTIFY changed)
  Q_PROPERTY(QVariantList chainOptions READ chainOptions CONSTANT)  // [{title, logo}]
  Q_PROPERTY(QString chainTitle READ chainTitle NOTIFY changed)
  Q_PROPERTY(QString chainLogo READ chainLogo NOTIFY changed)
  Q_PROPERTY(QStringList tokenOptions READ tokenOptions NOTIFY changed)
  Q_PROPERTY(QString addressPlaceholder READ addressPlaceholder NOTIFY changed)
  Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY changed)
  Q_PROPERTY(QString statusSymbol READ statusSymbol NOTIFY changed)
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  // "red", "green", "amber" or "muted".
  Q_PROPERTY(QString statusTone READ statusTone NOTIFY changed)
  // [{label, address, subtitle, on, hold, logo}], the saved entries of the network's family.
  Q_PROPERTY(QVariantList savedRows READ savedRows NOTIFY changed)
  Q_PROPERTY(QString savedEmptyText READ savedEmptyText NOTIFY changed)
  Q_PROPERTY(bool whitelistOnly READ whitelistOnly NOTIFY changed)
  Q_PROPERTY(bool checkingOwner READ checkingOwner NOTIFY changed)
  Q_PROPERTY(QString availableText READ availableText NOTIFY changed)
  Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)  // [{label, on}]
  // The line under the amount: "locked", "shortfall", "error" or "" (nothing), and its text.
  Q_PROPERTY(QString lineKind READ lineKind NOTIFY changed)
  Q_PROPERTY(QString lineText READ lineText NOTIFY changed)
  Q_PROPERTY(bool canReview READ canReview NOTIFY changed)
  // The "Save an address" form.
  Q_PROPERTY(QString addError READ addError NOTIFY changed)
  Q_PROPERTY(QString addPlaceholder READ addPlaceholder NOTIFY changed)
  Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

 public:
  // The three texts the prefill's callback gets: the recipient as typed, the amount and the symbol.
  using OnSent = std::function<void(const std::string&, const std::string&, const std::string&)>;
  struct Status {
    std::string symbol, text, tone;
    friend bool operator==(const Status&, const Status&) = default;
  };
  struct Line {
    std::string kind, text;
    friend bool operator==(const Line&, const Line&) = default;
  };

  static constexpr double prefillWindow = 60;
  static constexpr std::size_t pasteLimit = 99;  // characters
  static constexpr const char* nothingToPaste = "Nothing to paste";
  static constexpr const char* holdToast = "This address unlocks 24 hours after it was saved";
  // The review's line for a saved address still on hold (Whitelist only off).
  static std::string holdLine(const std::string& label) {
    return label + " was saved less than 24 hours ago and is still on hold. Check the address before you "
                   "approve.";
  }
  static constexpr const char* checksumText =
      "The capital letters of this address don't match its checksum. A character may be mistyped: copy it "
      "again from where it came from.";
  static constexpr const char* ownerReason = "Turn off Whitelist only";
  static constexpr const char* ownerRefused = "Whitelist only stays on: the wallet password didn’t match.";
  static constexpr const char* ownerUnavailable =
      "Whitelist only stays on: the wallet password can’t be checked right now.";

  explicit SendSheetState(QObject* parent = nullptr);
  ~SendSheetState() override;

  WalletsViewModel* wallets() const { return vm_; }
  void setWallets(WalletsViewModel* vm);
  ApprovalHost* host() const;
  void setHost(ApprovalHost* host);
  ToastCenter* toastCenter() const;
  void setToasts(ToastCenter* toasts);
  // Where the toasts go for a state made without a toast center.
  void setToastSink(Toasts* toasts) { sink_ = toasts; }

  // Opening: the wallet to send from, and an optional network and asset to start on.
  void start(const std::optional<std::string>& from, const std::optional<wallet::Chain>& chain,
             const std::optional<std::string>& token);
  // Opening from the page's sheet request (its wallet, network and token).
  // `page` is the Wallets page's state (WalletsPageModel).
  Q_INVOKABLE void startFrom(QObject* page);

  // The largest usable holding of a wallet (none: all wallets), by dollar value, then amount.
  static std::optional<Holding> biggest(const WalletsViewModel& vm, const std::optional<std::string>& wallet);

  // Fields.
  const std::string& fromID() const { return fromID_; }
  void setFromID(std::string id);
  const wallet::Chain& chain() const { return chain_; }
  void setChain(const wallet::Chain& chain);
  const std::string& token() const { return token_; }
  void setToken(std::string token);
  const std::string& address() const { return address_; }
  void setAddress(std::string address);
  const std::string& amount() const { return amount_; }
  void setAmount(std::string amount);
  bool adding() const { return adding_; }
  const std::optional<std::string>& error() const { return error_; }
  bool busy() const { return busy_; }
  bool autoPick() const { return autoPick_; }
  wallet::ChainKind newKind() const { return newKind_; }
  void setNewKind(wallet::ChainKind kind);
  const std::string& newLabel() const { return newLabel_; }
  void setNewLabel(std::string label);
  const std::string& newAddress() const { return newAddress_; }
  void setNewAddress(std::string address);
  const OnSent& onSent() const { return onSent_; }

  // Derived.
  std::optional<WalletAccount> wallet() const;
  std::optional<Holding> held() const;
  // Whether a read of the selected wallet's balance on the selected network has answered.
  bool heldKnown() const;
  double value() const;
  bool kindMismatch() const;
  bool wrongNet() const;
  bool blocked() const;
  bool canReview() const;
  std::optional<Status> status() const;  // none while the address is empty
  Line line() const;
  // The decimal places of the chosen asset (none for one the chain doesn't list), and the sentence for
  // an amount typed with more of them; such an amount can't be reviewed.
  std::optional<int> decimals() const;
  std::optional<std::string> extraDecimals() const;
  std::vector<SavedAddress> visibleSaved() const;
  std::string addErrorLine() const;

  // Operations.
  Q_INVOKABLE void paste(const QString& pasteboard);
  void pick(const SavedAddress& saved);
  Q_INVOKABLE void pick(int savedRow);
  Q_INVOKABLE void tapChip(const QString& label);
  Q_INVOKABLE void review();
  Q_INVOKABLE void openAdd();
  Q_INVOKABLE void back();
  Q_INVOKABLE void save();
  Q_INVOKABLE void removeSaved(int savedRow);
  // The switch's tap: on at once, off only after the owner check.
  Q_INVOKABLE void requestWhitelistOnly(bool on);

  // Property adapters.
  QString fromIDText() const { return QString::fromStdString(fromID_); }
  void setFromIDText(const QString& id) { setFromID(id.toStdString()); }
  int chainIndex() const;
  void setChainIndex(int index);
  QString tokenText() const { return QString::fromStdString(token_); }
  void setTokenText(const QString& token) { setToken(token.toStdString()); }
  QString addressText() const { return QString::fromStdString(address_); }
  void setAddressText(const QString& address) { setAddress(address.toStdString()); }
  QString amountText() const { return QString::fromStdString(amount_); }
  void setAmountText(const QString& amount) { setAmount(amount.toStdString()); }
  QString newLabelText() const { return QString::fromStdString(newLabel_); }
  void setNewLabelText(const QString& label) { setNewLabel(label.toStdString()); }
  QString newKindText() const;
  void setNewKindText(const QString& kind);
  QString newAddressText() const { return QString::fromStdString(newAddress_); }
  void setNewAddressText(const QString& address) { setNewAddress(address.toStdString()); }
  QString errorText() const { return QString::fromStdString(error_.value_or("")); }
  QVariantList walletOptions() const;
  QString fromTitle() const;
  QVariantList chainOptions() const;
  QString chainTitle() const { return QString::fromStdString(chain_.name); }
  QString chainLogo() const { return QString::fromStdString(chain_.logo); }
  QStringList tokenOptions() const;
  QString addressPlaceholder() const;
  bool hasStatus() const { return !address_.empty(); }
  QString statusSymbol() const;
  QString statusText() const;
  QString statusTone() const;
  QVariantList savedRows() const;
  QString savedEmptyText() const;
  bool whitelistOnly() const;
  bool checkingOwner() const { return checkingOwner_; }
  QString availableText() const;
  QVariantList chips() const;
  QString lineKind() const { return QString::fromStdString(line().kind); }
  QString lineText() const { return QString::fromStdString(line().text); }
  QString addError() const { return QString::fromStdString(addErrorLine()); }
  QString addPlaceholder() const;
  bool canSave() const;

 signals:
  void changed();

 private:
  void toast(const std::string& text, std::optional<Toasts::Kind> kind = std::nullopt);
  void setError(std::optional<std::string> error);
  void setBusy(bool busy);
  void holdingsMaybeChanged();
  std::size_t holdingCount() const;
  void ownerAnswered(wallet::OwnerCheck check);

  QPointer<WalletsViewModel> vm_;
  QPointer<ApprovalHost> host_;
  QPointer<ToastCenter> toastCenter_;
  Toasts* sink_ = nullptr;
  std::vector<QMetaObject::Connection> watches_;

  std::string fromID_;
  wallet::Chain chain_ = wallet::Chain::defaultSend();
  std::string token_ = wallet::Chain::defaultSend().nativeSymbol;
  std::string address_;
  std::string amount_;
  bool adding_ = false;
  std::optional<std::string> error_;
  bool busy_ = false;
  bool autoPick_ = false;
  std::string newLabel_;
  wallet::ChainKind newKind_ = wallet::ChainKind::evm;
  std::string newAddress_;
  OnSent onSent_;
  std::optional<std::string> pays_;
  std::function<bool(const std::string&, const std::string&, const std::string&)> paysIf_;
  bool checkingOwner_ = false;
  std::size_t lastHoldings_ = 0;  // the sending wallet's holdings as last counted

  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace brisel::app
