#pragma once

#include <QList>
#include <QUrl>

#include <filesystem>
#include <optional>
#include <string>

namespace brisel::app {

// Picks the one file a drop attaches: the first dropped file that is not a folder. Web links and
// other URLs are ignored; a folder is left out only when the file system clearly says it is one.
struct DropPick {
  struct Result {
    std::optional<std::filesystem::path> file;
    std::optional<std::string> note;  // for a toast: folders only, or more than one item dropped
    bool operator==(const Result&) const = default;
  };
  static Result file(const QList<QUrl>& urls);
};

}  // namespace brisel::app
