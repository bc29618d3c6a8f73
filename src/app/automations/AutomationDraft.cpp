#include "app/automations/AutomationDraft.h"

#include "core/text/Graphemes.h"
#include "core/text/TextPattern.h"
#include "platform/Utf8.h"

#include <unicode/uchar.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <vector>

namespace brisel::app {

namespace {

using core::TextPattern;

// The weekday names joined with "|", for the patterns that list them.
std::string dayAlternatives() {
  std::string out;
  for (const auto day : AutomationDraft::weekdays) {
    if (!out.empty()) out += '|';
    out += day;
  }
  return out;
}

// The text of the first match of `pattern` in `text`.
std::optional<std::string> found(const TextPattern& pattern, const std::string& text) {
  const auto match = pattern.first(text);
  if (!match) return std::nullopt;
  return text.substr(match->begin, match->end - match->begin);
}

// A whole number written in ASCII digits only; none for anything else, including a number too
// large to hold.
std::optional<long long> decimal(std::string_view digits) {
  long long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || digits.front() == '-' || error != std::errc() || end != digits.data() + digits.size())
    return std::nullopt;
  return value;
}

// The numeric characters of `text` (any Unicode number) read as one decimal number; 0 when they
// don't read as one (none at all, digits of another script, too many).
long long numberIn(std::string_view text) {
  std::string numeric;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t c = platform::utf8::next(text, i);
    if (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) numeric.append(text.substr(start, i - start));
  }
  return decimal(numeric).value_or(0);
}

// A unit written against a number ("5%", "2‰"): punctuation by its category, but part of the number.
bool unitMark(char32_t c) { return c == U'%' || c == U'\u2030' || c == U'\u2031'; }

bool space(char32_t c) { return c == U'\t' || (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_ZS_MASK); }

// Spaces and tabs (the space separators and U+0009), and with `punctuation` every punctuation mark
// but a unit that follows a digit ("5%", "5 %"; `after` is the last code point before `c` that is
// no space).
bool trimmable(char32_t c, char32_t after, bool punctuation) {
  if (space(c)) return true;
  if (unitMark(c) && u_isdigit(static_cast<UChar32>(after))) return false;
  return punctuation && (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_P_MASK);
}

std::string trimmed(std::string_view text, bool punctuation) {
  std::size_t begin = text.size(), end = 0;
  char32_t solid = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t c = platform::utf8::next(text, i);
    const char32_t after = solid;
    if (!space(c)) solid = c;
    if (trimmable(c, after, punctuation)) continue;
    if (begin == text.size()) begin = start;
    end = i;
  }
  if (begin >= end) return {};
  return std::string(text.substr(begin, end - begin));
}

std::string capitalised(std::string_view word) {
  if (word.empty()) return {};
  return core::text::uppercased(word.substr(0, 1)) + std::string(word.substr(1));
}

// The first character (grapheme) in upper case, the rest unchanged.
std::string firstUpper(const std::string& text) {
  const std::size_t first = core::graphemeOffset(text, 1);
  return core::text::uppercased(std::string_view(text).substr(0, first)) + text.substr(first);
}

std::string twoDigits(long long hour, long long minute) {
  char out[8];
  std::snprintf(out, sizeof out, "%02d:%02d", static_cast<int>(hour), static_cast<int>(minute));
  return out;
}

// Detection, on the lower-cased sentence.
const TextPattern& everyN() {
  static const TextPattern p(
      "\\b(every|each)\\s+\\d+\\s*(minutes?|mins?|hours?|hrs?|days?|weeks?|months?)\\b");
  return p;
}
const TextPattern& everyMinute() {
  static const TextPattern p("\\b(every|each)\\s+(single\\s+)?min(ute)?\\b");
  return p;
}
const TextPattern& inN() {
  static const TextPattern p("\\bin\\s+\\d+\\s*(minutes?|mins?)\\b");
  return p;
}
const TextPattern& weekdaysOrOther() {
  static const TextPattern p("\\bweekdays?\\b|\\bweekends?\\b|\\b(every|each)\\s+other\\s+\\w+");
  return p;
}
const TextPattern& weekly() {
  static const TextPattern p("\\bweekly\\b|\\b(every|each)\\s+week\\b");
  return p;
}
const TextPattern& monthly() {
  static const TextPattern p(
      "\\b(every|each)\\s+(month|year)\\b|\\bmonthly\\b|\\byearly\\b|\\bannually\\b|\\bon\\s+the\\s+\\d{1,2}("
      "st|nd|rd|th)"
      "\\b");
  return p;
}
const TextPattern& hourly() {
  static const TextPattern p("\\b(every|each) hour\\b|\\bhourly\\b");
  return p;
}
const TextPattern& daily() {
  static const TextPattern p(
      "\\b(every|each)\\s+(single\\s+)?(day|morning|evening|night|afternoon)s?\\b|\\b(daily|everyday|nightly)"
      "\\b|"
      "\\b(mornings|evenings|nights)\\b");
  return p;
}
const TextPattern& eveningWords() {
  static const TextPattern p("evening|night|afternoon|tonight");
  return p;
}

// Schedule words taken out of the prompt, in order.
const std::vector<std::unique_ptr<TextPattern>>& scheduleWords() {
  static const auto list = [] {
    const std::string days = dayAlternatives();
    std::vector<std::unique_ptr<TextPattern>> out;
    for (const std::string& p : {
             std::string(
                 "(?i)\\b(every|each)\\s+\\d+\\s*(minutes?|mins?|hours?|hrs?|days?|weeks?|months?)\\b"),
             std::string("(?i)\\bin\\s+\\d+\\s*(minutes?|mins?)\\b"),
             "(?i)\\b((every|each|on)\\s+(other\\s+)?)?(" + days + ")s?(\\s*(,|&|\\band\\b|\\bor\\b)\\s*(" +
                 days + ")s?)*\\b",
             std::string(
                 "(?i)\\b(every|each)\\s+(other\\s+)?(single\\s+)?(morning|evening|night|afternoon|day|hour|"
                 "minute|min|week|weekday|weekend|month|year)s?\\b"),
             std::string("(?i)\\b(on\\s+)?(weekdays?|weekends?)\\b"),
             std::string("(?i)\\b(daily|hourly|weekly|monthly|yearly|annually|nightly|everyday)\\b"),
             std::string("(?i)\\bon\\s+the\\s+\\d{1,2}(st|nd|rd|th)\\b"),
             std::string("(?i)\\b(in\\s+the\\s+(morning|evening|afternoon)|at\\s+(night|noon|midnight))\\b"),
         }) {
      out.push_back(std::make_unique<TextPattern>(p));
    }
    return out;
  }();
  return list;
}

// The prompt left over once the schedule words are out: no space before punctuation, one
// separator of a run, single spaces, no joining word or punctuation at either end.
std::string tidy(std::string text) {
  static const TextPattern spaceRuns("\\s{2,}");
  static const TextPattern spaceBeforeMark("\\s+([,.;:!?])");
  static const TextPattern separatorRuns("([,;:])(\\s*[,;:])+");
  static const TextPattern leadingWord("(?i)^(and|then|to|please)\\s+");
  static const TextPattern trailingWord("(?i)\\s+(and|on|at|every|each|to)$");
  // The runs go first: searched over a long run of white space, the patterns after them take time
  // that grows with the square of the run. Nothing below tells one run from another, so the result
  // is the same.
  text = spaceRuns.replacingAll(text, " ");
  text = spaceBeforeMark.replacingAll(text, "$1");
  text = separatorRuns.replacingAll(text, "$1");
  text = spaceRuns.replacingAll(text, " ");
  text = trimmed(text, true);
  text = leadingWord.replacingAll(text, "");
  text = trailingWord.replacingAll(text, "");
  return trimmed(text, true);
}

struct Reading {
  std::string trigger = AutomationDraft::manual;
  bool relative = false;
  std::optional<std::string> unsupported;  // the phrase of a schedule that cannot be planned
};

Reading readTrigger(const std::string& lower, const std::vector<std::string_view>& days,
                    const std::optional<AutomationDraft::Clock>& clock, const std::string& fallbackTime) {
  const auto cannot = [](std::string phrase) {
    Reading r;
    r.unsupported = std::move(phrase);
    return r;
  };
  const auto schedule = [](std::string trigger, bool relative) {
    Reading r;
    r.trigger = std::move(trigger);
    r.relative = relative;
    return r;
  };
  const std::string time = clock ? clock->hh : fallbackTime;
  bool hourlyFlag = false, dailyFlag = false;

  bool goToInN = false;
  if (const auto m = found(everyN(), lower)) {
    const long long n = numberIn(*m);
    if (m->find("min") != std::string::npos && n >= 1 && n <= 59) {
      return schedule(n == 1 ? "Every minute" : "Every " + std::to_string(n) + " minutes", true);
    }
    if (n != 1) return cannot(*m);
    if (m->find("hour") != std::string::npos || m->find("hr") != std::string::npos)
      hourlyFlag = true;
    else if (m->find("day") != std::string::npos)
      dailyFlag = true;
    else
      return cannot(*m);
    goToInN = true;
  }
  if (!goToInN && everyMinute().search(lower)) return schedule("Every minute", true);
  if (const auto k = found(inN(), lower)) {
    const long long n = numberIn(*k);
    if (n >= 1 && n <= 59)
      return schedule(n == 1 ? "In 1 minute" : "In " + std::to_string(n) + " minutes", true);
    return cannot(*k);
  }
  if (const auto w = found(weekdaysOrOther(), lower)) return cannot(*w);
  if (days.empty()) {
    if (const auto w = found(weekly(), lower)) return cannot(*w);
  }
  if (days.size() >= 2) {
    std::string joined;
    for (const auto day : days) {
      if (!joined.empty()) joined += " and ";
      joined += capitalised(day);
    }
    return cannot(joined);
  }
  if (const auto m = found(monthly(), lower)) return cannot(*m);
  if (days.size() == 1) return schedule("Every " + capitalised(days.front()) + " " + time, false);
  if (hourlyFlag || hourly().search(lower)) return schedule("Every hour", false);
  if (dailyFlag) return schedule("Every day " + time, false);
  if (clock) return schedule("Every day " + clock->hh, false);
  if (daily().search(lower)) return schedule("Every day " + fallbackTime, false);
  return {};
}

std::string defaultTime(const std::string& lower) {
  static const TextPattern evening("evening"), midnight("midnight"), night("night"), noon("noon|lunch"),
      morning("morning");
  if (evening.search(lower)) return "18:00";
  if (midnight.search(lower)) return "00:00";
  if (night.search(lower)) return "21:00";
  if (noon.search(lower)) return "12:00";
  if (morning.search(lower)) return "08:00";
  return "09:00";
}

}  // namespace

std::optional<AutomationDraft::Clock> AutomationDraft::clock(const std::string& text, bool evening) {
  static const TextPattern pattern(
      "\\bat\\s+(\\d{1,2})(?::(\\d{2}))?\\s*(am|pm)?(?![\\d%:])|\\b(\\d{1,2})(?::(\\d{2}))?\\s*(am|pm)\\b|"
      "\\b(\\d{1,2}):("
      "\\d{2})\\b",
      TextPattern::caseInsensitive);
  for (const auto& match : pattern.all(text)) {
    if (match.begin > 0 && text[match.begin - 1] == '$') continue;  // a price, not a time
    const auto& g = match.groups;
    const auto group = [&](std::size_t i) -> const std::optional<std::string>& { return g[i]; };
    const auto& hourText = group(1) ? group(1) : group(4) ? group(4) : group(7);
    if (!hourText) continue;
    const auto hourValue = decimal(*hourText);
    if (!hourValue) continue;
    const auto& minuteText = group(2) ? group(2) : group(5) ? group(5) : group(8);
    const auto minute = decimal(minuteText.value_or("00"));
    if (!minute || *minute >= 60) continue;
    long long hour = *hourValue;
    const auto& marker = group(3) ? group(3) : group(6);
    if (!marker) {
      if (hour >= 24) continue;
      if (evening && hour >= 1 && hour <= 11) hour += 12;
    } else {
      if (hour < 1 || hour > 12) continue;
      if (core::text::lowercased(*marker) == "pm") {
        if (hour != 12) hour += 12;
      } else if (hour == 12) {
        hour = 0;
      }
    }
    return Clock{twoDigits(hour, *minute), match.begin, match.end - match.begin};
  }
  return std::nullopt;
}

namespace {

// What a sentence says: its schedule, and the prompt left once the schedule words are out (none
// when nothing is left).
struct Parse {
  Reading reading;
  std::optional<std::string> left;
};

Parse parse(const std::string& sentence) {
  const std::string lower = core::text::lowercased(sentence);
  std::vector<std::string_view> days;
  for (const auto day : AutomationDraft::weekdays) {
    if (lower.find(day) != std::string::npos) days.push_back(day);
  }
  const bool evening = eveningWords().search(lower);
  const auto time = AutomationDraft::clock(sentence, evening);
  Parse out{readTrigger(lower, days, time, defaultTime(lower)), std::nullopt};

  std::string base = sentence;
  if (time && !out.reading.relative) base.replace(time->begin, time->length, " ");
  for (const auto& pattern : scheduleWords()) base = pattern->replacingAll(base, "");
  std::string prompt = tidy(std::move(base));
  if (!prompt.empty()) out.left = firstUpper(prompt);
  return out;
}

}  // namespace

std::optional<std::string> AutomationDraft::leftover(const std::string& sentence) {
  return parse(sentence).left;
}

AutomationDraft AutomationDraft::from(const std::string& sentence) {
  const Parse parsed = parse(sentence);
  const Reading& reading = parsed.reading;
  // With nothing left, the sentence itself is the prompt.
  const std::string prompt = parsed.left ? *parsed.left : firstUpper(sentence);

  AutomationDraft draft;
  draft.name =
      core::graphemeCount(prompt) < 45 ? prompt : trimmed(core::graphemePrefix(prompt, 42), false) + "\u2026";
  draft.trigger = reading.trigger;
  draft.action = prompt;
  draft.limit = "No spending";
  draft.prompt = prompt;
  draft.asks = false;
  if (reading.unsupported) {
    draft.note = "Brisel can't plan \"" + *reading.unsupported + "\" yet, so it runs when you press Run now.";
  }
  return draft;
}

}  // namespace brisel::app
