#pragma once

#include <optional>
#include <string>

namespace brisel::app {

// What the brisel command was asked to do, read from its arguments before anything else runs: the
// answers to --version and --help, and a refused command line, need no display, no window and no
// data folder.
//
//   brisel [--offscreen] [--open-automation HEX-NAME]
//   brisel --automation-reminder HEX-NAME HH:MM
//   brisel --help | --version
//
// An option's value may follow it as the next argument or after "=". The toolkit's "-session ID",
// with which the desktop's session manager restores the program, is left to the toolkit. Anything
// else (an unknown option, a stray argument, a missing or malformed value) is refused with a
// sentence, and the program then prints it with the usage and exits with `usageStatus`.
struct CommandLine {
  enum class Action { run, reminder, help, version, refused };

  static constexpr int usageStatus = 2;

  Action action = Action::run;
  // run: without a window (Qt's offscreen platform).
  bool offscreen = false;
  // run: the automation to open once the window stands (the name, decoded from its hex).
  std::optional<std::string> openAutomation;
  // reminder: the name in hex, as the timer gave it, and its time (HH:MM).
  std::string reminderName;
  std::string reminderTime;
  // refused: why, as a sentence.
  std::string error;

  static CommandLine parse(int argc, const char* const* argv);

  // "brisel 0.1.0".
  static std::string version();
  // The --help text: the forms above and what each option does.
  static std::string usage();
};

}  // namespace brisel::app
