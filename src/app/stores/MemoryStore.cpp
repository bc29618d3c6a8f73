#include "app/stores/MemoryStore.h"

#include "app/shell/Toasts.h"
#include "core/text/TextPattern.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace brisel::app {

namespace {

const platform::Log& log() {
  static const platform::Log instance("memory");
  return instance;
}

// The bound of every stored file the app reads whole; a larger one is not read as notes.
constexpr std::uintmax_t maxFileBytes = 64u * 1024 * 1024;

constexpr std::array<std::string_view, 4> demoSeed{
    "Show RSI, MACD and the 50/200 EMA on every chart",
    "Never use more than 5x leverage",
    "Prefer audited protocols for stablecoin yield",
    "Keep replies short, numbers first",
};

// Pieces between line feeds.
std::vector<std::string_view> splitLineFeeds(std::string_view text, bool keepEmpty) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const auto lf = text.find('\n', start);
    const auto piece = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
    if (keepEmpty || !piece.empty()) out.push_back(piece);
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return out;
}

// Length of the horizontal space (tab, space, U+00A0, U+1680, U+2000-U+200A, U+202F, U+205F, U+3000)
// at `i`, or 0.
std::size_t horizontalSpaceAt(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || c == '\t') return 1;
  if (s.compare(i, 2, "\xC2\xA0") == 0) return 2;
  if (s.compare(i, 3, "\xE1\x9A\x80") == 0 || s.compare(i, 3, "\xE2\x80\xAF") == 0 ||
      s.compare(i, 3, "\xE2\x81\x9F") == 0 || s.compare(i, 3, "\xE3\x80\x80") == 0)
    return 3;
  if (i + 2 < s.size() && c == 0xE2 && static_cast<unsigned char>(s[i + 1]) == 0x80) {
    const auto last = static_cast<unsigned char>(s[i + 2]);
    if (last >= 0x80 && last <= 0x8A) return 3;
  }
  return 0;
}

std::size_t horizontalSpaceBefore(std::string_view s, std::size_t end) {
  for (std::size_t length = 1; length <= 3 && length <= end; ++length) {
    if (horizontalSpaceAt(s, end - length) == length) return length;
  }
  return 0;
}

std::string_view trimHorizontal(std::string_view s) {
  while (!s.empty()) {
    const auto n = horizontalSpaceAt(s, 0);
    if (!n) break;
    s.remove_prefix(n);
  }
  while (!s.empty()) {
    const auto n = horizontalSpaceBefore(s, s.size());
    if (!n) break;
    s.remove_suffix(n);
  }
  return s;
}

std::string_view dropMarker(std::string_view s) {
  if (s.starts_with("- ") || s.starts_with("* ")) s.remove_prefix(2);
  return s;
}

bool validUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (!n || i + n > s.size()) return false;
    std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n;
  }
  return true;
}

// The notes of a file that is not clean: every line that is UTF-8, in order; the rest is left out.
// Nothing of the file is lost, since its bytes are kept aside first.
std::string readableNotes(std::string_view content) {
  std::string kept;
  for (const auto line : splitLineFeeds(content, false)) {
    if (!validUtf8(line)) continue;
    if (!kept.empty()) kept += '\n';
    kept += line;
  }
  return kept;
}

}  // namespace

MemoryStore::MemoryStore(std::optional<std::filesystem::path> file, Toasts& toasts, QObject* parent)
    : QObject(parent), file_(std::move(file)), toasts_(toasts) {
  if (!file_) return;
  // Notes that cannot be read as notes are moved aside, so that the next note starts a new file
  // instead of replacing them; when even that fails, nothing is written over them this run.
  const auto keepAside = [&](const std::string& why) {
    log().error(why);
    try {
      const auto aside = platform::moveAsideCorrupt(*file_);
      log().notice("Kept the memory notes file as " + aside.filename().string());
    } catch (const std::exception& e) {
      log().error(std::string("Couldn't keep the memory notes aside, so they will not be written: ") +
                  e.what());
      writable_ = false;
    }
  };
  try {
    auto content = platform::readOwnFile(*file_, maxFileBytes);
    if (!content) return;
    if (!validUtf8(*content)) {
      // Damaged in places: every readable note stays. The file as it was is kept
      // beside it once, and the readable notes replace it, so the next start reads them cleanly.
      log().error("The memory notes file is damaged; keeping every note that reads.");
      auto readable = readableNotes(*content);
      try {
        const auto aside = platform::copyAsideCorrupt(*file_, *content);
        log().notice("Kept the memory notes file as " + aside.filename().string());
        platform::writeFileAtomically(*file_, readable);
      } catch (const std::exception& e) {
        log().error(std::string("Couldn't keep the memory notes aside, so they will not be written: ") +
                    e.what());
        writable_ = false;
      }
      text_ = std::move(readable);
      return;
    }
    text_ = std::move(*content);
  } catch (const platform::FileError& e) {
    if (e.kind() == platform::FileError::Kind::system) {
      // EIO, EACCES, EMFILE...: it may read at the next start; until then nothing replaces it.
      log().error(std::string("Couldn't read the memory notes; they will not be written this run: ") +
                  e.what());
      writable_ = false;
    } else {
      keepAside(std::string("The memory notes file cannot be read as notes: ") + e.what());
    }
  }
}

std::vector<std::string> MemoryStore::items() const {
  std::vector<std::string> out;
  for (const auto piece : splitLineFeeds(text_, false)) {
    const auto note = dropMarker(trimHorizontal(piece));
    if (!note.empty()) out.emplace_back(note);
  }
  return out;
}

int MemoryStore::lines(const std::string& text) {
  int count = 0;
  for (const auto piece : splitLineFeeds(text, false)) {
    if (!trimHorizontal(piece).empty()) ++count;
  }
  return count;
}

bool MemoryStore::append(const std::string& note) {
  const std::string kept = core::text::trimmed(text_);
  return save(kept.empty() ? "- " + note : kept + "\n- " + note);
}

void MemoryStore::dropDemoSeed() {
  std::string joined;
  bool first = true;
  for (const auto piece : splitLineFeeds(text_, true)) {
    const std::string trimmedPiece = core::text::trimmedOf(piece, " \t");
    const auto key = dropMarker(trimmedPiece);
    if (std::find(demoSeed.begin(), demoSeed.end(), key) != demoSeed.end()) continue;
    if (!first) joined += '\n';
    joined += piece;
    first = false;
  }
  std::string next = core::text::trimmed(joined);
  if (next != text_) save(next);
}

bool MemoryStore::save(const std::string& text) {
  if (text_ != text) {
    text_ = text;
    emit textChanged();
  }
  if (!file_) return true;
  if (!writable_) {
    toasts_.show(unreadableText, Toasts::Kind::error);
    return false;
  }
  try {
    platform::writeFileAtomically(*file_, text_);
    return true;
  } catch (const std::exception& e) {
    log().error(std::string("Couldn't write the memory notes: ") + e.what());
    toasts_.show(saveFailedText, Toasts::Kind::error);
    return false;
  }
}

}  // namespace brisel::app
