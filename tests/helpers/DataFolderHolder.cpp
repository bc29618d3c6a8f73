// A second Brisel process for the data-folder tests: builds the program's services on the XDG
// folders it inherits and reports what happened.
//
//   brisel_data_folder_holder hold   prints "ready" once it owns the folder, then keeps it until its
//                                    standard input closes
//   brisel_data_folder_holder try    exits at once once it owns the folder
//   brisel_data_folder_holder hold-with-child
//                                    as hold, having first started a long-lived program of its own
//                                    (sleep), and prints "ready PID" with the child's process id
//
// Exit codes: 0 done, 3 the folder is taken (the sentence on standard output), 4 any other failure.

#include "services/Services.h"
#include "support/ManualExecutor.h"

#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <utility>

extern char** environ;

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode != "hold" && mode != "try" && mode != "hold-with-child") return 4;
  brisel::support::ManualExecutor executor;
  try {
    brisel::services::Services::Options options;
    options.runtimeThreads = 1;
    brisel::services::Services services(executor, std::move(options));
    if (mode == "hold-with-child") {
      // Started while the folder is held, the way the app starts its helper programs.
      char sleep[] = "sleep";
      char seconds[] = "120";
      char* arguments[] = {sleep, seconds, nullptr};
      pid_t child = -1;
      if (posix_spawnp(&child, "sleep", nullptr, nullptr, arguments, environ) != 0) return 4;
      std::printf("ready %d\n", static_cast<int>(child));
      std::fflush(stdout);
      while (std::getchar() != EOF) {}
    } else if (mode == "hold") {
      std::puts("ready");
      std::fflush(stdout);
      while (std::getchar() != EOF) {}
    }
    return 0;
  } catch (const brisel::services::DataFolderLock::Busy& busy) {
    std::puts(busy.what());
    return 3;
  } catch (const std::exception& error) {
    std::puts(error.what());
    return 4;
  }
}
