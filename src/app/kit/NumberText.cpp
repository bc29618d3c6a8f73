#include "app/kit/NumberText.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace brisel::app {

namespace {

namespace number = icu::number;

// Locale ids come from the environment; anything longer is no locale and falls back to ICU's root.
constexpr std::size_t kMaxLocaleId = 64;
// Styles and locales in use are a handful; past this many a formatter is built for the one call
// instead of being kept, so that odd inputs cannot grow the cache without end.
constexpr std::size_t kMaxCached = 512;

std::string localeId(std::string_view locale) {
  return std::string(locale.size() > kMaxLocaleId ? std::string_view{} : locale);
}

NumberStyle bounded(NumberStyle style) {
  const int low = style.digits == NumberStyle::Digits::significant ? 1 : 0;
  style.min = std::clamp(style.min, low, 20);
  style.max = std::clamp(style.max, style.min, 20);
  return style;
}

number::LocalizedNumberFormatter make(const std::string& locale, NumberStyle style) {
  const auto precision =
      style.digits == NumberStyle::Digits::fraction
          ? static_cast<number::Precision>(number::Precision::minMaxFraction(style.min, style.max))
          : static_cast<number::Precision>(number::Precision::minMaxSignificantDigits(style.min, style.max));
  return number::NumberFormatter::withLocale(icu::Locale(locale.c_str()))
      .roundingMode(UNUM_ROUND_HALFEVEN)
      .grouping(style.grouping ? UNUM_GROUPING_AUTO : UNUM_GROUPING_OFF)
      .precision(precision);
}

std::string key(std::string_view locale, NumberStyle style) {
  std::string k(locale);
  k += style.digits == NumberStyle::Digits::fraction ? "|f" : "|s";
  k += std::to_string(style.min);
  k += '-';
  k += std::to_string(style.max);
  k += style.grouping ? 'g' : 'n';
  return k;
}

class Formatters {
 public:
  // The cached formatter, or nothing when the cache is full (the caller then builds its own).
  const number::LocalizedNumberFormatter* find(std::string_view locale, NumberStyle style) {
    const std::string k = key(locale, style);
    std::lock_guard lock(mutex_);
    if (const auto it = formatters_.find(k); it != formatters_.end()) return it->second.get();
    if (formatters_.size() >= kMaxCached) return nullptr;
    auto made = std::make_unique<number::LocalizedNumberFormatter>(make(std::string(locale), style));
    return formatters_.emplace(k, std::move(made)).first->second.get();
  }

  std::string separator(std::string_view locale) {
    std::lock_guard lock(mutex_);
    if (const auto it = separators_.find(std::string(locale)); it != separators_.end()) return it->second;
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(icu::Locale(std::string(locale).c_str()), status);
    std::string mark;
    if (U_SUCCESS(status))
      symbols.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol).toUTF8String(mark);
    if (separators_.size() < kMaxCached) separators_.emplace(std::string(locale), mark);
    return mark;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::unique_ptr<number::LocalizedNumberFormatter>> formatters_;
  std::unordered_map<std::string, std::string> separators_;
};

// Built on first use (thread-safe), never destroyed: formatting may still run on another thread
// while the process exits.
Formatters& formatters() {
  static auto* shared = new Formatters;
  return *shared;
}

// Each thread remembers the formatters it used last, so that the common call takes no lock and
// builds no key: the shared cache is only asked on a thread's first use of a locale and style.
const number::LocalizedNumberFormatter* cached(const std::string& locale, NumberStyle style) {
  struct Recent {
    std::string locale;
    NumberStyle style;
    const number::LocalizedNumberFormatter* formatter;
  };
  constexpr std::size_t kRecent = 32;
  thread_local std::vector<Recent> recent;
  for (const auto& r : recent)
    if (r.style == style && r.locale == locale) return r.formatter;
  const auto* formatter = formatters().find(locale, style);
  if (formatter && recent.size() < kRecent) recent.push_back({locale, style, formatter});
  return formatter;
}

std::string render(const number::LocalizedNumberFormatter& formatter, double value) {
  UErrorCode status = U_ZERO_ERROR;
  const number::FormattedNumber result = formatter.formatDouble(value, status);
  const icu::UnicodeString text = result.toTempString(status);
  if (U_FAILURE(status)) return std::string(kNoNumber);
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::string formatNumber(double value, std::string_view locale, NumberStyle style) {
  if (!std::isfinite(value)) return std::string(kNoNumber);
  if (value == 0) value = 0;  // negative zero reads as zero
  const std::string id = localeId(locale);
  style = bounded(style);
  if (const auto* formatter = cached(id, style)) return render(*formatter, value);
  return render(make(id, style), value);
}

std::string decimalSeparator(std::string_view locale) { return formatters().separator(localeId(locale)); }

}  // namespace brisel::app
