#pragma once

// The text layer of a PDF file: all pages' text in page order, as the PDF library joins them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace brisel::core {

struct PDFText {
  PDFText() = delete;

  // Files larger than this are not opened.
  static constexpr std::uintmax_t maxFileBytes = 256u * 1024 * 1024;

  // The first `limit` characters of the document's text (all of it when it is shorter); nothing when
  // the file does not open as a PDF, is locked, or has no text at all. Blocks on the file; runs on
  // the caller's thread.
  static std::optional<std::string> read(const std::filesystem::path& file, std::int64_t limit);
};

}  // namespace brisel::core
