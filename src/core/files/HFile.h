#pragma once

// One file of the user's file library and its record in "files.json": the picked file's name, the
// name of its copy in the Files folder, when it was added (seconds since 2001, with fraction), its size
// and the project it belongs to. The kind, its label and the page's filter group follow from the
// name's extension.

#include "core/json/JsonCoding.h"
#include "core/workspace/UserCalendar.h"
#include "platform/Date.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::core {

struct HFile {
  enum class Kind { text, code, table, image, pdf, other };
  // The Files page's filters; each one's title is its raw value.
  enum class Group { all, docs, pdfs, tables, images };

  std::string id;
  std::string name;
  std::string stored;
  platform::Date added;
  std::int64_t bytes = 0;
  std::optional<std::string> project;

  friend bool operator==(const HFile&, const HFile&) = default;

  // The text after the last dot of `name`, as it is written; none without a dot.
  static std::optional<std::string> extension(std::string_view name);
  static Kind kind(std::string_view name);
  // `id`, then "." and the extension of `pickedName` (its case kept) when it has one.
  static std::string storedName(std::string_view id, std::string_view pickedName);
  // Whether `stored` may name a copy in the Files folder: a single path component, the upper-case
  // UUID text, then optionally "." and an extension without a slash. Anything else read from the
  // index could lead a delete or a read outside the folder.
  static bool safeStoredName(std::string_view stored);

  Kind kind() const { return kind(name); }
  std::string kindLabel() const;
  Group group() const;
  // Whether the assistant can be given the file's text: a kind with text, no larger than the
  // attachment reader reads.
  bool readable() const;
  // Whether the file is of a kind with text but larger than the attachment reader reads: the reason
  // it is not readable.
  bool tooLargeToRead() const;
  bool matches(Group g) const { return g == Group::all || group() == g; }
  // When it was added, for its row: the time alone in the locale's short style on the day of `now`,
  // else the abbreviated month and the day in the locale's order ("Mar 4").
  std::string whenText(platform::Date now, const UserCalendar& calendar) const;
  // The row's second line: the kind label, the size and the project, joined by ", ".
  std::string detailsLine() const;
  // The symbol name of the kind's tile.
  std::string_view symbol() const;

  static std::string_view title(Group g);
};

void to_json(Json& j, const HFile& file);
void from_json(const Json& j, HFile& file);

// The content of "files.json", read forgivingly: the records are decoded one by one, and one that
// does not decode, or whose stored name could lead outside the Files folder, is left out by itself.
// A text that does not parse as a whole is walked record by record. Only a text that is not a list
// at all reads as nothing.
struct FileIndex {
  static constexpr std::size_t maxFileBytes = 64u * 1024 * 1024;
  static constexpr int maxDepth = 32;

  struct Reading {
    std::vector<HFile> files;
    std::vector<std::string> problems;  // one line per record left out
    bool damaged() const { return !problems.empty(); }
  };

  static Reading decodeText(std::string_view text);
};

// At most `limit` bytes of `data` without ending inside a UTF-8 sequence: the cut moves back over at
// most four continuation bytes.
std::string_view utf8Prefix(std::string_view data, std::int64_t limit);

}  // namespace brisel::core
