#pragma once

// The text of a library file for the viewer and for the assistant: a PDF's text layer, an RTF
// document's plain text, or a prefix of the bytes decoded as UTF-8. Pictures and other files have
// none.

#include "core/files/HFile.h"
#include "core/records/Attachment.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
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

  // What an ask about `file` sends: the attachment reader's record of the copy under the file's own
  // name, from the library; an RTF document gives its plain text instead of its markup, cut to whole
  // lines, with the payee rows of the whole text. Blocks on the file (a PDF is read by the reader's
  // child process, ended when `stop` is requested).
  static Attachment attachment(const HFile& file, const std::filesystem::path& copy,
                               std::stop_token stop = {});
};

}  // namespace brisel::core
