#pragma once

#ifndef Q_MOC_RUN
#include "core/records/CardFwd.h"
#endif

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// One card of a reply as the card views read it: the record's fields, already in the shapes the
// views draw (receipt lines as key and value, slice colours and ring shares, chip labels), so a view
// reads fields and never the stored form. `view` names the view that draws the card: the kind of a
// live card that has a view ("bars", "receipt", "result", "flow", "code", "memory",
// "suggestions"), "notice" for the eighteen sample kinds, and "" for a live kind still without one.
class CardValue {
  Q_GADGET
  QML_VALUE_TYPE(cardValue)
  Q_PROPERTY(QString kind MEMBER kind CONSTANT)
  Q_PROPERTY(QString view MEMBER view CONSTANT)
  Q_PROPERTY(QString title MEMBER title CONSTANT)
  // The one text of a code, memory or batch-send card.
  Q_PROPERTY(QString text MEMBER text CONSTANT)
  Q_PROPERTY(QString note MEMBER note CONSTANT)
  Q_PROPERTY(bool hasNote MEMBER hasNote CONSTANT)
  // Bars: [{label, sub, hasSub, display, value, tone}], and the value that fills a whole track.
  Q_PROPERTY(QVariantList bars MEMBER bars CONSTANT)
  Q_PROPERTY(double barScale MEMBER barScale CONSTANT)
  // Receipt lines: [{key, value}] (the row's first and last text).
  Q_PROPERTY(QVariantList rows MEMBER rows CONSTANT)
  // Statistics: [{label, value}].
  Q_PROPERTY(QVariantList stats MEMBER stats CONSTANT)
  // Allocation: [{label, amount, color: "#rrggbb", fraction}].
  Q_PROPERTY(QVariantList alloc MEMBER alloc CONSTANT)
  // Flow steps: [{title, detail, isGuard}].
  Q_PROPERTY(QVariantList steps MEMBER steps CONSTANT)
  // Suggestions: [{label, prompt}].
  Q_PROPERTY(QVariantList prompts MEMBER prompts CONSTANT)

 public:
  CardValue() = default;
  // `locale` sets the legend's dollar grouping (the user's, userLocale(), when empty).
  static CardValue from(const core::Card& card, const std::string& locale = {});

  QString kind, view, title, text, note;
  bool hasNote = false;
  QVariantList bars;
  double barScale = 1;
  QVariantList rows, stats, alloc, steps, prompts;

  bool operator==(const CardValue&) const = default;
};

// The card kit's measuring rules (CardKit) for the views.
class CardRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  Q_INVOKABLE int gridColumns(double width) const;
  Q_INVOKABLE double gridColumnWidth(double width) const;
  Q_INVOKABLE double barWidth(double track, double value, double scale, bool grown) const;
  // Whether a flow card's steps, whose wider texts are `textWidths` wide, go side by side.
  Q_INVOKABLE bool flowAcross(const QVariantList& textWidths, double offered) const;
  Q_INVOKABLE double flowAcrossWidth(const QVariantList& textWidths) const;
};

}  // namespace brisel::app
