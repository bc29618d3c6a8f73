#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace brisel::services {

// A folder of the program's that it cannot use. what() is the sentence the user sees: the folder's
// role, its path and the system's reason ("Brisel can't create its settings folder /x: Permission
// denied.").
class FolderFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Makes `folder` (0700, with its parents) when it is missing, and checks that this user may read,
// write and enter it. A folder that is there is left as it is. Throws FolderFailure naming `role`
// ("data folder", "settings folder", "cache folder") when the folder can't be made or used.
void prepareFolder(const std::filesystem::path& folder, std::string_view role);

// The sentence for a folder that failed with `error` (an errno value) while Brisel tried to `what`
// it ("create", "use").
std::string folderFailure(std::string_view what, std::string_view role, const std::filesystem::path& folder,
                          int error);

}  // namespace brisel::services
