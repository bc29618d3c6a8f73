/*
 * Flattens a stored card into plain Qt values that QML can read. The card is visited once, and the
 * branch for its kind fills only the fields its view needs; the others keep their defaults.
 * Receipt and result cards share one helper, so their lines come out alike. Layout questions go to
 * CardKit, here for bar scales and ring shares and through CardRules for the views.
 */
#include "app/chat/CardValue.h"

#include "app/kit/CardKit.h"
#include "app/kit/Money.h"
#include "core/agent/Scenario.h"
#include "core/records/Card.h"

#include <type_traits>

namespace brisel::app {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// The names come from the enum's own table, so a tone's text is the name listed there. A tone
// missing from the table reads as "text".
QString toneText(core::Tone tone) {
  for (const auto& [value, name] : core::EnumNames<core::Tone>::names)
    if (value == tone) return QString::fromUtf8(name.data(), static_cast<int>(name.size()));
  return QStringLiteral("text");
}

// A row's first text and its last (one text is both; none gives two empty texts).
std::pair<QString, QString> ends(const std::vector<std::string>& row) {
  if (row.empty()) return {};
  return {q(row.front()), q(row.back())};
}

// Fills the receipt part of a card, for result cards with their statistics, allocation and note,
// and for plain receipts with those left empty.
void receipt(CardValue& out, const core::Receipt& value, const std::string& locale) {
  out.title = q(value.title);
  for (const auto& row : value.rows) {
    // Only the outer texts are used: a row of three shows its first and third, and a row of one
    // shows the same text on both sides.
    const auto [key, text] = ends(row);
    out.rows.append(QVariantMap{{"key", key}, {"value", text}});
  }
  for (const auto& row : value.stats) {
    const auto [label, text] = ends(row);
    out.stats.append(QVariantMap{{"label", label}, {"value", text}});
  }
  // The shares depend on all slices together, so the values are gathered first. `shares` is then
  // read by slice index and must hold one entry per slice in the same order.
  std::vector<double> values;
  for (const auto& slice : value.alloc) values.push_back(slice.value);
  const auto shares = CardKit::fractions(values);
  for (std::size_t i = 0; i < value.alloc.size(); ++i) {
    const auto& slice = value.alloc[i];
    out.alloc.append(QVariantMap{
        {"label", q(slice.label)},
        {"amount", q(Money::usd(slice.value, false, locale))},
        {"color", QStringLiteral("#%1").arg(CardKit::sliceRgb(slice.hex), 6, 16, QLatin1Char('0'))},
        {"fraction", shares[i]}});
  }
  // The flag keeps a note that is present but empty apart from no note at all; the string alone is
  // empty in both cases.
  out.hasNote = value.note.has_value();
  out.note = value.note ? q(*value.note) : QString();
}

}  // namespace

CardValue CardValue::from(const core::Card& card, const std::string& locale) {
  CardValue out;
  // The lambda is compiled once per kind, and `if constexpr` drops the branches that don't fit, so
  // each may use fields only its own kind has.
  card.visit([&](const auto& kind) {
    using Kind = std::decay_t<decltype(kind)>;
    // Set before the branches, so a card drawn as a notice still tells its real kind.
    out.kind = QString::fromUtf8(Kind::kind.data(), static_cast<int>(Kind::kind.size()));
    if constexpr (std::is_same_v<Kind, core::Card::Bars>) {
      out.view = out.kind;
      out.title = q(kind.title);
      std::vector<double> values;
      for (const auto& row : kind.rows) {
        values.push_back(row.value);
        out.bars.append(QVariantMap{{"label", q(row.label)},
                                    {"sub", row.sub ? q(*row.sub) : QString()},
                                    {"hasSub", row.sub.has_value()},
                                    {"display", q(row.display)},
                                    {"value", row.value},
                                    {"tone", toneText(row.tone)}});
      }
      // The scale comes from all the bars, so it waits until the loop has gathered every value.
      out.barScale = CardKit::barScale(values);
    } else if constexpr (std::is_same_v<Kind, core::Card::Receipt>) {
      out.view = out.kind;
      // A receipt card has no statistics, slices or note; the empty members let it go through the
      // same helper as a result.
      receipt(out, core::Receipt{kind.title, kind.rows, {}, {}, std::nullopt}, locale);
    } else if constexpr (std::is_same_v<Kind, core::Card::Result>) {
      out.view = out.kind;
      receipt(out, kind.value, locale);
    } else if constexpr (std::is_same_v<Kind, core::Card::Flow>) {
      out.view = out.kind;
      out.title = q(kind.title);
      for (const auto& step : kind.steps)
        out.steps.append(
            QVariantMap{{"title", q(step.title)}, {"detail", q(step.detail)}, {"isGuard", step.isGuard}});
    } else if constexpr (std::is_same_v<Kind, core::Card::Code> || std::is_same_v<Kind, core::Card::Memory>) {
      out.view = out.kind;
      out.text = q(kind.value);
    } else if constexpr (std::is_same_v<Kind, core::Card::BatchSend>) {
      out.view = out.kind;
      out.text = q(kind.value);  // the plan id; the view reads the plan from the batch store
    } else if constexpr (std::is_same_v<Kind, core::Card::Suggestions>) {
      out.view = out.kind;
      for (const auto& prompt : kind.value)
        out.prompts.append(QVariantMap{{"label", q(core::Scenario::label(prompt))}, {"prompt", q(prompt)}});
    } else {
      // Every kind without a branch above lands here, so a newly added kind shows as a notice
      // until it gets one.
      out.view = QStringLiteral("notice");
    }
  });
  return out;
}

int CardRules::gridColumns(double width) const { return CardKit::gridColumns(width); }
double CardRules::gridColumnWidth(double width) const { return CardKit::gridColumnWidth(width); }
double CardRules::barWidth(double track, double value, double scale, bool grown) const {
  return CardKit::barWidth(track, value, scale, grown);
}

namespace {
std::vector<double> widths(const QVariantList& list) {
  std::vector<double> out;
  out.reserve(static_cast<std::size_t>(list.size()));
  for (const auto& width : list) out.push_back(width.toDouble());
  return out;
}
}  // namespace

bool CardRules::flowAcross(const QVariantList& textWidths, double offered) const {
  return CardKit::flowAcross(widths(textWidths), offered);
}
double CardRules::flowAcrossWidth(const QVariantList& textWidths) const {
  return CardKit::flowAcrossWidth(widths(textWidths));
}

}  // namespace brisel::app
