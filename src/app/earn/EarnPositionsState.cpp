/*
 * Lists the wallets' Aave deposits and starts withdrawals from them. The first read waits until
 * the page is active and has its earn model; later ones follow changes of the wallets and
 * approvals made elsewhere. Reads may overlap, so they are numbered and an answer older than the
 * one shown is dropped. An applied answer replaces positions, failed chains and refusals together
 * and rebuilds the row model. A withdrawal goes to the approval host as a card, and once it is
 * through, the positions are read again before the balances.
 */
#include "app/earn/EarnPositionsState.h"

#include "app/appmodel/AppModel.h"
#include "app/earn/EarnTabRules.h"
#include "app/earn/EarnViewModel.h"
#include "app/kit/ApprovalHost.h"
#include "app/kit/FailureText.h"
#include "app/kit/RecordListModel.h"
#include "app/kit/TradeFormat.h"
#include "app/stores/HyperliquidStore.h"
#include "app/wallets/AaveWithdrawal.h"
#include "app/wallets/WalletsViewModel.h"
#include "platform/Text.h"
#include "wallet/market/TradeData.h"

#include <algorithm>
#include <cmath>

namespace brisel::app {

namespace {

QString qt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::vector<std::string> idsOf(const WalletsViewModel* wallets) {
  std::vector<std::string> out;
  if (!wallets) return out;
  for (const auto& account : wallets->wallets()) out.push_back(account.id());
  return out;
}

}  // namespace

// These role names must match the keys rebuild() writes into each row.
EarnPositionsState::EarnPositionsState(QObject* parent)
    : QObject(parent),
      rows_(std::make_unique<RecordListModel>(std::vector<QByteArray>{
          "id", "title", "place", "amount", "rate", "rateKnown", "symbol", "logo"})) {}

EarnPositionsState::~EarnPositionsState() = default;

QObject* EarnPositionsState::rows() const { return rows_.get(); }

void EarnPositionsState::setEarn(EarnViewModel* earn) {
  if (earn_ == earn) return;
  // The handlers hang on three objects reached through the old earn model, so they are released
  // before the pointer changes and the way to them is lost.
  if (earn_) {
    if (auto* wallets = earn_->wallets()) disconnect(wallets, nullptr, this, nullptr);
    if (auto* model = earn_->model()) disconnect(model, nullptr, this, nullptr);
    if (auto* account = earn_->hyperliquid()) disconnect(account, nullptr, this, nullptr);
  }
  earn_ = earn;
  if (earn_) {
    if (auto* wallets = earn_->wallets()) {
      connect(wallets, &WalletsViewModel::walletsChanged, this, &EarnPositionsState::walletsChanged);
      connect(wallets, &WalletsViewModel::loadedChanged, this, &EarnPositionsState::walletsChanged);
    }
    // The account's value from a read that has since failed is marked.
    if (auto* account = earn_->hyperliquid())
      connect(account, &HyperliquidStore::accountStaleChanged, this,
              &EarnPositionsState::accountValueChanged);
    // An approval carried out anywhere in the window may have moved a deposit.
    if (auto* model = earn_->model())
      connect(model, &AppModel::approvalCountChanged, this, [this] { load(); });
  }
  emit earnChanged();
  // The earn model and the active flag may arrive in either order, so both setters try to start
  // and the second one succeeds.
  start();
}

void EarnPositionsState::setHost(ApprovalHost* host) {
  if (host_ == host) return;
  host_ = host;
  emit hostChanged();
}

void EarnPositionsState::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  emit activeChanged();
  start();
}

void EarnPositionsState::setAccountValue(const QVariant& value) {
  if (accountValue_ == value) return;
  accountValue_ = value;
  emit accountValueChanged();
}

void EarnPositionsState::start() {
  if (started_ || !active_ || !earn_) return;
  started_ = true;
  // Remembered before the load, so walletsChanged can tell a real change of the list from a
  // repeated signal.
  walletIDs_ = idsOf(earn_->wallets());
  // The Hyperliquid account is loaded once the position read has ended, or at once when there is
  // nothing to read yet.
  load([this, life = std::weak_ptr<int>(life_)] {
    if (life.expired() || !earn_) return;
    if (auto* account = earn_->hyperliquid()) account->load();
  });
}

void EarnPositionsState::walletsChanged() {
  rebuild();  // the place lines name the wallets while there are two or more
  if (!started_) return;
  auto ids = idsOf(earn_ ? earn_->wallets() : nullptr);
  // True when the wallet list has loaded but no answer has been applied. It covers a start that
  // came before the list: the ids may be equal, both empty for instance, and the read is still
  // due.
  const bool first = earn_ && earn_->wallets() && earn_->wallets()->loaded() && !loaded_;
  // A renamed wallet keeps its id, so it only redraws the rows above and causes no new read.
  if (ids == walletIDs_ && !first) return;
  walletIDs_ = std::move(ids);
  load([this, life = std::weak_ptr<int>(life_)] {
    if (life.expired() || !earn_) return;
    if (auto* account = earn_->hyperliquid()) account->load();
  });
}

// Runs then on each path that ends while this state lives, including those that read nothing;
// callers chain their next step on it. If the state is destroyed during the read, then is not run.
void EarnPositionsState::load(std::function<void()> then) {
  auto* wallets = earn_ ? earn_->wallets() : nullptr;
  const std::uint64_t read = ++begun_;
  // Until the wallet list has loaded once there is nothing to read for yet.
  if (!wallets || !wallets->loaded()) {
    emit changed();
    if (then) then();
    return;
  }
  // Shared by the empty case and the real read. Example: reads 1 and 2 are under way and 2 answers
  // first, so applied_ is 2; when 1 arrives, 1 > 2 fails and its positions are dropped, though
  // finished_ still counts it.
  const auto apply = [this, read](wallet::AavePositions answer) {
    ++finished_;
    // An answer older than the one shown is dropped: the newest read begun wins.
    if (read > applied_) {
      applied_ = read;
      positions_ = std::move(answer.positions);
      failed_ = std::move(answer.failed);
      // Rebuilt with each applied answer, so a reason from an earlier read can't outlive the
      // failure it explained. Chains that failed without a refusal add nothing.
      refusals_.clear();
      for (const auto& chain : failed_)
        if (auto refusal = earn_ ? earn_->refusal(chain) : std::nullopt) refusals_.push_back(std::move(*refusal));
      loaded_ = true;
      rebuild();
    }
    emit changed();
  };
  // With no wallets the empty answer is applied on the spot. It has the highest number, so a read
  // still running for removed wallets can't bring their rows back.
  if (wallets->wallets().empty()) {
    apply({});
    if (then) then();
    return;
  }
  std::vector<wallet::WalletRecord> records;
  for (const auto& account : wallets->wallets()) records.push_back(account.record);
  // Signalled before the read is handed over, while begun_ is already ahead of finished_.
  emit changed();
  earn_->positions(std::move(records), [life = std::weak_ptr<int>(life_), apply,
                                        then = std::move(then)](wallet::AavePositions answer) {
    // Must precede apply, which writes through the captured this.
    if (life.expired()) return;
    apply(std::move(answer));
    if (then) then();
  });
}

void EarnPositionsState::rebuild() {
  // Gives the reference below a lasting empty list to bind to when there are no wallets.
  static const std::vector<WalletAccount> none;
  const auto* wallets = earn_ ? earn_->wallets() : nullptr;
  const auto& accounts = wallets ? wallets->wallets() : none;
  std::vector<RecordListModel::Row> rows;
  rows.reserve(positions_.size());
  const auto& logos = wallet::TradeData::tokenLogos;
  for (const auto& position : positions_) {
    // The logo list is searched in upper case, while the row keeps the symbol as the token spells
    // it. A symbol not listed gets an empty logo.
    const std::string upper = platform::asciiUppercased(position.token.symbol);
    const bool logo = std::find(logos.begin(), logos.end(), upper) != logos.end();
    rows.push_back({qt(position.id()),
                    {{"id", qt(position.id())},
                     {"title", qt(EarnPositionTexts::title(position))},
                     {"place", qt(EarnPositionTexts::place(position, accounts))},
                     {"amount", qt(EarnPositionTexts::amount(position))},
                     {"rate", qt(EarnPositionTexts::rate(position))},
                     {"rateKnown", position.supplyAPY.has_value() && std::isfinite(*position.supplyAPY)},
                     {"symbol", qt(position.token.symbol)},
                     {"logo", logo ? qt(position.token.symbol) : QString()}}});
  }
  rows_->setRows(std::move(rows));
}

// The order matters: an empty wallet list is reported even before any answer is in. An empty
// result means the rows may show, and that includes no positions with some chains failed, since
// "nothing" would then claim too much.
QString EarnPositionsState::block() const {
  const auto* wallets = earn_ ? earn_->wallets() : nullptr;
  if (wallets && wallets->loaded() && wallets->wallets().empty()) return "noWallet";
  if (!loaded_) return "reading";
  if (positions_.empty() && failed_.empty()) return "nothing";
  return {};
}

QString EarnPositionsState::unreachable() const {
  return loaded_ ? qt(EarnPositionTexts::unreachable(failed_, refusals_)) : QString();
}

QString EarnPositionsState::hyperliquidValue() const {
  bool ok = false;
  const double value = accountValue_.toDouble(&ok);
  // The comparison is written as a negation so that NaN is refused along with zero and negatives.
  // Text that isn't a number gives an empty string too.
  if (accountValue_.isNull() || !ok || !(value > 0) || !std::isfinite(value)) return {};
  return "$" + qt(tradeGrouped(value, 2));
}

QString EarnPositionsState::accountLabel() const {
  const auto* account = earn_ ? earn_->hyperliquid() : nullptr;
  return qt(EarnPositionTexts::accountValue) +
         (account && account->accountStale() ? QStringLiteral(", not updating") : QString());
}

QVariantMap EarnPositionsState::texts() const {
  namespace T = EarnPositionTexts;
  return {{"noWalletTitle", qt(T::noWalletTitle)}, {"noWalletNote", qt(T::noWalletNote)},
          {"reading", qt(T::readingText)},         {"nothingTitle", qt(T::nothingTitle)},
          {"nothingNote", qt(T::nothingNote)},     {"source", qt(T::sourceText)},
          {"accountValue", qt(T::accountValue)},   {"noFunds", qt(T::noFunds)}};
}

void EarnPositionsState::withdraw(const QString& id) {
  const std::string key = id.toStdString();
  const auto position = std::find_if(positions_.begin(), positions_.end(),
                                     [&](const wallet::AavePosition& p) { return p.id() == key; });
  // The row may have gone with a newer read since it was drawn; the tap then does nothing.
  if (position == positions_.end() || !earn_) return;
  const auto* withdrawal = earn_->withdrawal();
  if (!withdrawal) return setError("The wallet couldn't be opened.");
  core::Approval review;
  // Building the card can throw; the failure becomes the page's error and the host is not asked.
  try {
    review = withdrawal->approval(*position, std::nullopt, std::nullopt);
  } catch (const std::exception& error) {
    return setError(QString::fromStdString(failureText(error, "earn")));
  }
  if (!host_) return;
  // After the approval went through: the rows, then the wallets' balances, follow the withdrawal.
  host_->ask(std::move(review), [self = QPointer<EarnPositionsState>(this)] {
    if (!self) return;
    // The state can go away during the approval and again during the read, so self is tested in
    // both callbacks.
    self->load([self] {
      if (self && self->earn_ && self->earn_->wallets()) self->earn_->wallets()->refresh();
    });
  });
}

void EarnPositionsState::openHyperliquid() {
  if (auto* model = earn_ ? earn_->model() : nullptr) model->open(Route::trade, "positions");
}

// The same sentence twice in a row raises no second signal.
void EarnPositionsState::setError(const QString& error) {
  if (error_ == error) return;
  error_ = error;
  emit errorChanged();
}

}  // namespace brisel::app
