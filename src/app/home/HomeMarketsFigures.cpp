/*
 * Turns a set of perps into the texts, colours and measures that the card's looks draw. Data
 * enters through setPerps, or through setPerpMap, which reads a QML map and hands it on; both end
 * in the same filter and comparison. Nothing derived is stored: the getters work their values out
 * afresh from perps_, and moodWord from failed_ as well. A single changed signal covers both
 * inputs, so it fires only after one of them really differs.
 */
#include "app/home/HomeMarketsFigures.h"

#include "app/kit/UserLocale.h"
#include "wallet/market/TradeData.h"

#include <algorithm>
#include <cmath>

namespace brisel::app {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }
QString text(std::string_view value) {
  return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// Each channel becomes two base 16 digits, zero-padded, so {255, 0, 10} gives "#ff000a". Channels
// must lie within 0 to 255, or the text grows past six digits. Without a colour the result is
// empty.
QString hex(const std::optional<std::array<int, 3>>& rgb) {
  if (!rgb) return {};
  QString out = QStringLiteral("#");
  for (int channel : *rgb) out += QString::number(channel, 16).rightJustified(2, '0');
  return out;
}

// Compared exactly, with no tolerance: the smallest move of either figure counts as a change.
bool samePerp(const wallet::TradeData::Perp& a, const wallet::TradeData::Perp& b) {
  return a.px == b.px && a.prev == b.prev;
}

}  // namespace

void HomeMarketsFigures::setPerps(HomeMarkets::Perps perps) {
  // Only the majors are drawn, and only their px and prev: the feed's other changes redraw nothing.
  HomeMarkets::Perps majors;
  for (const HomeMarkets::Coin& coin : HomeMarkets::coins) {
    const auto at = perps.find(std::string(coin.symbol));
    // The map came in by value, so its entries can be moved out. A major that the feed lacks stays
    // absent here rather than getting a zero price.
    if (at != perps.end()) majors.insert(std::move(*at));
  }
  // Giving both end iterators makes a difference in length count too, so a coin that appears or
  // drops out also notifies.
  const bool same = std::equal(
      majors.begin(), majors.end(), perps_.begin(), perps_.end(),
      [](const auto& a, const auto& b) { return a.first == b.first && samePerp(a.second, b.second); });
  if (same) return;
  perps_ = std::move(majors);
  Q_EMIT changed();
}

QVariantMap HomeMarketsFigures::perpMap() const {
  QVariantMap out;
  for (const auto& [symbol, perp] : perps_)
    out.insert(text(symbol), QVariantMap{{"px", perp.px}, {"prev", perp.prev}});
  return out;
}

// Goes through setPerps at the end, so a picture's map gets the same filter to the majors and the
// same silence when nothing changed.
void HomeMarketsFigures::setPerpMap(const QVariantMap& perps) {
  HomeMarkets::Perps out;
  for (auto it = perps.begin(); it != perps.end(); ++it) {
    const QVariantMap entry = it.value().toMap();
    bool pxRead = false;
    bool prevRead = false;
    const double px = entry.value("px").toDouble(&pxRead);
    const double prev = entry.value("prev").toDouble(&prevRead);
    // A px that is missing, unreadable, infinite or NaN drops the whole entry; the other coins are
    // still read.
    if (!pxRead || !std::isfinite(px)) continue;
    wallet::TradeData::Perp perp;
    perp.coin = it.key().toStdString();
    perp.px = px;
    // A bad prev doesn't cost the coin its price: {"BTC": {px: 100}} is kept with px 100 and prev
    // 0.
    perp.prev = prevRead && std::isfinite(prev) ? prev : 0;
    out.emplace(perp.coin, perp);
  }
  setPerps(std::move(out));
}

QVariantList HomeMarketsFigures::coins() const {
  const auto& logos = wallet::TradeData::tokenLogos;
  QVariantList out;
  for (const HomeMarkets::Coin& coin : HomeMarkets::coins) {
    // Worked out once per coin, so the text, the direction, the heat and the ring all rest on the
    // same figure.
    const auto change = HomeMarkets::ch(perps_, coin.symbol);
    const bool logo = std::find(logos.begin(), logos.end(), coin.symbol) != logos.end();
    out.append(QVariantMap{{"symbol", text(coin.symbol)},
                           {"name", text(coin.name)},
                           {"price", text(HomeMarkets::price(HomeMarkets::px(perps_, coin.symbol)))},
                           {"change", text(HomeMarkets::pct(change))},
                           {"up", HomeMarkets::up(change)},
                           {"heat", HomeMarkets::heatmapOpacity(change)},
                           {"ring", HomeMarkets::ringFraction(change)},
                           {"ringColour", hex(HomeMarkets::ringColour(coin.symbol))},
                           {"logoKey", logo ? text(coin.symbol) : QString()}});
  }
  return out;
}

QString HomeMarketsFigures::moodWord() const {
  return text(HomeMarkets::moodWord(HomeMarkets::mood(perps_), failed_));
}

void HomeMarketsFigures::setFailed(bool failed) {
  if (failed == failed_) return;
  failed_ = failed;
  Q_EMIT changed();
}
QString HomeMarketsFigures::moodText() const { return text(HomeMarkets::pct(HomeMarkets::mood(perps_))); }
bool HomeMarketsFigures::moodUp() const { return HomeMarkets::up(HomeMarkets::mood(perps_)); }
// A missing mood and a mood of exactly 0 read the same here.
double HomeMarketsFigures::moodValue() const { return HomeMarkets::mood(perps_).value_or(0); }
int HomeMarketsFigures::moodBarLit() const { return HomeMarkets::moodBarLit(HomeMarkets::mood(perps_)); }

QVariantList HomeMarketsFigures::moodBarColours() {
  QVariantList out;
  for (int i = 0; i < HomeMarkets::moodBarSegments; ++i) {
    const auto rgb = HomeMarkets::moodBarColour(i);
    // "#rrggbb", which QML reads as a colour.
    QString hex = QStringLiteral("#");
    // Channels here are fractions, unlike the whole numbers that the hex function above takes: 0.5
    // times 255 is 127.5, rounded to 128 and written "80".
    for (double channel : rgb)
      hex += QString::number(static_cast<int>(std::lround(channel * 255)), 16).rightJustified(2, '0');
    out.append(hex);
  }
  return out;
}

QVariantList HomeMarketsFigures::headline() const {
  const auto runs = HomeMarkets::headline(perps_, userLocale());
  // Readers tell the runs apart by position: lead, direction, rest.
  return {text(runs.lead), text(runs.direction), text(runs.rest)};
}

QString HomeMarketsFigures::headlineMarkup() const {
  const auto runs = HomeMarkets::headline(perps_, userLocale());
  // The italic is a face of its own (made at build time), named here as the window registers it.
  return text(runs.lead).toHtmlEscaped() + QStringLiteral("<font face=\"NewsreaderDisplay-LightItalic\">") +
         text(runs.direction).toHtmlEscaped() + QStringLiteral("</font>") + text(runs.rest).toHtmlEscaped();
}

}  // namespace brisel::app
