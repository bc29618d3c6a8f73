#pragma once

#ifndef Q_MOC_RUN
#include "app/home/HomeMarkets.h"
#endif

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// What the markets card's looks draw, worked out from a set of perps: per coin its texts, colour
// and the looks' measures, the mood with its sentence, text and mood-bar segments, and the
// headline's runs. The card's state keeps one over the market feed; a picture of a look can make one
// over perps of its own ({"BTC": {px, prev}, ...}). Used on the main thread.
class HomeMarketsFigures : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // Written by pictures and tests: symbol -> {px, prev}; entries without a number for px are skipped.
  Q_PROPERTY(QVariantMap perps READ perpMap WRITE setPerpMap NOTIFY changed)
  // Written by the card's state (and pictures): whether the feed's reads failed.
  Q_PROPERTY(bool failed READ failed WRITE setFailed NOTIFY changed)
  Q_PROPERTY(QVariantList coins READ coins NOTIFY changed)
  Q_PROPERTY(QString moodWord READ moodWord NOTIFY changed)
  Q_PROPERTY(QString moodText READ moodText NOTIFY changed)
  Q_PROPERTY(bool moodUp READ moodUp NOTIFY changed)
  Q_PROPERTY(double moodValue READ moodValue NOTIFY changed)
  Q_PROPERTY(int moodBarLit READ moodBarLit NOTIFY changed)
  Q_PROPERTY(QVariantList moodBarColours READ moodBarColours CONSTANT)
  Q_PROPERTY(QVariantList headline READ headline NOTIFY changed)
  Q_PROPERTY(QString headlineMarkup READ headlineMarkup NOTIFY changed)

 public:
  explicit HomeMarketsFigures(QObject* parent = nullptr) : QObject(parent) {}

  const HomeMarkets::Perps& perps() const { return perps_; }
  // Notifies when the majors' prices changed.
  void setPerps(HomeMarkets::Perps perps);
  // Whether the feed's reads failed: the mood then says prices are unavailable, not loading.
  void setFailed(bool failed);
  bool failed() const { return failed_; }
  QVariantMap perpMap() const;
  void setPerpMap(const QVariantMap& perps);

  // Per coin, in order: {symbol, name, price, change (texts), up, heat (the heatmap tint's
  // opacity), ring (the ring's fraction), ringColour ("#rrggbb", or "" for the text colour),
  // logoKey (the symbol when a token logo exists, else "")}.
  QVariantList coins() const;
  QString moodWord() const;
  QString moodText() const;
  bool moodUp() const;
  double moodValue() const;  // 0 when missing
  int moodBarLit() const;
  static QVariantList moodBarColours();  // the 12 lit colours, "#rrggbb"
  QVariantList headline() const;         // the three runs
  // The three runs as styled text, the direction in the display face's italic, the rest escaped.
  QString headlineMarkup() const;

 Q_SIGNALS:
  void changed();

 private:
  HomeMarkets::Perps perps_;  // the majors' only
  bool failed_ = false;
};

}  // namespace brisel::app
