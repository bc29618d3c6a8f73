/*
 * Turns a picked file into an attachment: its name gives the kind, its size a short label, and,
 * for text files, its first bytes the text to send along. Reading falls back step by step, from
 * UTF-16 with a byte-order mark to UTF-8 with replacements, and ends with an attachment without
 * text when the content looks binary or garbled. Only name, kind, size and source are stored, so
 * an attachment read from JSON is marked restored and its chip line asks for the file again.
 */
#include "core/records/Attachment.h"
#include "platform/DecimalText.h"
#include "platform/FileDescriptor.h"

#include "core/records/Equivalence.h"
#include "core/text/Graphemes.h"
#include "core/records/RecordHash.h"
#include "core/text/TextPattern.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace brisel::core {

namespace {

// In bytes. The even count matters: a read stopped here never splits a UTF-16 unit, which
// decodeUtf16 would refuse as an odd length.
constexpr std::size_t kReadLimit = 32000;

bool endsWithAny(std::string_view text, std::initializer_list<std::string_view> suffixes) {
  return std::any_of(suffixes.begin(), suffixes.end(), [&](std::string_view s) { return text.ends_with(s); });
}

// Reads up to `limit` bytes from the start of the file. A read error counts as no data.
std::string readPrefix(int fd, std::size_t limit) {
  std::string data(limit, '\0');
  std::size_t got = 0;
  // One read may return less than asked, so the loop goes on until the limit or the end of the
  // file.
  while (got < limit) {
    const ssize_t n = ::read(fd, data.data() + got, limit - got);
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the call before any data arrived; this is no failure, so it is tried
      // again.
      if (errno == EINTR) continue;
      return {};
    }
    got += static_cast<std::size_t>(n);
  }
  data.resize(got);
  return data;
}

// All of `bytes` as UTF-16 in the order its byte-order mark names, without the mark. None when the
// bytes are not well-formed UTF-16 (an odd count or an unpaired surrogate). When the read stopped
// before the end of the file (`cut`), a pair split by the cut loses its first half rather than the
// whole text being taken for binary.
std::optional<std::string> decodeUtf16(std::string_view bytes, bool cut) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  // The caller must have found a mark first: both this access and the reserve below need at least
  // two bytes.
  const bool little = static_cast<unsigned char>(bytes[0]) == 0xFF;
  std::u16string units;
  units.reserve(bytes.size() / 2 - 1);
  for (std::size_t i = 2; i < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    // For the bytes 41 00, little-endian order gives 0x0041 and big-endian order 0x4100.
    units.push_back(static_cast<char16_t>(little ? (b << 8 | a) : (a << 8 | b)));
  }
  if (cut && !units.empty() && U16_IS_LEAD(units.back())) units.pop_back();
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (U16_IS_LEAD(units[i])) {
      if (i + 1 == units.size() || !U16_IS_TRAIL(units[i + 1])) return std::nullopt;
      ++i;
    } else if (U16_IS_TRAIL(units[i])) {
      return std::nullopt;
    }
  }
  std::string out;
  icu::UnicodeString(units.data(), static_cast<int32_t>(units.size())).toUTF8String(out);
  return out;
}

// UTF-8 with every maximal ill-formed subsequence replaced by U+FFFD; also counts the replacement
// characters in the result (those decoded from the file included).
std::string decodeUtf8Lossy(std::string_view bytes, std::size_t& replacements) {
  std::string out;
  out.reserve(bytes.size());
  replacements = 0;
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    // A negative value means an ill-formed sequence. U8_NEXT has already moved `i` past it, so the
    // loop always advances.
    if (c < 0 || c == 0xFFFD) {
      ++replacements;
      out += "\xEF\xBF\xBD";
    } else {
      out.append(bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
  }
  return out;
}

}  // namespace

Attachment::Attachment(std::string name, std::optional<Kind> kind, std::string size, std::string source,
                       std::optional<std::string> text, bool truncated)
    : name(std::move(name)),
      kind(kind.value_or(kindOf(this->name))),
      size(std::move(size)),
      source(std::move(source)),
      text(std::move(text)),
      truncated(truncated) {}

// The first match wins, so the order decides: "invoice.png" is a chart and "invoice.csv" a csv,
// but "invoice.pdf" is an invoice, because the word is looked for before the code and PDF
// suffixes.
Attachment::Kind Attachment::kindOf(std::string_view fileName) {
  const std::string name = text::lowercased(fileName);
  if (endsWithAny(name, {".png", ".jpg", ".jpeg", ".heic", ".heif", ".gif", ".tiff", ".webp"}))
    return Kind::chart;
  if (endsWithAny(name, {".xlsx", ".xlsm"})) return Kind::sheet;
  if (name.ends_with(".csv")) return Kind::csv;
  if (name.find("invoice") != std::string::npos) return Kind::invoice;
  if (endsWithAny(name, {".ts", ".js", ".json", ".prompt", ".swift", ".py"})) return Kind::code;
  if (name.ends_with(".pdf")) return Kind::paper;
  return Kind::doc;
}

Attachment Attachment::read(const std::filesystem::path& file) {
  std::error_code error;
  const std::uintmax_t fileSize = std::filesystem::file_size(file, error);
  // A size that can't be had, as for a FIFO, counts as zero and leaves the size label empty.
  const std::uintmax_t byteCount = error ? 0 : fileSize;

  Attachment base(file.filename().string(), std::nullopt, byteCount < 1 ? "" : byteCountText(byteCount),
                  "Device");

  std::string extension = file.extension().string();
  if (!extension.empty()) extension.erase(0, 1);  // the leading "."
  extension = text::lowercased(extension);
  // A name without an extension, such as "README", goes on to the content checks; an extension not
  // in the list ends here without the file being opened.
  if (!extension.empty() &&
      std::find(textExtensions.begin(), textExtensions.end(), extension) == textExtensions.end()) {
    return base;
  }

  // Non-blocking, so that a FIFO or a terminal among the picked files can't hang the reader.
  const platform::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return base;
  const std::string bytes = readPrefix(fd.get(), kReadLimit);

  std::optional<std::string> decoded;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // Must come before the search for zero bytes: plain English text in UTF-16 is full of them and
  // would be taken for binary. Malformed UTF-16 falls through to that check.
  if (bytes.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
    decoded = decodeUtf16(bytes, bytes.size() < byteCount);
  }
  if (!decoded) {
    if (bytes.find('\0') != std::string::npos) return base;  // binary
    std::size_t replacements = 0;
    std::string text = decodeUtf8Lossy(bytes, replacements);
    const std::size_t characters = graphemeCount(text);
    // Short text tolerates two replacements; longer text tolerates one per full hundred
    // characters, so 250 characters pass with 2 and fail with 3. A single character split by the
    // read limit stays within both bounds.
    const bool garbled = characters <= 199 ? replacements >= 3 : replacements > characters / 100;
    if (garbled) return base;
    decoded = std::move(text);
  }

  const std::size_t characters = graphemeCount(*decoded);
  Attachment out = std::move(base);
  // Cut by graphemes, so that an accented letter or a joined emoji is never split.
  out.text = characters > maxChars ? graphemePrefix(*decoded, maxChars) : std::move(*decoded);
  // Either limit counts: too many characters, or a file longer than the bytes read.
  out.truncated = characters > maxChars || bytes.size() < byteCount;
  return out;
}

std::string Attachment::chipLine() const {
  if (restored) return "Not loaded. Attach it again to ask about it";
  std::string line = size;
  // A size of "12 KB" with the detail "2 pages" gives "12 KB, 2 pages"; without a size the detail
  // stands alone.
  if (detail && !detail->empty()) {
    if (!line.empty()) line += ", ";
    line += *detail;
  }
  return line;
}

bool Attachment::readFromPicture() const {
  // Depends on this exact wording inside `detail`; code that sets the detail must keep the phrase.
  return detail && detail->find("read on this device") != std::string::npos;
}

std::string byteCountText(std::uint64_t bytes) {
  if (bytes == 1) return "1 byte";
  if (bytes < 1000) return std::to_string(bytes) + " bytes";
  static constexpr const char* units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  static constexpr int decimals[] = {0, 1, 2, 2, 2, 2};
  double value = static_cast<double>(bytes) / 1000.0;
  std::size_t unit = 0;
  const auto rounded = [&] {
    const double scale = std::pow(10.0, decimals[unit]);
    return std::round(value * scale) / scale;
  };
  // Tests the rounded value, so that no label reads "1000 KB": 999,999 bytes are 999.999 KB, which
  // rounds to 1000, so the unit moves up and the result is "1 MB".
  while (rounded() >= 1000.0 && unit + 1 < std::size(units)) {
    value /= 1000.0;
    ++unit;
  }
  std::string number = platform::fixedDecimal(rounded(), decimals[unit]);
  // Zeros are dropped only after a decimal point; without this check "500" would shrink to "5".
  if (number.find('.') != std::string::npos) {
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
  }
  return number + " " + units[unit];
}

bool operator==(const Attachment& a, const Attachment& b) {
  return equivalentFields(std::tie(a.name, a.kind, a.size, a.source, a.text, a.truncated, a.cutNote, a.detail,
                                   a.recipients, a.restored),
                          std::tie(b.name, b.kind, b.size, b.source, b.text, b.truncated, b.cutNote, b.detail,
                                   b.recipients, b.restored));
}

void to_json(Json& j, const Attachment& attachment) {
  j = ObjectWriter()
          .put("name", attachment.name)
          .put("kind", attachment.kind)
          .put("size", attachment.size)
          .put("source", attachment.source)
          .take();
}

void from_json(const Json& j, Attachment& attachment) {
  const ObjectReader r(j);
  // Starts from a default attachment, so text, detail and recipients left in the target don't
  // survive the read.
  Attachment read;
  read.name = r.required<std::string>("name");
  read.kind = r.required<Attachment::Kind>("kind");
  read.size = r.required<std::string>("size");
  read.source = r.required<std::string>("source");
  read.restored = true;
  attachment = std::move(read);
}

}  // namespace brisel::core

// Covers the same fields as operator==. A field hashed here but not compared there would let equal
// attachments hash differently and break lookups in hashed containers.
std::size_t std::hash<brisel::core::Attachment>::operator()(const brisel::core::Attachment& a) const {
  brisel::core::RecordHasher h;
  h.text(a.name)
      .value(a.kind)
      .text(a.size)
      .text(a.source)
      .text(a.text)
      .value(a.truncated)
      .text(a.cutNote)
      .text(a.detail);
  // The presence flag and the row count keep a missing list distinct from an empty one in what is
  // hashed.
  h.value(a.recipients.has_value());
  if (a.recipients) {
    h.value(a.recipients->size());
    for (const auto& row : *a.recipients) h.value(row);
  }
  h.value(a.restored);
  return h.result();
}
