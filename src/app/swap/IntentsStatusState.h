#pragma once

#ifndef Q_MOC_RUN
#include "wallet/intents/IntentsSwapState.h"
#include "wallet/intents/TrackedSwap.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class IntentsActivity;
class ToastCenter;

// The status sheet of one VESK Intents swap, by its deposit address: the headline of its status, the
// progress steps, the detail lines, the last error, the explorer page and the two buttons of its
// foot. Everything follows the tracker as its answers arrive; the state keeps nothing of its own.
// Made by the sheet; while `active` the swap is followed.
class IntentsStatusState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::IntentsActivity* activity READ activity WRITE setActivity NOTIFY changed)
  Q_PROPERTY(brisel::app::ToastCenter* toasts READ toasts WRITE setToasts NOTIFY changed)
  Q_PROPERTY(QString depositAddress READ depositAddressText WRITE setDepositAddressText NOTIFY changed)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)
  Q_PROPERTY(QString title READ titleText NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitleText NOTIFY changed)
  // IntentsTimeline::variant of the swap.
  Q_PROPERTY(QVariantMap timeline READ timeline NOTIFY changed)
  // [label, value] pairs.
  Q_PROPERTY(QVariantList lines READ lineList NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(QString explorer READ explorerText NOTIFY changed)
  Q_PROPERTY(bool pending READ pending NOTIFY changed)
  Q_PROPERTY(QString pendingNote READ pendingNoteText CONSTANT)
  Q_PROPERTY(QString primaryText READ primaryText NOTIFY changed)
  Q_PROPERTY(QString secondaryText READ secondaryText NOTIFY changed)

 public:
  static constexpr const char* pendingNote =
      "Drovo hasn't seen a deposit to this address yet. An unused address expires on its own. If you "
      "already sent funds, they still swap and arrive.";
  static constexpr const char* hiddenWaitingToast =
      "Hidden. If you already sent funds, they still arrive and show in Activity.";
  static constexpr const char* hiddenGoingToast = "Hidden. It keeps going and stays in Activity.";
  static constexpr const char* removedToast = "Removed";

  explicit IntentsStatusState(QObject* parent = nullptr);

  IntentsActivity* activity() const { return activity_; }
  void setActivity(IntentsActivity* activity);
  ToastCenter* toasts() const { return toasts_; }
  void setToasts(ToastCenter* toasts);
  const std::string& depositAddress() const { return address_; }
  void setDepositAddress(std::string address);
  bool active() const { return active_; }
  void setActive(bool active);

  std::optional<wallet::TrackedSwap> swap() const;
  std::optional<wallet::IntentsSwapState> state() const;
  wallet::IntentsStatus status() const;
  // The detail lines of the swap with `state`.
  std::vector<std::pair<std::string, std::string>> lines(
      const std::optional<wallet::IntentsSwapState>& state) const;

  QString depositAddressText() const { return QString::fromStdString(address_); }
  void setDepositAddressText(const QString& address) { setDepositAddress(address.toStdString()); }
  QString titleText() const;
  QString subtitleText() const;
  QVariantMap timeline() const;
  QVariantList lineList() const;
  QString errorText() const;
  QString explorerText() const;
  bool pending() const;
  QString pendingNoteText() const { return QString::fromUtf8(pendingNote); }
  QString primaryText() const;
  QString secondaryText() const;

  // The first button of the foot: hides a swap still going, removes a finished one, then closes the
  // sheet and says what became of it.
  Q_INVOKABLE void primary();
  // Closes the sheet (the tracker's focus goes).
  Q_INVOKABLE void dismiss();

 signals:
  void changed();
  // The sheet is to go.
  void dismissed();

 private:
  void follow();

  QPointer<IntentsActivity> activity_;
  QPointer<ToastCenter> toasts_;
  std::string address_;
  bool active_ = false;
};

}  // namespace brisel::app
