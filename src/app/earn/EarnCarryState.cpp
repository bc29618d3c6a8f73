/*
 * Converts the feed's map of perps into typed records, has the carry rules choose and word the
 * rows, and puts the result in a list model the view keeps for its whole life. New perps or a
 * change of form rebuild the rows before their signals go out, so a handler finds the list up to
 * date. The status is worked out on each read from the perps and their state, with a signal of its
 * own.
 */
#include "app/earn/EarnCarryState.h"

#include "app/earn/EarnTabRules.h"
#include "app/kit/RecordListModel.h"
#include "app/kit/UserLocale.h"

#include <limits>

namespace brisel::app {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString qt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A number the feed describes, or NaN for anything else (which then fails the volume floor).
double number(const QVariant& value) {
  bool ok = false;
  const double out = value.toDouble(&ok);
  return ok ? out : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

// These role names must match the keys rebuild() fills in for each row.
EarnCarryState::EarnCarryState(QObject* parent)
    : QObject(parent),
      rows_(std::make_unique<RecordListModel>(
          std::vector<QByteArray>{"coin", "symbol", "logo", "title", "detail", "rate", "question"})) {}

// Defined here, where RecordListModel is a complete type; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
EarnCarryState::~EarnCarryState() = default;

QObject* EarnCarryState::rows() const { return rows_.get(); }

void EarnCarryState::setPerps(const QVariantMap& perps) {
  if (perps_ == perps) return;
  // Taken before the assignment. The status and the source note depend only on whether perps
  // exist, so a plain price update, from one non-empty map to another, doesn't emit changed.
  const bool hadPerps = !perps_.isEmpty();
  perps_ = perps;
  rebuild();
  emit perpsChanged();
  if (hadPerps != !perps_.isEmpty()) emit changed();
}

// No rebuild here: the rows don't use the state, only the status does.
void EarnCarryState::setPerpState(const QString& state) {
  if (perpState_ == state) return;
  perpState_ = state;
  emit perpStateChanged();
  emit changed();
}

void EarnCarryState::setCompact(bool compact) {
  if (compact_ == compact) return;
  compact_ = compact;
  rebuild();
  emit compactChanged();
}

void EarnCarryState::rebuild() {
  std::vector<wallet::TradeData::Perp> perps;
  perps.reserve(static_cast<std::size_t>(perps_.size()));
  for (auto it = perps_.cbegin(); it != perps_.cend(); ++it) {
    const QVariantMap value = it.value().toMap();
    wallet::TradeData::Perp perp;
    // An entry without its own "coin" takes the map key as its coin.
    perp.coin = (value.contains("coin") ? value.value("coin").toString() : it.key()).toStdString();
    perp.funding = number(value.value("funding"));
    perp.vol = number(value.value("vol"));
    perps.push_back(std::move(perp));
  }
  // Read on every rebuild, so a changed locale shows up with the next one.
  const std::string locale = userLocale();
  std::vector<RecordListModel::Row> rows;
  for (const auto& row : EarnCarry::rows(perps, compact_, locale)) {
    rows.push_back({qt(row.coin),
                    {{"coin", qt(row.coin)},
                     {"symbol", qt(row.symbol)},
                     {"logo", row.logo ? qt(*row.logo) : QString()},
                     {"title", qt(row.title)},
                     {"detail", qt(row.detail)},
                     {"rate", qt(row.rate)},
                     {"question", qt(row.question)}}});
  }
  rows_->setRows(std::move(rows));
}

QString EarnCarryState::status() const {
  // Perps in hand outrank the state: a "failed" state with a non-empty map gives no status. With
  // an empty map, any word other than "failed" counts as loading.
  if (!perps_.isEmpty()) return {};
  return perpState_ == "failed" ? "failed" : "loading";
}

QString EarnCarryState::statusText() const {
  const QString kind = status();
  if (kind == "failed") return qt(EarnCarry::failedText);
  if (kind == "loading") return qt(EarnCarry::loadingText);
  return {};
}

QString EarnCarryState::explainer() const { return qt(EarnCarry::explainer); }
QString EarnCarryState::source() const { return qt(EarnCarry::sourceText); }
QString EarnCarryState::rateCaption() const { return qt(EarnCarry::rateCaption); }

}  // namespace brisel::app
