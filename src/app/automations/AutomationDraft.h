#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::app {

// The automation that Brisel reads from one sentence such as "Every morning at 8, brief me on my
// portfolio and the market": its name, its trigger in the schedule grammar that Automation::nextRun
// reads, and the prompt each run sends. A schedule the app cannot run ("every 2 hours", "weekdays",
// "monthly", two weekdays) is never approximated: the draft runs when the user presses Run now, and
// its note says why. The reader works on the text alone and never fails.
struct AutomationDraft {
  std::string name;     // the prompt, cut to fit a row
  std::string trigger;  // one of the trigger forms below, or "When you run it"
  std::string action;   // the same text as the prompt
  std::string limit;    // "No spending"
  std::string prompt;   // what each run asks
  bool asks = false;
  std::optional<std::string> note;  // only for a schedule that cannot be planned

  bool operator==(const AutomationDraft&) const = default;

  // Triggers written: "Every minute", "Every N minutes" (2 to 59), "In 1 minute", "In N minutes",
  // "Every hour", "Every day HH:mm", "Every <Weekday> HH:mm" and "When you run it".
  static constexpr const char* manual = "When you run it";

  // The day names looked for, lower case, Monday first; found days keep this order.
  static constexpr std::array<std::string_view, 7> weekdays{"monday", "tuesday",  "wednesday", "thursday",
                                                            "friday", "saturday", "sunday"};

  // A time of day found in a sentence: "HH:mm" on the 24-hour clock, and the phrase it was read
  // from as byte offsets into that very text (for "at 5pm", all of "at 5pm").
  struct Clock {
    std::string hh;
    std::size_t begin = 0;
    std::size_t length = 0;
    bool operator==(const Clock&) const = default;
  };

  static AutomationDraft from(const std::string& sentence);
  // The prompt that `from` reads: the sentence without its schedule words, tidied and with its
  // first letter raised; none when nothing is left (the draft then takes the whole sentence).
  static std::optional<std::string> leftover(const std::string& sentence);
  // The first time of day in `text` ("at 8", "6pm", "10:30"); with `evening`, a bare hour from 1
  // to 11 is taken in the afternoon or evening. A price ("$10:30") and impossible times ("13pm",
  // "at 25", "7:75") are no times.
  static std::optional<Clock> clock(const std::string& text, bool evening);
};

}  // namespace brisel::app
