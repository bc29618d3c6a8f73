/*
 * Splits the chips into lines by measuring their names with the two label items and letting
 * PayFlowLayout place the resulting widths. The setters, the model's rowsSet and a font change all
 * end in relayout(), which works out the lines afresh. Between classBegin() and
 * componentComplete() relayout() returns at once, so that QML's first settings cost one layout
 * together.
 */
#include "ui/PayChipRows.h"

#include "app/kit/PayFlowLayout.h"

#include <optional>

namespace brisel::ui {

namespace {

constexpr double kChipHeight = 28;

}  // namespace

PayChipRows::PayChipRows(QObject* parent)
    : QObject(parent), rows_(std::make_unique<app::RecordListModel>(std::vector<QByteArray>{"chips"})) {
  connect(rows_.get(), &app::RecordListModel::countChanged, this, &PayChipRows::countChanged);
}

void PayChipRows::componentComplete() {
  building_ = false;
  relayout();
}

// An object of another type counts as null, which leaves no lines.
void PayChipRows::setChips(QObject* chips) {
  auto* model = qobject_cast<app::RecordListModel*>(chips);
  if (model == chips_) return;
  if (chips_) disconnect(chips_, nullptr, this, nullptr);
  chips_ = model;
  if (chips_) connect(chips_, &app::RecordListModel::rowsSet, this, &PayChipRows::relayout);
  emit chipsChanged();
  relayout();
}

void PayChipRows::setLabel(QQuickItem* label) { setLabelOf(label_, label, false); }

void PayChipRows::setOnLabel(QQuickItem* label) { setLabelOf(onLabel_, label, true); }

void PayChipRows::setLabelOf(QPointer<QQuickItem>& slot, QQuickItem* label, bool on) {
  if (label == slot) return;
  if (slot) disconnect(slot, nullptr, this, nullptr);
  slot = label;
  if (slot) connect(slot, &QQuickItem::implicitWidthChanged, this, &PayChipRows::fontChanged);
  // The new label may have another font, so its widths are read again; the other label's stay
  // valid.
  widths_[on ? 1 : 0].clear();
  emit labelChanged();
  relayout();
}

void PayChipRows::setWidth(double width) { setLength(width_, width); }
void PayChipRows::setExtra(double extra) { setLength(extra_, extra); }
void PayChipRows::setGap(double gap) { setLength(gap_, gap); }
void PayChipRows::setSpacing(double spacing) { setLength(spacing_, spacing); }

void PayChipRows::setLength(double& field, double value) {
  if (value == field) return;
  field = value;
  emit layoutChanged();
  relayout();
}

void PayChipRows::fontChanged() {
  // The labels' own texts changing while they measure is no change of font.
  if (measuring_) return;
  widths_[0].clear();
  widths_[1].clear();
  relayout();
}

// Writes the name into the label and reads the implicit width back, unless the width is already
// known. Without a label the 0 is not stored, so the name is still measured once a label is set.
double PayChipRows::labelWidth(const QString& name, bool on) {
  auto& known = widths_[on ? 1 : 0];
  if (const auto found = known.constFind(name); found != known.cend()) return *found;
  QQuickItem* label = on ? onLabel_.data() : label_.data();
  if (!label) return 0;
  measuring_ = true;
  label->setProperty("text", name);
  const double width = label->implicitWidth();
  measuring_ = false;
  known.insert(name, width);
  return width;
}

// With extra 20, gap 6 and a name 30 wide the chip is 56; without a name it is 20, as the gap goes
// too.
double PayChipRows::chipWidth(const QString& name, bool on) {
  return name.isEmpty() ? extra_ : extra_ + gap_ + labelWidth(name, on);
}

void PayChipRows::relayout() {
  if (building_) return;
  std::vector<app::RecordListModel::Row> rows;
  if (chips_ && label_ && onLabel_) {
    const auto& chips = chips_->rows();
    std::vector<app::PayFlowLayout::Size> sizes;
    sizes.reserve(chips.size());
    for (const auto& chip : chips)
      sizes.push_back({chipWidth(chip.values.value("name").toString(), chip.values.value("on").toBool()),
                       kChipHeight});
    const auto placed = app::PayFlowLayout::layout(sizes, width_, spacing_, 0);
    QVariantList line;
    const auto close = [&] {
      rows.push_back({QString::number(rows.size()), {{"chips", line}}});
      line.clear();
    };
    for (std::size_t i = 0; i < chips.size(); ++i) {
      // A chip placed at x 0 opens a new line: at width 100 and spacing 6, three chips of 40 land
      // at 0, 46 and 0, which gives lines of two and one.
      if (i > 0 && placed.positions[i].x == 0) close();
      line.push_back(QVariantMap{{"name", chips[i].values.value("name")}, {"on", chips[i].values.value("on")}});
    }
    // No chip follows the last line to close it; an empty model gives no line at all.
    if (!line.isEmpty()) close();
  }
  rows_->setRows(std::move(rows));
}

}  // namespace brisel::ui
