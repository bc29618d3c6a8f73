/*
 * Turns the argument vector into one CommandLine and supplies the version and help texts. parse
 * works in a fixed order: the reminder command, which must be the first argument; then a search of
 * all arguments for help or version; then a left-to-right reading of the options of a normal run.
 * The first argument that doesn't fit ends the parse through refused, and without one the default
 * action, run, stands. Names and times are checked by UserTimers.
 */
#include "app/host/CommandLine.h"

#include "app/host/UserTimers.h"

#include <string_view>

#ifndef BRISEL_VERSION
#error "BRISEL_VERSION is the project's version, given by the build"
#endif

namespace brisel::app {

namespace {

constexpr std::string_view openFlag = "--open-automation";

// Starts from a fresh CommandLine, so options read before the error, such as --offscreen, don't
// reach the caller.
CommandLine refused(std::string why) {
  CommandLine line;
  line.action = CommandLine::Action::refused;
  line.error = std::move(why);
  return line;
}

}  // namespace

CommandLine CommandLine::parse(int argc, const char* const* argv) {
  CommandLine line;
  // A string_view, so that == compares the characters of argv's strings and not their pointers.
  const std::string_view reminderFlag = UserTimers::reminderFlag;
  // The reminder's run is a command of its own, exactly as the timers write it.
  if (argc >= 2 && argv[1] == reminderFlag) {
    // Exactly four: program, flag, name and time. Even a --help after the flag is refused, because
    // this branch returns before the search for it.
    if (argc != 4) return refused(std::string(reminderFlag) + " takes an automation's name in hex and a time (HH:MM).");
    if (!UserTimers::decodeName(argv[2]))
      return refused(std::string(reminderFlag) + " takes an automation's name in hex digits.");
    if (!UserTimers::validTime(argv[3])) return refused(std::string(reminderFlag) + " takes a time as HH:MM.");
    line.action = Action::reminder;
    // The hex is kept as given; the decoding above only checks it.
    line.reminderName = argv[2];
    line.reminderTime = argv[3];
    return line;
  }
  // A pass of its own, so that help or version wins wherever it stands: "brisel --bogus --help"
  // gives help, not a refusal of --bogus.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      line.action = Action::help;
      return line;
    }
    if (argument == "--version") {
      line.action = Action::version;
      return line;
    }
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--offscreen") {
      line.offscreen = true;
      continue;
    }
    if (argument == openFlag || argument.starts_with(std::string(openFlag) + "=")) {
      std::string_view value;
      // Longer than the flag means that "=" follows, and the + 1 skips it: in
      // --open-automation=6869 the flag has 17 characters and the value starts at index 18, giving
      // 6869.
      if (argument.size() > openFlag.size()) {
        value = argument.substr(openFlag.size() + 1);
      } else if (i + 1 < argc) {
        // Takes the next argument whatever it looks like, and moves i past it so that the loop
        // doesn't read it again.
        value = argv[++i];
      } else {
        return refused(std::string(openFlag) + " takes an automation's name in hex.");
      }
      const auto name = UserTimers::decodeName(std::string(value));
      if (!name) return refused(std::string(openFlag) + " takes an automation's name in hex digits.");
      if (line.openAutomation) return refused(std::string(openFlag) + " is given more than once.");
      line.openAutomation = *name;
      continue;
    }
    // The desktop's session manager starts a program it restores with the toolkit's own option,
    // which the toolkit reads.
    if (argument == "-session" && i + 1 < argc) {
      // Skips the ID. As the last argument, -session has none and is refused below as an unknown
      // option.
      ++i;
      continue;
    }
    if (argument == reminderFlag)
      return refused(std::string(reminderFlag) + " comes first, with only the name and the time after it.");
    if (argument.starts_with("-")) return refused("unknown option " + std::string(argument) + ".");
    return refused("unexpected argument " + std::string(argument) + ": brisel takes options only.");
  }
  return line;
}

std::string CommandLine::version() { return std::string("brisel ") + BRISEL_VERSION; }

std::string CommandLine::usage() {
  return "Usage: brisel [--offscreen] [--open-automation HEX-NAME]\n"
         "       brisel --automation-reminder HEX-NAME HH:MM\n"
         "       brisel --help | --version\n"
         "\n"
         "Brisel, a private AI assistant and self-custody wallet. Without options it opens its window,\n"
         "or brings forward the window already open on the same data folder.\n"
         "\n"
         "Options:\n"
         "  --offscreen                 run without a window, for checks on a computer without a\n"
         "                              display; it quits on SIGTERM or SIGINT with the chats saved\n"
         "  --open-automation HEX-NAME  open the window on the automation whose name is given in\n"
         "                              hexadecimal (its UTF-8 bytes), in the running Brisel if one is\n"
         "                              open; the reminders' notifications start Brisel this way\n"
         "  --automation-reminder HEX-NAME HH:MM\n"
         "                              post the reminder of the automation due at HH:MM and wait for a\n"
         "                              click, which opens it; what the reminder timers run while\n"
         "                              Brisel is closed\n"
         "  -h, --help                  print this help and exit\n"
         "  --version                   print the version and exit\n"
         "\n"
         "Files: $XDG_DATA_HOME/Brisel (data, one Brisel at a time), $XDG_CONFIG_HOME/Brisel\n"
         "(settings) and $XDG_CACHE_HOME/Brisel (caches). See brisel(1).\n";
}

}  // namespace brisel::app
