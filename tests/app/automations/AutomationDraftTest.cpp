#include "app/automations/AutomationDraft.h"
#include "app/workspace/WorkspaceRecords.h"
#include "core/text/Graphemes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

std::string cannot(const std::string& phrase) {
  return "Brisel can't plan \"" + phrase + "\" yet, so it runs when you press Run now.";
}

struct Case {
  std::string sentence;
  std::string trigger;
  std::string prompt;
  std::optional<std::string> note = std::nullopt;  // the phrase the note quotes
  std::optional<std::string> name = std::nullopt;  // when it is not the prompt
};

const std::string coder = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB";  // one character, 11 bytes

// Every trigger form, the day rules, the clock's readings and refusals, and what is left as the
// prompt.
const std::vector<Case> cases{
    // Every-N and every minute: relative, the clock phrase stays.
    {"Every minute, tell me the BTC price and my wallet total", "Every minute",
     "Tell me the BTC price and my wallet total"},
    {"every single minute ping me", "Every minute", "Ping me"},
    {"every 1 minute ping me", "Every minute", "Ping me"},
    {"every 15 minutes check my balances", "Every 15 minutes", "Check my balances"},
    {"each 10 min check gas", "Every 10 minutes", "Check gas"},
    {"every 60 minutes ping me", "When you run it", "Ping me", "every 60 minutes"},
    {"every 99999999999999999999 minutes ping me", "When you run it", "Ping me",
     "every 99999999999999999999 minutes"},
    {"every 2 hours check gas prices", "When you run it", "Check gas prices", "every 2 hours"},
    {"every 3 weeks tidy my files", "When you run it", "Tidy my files", "every 3 weeks"},
    {"every 1 hour check gas prices", "Every hour", "Check gas prices"},
    {"every 1 day water the plants", "Every day 09:00", "Water the plants"},
    {"every 1 day at 7pm water the plants", "Every day 19:00", "Water the plants"},
    {"every 1 week water the plants", "When you run it", "Water the plants", "every 1 week"},
    // In-N.
    {"in 5 min remind me to stretch", "In 5 minutes", "Remind me to stretch"},
    {"in 1 minute remind me to stretch", "In 1 minute", "Remind me to stretch"},
    {"in 90 minutes remind me to stretch", "When you run it", "Remind me to stretch", "in 90 minutes"},
    {"in 2 hours check the oven", "When you run it", "In 2 hours check the oven"},
    // Days of the week: one, several, and the plans that cannot be made.
    {"every monday at 9am summarize the week", "Every Monday 09:00", "Summarize the week"},
    {"EVERY MONDAY AT 9AM SUMMARIZE THE WEEK", "Every Monday 09:00", "SUMMARIZE THE WEEK"},
    {"every friday at 5pm send me my P&L", "Every Friday 17:00", "Send me my P&L"},
    {"on sundays plan my week", "Every Sunday 09:00", "Plan my week"},
    {"every week on friday send me a summary", "Every Friday 09:00", "Send me a summary"},
    {"every monday and friday at 10:30 check my positions", "When you run it", "Check my positions",
     "Monday and Friday"},
    {"on mondays, wednesdays and fridays water the plants", "When you run it", "Water the plants",
     "Monday and Wednesday and Friday"},
    {"every weekday at 7 send me the news", "When you run it", "Send me the news", "weekday"},
    {"on weekends remind me to rest", "When you run it", "Remind me to rest", "weekends"},
    {"every other day water plants", "When you run it", "Water plants", "every other day"},
    {"weekly review of my spending", "When you run it", "Review of my spending", "weekly"},
    {"every week send me a summary", "When you run it", "Send me a summary", "every week"},
    {"monthly budget check", "When you run it", "Budget check", "monthly"},
    {"every month summarize my spending", "When you run it", "Summarize my spending", "every month"},
    {"every year remind me of taxes", "When you run it", "Remind me of taxes", "every year"},
    {"on the 1st pay rent reminder", "When you run it", "Pay rent reminder", "on the 1st"},
    // Hourly and daily words, with the default times.
    {"every hour check BTC", "Every hour", "Check BTC"},
    {"hourly gas check", "Every hour", "Gas check"},
    {"Every morning at 8, brief me on my portfolio and the market", "Every day 08:00",
     "Brief me on my portfolio and the market"},
    {"every morning", "Every day 08:00", "Every morning"},
    {"every afternoon check the markets", "Every day 12:00", "Check the markets"},
    {"every night back up my notes", "Every day 21:00", "Back up my notes"},
    {"every night at midnight back up", "Every day 00:00", "Back up"},
    {"summarise my portfolio daily", "Every day 09:00", "Summarise my portfolio"},
    {"daily", "Every day 09:00", "Daily"},
    // The evening flag turns a bare hour into the evening's.
    {"read me my calendar at 7 every evening", "Every day 19:00", "Read me my calendar"},
    {"every evening at 6:30 read me the news", "Every day 18:30", "Read me the news"},
    {"check my portfolio at 8 tonight", "Every day 20:00", "Check my portfolio tonight"},
    {"call me at 12 tonight", "Every day 12:00", "Call me tonight"},
    // A time alone runs daily; am and pm; times that are none.
    {"remind me to call mom at 6pm", "Every day 18:00", "Remind me to call mom"},
    {"remind me at 12am to sleep", "Every day 00:00", "Remind me to sleep"},
    {"lunch at 12pm with the team", "Every day 12:00", "Lunch with the team"},
    {"stand up 9:45 with the team", "Every day 09:45", "Stand up with the team"},
    {"wake me at 0am", "When you run it", "Wake me at 0am"},
    {"call me 13pm", "When you run it", "Call me 13pm"},
    {"meet at 25 past", "When you run it", "Meet at 25 past"},
    {"ping at 7:75", "When you run it", "Ping at 7:75"},
    {"tell me when gas is $10:30", "When you run it", "Tell me when gas is $10:30"},
    // A price before a time: the price is skipped, the time after it read.
    {"when BTC passes $10:30 at 6pm, tell me", "Every day 18:00", "When BTC passes $10:30, tell me"},
    // A unit written against its number stays with it when the end is trimmed of punctuation.
    {"every hour tell me if ETH moved more than 5%", "Every hour", "Tell me if ETH moved more than 5%"},
    {"every hour tell me if ETH moved more than 5%.", "Every hour", "Tell me if ETH moved more than 5%"},
    {"every hour tell me if ETH moved more than 5 %!", "Every hour", "Tell me if ETH moved more than 5 %"},
    {"every hour tell me if the fee is over 2\u2030", "Every hour", "Tell me if the fee is over 2\u2030"},
    {"every hour tell me if gas costs more than $5", "Every hour", "Tell me if gas costs more than $5"},
    {"every hour, alert me under 40$.", "Every hour", "Alert me under 40$"},
    {"%every hour check my balances%", "Every hour", "Check my balances"},
    // A mark that follows no number is still trimmed.
    {"every hour check the ratio, %", "Every hour", "Check the ratio"},
    // Nothing left of the prompt: the sentence itself, untrimmed, its first letter raised.
    {"every day at 8", "Every day 08:00", "Every day at 8"},
    {"  every monday  ", "Every Monday 09:00", "  every monday  "},
    // No schedule at all.
    {"tell me a joke", "When you run it", "Tell me a joke"},
    {"\xC3\xA9"
     "crire un r\xC3\xA9sum\xC3\xA9",
     "When you run it",
     "\xC3\x89"
     "crire un r\xC3\xA9sum\xC3\xA9"},
    {"", "When you run it", ""},
    // Names of 44 characters are the prompt; from 45 on, 42 characters and an ellipsis.
    {"Check " + std::string(38, 'x'), "When you run it", "Check " + std::string(38, 'x')},
    {"Check " + std::string(39, 'x'), "When you run it", "Check " + std::string(39, 'x'), std::nullopt,
     "Check " + std::string(36, 'x') + "\u2026"},
    {"Check " + coder + std::string(37, 'x'), "When you run it", "Check " + coder + std::string(37, 'x')},
    {"Check " + coder + std::string(38, 'x'), "When you run it", "Check " + coder + std::string(38, 'x'),
     std::nullopt, "Check " + coder + std::string(35, 'x') + "\u2026"},
    // The cut is trimmed of the space it ends on.
    {"every hour check " + std::string(35, 'x') + " and more words", "Every hour",
     "Check " + std::string(35, 'x') + " and more words", std::nullopt,
     "Check " + std::string(35, 'x') + "\u2026"},
};

TEST(AutomationDraft, ReadsTheScheduleAndThePromptOfASentence) {
  // A Sunday morning; every trigger the reader writes, the manual one aside, must be one the
  // schedule reads.
  const platform::Date now{788000000};
  const UserCalendar calendar("UTC", "en_US");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sentence);
    const auto d = AutomationDraft::from(c.sentence);
    EXPECT_EQ(d.trigger, c.trigger);
    EXPECT_EQ(d.prompt, c.prompt);
    EXPECT_EQ(d.action, c.prompt);
    EXPECT_EQ(d.name, c.name.value_or(c.prompt));
    EXPECT_EQ(d.limit, "No spending");
    EXPECT_FALSE(d.asks);
    EXPECT_EQ(d.note, c.note ? std::optional<std::string>(cannot(*c.note)) : std::nullopt);
    if (d.trigger != AutomationDraft::manual) {
      EXPECT_TRUE(Automation::nextRun(d.trigger, now, calendar).has_value()) << d.trigger;
    }
  }
}

TEST(AutomationDraft, ClockGivesTheTimeAndThePhraseItWasReadFrom) {
  struct Reading {
    std::string text;
    bool evening;
    std::optional<std::string> hh;
    std::string phrase;
  };
  const std::vector<Reading> readings{
      {"remind me at 5pm", false, "17:00", "at 5pm"},
      {"remind me AT 5 PM", false, "17:00", "AT 5 PM"},
      {"at 8, brief me", false, "08:00", "at 8"},
      {"at 8, brief me", true, "20:00", "at 8"},
      // The optional day period takes the spaces before it into the phrase.
      {"at 12 tonight", true, "12:00", "at 12 "},
      {"10:30 sharp", true, "22:30", "10:30"},
      {"11pm", true, "23:00", "11pm"},
      {"at 100 percent", false, std::nullopt, ""},
      {"at 50% off", false, std::nullopt, ""},
      {"$9:15 then 7am", false, "07:00", "7am"},
      // Offsets are bytes of the text searched, whatever its characters.
      {"caf\xC3\xA9 \xF0\x9F\x8E\x89 at 9", false, "09:00", "at 9"},
  };
  for (const auto& r : readings) {
    SCOPED_TRACE(r.text);
    const auto clock = AutomationDraft::clock(r.text, r.evening);
    ASSERT_EQ(clock.has_value(), r.hh.has_value());
    if (!clock) continue;
    EXPECT_EQ(clock->hh, *r.hh);
    EXPECT_EQ(r.text.substr(clock->begin, clock->length), r.phrase);
  }
}

// Pasted text: long runs of white space come out as single spaces (their cost is in the
// automation_draft benchmark).
TEST(AutomationDraft, LongRunsOfWhiteSpaceBecomeOneSpace) {
  const auto d =
      AutomationDraft::from("every day at 7 check" + std::string(20'000, ' ') + "my\n\n\t balances" +
                            std::string(20'000, ' ') + ", then stop" + std::string(20'000, '\n'));
  EXPECT_EQ(d.trigger, "Every day 07:00");
  EXPECT_EQ(d.prompt, "Check my balances, then stop");
}

TEST(AutomationDraft, TwoCardsOfOneSentenceAreEqualDrafts) {
  EXPECT_EQ(AutomationDraft::from("every day at 7 check gas"),
            AutomationDraft::from("every day at 7 check gas"));
  EXPECT_NE(AutomationDraft::from("every day at 7 check gas"),
            AutomationDraft::from("every day at 8 check gas"));
}

}  // namespace
}  // namespace brisel::app
