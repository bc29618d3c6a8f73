/*
 * Sifts a drop twice, local paths first, then non-folders, since the file and the note depend on
 * both lists.
 */
#include "app/chat/DropPick.h"

#include <system_error>
#include <vector>

namespace brisel::app {

DropPick::Result DropPick::file(const QList<QUrl>& urls) {
  std::vector<std::filesystem::path> files;
  for (const auto& url : urls) {
    if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdString());
  }
  std::vector<std::filesystem::path> candidates;
  for (const auto& path : files) {
    std::error_code error;
    // The error_code overload doesn't throw; a path that can't be examined stays a candidate.
    const bool folder = std::filesystem::is_directory(path, error);
    if (!(folder && !error)) candidates.push_back(path);
  }
  if (candidates.empty()) {
    if (files.empty()) return {};
    return {std::nullopt, "Folders can't be attached. Drop a file."};
  }
  Result result{candidates.front(), std::nullopt};
  // Folders count here: a folder dropped with a.txt leaves one candidate but still gives the note.
  if (files.size() >= 2) {
    result.note =
        "Brisel takes one file per message. Attached " + candidates.front().filename().string() + ".";
  }
  return result;
}

}  // namespace brisel::app
