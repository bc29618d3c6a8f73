/*
 * Checks how command-line arguments become an action with its values, or a refusal with its exact
 * message. Tests that parse give their arguments without the program name; parse adds it and
 * builds the argc and argv that CommandLine::parse takes. Two tables hold the accepted and the
 * refused lines, one row to a case. The remaining tests cover the reminder form, the usage text
 * and the version text.
 */
#include "app/host/CommandLine.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

using Action = CommandLine::Action;

CommandLine parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "brisel");
  std::vector<const char*> argv;
  // The pointers are collected after the insert above, which may move the strings and would leave
  // earlier pointers dangling. They point into this function's own copy, so what the result keeps
  // must not refer to argv.
  for (const auto& argument : arguments) argv.push_back(argument.c_str());
  // As for main, argv ends in a null that argc does not count: {"--help"} gives an argc of 2 and
  // three pointers.
  argv.push_back(nullptr);
  return CommandLine::parse(static_cast<int>(arguments.size()), argv.data());
}

// "Ops" in hex is 4f7073; "Café" is 436166c3a9.
TEST(CommandLine, ReadsWhatTheProgramIsAskedToDo) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    // A row that leaves these out still asserts them: the flag must be off and no automation asked
    // for.
    bool offscreen = false;
    std::optional<std::string> open = std::nullopt;
  };
  const Case cases[] = {
      {{}, Action::run},
      {{"--offscreen"}, Action::run, true},
      {{"--open-automation", "4f7073"}, Action::run, false, "Ops"},
      {{"--open-automation=436166c3a9", "--offscreen"}, Action::run, true, "Café"},
      // The session manager's restore, which the toolkit reads.
      {{"-session", "10d1e2f3a4b5c6"}, Action::run},
      {{"--version"}, Action::version},
      {{"--help"}, Action::help},
      {{"-h"}, Action::help},
      // Help and the version win over anything beside them, a refused argument included.
      {{"--offscreen", "--version"}, Action::version},
      {{"--bogus", "--help"}, Action::help},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const auto line = parse(c.arguments);
    EXPECT_EQ(line.action, c.action) << line.error;
    // For --offscreen --version the row expects false, although the flag was given: the winning
    // action drops it.
    EXPECT_EQ(line.offscreen, c.offscreen);
    EXPECT_EQ(line.openAutomation, c.open);
    EXPECT_TRUE(line.error.empty());
  }
}

TEST(CommandLine, RefusesWhatItDoesNotTake) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option --bogus."},
      {{"-x", "--offscreen"}, "unknown option -x."},
      {{"-session"}, "unknown option -session."},
      {{"notes.txt"}, "unexpected argument notes.txt: brisel takes options only."},
      {{"--open-automation"}, "--open-automation takes an automation's name in hex."},
      {{"--open-automation", "Ops"}, "--open-automation takes an automation's name in hex digits."},
      {{"--open-automation="}, "--open-automation takes an automation's name in hex digits."},
      // Upper-case digits are not what the timers write; a name that is not UTF-8 is no name.
      {{"--open-automation", "4F7073"}, "--open-automation takes an automation's name in hex digits."},
      {{"--open-automation", "ff"}, "--open-automation takes an automation's name in hex digits."},
      {{"--open-automation", "4f7073", "--open-automation", "4f7073"}, "--open-automation is given more than once."},
      {{"--offscreen", "--automation-reminder", "4f7073", "09:00"},
       "--automation-reminder comes first, with only the name and the time after it."},
      {{"--automation-reminder", "4f7073"}, "--automation-reminder takes an automation's name in hex and a time (HH:MM)."},
      {{"--automation-reminder", "4f7073", "09:00", "--offscreen"},
       "--automation-reminder takes an automation's name in hex and a time (HH:MM)."},
      {{"--automation-reminder", "xyz", "09:00"}, "--automation-reminder takes an automation's name in hex digits."},
      {{"--automation-reminder", "4f7073", "25:00"}, "--automation-reminder takes a time as HH:MM."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const auto line = parse(c.arguments);
    // The other fields of a refused line are left unchecked; nothing here fixes what they hold.
    EXPECT_EQ(line.action, Action::refused);
    EXPECT_EQ(line.error, c.error);
  }
  EXPECT_EQ(CommandLine::usageStatus, 2);
}

TEST(CommandLine, TheReminderTimersRunIsReadWhole) {
  const auto line = parse({"--automation-reminder", "4f7073", "09:30"});
  EXPECT_EQ(line.action, Action::reminder);
  // The name stays in hex here, unlike openAutomation, where the same 4f7073 comes out as "Ops".
  EXPECT_EQ(line.reminderName, "4f7073");
  EXPECT_EQ(line.reminderTime, "09:30");
}

TEST(CommandLine, TheUsageNamesEveryOptionAndTheVersionIsTheProjects) {
  const std::string usage = CommandLine::usage();
  // The operands are searched for together with the option, so the usage must spell them just like
  // this, with single spaces.
  for (const char* option : {"--offscreen", "--open-automation HEX-NAME", "--automation-reminder HEX-NAME HH:MM",
                             "--help", "--version"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(usage.rfind("Usage: brisel ", 0), 0u);
  EXPECT_TRUE(std::regex_match(CommandLine::version(), std::regex(R"(brisel \d+\.\d+\.\d+)"))) << CommandLine::version();
}

}  // namespace
}  // namespace brisel::app
