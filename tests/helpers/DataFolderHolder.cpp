// A second Brisel process for the data-folder tests: builds the program's services on the XDG
// folders it inherits and reports what happened.
//
//   brisel_data_folder_holder hold   prints "ready" once it owns the folder, then keeps it until its
//                                    standard input closes
//   brisel_data_folder_holder try    exits at once once it owns the folder
//
// Exit codes: 0 done, 3 the folder is taken (the sentence on standard output), 4 any other failure.

#include "services/Services.h"
#include "support/ManualExecutor.h"

#include <cstdio>
#include <exception>
#include <string>
#include <utility>

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode != "hold" && mode != "try") return 4;
  brisel::support::ManualExecutor executor;
  try {
    brisel::services::Services::Options options;
    options.runtimeThreads = 1;
    brisel::services::Services services(executor, std::move(options));
    if (mode == "hold") {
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
