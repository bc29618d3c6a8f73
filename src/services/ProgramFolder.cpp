#include "services/ProgramFolder.h"

#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace brisel::services {

namespace {

// The system's reason in English, as the rest of the sentence, whatever the process's locale.
std::string reason(int error) {
  static const locale_t english = newlocale(LC_ALL_MASK, "C", locale_t{});
  return english ? strerror_l(error, english) : std::strerror(error);
}

}  // namespace

std::string folderFailure(std::string_view what, std::string_view role, const std::filesystem::path& folder,
                          int error) {
  return "Brisel can't " + std::string(what) + " its " + std::string(role) + " " + folder.string() + ": " +
         reason(error) + ".";
}

void prepareFolder(const std::filesystem::path& folder, std::string_view role) {
  std::error_code ignored;
  if (!std::filesystem::is_directory(folder, ignored)) {
    // The parents' own failure shows as the folder's below, with the reason the system gives there.
    std::filesystem::create_directories(folder.parent_path(), ignored);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw FolderFailure(folderFailure("create", role, folder, errno));
    struct stat made {};
    if (::stat(folder.c_str(), &made) != 0) throw FolderFailure(folderFailure("use", role, folder, errno));
    if (!S_ISDIR(made.st_mode)) throw FolderFailure(folderFailure("use", role, folder, ENOTDIR));
  }
  if (::access(folder.c_str(), R_OK | W_OK | X_OK) != 0) throw FolderFailure(folderFailure("use", role, folder, errno));
}

}  // namespace brisel::services
