#pragma once

// The text of a library file for the viewer and for the assistant: a PDF's text layer, an RTF
// document's plain text, or a prefix of the bytes decoded as UTF-8. Pictures and other files have
// none.

#include "core/files/HFile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace brisel::core {

struct FileText {
  FileText() = delete;

  // What the viewer and an ask read of a file: characters for an RTF or a PDF, bytes otherwise.
  static constexpr std::int64_t viewLimit = 400000;
  // An RTF document is decoded whole, so a larger one is read as bytes instead.
  static constexpr std::uintmax_t maxRtfBytes = 64u * 1024 * 1024;

  // The text of `file` whose copy is `copy`; nothing for a picture, another kind, or a copy that
  // cannot be read (missing, not a regular file). An empty text file gives an empty text. Blocks on
  // the file.
  static std::optional<std::string> read(const HFile& file, const std::filesystem::path& copy,
                                         std::int64_t limit);
};

}  // namespace brisel::core
