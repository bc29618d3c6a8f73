/*
 * Gets the text out of a stored copy by a route chosen from the kind and extension of the file's
 * name, not of the copy's. PDFs go to the PDF reader, while other kinds with text are mapped into
 * memory and either converted from RTF or decoded as UTF-8. The attachment path starts from the
 * general reader's result and calls read again only for RTF, to put plain text in place of what
 * that reader gave.
 */
#include "core/files/FileText.h"

#include "core/documents/AttachmentReader.h"
#include "core/documents/FileBudget.h"
#include "core/documents/PDFText.h"
#include "core/documents/RtfText.h"
#include "core/text/Graphemes.h"
#include "core/text/TextPattern.h"
#include "core/tools/RecipientTable.h"
#include "platform/FileDescriptor.h"
#include "platform/Utf8.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace brisel::core {

namespace {

// The copy's bytes, mapped; only a regular file is opened, and without blocking on anything else.
class MappedFile {
 public:
  // O_NONBLOCK keeps the open from waiting on a pipe without a writer, and O_NOFOLLOW makes it
  // fail when the last path component is a symbolic link. The type is checked on the open
  // descriptor, so it is that of the very file that gets mapped.
  explicit MappedFile(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW)) {
    struct stat st {};
    if (fd_.get() < 0 || ::fstat(fd_.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    ok_ = true;
    size_ = static_cast<std::size_t>(st.st_size);
    // mmap rejects a length of zero. An empty file therefore stays ok with no mapping, and read
    // gives an empty text instead of nothing.
    if (size_ == 0) return;
    void* at = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_.get(), 0);
    if (at == MAP_FAILED) {
      ok_ = false;
      return;
    }
    data_ = static_cast<const char*>(at);
  }
  ~MappedFile() {
    if (data_) ::munmap(const_cast<char*>(data_), size_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool ok() const { return ok_; }
  std::string_view bytes() const { return data_ ? std::string_view(data_, size_) : std::string_view(); }

 private:
  platform::FileDescriptor fd_;
  bool ok_ = false;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace

std::optional<std::string> FileText::read(const HFile& file, const std::filesystem::path& copy,
                                          std::int64_t limit) {
  switch (file.kind()) {
    case HFile::Kind::image:
    case HFile::Kind::other:
      return std::nullopt;
    case HFile::Kind::pdf:
      return PDFText::read(copy, limit);
    case HFile::Kind::text:
    case HFile::Kind::code:
    case HFile::Kind::table:
      break;
  }
  // The views below point into this mapping, so it has to live until the returned string has been
  // built.
  const MappedFile mapped(copy);
  if (!mapped.ok()) return std::nullopt;
  const std::string_view data = mapped.bytes();
  const auto ext = HFile::extension(file.name);
  // An RTF file above the size bound, or one that yields no plain text, falls through to the byte
  // decoding at the end.
  if (ext && text::lowercased(*ext) == "rtf" && data.size() <= maxRtfBytes) {
    if (auto plain = RtfText::plainText(data))
      return graphemePrefix(*plain, static_cast<std::size_t>(std::max<std::int64_t>(limit, 0)));
  }
  // The prefix is taken before decoding, so that the limit does not leave half a character at the
  // end for the decoder to replace.
  return platform::utf8::lossy(utf8Prefix(data, limit));
}

Attachment FileText::attachment(const HFile& file, const std::filesystem::path& copy, std::stop_token stop) {
  const Attachment read = AttachmentReader::readNow(copy, {}, stop);
  // Built anew so that it carries the library's name for the file; the reader only knew the path
  // of the copy.
  Attachment out(file.name, std::nullopt, read.size, "Files", read.text, read.truncated);
  out.cutNote = read.cutNote;
  out.detail = read.detail;
  out.recipients = read.recipients;
  const auto ext = HFile::extension(file.name);
  if (ext && text::lowercased(*ext) == "rtf") {
    if (const auto whole = FileText::read(file, copy, viewLimit)) {
      auto cut = FileBudget::cut(*whole, Attachment::maxChars, "lines");
      out.text = std::move(cut.text);
      out.truncated = cut.note.has_value();
      out.cutNote = std::move(cut.note);
      // The rows an attached file gives anywhere else: lines laid out as a list or table, not sentences.
      out.recipients = RecipientTable::fileRows(*whole);
    }
  }
  return out;
}

}  // namespace brisel::core
