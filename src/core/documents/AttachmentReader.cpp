#include "core/documents/AttachmentReader.h"
#include "platform/FileDescriptor.h"

#include "core/documents/FileBudget.h"
#include "core/documents/RtfText.h"
#include "core/documents/XLSXText.h"
#include "core/text/TextPattern.h"
#include "core/tools/RecipientTable.h"
#include "platform/ChildProcess.h"

#include <leptonica/allheaders.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <vector>

namespace brisel::core {

namespace fs = std::filesystem;

namespace {

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& set, std::string_view value) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

// The file's extension without its dot, lower-cased; empty when it has none.
std::string extensionOf(const fs::path& file) {
  std::string extension = file.extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  return text::lowercased(extension);
}

// The whole of a regular file, or nothing when it can't be read or holds more than `limit` bytes
// (it may have grown since its size was asked). Opened without blocking, so that a FIFO or a
// device among the picked files can't hang the reader.
std::optional<std::string> readWhole(const fs::path& file, std::uintmax_t limit) {
  const platform::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::string data;
  data.reserve(
      std::min<std::uintmax_t>(static_cast<std::uintmax_t>(std::max<off_t>(info.st_size, 0)), limit) + 1);
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (data.size() + static_cast<std::size_t>(n) > limit) return std::nullopt;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  return data;
}

// Stores `text` cut to the budget, with the budget's note; `truncated` says whether it was cut.
void store(Attachment& attachment, std::string_view text, std::string_view unit) {
  auto cut = FileBudget::cut(text, AttachmentReader::textBudget, unit);
  attachment.truncated = cut.note.has_value();
  attachment.cutNote = std::move(cut.note);
  attachment.text = std::move(cut.text);
}

// Payee rows of a file's text. Only lines laid out as rows of a list or table count, so that an
// address in a sentence or a comment of a document never becomes a payee on its own.
std::vector<RecipientTable::Row> payeeRows(std::string_view text) { return RecipientTable::fileRows(text); }

std::string groupedNumber(std::int32_t value, const std::string& localeName) {
  const icu::Locale locale = localeName.empty() ? icu::Locale::getDefault() : icu::Locale(localeName.c_str());
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(locale, status));
  if (U_FAILURE(status) || !format) return std::to_string(value);
  icu::UnicodeString formatted;
  format->format(value, formatted);
  std::string out;
  formatted.toUTF8String(out);
  return out;
}

// --- spreadsheets -------------------------------------------------------------------------------

// A sheet's name as its label line shows it: a name is the workbook's, never a row of its table, so
// it keeps no delimiter or line break that could make the label read as one.
std::string labelName(std::string_view name) {
  std::string out;
  for (const char c : name)
    out += (c == ',' || c == ';' || c == '|' || c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
  return out;
}

void readSheets(Attachment& attachment, const fs::path& file, const std::string& locale) {
  const auto bytes = readWhole(file, AttachmentReader::maxFileBytes);
  const auto sheets = bytes ? XLSXText::sheets(std::string_view(*bytes)) : std::nullopt;
  if (!sheets) {
    attachment.detail = "spreadsheet Brisel couldn't open";
    return;
  }
  std::size_t rows = 0;
  bool capped = false;
  std::string text;
  bool first = true;
  for (const auto& sheet : *sheets) {
    rows += sheet.rows.size();
    capped = capped || sheet.capped;
    const auto lines = XLSXText::csv(sheet.rows);
    if (lines.empty()) continue;
    std::string block = sheets->size() >= 2 ? "Sheet " + labelName(sheet.name) + ":\n" : std::string();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) block += '\n';
      block += lines[i];
    }
    if (!first) text += "\n\n";
    text += block;
    first = false;
  }
  attachment.recipients = payeeRows(text);
  store(attachment, text, "rows");

  std::string rowPhrase = capped ? "first " + groupedNumber(XLSXText::Sheet::maxRows, locale) + " rows" +
                                       (sheets->size() >= 2 ? " of each" : "")
                                 : std::to_string(rows) + " rows";
  attachment.detail = sheets->size() == 1
                          ? "spreadsheet, " + rowPhrase
                          : "spreadsheet, " + std::to_string(sheets->size()) + " sheets, " + rowPhrase;
}

// --- rich text and plain text ------------------------------------------------------------------

bool readRichText(Attachment& attachment, const fs::path& file) {
  const auto bytes = readWhole(file, AttachmentReader::maxFileBytes);
  if (!bytes) return false;
  const auto text = RtfText::plainText(*bytes);
  if (!text) return false;
  attachment.recipients = payeeRows(*text);
  store(attachment, *text, "lines");
  attachment.detail = "rich text";
  return true;
}

Attachment readText(const fs::path& file, const std::string& extension, std::uintmax_t size) {
  Attachment attachment = Attachment::read(file);
  const bool hasSample = attachment.text.has_value();
  const bool plain = contains(AttachmentReader::plainTextExtensions, extension);
  const bool reread = plain || (hasSample && extension.empty());
  if (reread && size <= AttachmentReader::maxWholeTextBytes) {
    const auto bytes = readWhole(file, AttachmentReader::maxWholeTextBytes);
    const auto decoded = bytes ? AttachmentReader::decodeText(*bytes, hasSample) : std::nullopt;
    if (decoded) {
      attachment.recipients = payeeRows(*decoded);
      store(attachment, *decoded, extension == "csv" || extension == "tsv" ? "rows" : "lines");
    }
  }
  if (attachment.text && (extension == "csv" || extension == "tsv")) attachment.detail = "table";
  return attachment;
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

// `bytes` in the named character set, or nothing when they are not well-formed in it.
std::optional<std::string> decodeStrictly(std::string_view bytes, const char* charset) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(charset, &status));
  if (U_FAILURE(status)) return std::nullopt;
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  const icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), converter.get(), status);
  if (U_FAILURE(status) || text.isBogus()) return std::nullopt;
  std::string out;
  text.toUTF8String(out);
  return out;
}

// --- PDF ---------------------------------------------------------------------------------------

// Poppler reports damaged files on stderr; a damaged attachment is reported by its detail line.
void quietPoppler() {
  static std::once_flag once;
  std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

std::string utf8Of(const poppler::ustring& text) {
  const auto bytes = text.to_utf8();
  return std::string(bytes.begin(), bytes.end());
}

// A page drawn in grey on white for recognition, at min(2000 / width, 4) pixels a point, smaller
// when that would exceed maxPagePixels. Nothing for a page without a positive size or that can't
// be drawn.
std::optional<TextRecognizer::Image> render(const poppler::page& page) {
  const poppler::rectf box = page.page_rect(poppler::media_box);
  const auto size = AttachmentReader::pageBitmapSize(box.width(), box.height());
  if (!size) return std::nullopt;
  const double scale = size->scale;

  poppler::page_renderer renderer;
  renderer.set_image_format(poppler::image::format_gray8);
  renderer.set_paper_color(0xFFFFFFFF);
  renderer.set_render_hint(poppler::page_renderer::antialiasing);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
  const double dpi = 72.0 * scale;
  const poppler::image drawn = renderer.render_page(&page, dpi, dpi);
  if (!drawn.is_valid() || drawn.format() != poppler::image::format_gray8 || drawn.width() < 1 ||
      drawn.height() < 1 ||
      static_cast<std::int64_t>(drawn.width()) * drawn.height() > AttachmentReader::maxPagePixels * 2) {
    return std::nullopt;
  }
  TextRecognizer::Image image;
  image.width = drawn.width();
  image.height = drawn.height();
  image.dpi = static_cast<int>(std::lround(dpi));
  image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  const char* rows = drawn.const_data();
  for (int y = 0; y < image.height; ++y) {
    std::copy_n(rows + static_cast<std::ptrdiff_t>(y) * drawn.bytes_per_row(), image.width,
                image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width);
  }
  return image;
}

// The page's text without the addresses it draws invisibly: in the invisible text mode, in the
// paper's own colour, under something opaque, too small to see, or off the page. An address the page
// also draws where it can be seen stays. Pages are drawn for this only when they hold an address.
std::string withoutHiddenAddresses(const poppler::page& page, std::string text) {
  std::set<std::string> hidden, shown;
  std::optional<poppler::image> drawn;
  bool drawFailed = false;
  constexpr double scale = 2.0;  // pixels a point: enough to see 4-point type
  for (const auto& box : page.text_list()) {
    const auto word = utf8Of(box.text());
    std::string address = core::text::trimmedOf(word, ".,;:()[]<>\"'`");
    if (!RecipientTable::looksLikeAddress(address)) continue;
    if (!drawn && !drawFailed) {
      poppler::page_renderer renderer;
      renderer.set_image_format(poppler::image::format_gray8);
      renderer.set_paper_color(0xFFFFFFFF);
      const poppler::rectf media = page.page_rect(poppler::media_box);
      if (media.width() > 0 && media.height() > 0 &&
          media.width() * media.height() * scale * scale <=
              static_cast<double>(AttachmentReader::maxPagePixels)) {
        auto image = renderer.render_page(&page, 72.0 * scale, 72.0 * scale);
        if (image.is_valid() && image.format() == poppler::image::format_gray8) drawn = std::move(image);
      }
      drawFailed = !drawn;
    }
    bool visible = false;
    if (drawn) {
      const poppler::rectf r = box.bbox();
      const int x0 = std::max(0, static_cast<int>(std::floor(r.left() * scale)));
      const int y0 = std::max(0, static_cast<int>(std::floor(r.top() * scale)));
      const int x1 = std::min(drawn->width(), static_cast<int>(std::ceil(r.right() * scale)));
      const int y1 = std::min(drawn->height(), static_cast<int>(std::ceil(r.bottom() * scale)));
      // Ink is contrast inside the word's box; a box of one shade shows nothing.
      int low = 255, high = 0;
      const char* rows = drawn->const_data();
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          const int v =
              static_cast<unsigned char>(rows[static_cast<std::ptrdiff_t>(y) * drawn->bytes_per_row() + x]);
          low = std::min(low, v);
          high = std::max(high, v);
        }
      }
      visible = r.height() >= 3 && x1 > x0 && y1 > y0 && high - low >= 64;
    }
    // A page that cannot be drawn keeps its text: only a check that ran can hide a word.
    (visible || drawFailed ? shown : hidden).insert(std::move(address));
  }
  for (const auto& address : hidden) {
    if (shown.contains(address)) continue;
    for (auto at = text.find(address); at != std::string::npos; at = text.find(address, at))
      text.erase(at, address.size());
  }
  return text;
}

// What Poppler makes of a PDF: its text layer, page by page, or (when it has none) the first pages
// drawn for recognition. Made in the child process; recognition runs in this one.
struct PdfPages {
  enum class State { open, cannotOpen, locked };
  State state = State::cannotOpen;
  int pages = 0;
  std::vector<std::string> parts;                            // headed texts of the text layer
  std::vector<std::pair<int, TextRecognizer::Image>> scans;  // page index and drawing
};

PdfPages drawPdf(const fs::path& file) {
  quietPoppler();
  PdfPages out;
  const auto bytes = readWhole(file, AttachmentReader::maxFileBytes);
  const std::unique_ptr<poppler::document> document(
      bytes ? poppler::document::load_from_raw_data(bytes->data(), static_cast<int>(bytes->size()))
            : nullptr);
  if (!document) return out;
  if (document->is_locked()) {
    out.state = PdfPages::State::locked;
    return out;
  }
  out.state = PdfPages::State::open;
  const int pages = std::max(document->pages(), 0);
  out.pages = pages;
  const auto part = [&](int index, std::string text) {
    return pages >= 2 ? "Page " + std::to_string(index + 1) + "\n" + text : text;
  };
  for (int i = 0; i < pages; ++i) {
    const std::unique_ptr<poppler::page> page(document->create_page(i));
    if (!page) continue;
    std::string text = text::trimmed(withoutHiddenAddresses(
        *page, utf8Of(page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout))));
    if (!text.empty()) out.parts.push_back(part(i, std::move(text)));
  }
  if (out.parts.empty()) {
    for (int i = 0; i < std::min(pages, AttachmentReader::maxScannedPages); ++i) {
      const std::unique_ptr<poppler::page> page(document->create_page(i));
      auto image = page ? render(*page) : std::nullopt;
      if (image) out.scans.emplace_back(i, std::move(*image));
    }
  }
  return out;
}

// The child's answer: a JSON line, then the drawings' pixels one after another.
std::string encodePages(const PdfPages& pages) {
  Json scans = Json::array();
  for (const auto& [index, image] : pages.scans) {
    scans.push_back({{"page", index}, {"width", image.width}, {"height", image.height}, {"dpi", image.dpi}});
  }
  const Json head = {{"state", static_cast<int>(pages.state)},
                     {"pages", pages.pages},
                     {"parts", pages.parts},
                     {"scans", std::move(scans)}};
  std::string out = head.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  for (const auto& scan : pages.scans) out.append(scan.second.pixels.begin(), scan.second.pixels.end());
  return out;
}

PdfPages decodePages(const std::string& answer) {
  const auto newline = answer.find('\n');
  if (newline == std::string::npos) throw std::invalid_argument("no header");
  const Json head = Json::parse(answer.substr(0, newline));
  PdfPages out;
  out.state = static_cast<PdfPages::State>(head.at("state").get<int>());
  out.pages = head.at("pages").get<int>();
  out.parts = head.at("parts").get<std::vector<std::string>>();
  std::size_t at = newline + 1;
  for (const auto& scan : head.at("scans")) {
    TextRecognizer::Image image;
    image.width = scan.at("width").get<int>();
    image.height = scan.at("height").get<int>();
    image.dpi = scan.at("dpi").get<int>();
    const auto count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (image.width < 1 || image.height < 1 || answer.size() - at < count)
      throw std::invalid_argument("short");
    image.pixels.assign(answer.begin() + static_cast<std::ptrdiff_t>(at),
                        answer.begin() + static_cast<std::ptrdiff_t>(at + count));
    at += count;
    out.scans.emplace_back(scan.at("page").get<int>(), std::move(image));
  }
  return out;
}

using Clock = std::chrono::steady_clock;

void finishPdf(Attachment& attachment, PdfPages drawn, Clock::time_point deadline, std::stop_token stop) {
  if (drawn.state == PdfPages::State::cannotOpen) {
    attachment.detail = "PDF Brisel couldn't open";
    return;
  }
  if (drawn.state == PdfPages::State::locked) {
    attachment.detail = "locked PDF";
    return;
  }
  const int pages = drawn.pages;
  const auto part = [&](int index, std::string text) {
    return pages >= 2 ? "Page " + std::to_string(index + 1) + "\n" + text : text;
  };
  std::vector<std::string> parts = std::move(drawn.parts);

  const bool scanned = parts.empty();
  bool addressLike = false;
  if (scanned && !drawn.scans.empty()) {
    TextRecognizer recognizer;
    recognizer.limit(deadline, stop);
    for (const auto& [index, image] : drawn.scans) {
      std::string text = recognizer.recognize(image);
      if (recognizer.expired()) {
        // The file's time is up: what was read of it so far is not the document.
        attachment.detail = AttachmentReader::pdfTooSlowText;
        return;
      }
      if (text.empty()) continue;
      addressLike = addressLike || TextRecognizer::looksLikeAddress(text);
      parts.push_back(part(index, std::move(text)));
    }
  }
  std::string detail = "PDF, " + std::to_string(pages) + " page" + (pages == 1 ? "" : "s");
  if (scanned && parts.empty()) {
    // Nothing was read: say so, rather than claim that pages were read.
    if (pages == 0) {
      detail += ", no text found";
    } else if (pages <= AttachmentReader::maxScannedPages) {
      detail += ", scanned, no text found";
    } else {
      detail += ", scanned, no text found in the first " + std::to_string(AttachmentReader::maxScannedPages) +
                " pages";
    }
  } else if (scanned) {
    detail += pages <= AttachmentReader::maxScannedPages
                  ? ", scanned, read on this device"
                  : ", scanned, first " + std::to_string(AttachmentReader::maxScannedPages) +
                        " pages read on this device";
    if (addressLike) detail += ", addresses may be misread";
  }
  attachment.detail = std::move(detail);

  if (parts.empty()) return;
  std::string text;
  for (const auto& p : parts) {
    if (!text.empty()) text += "\n\n";
    text += p;
  }
  if (!scanned) attachment.recipients = payeeRows(text);
  store(attachment, text, "lines");
}

// A PDF is opened and drawn in a child process with limits: content that inflates without end, an
// image of billions of pixels or forms that draw each other end there, not in this process, and a
// stop (or the quit) ends the read within a tenth of a second.
void readPdf(Attachment& attachment, const fs::path& file, std::stop_token stop,
             const AttachmentReader::ReadBudget& budget, Clock::time_point deadline) {
  platform::ChildLimits limits;
  // The drawing and the recognition that follows share the file's time.
  limits.wallTime = std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
                             std::chrono::milliseconds(1));
  limits.cpuTime =
      std::chrono::duration_cast<std::chrono::seconds>(budget.wallTime) + std::chrono::seconds(1);
  limits.memoryBytes = budget.memoryBytes;
  // Six drawings of at most twice maxPagePixels each, and the text layer.
  limits.maxAnswerBytes =
      static_cast<std::size_t>(AttachmentReader::maxScannedPages * 2 * AttachmentReader::maxPagePixels) +
      (64u << 20);
  const auto outcome = platform::runInChild([&] { return encodePages(drawPdf(file)); }, limits, stop);
  if (outcome.end == platform::ChildOutcome::End::answered) {
    std::optional<PdfPages> drawn;
    try {
      drawn = decodePages(outcome.answer);
    } catch (const std::exception&) {}
    if (drawn) {
      // Recognition runs here: its threads would not survive in a forked child.
      finishPdf(attachment, std::move(*drawn), deadline, stop);
      return;
    }
  }
  attachment.detail = outcome.end == platform::ChildOutcome::End::outOfTime ? AttachmentReader::pdfTooSlowText
                                                                            : "PDF Brisel couldn't open";
}

// --- pictures ----------------------------------------------------------------------------------

struct PixCloser {
  void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixCloser>;

void quietLeptonica() {
  static std::once_flag once;
  std::call_once(once, [] { setMsgSeverity(L_SEVERITY_NONE); });
}

// The EXIF orientation (1-8) of a JPEG file, or 1 when it states none.
int jpegOrientation(std::string_view bytes) {
  const auto u8 = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
  if (bytes.size() < 4 || u8(0) != 0xFF || u8(1) != 0xD8) return 1;
  std::size_t at = 2;
  while (at + 4 <= bytes.size() && u8(at) == 0xFF) {
    const unsigned marker = u8(at + 1);
    if (marker == 0xDA || marker == 0xD9) break;  // image data: no more metadata
    const std::size_t length = u8(at + 2) << 8 | u8(at + 3);
    if (length < 2 || at + 2 + length > bytes.size()) break;
    const std::string_view segment = bytes.substr(at + 4, length - 2);
    if (marker == 0xE1 && segment.size() >= 14 && segment.substr(0, 6) == std::string_view("Exif\0\0", 6)) {
      const std::string_view tiff = segment.substr(6);
      const bool little = tiff.substr(0, 2) == "II";
      if (!little && tiff.substr(0, 2) != "MM") return 1;
      const auto t8 = [&](std::size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(tiff[i]));
      };
      const auto u16 = [&](std::size_t i) {
        return little ? t8(i) | t8(i + 1) << 8 : t8(i) << 8 | t8(i + 1);
      };
      const auto u32 = [&](std::size_t i) {
        return little ? u16(i) | u16(i + 2) << 16 : u16(i) << 16 | u16(i + 2);
      };
      const std::size_t ifd = u32(4);
      if (ifd + 2 > tiff.size()) return 1;
      const std::size_t count = u16(ifd);
      for (std::size_t e = 0; e < count; ++e) {
        const std::size_t entry = ifd + 2 + e * 12;
        if (entry + 12 > tiff.size()) return 1;
        if (u16(entry) == 0x0112) {
          const unsigned value = u16(entry + 8);
          return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
      }
      return 1;
    }
    at += 2 + length;
  }
  return 1;
}

// `pix` turned so that it shows as its EXIF orientation says.
PixPtr oriented(PixPtr pix, int orientation) {
  const auto turned = [](Pix* p, int quads) { return PixPtr(pixRotateOrth(p, quads)); };
  switch (orientation) {
    case 2:
      return PixPtr(pixFlipLR(nullptr, pix.get()));
    case 3:
      return turned(pix.get(), 2);
    case 4:
      return PixPtr(pixFlipTB(nullptr, pix.get()));
    case 5: {
      PixPtr r = turned(pix.get(), 1);
      return r ? PixPtr(pixFlipLR(nullptr, r.get())) : nullptr;
    }
    case 6:
      return turned(pix.get(), 1);
    case 7: {
      PixPtr r = turned(pix.get(), 1);
      return r ? PixPtr(pixFlipTB(nullptr, r.get())) : nullptr;
    }
    case 8:
      return turned(pix.get(), 3);
    default:
      return pix;
  }
}

// The logical screen of a GIF, which Leptonica decodes whole even to read its size.
bool gifFits(std::string_view bytes) {
  if (bytes.size() < 10) return false;
  const auto u8 = [&](std::size_t i) {
    return static_cast<std::int64_t>(static_cast<unsigned char>(bytes[i]));
  };
  return (u8(6) | u8(7) << 8) * (u8(8) | u8(9) << 8) <= AttachmentReader::maxPicturePixels;
}

}  // namespace

std::optional<AttachmentReader::PageSize> AttachmentReader::pageBitmapSize(double width, double height) {
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
  double scale = std::min(pageWidthPixels / width, maxPageScale);
  const auto cap = static_cast<double>(maxPagePixels);
  if (std::floor(width * scale) * std::floor(height * scale) > cap) {
    scale *= std::sqrt(cap / (width * scale * height * scale));
    // Rounding may leave a pixel row too many; step down until the whole bitmap fits.
    while (std::floor(width * scale) * std::floor(height * scale) > cap) scale *= 0.999;
  }
  const double w = std::floor(width * scale);
  const double h = std::floor(height * scale);
  if (w < 1 || h < 1) return std::nullopt;
  return PageSize{static_cast<int>(w), static_cast<int>(h), scale};
}

std::optional<TextRecognizer::Image> AttachmentReader::upright(std::string_view bytes) {
  quietLeptonica();
  const auto* data = reinterpret_cast<const l_uint8*>(bytes.data());
  l_int32 format = 0;
  if (findFileFormatBuffer(data, &format) != 0) return std::nullopt;
  if (format == IFF_GIF && !gifFits(bytes)) return std::nullopt;
  l_int32 w = 0, h = 0, bps = 0, spp = 0, colormap = 0;
  if (pixReadHeaderMem(data, bytes.size(), &format, &w, &h, &bps, &spp, &colormap) != 0 || w <= 0 || h <= 0) {
    return std::nullopt;
  }
  const std::int64_t pixels = static_cast<std::int64_t>(w) * h;
  PixPtr pix;
  if (pixels <= maxPicturePixels) {
    pix.reset(pixReadMem(data, bytes.size()));
  } else if (format == IFF_JFIF_JPEG) {
    // A camera picture larger than the cap is decoded at a fraction of its size.
    int reduction = 2;
    while (reduction < 8 && pixels / (static_cast<std::int64_t>(reduction) * reduction) > maxPicturePixels)
      reduction *= 2;
    if (pixels / (static_cast<std::int64_t>(reduction) * reduction) > maxPicturePixels) return std::nullopt;
    pix.reset(pixReadMemJpeg(data, bytes.size(), 0, reduction, nullptr, 0));
  }
  if (!pix) return std::nullopt;
  if (format == IFF_JFIF_JPEG) pix = oriented(std::move(pix), jpegOrientation(bytes));
  if (!pix) return std::nullopt;
  if (pixGetSpp(pix.get()) == 4) {
    // Transparent parts show the page behind them: white.
    pix.reset(pixAlphaBlendUniform(pix.get(), 0xFFFFFF00));
    if (!pix) return std::nullopt;
  }
  PixPtr grey(pixConvertTo8(pix.get(), 0));
  if (!grey) return std::nullopt;
  pix.reset();
  const int longest = std::max(pixGetWidth(grey.get()), pixGetHeight(grey.get()));
  if (longest > maxPictureSide) {
    const auto factor = static_cast<l_float32>(static_cast<double>(maxPictureSide) / longest);
    grey.reset(pixScale(grey.get(), factor, factor));
    if (!grey || pixGetDepth(grey.get()) != 8) return std::nullopt;
  }

  TextRecognizer::Image image;
  image.width = pixGetWidth(grey.get());
  image.height = pixGetHeight(grey.get());
  if (image.width < 1 || image.height < 1) return std::nullopt;
  image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  const l_int32 wpl = pixGetWpl(grey.get());
  l_uint32* rows = pixGetData(grey.get());
  for (int y = 0; y < image.height; ++y) {
    const l_uint32* line = rows + static_cast<std::ptrdiff_t>(y) * wpl;
    for (int x = 0; x < image.width; ++x) {
      image.pixels[static_cast<std::size_t>(y) * image.width + x] =
          static_cast<std::uint8_t>(GET_DATA_BYTE(line, x));
    }
  }
  return image;
}

std::optional<std::string> AttachmentReader::decodeText(std::string_view bytes, bool allowLegacy) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  std::optional<std::string> text;
  if (bytes.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
    text = decodeStrictly(bytes.substr(2), byte(0) == 0xFF ? "UTF-16LE" : "UTF-16BE");
  } else if (bytes.find('\0') != std::string_view::npos) {
    return std::nullopt;
  } else {
    text = decodeStrictly(bytes, "UTF-8");
    if (!text && allowLegacy) text = decodeStrictly(bytes, "windows-1252");
    if (!text && allowLegacy) text = decodeStrictly(bytes, "ISO-8859-1");
  }
  if (text && text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
  return text;
}

void AttachmentReader::fill(Attachment& attachment, const std::string& ocr) {
  if (ocr.empty()) {
    attachment.detail = "image, no text found";
    return;
  }
  attachment.detail = TextRecognizer::looksLikeAddress(ocr)
                          ? "image, text read on this device, addresses may be misread"
                          : "image, text read on this device";
  store(attachment, ocr, "lines");
}

Attachment AttachmentReader::readNow(const fs::path& file, const std::string& locale, std::stop_token stop) {
  return readNow(file, locale, std::move(stop), ReadBudget{});
}

Attachment AttachmentReader::readNow(const fs::path& file, const std::string& locale, std::stop_token stop,
                                     const ReadBudget& budget) {
  const auto deadline = Clock::now() + budget.wallTime;
  const std::string extension = extensionOf(file);
  std::error_code error;
  const std::uintmax_t queried = fs::file_size(file, error);
  const std::uintmax_t size = error ? 0 : queried;

  Attachment attachment(file.filename().string(), std::nullopt, size < 1 ? "" : byteCountText(size),
                        "Device");
  if (size > maxFileBytes) {
    attachment.detail = "too big to read here";
    return attachment;
  }
  if (contains(sheetExtensions, extension)) {
    readSheets(attachment, file, locale);
    return attachment;
  }
  if (extension == "pdf") {
    readPdf(attachment, file, stop, budget, deadline);
    return attachment;
  }
  if (contains(imageExtensions, extension)) {
    const auto bytes = readWhole(file, maxFileBytes);
    const auto image = bytes ? upright(*bytes) : std::nullopt;
    TextRecognizer recognizer;
    recognizer.limit(deadline, stop);
    const std::string text = image ? recognizer.recognize(*image) : std::string();
    if (recognizer.expired()) {
      attachment.detail = imageTooSlowText;
      return attachment;
    }
    fill(attachment, text);
    return attachment;
  }
  if (extension == "rtf" && readRichText(attachment, file)) return attachment;
  return readText(file, extension, size);
}

std::future<Attachment> AttachmentReader::read(platform::TaskGroup& tasks, fs::path file,
                                               std::string locale) {
  auto promise = std::make_shared<std::promise<Attachment>>();
  auto result = promise->get_future();
  tasks.spawn([promise, file = std::move(file), locale = std::move(locale)](std::stop_token stop) {
    try {
      promise->set_value(readNow(file, locale, stop));
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  return result;
}

}  // namespace brisel::core
