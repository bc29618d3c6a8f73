/*
 * Turns an activity row into display text and to and from its stored JSON. Date text goes through
 * ActivityWhen, which asks ICU for the locale's pattern once and then formats any number of dates
 * with it. The patterns sit in a map shared by the whole process behind a mutex, while each
 * ActivityWhen owns its formatter. An ICU failure never throws here: it ends in a fallback pattern
 * or in empty text.
 */
#include "app/activity/ActivityItem.h"

#include "app/kit/MoneyFmt.h"
#include "app/workspace/WorkspaceRecords.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <map>
#include <mutex>
#include <memory>

namespace brisel::app {

// The sign is written apart from the magnitude, hence the fabs: -0.5 with symbol "ETH" gives
// U+2212, then the text for 0.5, then " ETH". NaN needs its own test because it compares unequal
// to zero.
std::string ActivityItem::amountText() const {
  if (!amount || *amount == 0 || std::isnan(*amount)) return {};
  const char* sign = *amount > 0 ? "+" : "\u2212";
  return sign + MoneyFmt::amount(std::fabs(*amount)) + " " + symbol;
}

// Builds a whole formatter for one date; for a list, keep one ActivityWhen and call its format for
// each row.
std::string ActivityItem::when() const { return ActivityWhen().format(date); }

std::string ActivityItem::when(const UserCalendar& calendar) const {
  return ActivityWhen(calendar).format(date);
}

struct ActivityWhen::Formatter {
  std::unique_ptr<icu::SimpleDateFormat> format;
};

ActivityWhen::ActivityWhen() : ActivityWhen(UserCalendar::current()) {}

namespace {

// The locale's own order and punctuation for these four fields ("Dec 19, 4:05 PM" in en_US,
// "19. Dez., 16:05" in de_DE); "j" is the hour as the locale counts it, with its marker. Working it
// out costs milliseconds, so each locale's pattern is kept once worked out.
icu::UnicodeString whenPattern(const std::string& localeName) {
  static std::mutex lock;
  static std::map<std::string, icu::UnicodeString> patterns;
  {
    // The lock is dropped before the slow ICU work, so two threads may work out the same locale at
    // once; emplace then keeps the first entry.
    std::lock_guard guard(lock);
    if (const auto found = patterns.find(localeName); found != patterns.end()) return found->second;
  }
  const icu::Locale locale(localeName.c_str());
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  // Stays in use when ICU has no better pattern, and is then cached for that locale like any
  // other.
  icu::UnicodeString pattern("MMM d, h:mm a");
  if (U_SUCCESS(status) && generator) {
    const icu::UnicodeString best = generator->getBestPattern(icu::UnicodeString("MMMdjmm"), status);
    if (U_SUCCESS(status)) pattern = best;
  }
  std::lock_guard guard(lock);
  patterns.emplace(localeName, pattern);
  return pattern;
}

}  // namespace

ActivityWhen::ActivityWhen(const UserCalendar& calendar) : formatter_(std::make_unique<Formatter>()) {
  const icu::Locale locale(calendar.locale().c_str());
  const icu::UnicodeString pattern = whenPattern(calendar.locale());
  UErrorCode status = U_ZERO_ERROR;
  auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
  // Leaves the formatter empty, which format() answers with empty text.
  if (U_FAILURE(status)) return;
  // The format takes ownership of the zone. ICU gives GMT for an id it doesn't know, not null.
  format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(calendar.zone())));
  formatter_->format = std::move(format);
}

// Defined here because unique_ptr needs the complete Formatter to delete it.
ActivityWhen::~ActivityWhen() = default;

std::string ActivityWhen::format(platform::Date date) const {
  if (!formatter_->format) return {};
  icu::UnicodeString text;
  // ICU counts milliseconds as a double: 1.5 s becomes 1500.0.
  formatter_->format->format(date.unixSeconds() * 1000.0, text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string_view rawValue(ActivityItem::Kind kind) { return core::enumName(kind); }

std::optional<ActivityItem::Kind> activityKindFromRawValue(std::string_view raw) {
  return core::enumFromName<ActivityItem::Kind>(raw);
}

void to_json(core::Json& j, const ActivityItem& item) {
  j = core::ObjectWriter()
          .put("id", item.id)
          .put("kind", item.kind)
          .put("chainID", item.chainID)
          .put("walletID", item.walletID)
          .put("what", item.what)
          .put("detail", item.detail)
          // A number JSON cannot hold (NaN, an infinity) is no amount, rather than a file that is
          // never written again.
          .put("amount", item.amount && std::isfinite(*item.amount) ? item.amount : std::nullopt)
          .put("symbol", item.symbol)
          .put("date", item.date)
          .put("tx", item.tx)
          .put("status", item.status)
          .put("link", item.link)
          .take();
}

// The keys must match those to_json writes. Fields are assigned in turn, so a throw leaves the
// item partly filled.
void from_json(const core::Json& j, ActivityItem& item) {
  const core::ObjectReader r(j);
  item.id = r.required<std::string>("id");
  item.kind = r.required<ActivityItem::Kind>("kind");
  item.chainID = r.required<std::string>("chainID");
  item.walletID = r.required<std::string>("walletID");
  item.what = r.required<std::string>("what");
  item.detail = r.required<std::string>("detail");
  item.amount = r.optional<double>("amount");
  item.symbol = r.required<std::string>("symbol");
  item.date = r.required<platform::Date>("date");
  item.tx = r.optional<std::string>("tx");
  item.status = r.required<std::string>("status");
  item.link = r.optional<std::string>("link");
}

}  // namespace brisel::app
