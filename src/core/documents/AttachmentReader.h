#pragma once

// Turns one file that the user picked or dropped into an Attachment whose text the assistant can
// read, all on this computer: a PDF gives its text layer (or, when it has none, the text that
// recognition finds on its first pages), a picture its recognised text, a workbook its sheets as
// CSV lines, rich text its plain text, and any other file its decoded text.
//
// A read never fails: whatever goes wrong ends in a record whose `detail` says what was read, or
// why nothing was. Every read is bounded: no file above maxFileBytes is read at all, a plain text
// is read whole only up to maxWholeTextBytes, recognition runs on at most maxScannedPages pages of
// at most maxPagePixels each, pictures are decoded only up to maxPicturePixels and reduced to
// maxPictureSide, and every text is held to textBudget characters.

#include "core/documents/TextRecognizer.h"
#include "core/records/Attachment.h"
#include "platform/TaskGroup.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace brisel::core {

struct AttachmentReader {
  AttachmentReader() = delete;

  static constexpr std::array<std::string_view, 10> imageExtensions{"png", "jpg", "jpeg", "heic", "heif",
                                                                    "gif", "tif", "tiff", "bmp",  "webp"};
  static constexpr std::array<std::string_view, 2> sheetExtensions{"xlsx", "xlsm"};
  // Extensions whose whole file is decoded as text, not only the core reader's sample.
  static constexpr std::array<std::string_view, 6> plainTextExtensions{"csv",  "tsv", "txt",
                                                                       "text", "md",  "json"};

  static constexpr std::uintmax_t maxFileBytes = 41943040;      // 40 MiB
  static constexpr std::uintmax_t maxWholeTextBytes = 4194304;  // 4 MiB
  static constexpr std::size_t textBudget = 8000;               // characters
  static constexpr int maxScannedPages = 6;
  // A page is drawn at min(2000 / its width in points, 4) pixels a point...
  static constexpr double pageWidthPixels = 2000;
  static constexpr double maxPageScale = 4;
  // ...and smaller when that would make more pixels than this (a very tall page).
  static constexpr std::int64_t maxPagePixels = 2000LL * 4000;
  // A picture is decoded only up to this many pixels (a JPEG above it is decoded at a half, a
  // quarter or an eighth of its size), then reduced to maxPictureSide on its longest side.
  static constexpr std::int64_t maxPicturePixels = 50'000'000;
  static constexpr int maxPictureSide = 3000;

  // A file is read within this much time, its drawing and text recognition included; a PDF is drawn
  // in a process of its own held to this much memory (see readNow).
  struct ReadBudget {
    std::chrono::milliseconds wallTime{10'000};
    std::uint64_t memoryBytes = 1ull << 30;
  };
  static constexpr const char* pdfTooSlowText = "PDF that takes too long to read";
  static constexpr const char* imageTooSlowText = "image that takes too long to read";

  // readNow() on a thread of `tasks`, which owns it (and joins it at the latest when the group
  // goes, whose stop ends a PDF read at once); the future's value is the record, or the exception
  // readNow() threw.
  static std::future<Attachment> read(platform::TaskGroup& tasks, std::filesystem::path file,
                                      std::string locale = {});

  // The whole read, blocking: file access, PDF drawing and text recognition run on the caller's
  // thread. Reads of different files may run at once. `locale` (an ICU locale name such as
  // "en_US") formats the numbers of the detail line; empty means the user's locale. A PDF is read
  // in a child process held to `budget`'s memory and ended when `stop` is requested. The whole
  // read, recognition included, ends when `budget`'s time is up or `stop` is requested: a PDF then
  // reads as pdfTooSlowText, a picture as imageTooSlowText, without text; a PDF whose drawing runs
  // out of memory or fails reads as one that can't be opened.
  static Attachment readNow(const std::filesystem::path& file, const std::string& locale = {},
                            std::stop_token stop = {});
  static Attachment readNow(const std::filesystem::path& file, const std::string& locale,
                            std::stop_token stop, const ReadBudget& budget);

  // The text of `bytes`: UTF-16 after a byte-order mark (which sets the byte order), nothing for
  // other bytes that hold a zero, else UTF-8; with `allowLegacy`, bytes that are not UTF-8 are read
  // as Windows-1252, or ISO Latin-1 when they are not that either. A leading U+FEFF is dropped.
  static std::optional<std::string> decodeText(std::string_view bytes, bool allowLegacy);

  // A picture file's bytes as an upright grey image for recognition: the first image in the file,
  // turned as its EXIF orientation says, on white where it is transparent, reduced to
  // maxPictureSide on its longest side. Nothing when the picture can't be decoded or is too big.
  static std::optional<TextRecognizer::Image> upright(std::string_view bytes);

  // The bitmap size, in whole pixels, of a page whose media box is `width` by `height` points:
  // min(pageWidthPixels / width, maxPageScale) pixels a point, reduced (keeping the proportions)
  // until it holds at most maxPagePixels. Nothing for a page without a positive size, or one so
  // thin that a side would be less than a pixel.
  struct PageSize {
    int width = 0;
    int height = 0;
    double scale = 0;  // pixels a point
    bool operator==(const PageSize&) const = default;
  };
  static std::optional<PageSize> pageBitmapSize(double width, double height);

  // Stores a picture's recognised text in `attachment`: its detail ("image, no text found", or
  // "image, text read on this device" with ", addresses may be misread" when the text looks like
  // an address) and, for text, the text within the budget with its note.
  static void fill(Attachment& attachment, const std::string& ocr);
};

}  // namespace brisel::core
