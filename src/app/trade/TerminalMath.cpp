/*
 * Computes the perp terminal's numbers and texts from the arguments alone, so results depend on no
 * stored state; only printTime() without a zone also reads the device's time zone. Ticket figures
 * flow through marginTop(), fitMargin(), defaults() and move(), and typed text comes back in
 * through commitValue(), which ends in snap(). Chart lines are built by rangeLevels() and handed
 * to levels(). For the order book, bookView() picks the decimals that printRows() takes as an
 * argument, so prints and book can line up.
 */
#include "app/trade/TerminalMath.h"

#include "app/kit/AmountText.h"
#include "app/kit/NumberText.h"
#include "app/kit/TradeAmount.h"
#include "app/kit/TradeFormat.h"
#include "platform/DecimalText.h"
#include "wallet/defi/HyperliquidOutlook.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace brisel::app::TerminalMath {

using wallet::TradeData::Candle;

namespace {

// Halves away from zero, as the ticket rounds everywhere.
double roundAway(double x) { return std::round(x); }

// Text that does not parse, zero and negative prices all give none, so callers need a single test
// before drawing a line.
std::optional<double> positive(std::string_view text, std::string_view locale) {
  const auto v = TradeAmount::value(text, locale);
  if (v && *v > 0) return v;
  return std::nullopt;
}

std::string plainInteger(double value) {
  std::string out = platform::fixedDecimal(roundAway(value), 0);
  // Rounding -0.4 gives negative zero, which can print with its sign.
  return out == "-0" ? "0" : out;
}

std::string twoDecimals(double value) { return platform::fixedDecimal(value, 2); }

// The view need not end in a null character, which icu::Locale expects, hence the temporary
// string.
icu::Locale icuLocale(std::string_view locale) { return icu::Locale(std::string(locale).c_str()); }

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::string sym(std::string_view coin) {
  std::string_view last;
  std::size_t start = 0;
  // The <= lets the loop visit the empty piece after a trailing ":", and start then passes the
  // size and ends it. For "xyz:TSLA" end is 3, then 8, leaving "TSLA"; for "BTC:" the empty last
  // piece is skipped and "BTC" stays.
  while (start <= coin.size()) {
    const std::size_t end = std::min(coin.find(':', start), coin.size());
    if (end > start) last = coin.substr(start, end - start);
    start = end + 1;
  }
  return last.empty() ? std::string(coin) : std::string(last);
}

std::string venue(std::string_view coin, std::string_view builderDexName) {
  return coin.starts_with("xyz:") ? std::string(builderDexName) : std::string("Hyperliquid");
}

double liqPrice(double price, double lev, std::int64_t maxLev, bool isLong) {
  return wallet::Hyperliquid::liquidation(price, lev, maxLev, isLong);
}

double marginTop(std::optional<double> withdrawable) {
  // With 123.9 free the top is 123; with 7.5 free the floor of 7 is lifted to 10. A missing
  // balance, or one under 5, gets the fixed range.
  if (withdrawable && *withdrawable >= 5) return std::max(std::floor(*withdrawable), 10.0);
  return 5000;
}

Ticket fitMargin(std::optional<double> withdrawable, Ticket ticket, std::optional<std::int64_t> maxLev) {
  // The negated >= also turns away a NaN balance. Past this point the floor below is at least 5.
  if (!withdrawable || !(*withdrawable >= 5)) return ticket;
  if (*withdrawable < ticket.margin) ticket.margin = std::floor(*withdrawable);
  if (ticket.margin * ticket.lev < minimumOrder) {
    // Dividing by at least 1 avoids a division by zero and keeps wanted at 10 or less.
    const double m = ticket.margin <= 1 ? 1 : ticket.margin;
    const double wanted = std::ceil(minimumOrder / m);
    const double ceiling = std::max<double>(static_cast<double>(maxLev.value_or(unknownMaxLev)), 2);
    // With 8.7 free, a ticket of 50 at 1x becomes 8 at 1x, worth 8; ceil(10 / 8) is 2, so leverage
    // goes to 2 and the order to 16. When the market's ceiling is too low, leverage stays as it
    // was.
    if (wanted <= ceiling) ticket.lev = wanted;
  }
  return ticket;
}

std::optional<double> move(std::optional<double> price, std::optional<double> mark, double margin,
                           double lev) {
  if (!price || !mark || !(*mark > 0)) return std::nullopt;
  // The relative move times the notional: from 100 to 105 with a margin of 200 at 5x is 0.05 ×
  // 1000 = 50. The sign is dropped, so the caller must know whether it is a gain or a loss.
  return std::abs(*price - *mark) / *mark * margin * lev;
}

std::optional<Protections> defaults(std::string_view side, std::optional<double> mark, double lev,
                                    std::int64_t maxLev) {
  if (!mark || !(*mark > 0)) return std::nullopt;
  const double i = lev <= 1 ? 1 : 1 / lev;
  const double k = maxLev < 2 ? 1 : static_cast<double>(maxLev);
  // The margin fraction 1 / lev less half the fraction at the market's top leverage. At 20x on a
  // 50x market this is 0.05 - 0.01 = 0.04.
  const double d = i - 0.5 / k;
  double sl = 0, tp = 0;
  if (d >= 0) {
    // The stop takes 60% of that distance, at most 5% of the price, and the target lies 1.6 times
    // as far. A distance of 0.04 gives 0.024 and 0.0384, so a long at 100 gets a stop at 97.6 and
    // a target at 103.84.
    sl = std::min(0.6 * d, 0.05);
    tp = 1.6 * sl;
  }
  const double px = *mark;
  const bool isLong = side == "long";
  const double tpPrice = isLong ? px * (1 + tp) : px * (1 - tp);
  const double slPrice = isLong ? px * (1 - sl) : px * (1 + sl);
  const double a = std::abs(px);
  // The same price bands as bookDecimals(); change both together to keep these texts as precise as
  // the book's prices.
  const int digits = a >= 10000 ? 0 : a >= 1000 ? 1 : a >= 100 ? 2 : a >= 1 ? 4 : 6;
  return Protections{TradeAmount::text(tpPrice, digits), TradeAmount::text(slPrice, digits)};
}

wallet::TradeData::Timeframe timeframe(std::string_view tf) {
  for (const auto& t : wallet::TradeData::timeframes)
    if (t.label == tf) return t;
  return {tf, "1h", 3600};
}

std::string chartSpan(std::string_view tf, std::size_t count) {
  const double s = timeframe(tf).seconds * static_cast<double>(count);
  // Hours are rounded before the unit is chosen, so 90 minutes reads "2 hours". Days begin at 48
  // hours, which keeps their plural right, and are cut down: 71 hours is "2 days".
  const double h = roundAway(s / 3600);
  if (h < 1) return plainInteger(std::trunc(s / 60)) + " minutes";
  if (h > 47) return plainInteger(std::trunc(h / 24)) + " days";
  if (h == 1) return "1 hour";
  return plainInteger(h) + " hours";
}

std::vector<Level> rangeLevels(const std::vector<Candle>& candles, std::string_view locale) {
  if (candles.empty()) return {};
  // Starts from the first candle, since a start of 0 would stay the low of any positive prices.
  double lo = candles.front().l, hi = candles.front().h;
  for (const auto& c : candles) {
    lo = std::min(lo, c.l);
    hi = std::max(hi, c.h);
  }
  return {{lo, "Range low " + tradePx(lo, locale), std::string(supportColor)},
          {hi, "Range high " + tradePx(hi, locale), std::string(resistanceColor)}};
}

std::vector<Level> levels(std::optional<double> mark, std::string_view tpText, std::string_view slText,
                          const std::vector<Level>& range, std::string_view locale) {
  // Without a usable mark even the range lines are left out. Otherwise the order is fixed as take
  // profit, mark, stop, range, whichever side the ticket is on.
  if (!mark || !(*mark > 0)) return {};
  std::vector<Level> out;
  if (const auto tp = positive(tpText, locale))
    out.push_back({*tp, "TP " + tradePx(*tp, locale), std::string(themeGreen)});
  out.push_back({*mark, "Mark " + tradePx(*mark, locale), std::string(themeText)});
  if (const auto sl = positive(slText, locale))
    out.push_back({*sl, "SL " + tradePx(*sl, locale), std::string(themeRed)});
  out.insert(out.end(), range.begin(), range.end());
  return out;
}

std::vector<double> padTo(std::string_view tpText, std::string_view slText, std::string_view locale) {
  std::vector<double> out;
  if (const auto tp = positive(tpText, locale)) out.push_back(*tp);
  if (const auto sl = positive(slText, locale)) out.push_back(*sl);
  return out;
}

int bookDecimals(double bestBid) {
  const double a = std::abs(bestBid);
  return a >= 10000 ? 0 : a >= 1000 ? 1 : a >= 100 ? 2 : a >= 1 ? 4 : 6;
}

std::string size(double sz, std::string_view locale) {
  if (sz >= 100) return tradeGrouped(sz, 0, locale);
  if (sz >= 1) return tradeTrim(sz, 2, locale);
  // Below 1, fixed decimals could hide the whole size; significant digits keep 0.01234 readable as
  // 0.0123.
  return formatNumber(sz, locale, NumberStyle::significant(1, 3));
}

BookView bookView(const std::optional<wallet::TradeData::Book>& book, std::string_view locale) {
  BookView view;
  // A book with one empty side returns the default view, and front() below relies on both sides
  // having a level.
  if (!book || book->bids.empty() || book->asks.empty()) return view;
  view.twoSided = true;
  view.decimals = bookDecimals(book->bids.front().px);
  const std::size_t asks = std::min(book->asks.size(), bookDepth);
  const std::size_t bids = std::min(book->bids.size(), bookDepth);
  double max = 0;
  // The largest size is taken over the shown rows of both sides, so bid and ask bars share one
  // scale and a big order deeper in the book does not shrink them. It must be final before row()
  // is called.
  for (std::size_t i = 0; i < asks; ++i) max = std::max(max, book->asks[i].sz);
  for (std::size_t i = 0; i < bids; ++i) max = std::max(max, book->bids[i].sz);
  const auto row = [&](const wallet::TradeData::BookLevel& level) {
    return BookRow{tradeGrouped(level.px, view.decimals, locale), size(level.sz, locale),
                   max > 0 ? std::clamp(level.sz / max, 0.0, 1.0) : 0.0};
  };
  // Asks arrive best first and are written in reverse, which puts the best ask next to the bids.
  // Testing before the decrement lets the unsigned index stop after 0.
  for (std::size_t i = asks; i-- > 0;) view.asks.push_back(row(book->asks[i]));
  for (std::size_t i = 0; i < bids; ++i) view.bids.push_back(row(book->bids[i]));
  const double b = book->bids.front().px, a = book->asks.front().px;
  if (b > 0) {
    // The gap is measured against the bid, not the midpoint: 100 and 100.05 give "spread 0.050%".
    view.spread = "spread " + platform::fixedDecimal((a - b) / b * 100, 3) + "%";
  }
  return view;
}

std::vector<PrintRow> printRows(const std::vector<wallet::TradeData::Print>& prints, int decimals,
                                std::string_view locale) {
  std::vector<PrintRow> out;
  // Takes the front of the list, so the caller must pass the newest prints first.
  const std::size_t n = std::min(prints.size(), printsShown);
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& p = prints[i];
    out.push_back(
        {tradeGrouped(p.px, decimals, locale), size(p.sz, locale), printTime(p.time, locale), p.buy});
  }
  return out;
}

std::string printTime(platform::Date time, std::string_view locale, std::string_view zone) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale loc = icuLocale(locale);
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(loc, status));
  if (U_FAILURE(status)) return "";
  // The locale's own hour cycle: "j" stands for its preferred hour field.
  const icu::UnicodeString preferred = generator->getBestPattern(icu::UnicodeString(u"j"), status);
  // Stays at the 24-hour field if the pattern holds no hour letter. A failure in the call above is
  // caught by the next status check, because ICU calls do nothing once status holds an error.
  char16_t hour = u'H';
  for (int32_t i = 0; i < preferred.length(); ++i) {
    const char16_t c = preferred.charAt(i);
    if (c == u'H' || c == u'h' || c == u'K' || c == u'k') {
      hour = c;
      break;
    }
  }
  icu::UnicodeString skeleton;
  skeleton.append(hour).append(hour).append(u"mmss");
  // The doubled hour letter asks for two digits, and the option makes ICU keep that length where
  // the locale's own pattern would use one. In en_US, four minutes past three in the afternoon
  // starts "03:04".
  icu::UnicodeString pattern = generator->getBestPattern(skeleton, UDATPG_MATCH_HOUR_FIELD_LENGTH, status);
  if (U_FAILURE(status)) return "";
  // Drop the day-period field and the spaces beside it, outside quoted literals.
  icu::UnicodeString stripped;
  bool quoted = false;
  for (int32_t i = 0; i < pattern.length(); ++i) {
    const char16_t c = pattern.charAt(i);
    // A doubled apostrophe, the escape for a literal one, flips the flag twice and so leaves it
    // unchanged.
    if (c == u'\'') quoted = !quoted;
    if (!quoted && (c == u'a' || c == u'b' || c == u'B')) continue;
    stripped.append(c);
  }
  // The space that joined the marker to the time (a narrow no-break space in some locales) is left
  // at an end.
  const auto space = [](UChar32 c) { return u_isUWhiteSpace(c) || u_charType(c) == U_SPACE_SEPARATOR; };
  // Both ends need trimming, since some locales put the day period before the time. Whole code
  // points are removed so that a surrogate pair is never split.
  while (stripped.length() > 0 && space(stripped.char32At(0)))
    stripped.remove(0, U16_LENGTH(stripped.char32At(0)));
  while (stripped.length() > 0 && space(stripped.char32At(stripped.length() - 1)))
    stripped.truncate(stripped.length() - U16_LENGTH(stripped.char32At(stripped.length() - 1)));
  icu::SimpleDateFormat format(stripped, loc, status);
  if (U_FAILURE(status)) return "";
  // The formatter takes ownership of the new zone, so nothing here deletes it. The view's length
  // is passed along because it may lack a terminator.
  if (!zone.empty())
    format.adoptTimeZone(icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(icu::StringPiece(zone.data(), static_cast<int32_t>(zone.size())))));
  icu::UnicodeString out;
  // ICU counts dates in milliseconds since the epoch.
  format.format(time.unixSeconds() * 1000.0, out);
  return utf8(out);
}

std::string bookSource(std::int64_t failures, std::optional<platform::Date> updated, platform::Date now,
                       std::string_view coin, std::string_view builderDexName, std::string_view locale) {
  // One failed read still shows the live line; the warning waits for a second failure and a known
  // update time.
  if (failures >= 2 && updated) return "Not updating. Last update " + relativeAgo(*updated, now, locale);
  return "Live from " + venue(coin, builderDexName);
}

double snap(double value, double step, double lo, double hi) {
  const double snapped = step > 0 ? roundAway(value / step) * step : value;
  // The range is applied after the step, so a bound wins even when it is off the step: 123 with a
  // step of 5 and a top of 123 rounds to 125 and returns to 123. If lo exceeds hi the result is
  // hi, where std::clamp would be undefined.
  return std::min(std::max(snapped, lo), hi);
}

std::string shownValue(double value, double step, std::string_view locale) {
  return step >= 1 ? tradeGrouped(value, 0, locale) : twoDecimals(value);
}

std::string plainValue(double value, double step) {
  return step >= 1 ? plainInteger(value) : twoDecimals(value);
}

std::optional<double> commitValue(std::string_view text, double step, double lo, double hi,
                                  std::string_view locale) {
  std::string cleaned;
  // The signs go before the trimming, since "$ 7.3" leaves a space in front. With a step of 0.5
  // that text commits 7.5, and "5x" reads as 5.
  for (const char c : text)
    if (c != '$' && c != 'x') cleaned += c;
  const auto first = cleaned.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  cleaned = cleaned.substr(first, cleaned.find_last_not_of(" \t") - first + 1);
  // Kept in a named local because the optional passed below holds only a view of it.
  const std::string mark = decimalSeparator(locale);
  const auto normal =
      AmountText::normalize(cleaned, mark.empty() ? std::nullopt : std::optional<std::string_view>(mark));
  if (!normal) return std::nullopt;
  // The normal form has "." as its mark whatever the user's locale.
  const auto v = TradeAmount::value(*normal, "en_US");
  if (!v) return std::nullopt;
  return snap(*v, step, lo, hi);
}

}  // namespace brisel::app::TerminalMath
