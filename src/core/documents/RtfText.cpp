/*
 * Extracts the text of an RTF document in one forward pass, without building a document tree.
 * Braces push and pop a stack of group states, so a group's own settings end with it, while
 * control words change the top state or write characters. Plain and escaped bytes gather in a run
 * that is decoded with the code page in force, and this run must be flushed before the code page,
 * the group or the output changes. The result grows as UTF-16 and becomes UTF-8 once, at the end.
 */
#include "core/documents/RtfText.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <memory>
#include <vector>

namespace brisel::core {

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Destinations whose content is not part of the document's text. Any destination marked "\*"
// that is not read below is skipped too.
constexpr std::array<std::string_view, 41> kSkipped{
    "colortbl",  "stylesheet",   "info",      "pict",      "header",
    "headerl",   "headerr",      "headerf",   "footer",    "footerl",
    "footerr",   "footerf",      "footnote",  "ftnsep",    "ftnsepc",
    "ftncn",     "aftnsep",      "aftnsepc",  "aftncn",    "fldinst",
    "objdata",   "objclass",     "objname",   "listtable", "listoverridetable",
    "rsidtbl",   "revtbl",       "xmlnstbl",  "themedata", "colorschememapping",
    "datastore", "latentstyles", "generator", "pgdsctbl",  "filetbl",
    "mmathPr",   "template",     "bkmkstart", "bkmkend",   "nonshppict",
    "userprops"};

bool skipped(std::string_view word) {
  for (auto name : kSkipped) {
    if (name == word) return true;
  }
  return false;
}

// The Windows code page of an RTF font character set; 0 for the document's own code page.
int codePageOfCharset(int charset) {
  switch (charset) {
    case 77:
      return 10000;
    case 128:
      return 932;
    case 129:
      return 949;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    case 254:
      return 437;
    default:
      return 0;
  }
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Two numbers go by names of their own; any other becomes a "cp" name, such as "cp1251". A page
// ICU can't open is read as windows-1252, so an unknown number still gives text, and null comes
// back only when that fails too.
Converter openCodePage(int codePage) {
  std::string name;
  switch (codePage) {
    case 65001:
      name = "UTF-8";
      break;
    case 10000:
      name = "macintosh";
      break;
    default:
      name = "cp" + std::to_string(codePage);
  }
  UErrorCode status = U_ZERO_ERROR;
  Converter c(ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    c.reset(ucnv_open("windows-1252", &status));
    if (U_FAILURE(status)) c.reset();
  }
  return c;
}

// Good for one run(), which uses up the position and the buffers. The input is held as a view, so
// the caller's bytes must outlive the reader.
class Reader {
 public:
  explicit Reader(std::string_view rtf) : in_(rtf) {}

  std::optional<std::string> run() {
    // The required opening brace pushes the first group before anything else is handled, and the
    // loop returns when the last one closes, so group() has an element whenever it is called.
    if (!in_.starts_with("{\\rtf")) return std::nullopt;
    while (pos_ < in_.size()) {
      const char c = in_[pos_++];
      switch (c) {
        case '{':
          flushBytes();
          // Nesting beyond the limit gives up the whole document, including the text gathered so
          // far.
          if (groups_.size() >= static_cast<std::size_t>(RtfText::maxDepth)) return std::nullopt;
          // The copy makes a child inherit skip, hidden, code page and fallback length; closing it
          // brings back the parent's values, because the child changed only its own.
          groups_.push_back(groups_.empty() ? Group{} : groups_.back());
          pendingSkip_ = 0;
          break;
        case '}':
          // Must come before the pop: the run belongs to the code page of the closing group.
          flushBytes();
          if (!groups_.empty()) groups_.pop_back();
          pendingSkip_ = 0;
          if (groups_.empty()) return finish();  // the document's closing brace
          break;
        case '\\':
          controlWord();
          break;
        case '\r':
        case '\n':
          // Raw line breaks only wrap the source and count neither as text nor as fallback
          // characters; breaks in the text come from words such as "\par".
          break;
        default:
          if (pendingSkip_ > 0) {
            --pendingSkip_;
          } else if (!group().skip && !group().hidden) {
            bytes_ += c;
          }
      }
    }
    // Input that ends before its closing brace still gives the text read so far.
    return finish();
  }

 private:
  enum class Mode { text, fontTable };

  struct Group {
    bool skip = false;
    Mode mode = Mode::text;
    int uc = 1;                // characters that stand in for each "\uN"
    int codePage = 0;          // the current font's code page; 0 for the document's
    bool destination = false;  // the group began with "\*"
    bool hidden = false;       // "\v": text a reader never sees, so it is no text of the document
  };

  Group& group() { return groups_.back(); }

  std::optional<std::string> finish() {
    flushBytes();
    std::string out;
    icu::UnicodeString(text_.data(), static_cast<int32_t>(text_.size())).toUTF8String(out);
    return out;
  }

  void emit(char16_t unit) {
    // Bytes still waiting precede this unit in the document, so they are decoded first to keep the
    // order.
    flushBytes();
    if (!group().skip && !group().hidden) text_ += unit;
  }
  void emit(std::u16string_view units) {
    for (char16_t u : units) emit(u);
  }

  // Bytes of the current code page are decoded together, so that a double-byte character written
  // as two "\'hh" escapes stays one character.
  void flushBytes() {
    if (bytes_.empty()) return;
    const int codePage =
        groups_.empty() || groups_.back().codePage == 0 ? documentCodePage_ : groups_.back().codePage;
    auto& converter = converters_[codePage];
    if (!converter) converter = openCodePage(codePage);
    if (converter) {
      // The converter is reused for later runs of the same code page, so state left by the run
      // before has to go.
      ucnv_reset(converter.get());
      std::u16string units(bytes_.size() * 2 + 2, u'\0');
      UErrorCode status = U_ZERO_ERROR;
      const int32_t n = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(units.data()),
                                      static_cast<int32_t>(units.size()), bytes_.data(),
                                      static_cast<int32_t>(bytes_.size()), &status);
      // A run that fails to convert is dropped, and reading goes on after it.
      if (U_SUCCESS(status)) text_.append(units.data(), static_cast<std::size_t>(n));
    }
    bytes_.clear();
  }

  // One plain byte of text, or a "\'hh" escape.
  void textByte(char byte) {
    if (pendingSkip_ > 0) {
      --pendingSkip_;
      return;
    }
    if (!group().skip && !group().hidden) bytes_ += byte;
  }

  void controlWord() {
    if (pos_ >= in_.size()) return;
    const char first = in_[pos_];
    if (!isLetter(first)) {
      ++pos_;
      controlSymbol(first);
      return;
    }
    const std::size_t start = pos_;
    while (pos_ < in_.size() && isLetter(in_[pos_]) && pos_ - start < 32) ++pos_;
    const std::string_view word = in_.substr(start, pos_ - start);
    std::optional<int> parameter;
    if (pos_ < in_.size() &&
        (isDigit(in_[pos_]) || (in_[pos_] == '-' && pos_ + 1 < in_.size() && isDigit(in_[pos_ + 1])))) {
      const std::size_t numberStart = pos_;
      ++pos_;
      while (pos_ < in_.size() && isDigit(in_[pos_]) && pos_ - numberStart < 11) ++pos_;
      long value = 0;
      std::from_chars(in_.data() + numberStart, in_.data() + pos_, value);
      parameter = static_cast<int>(std::clamp(value, -2147483647L, 2147483647L));
    }
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word
    apply(word, parameter);
  }

  void controlSymbol(char symbol) {
    switch (symbol) {
      case '\'': {
        if (pos_ + 2 > in_.size()) return;
        unsigned value = 0;
        const auto [end, error] = std::from_chars(in_.data() + pos_, in_.data() + pos_ + 2, value, 16);
        // Without two hex digits nothing after the quote is consumed, and those characters are
        // read as ordinary input. A valid "\'e9" gives the single byte E9, which is U+00E9 in code
        // page 1252.
        if (error != std::errc() || end != in_.data() + pos_ + 2) return;
        pos_ += 2;
        textByte(static_cast<char>(value));
        return;
      }
      case '\\':
      case '{':
      case '}':
        textByte(symbol);
        return;
      case '*':
        // Only a flag: the next control word in the group makes apply() skip it.
        group().destination = true;
        return;
      case '~':
        return skipOr(u"\u00A0");
      case '_':
        return skipOr(u"\u2011");
      case '\r':
      case '\n':
        return skipOr(u"\n");
      case '\t':
        return skipOr(u"\t");
      default:
        // "\-" optional hyphen, "\|" and "\:" index marks: nothing to show.
        return;
    }
  }

  // A character that a "\uN" fallback may stand for is passed over; otherwise it is written.
  void skipOr(std::u16string_view units) {
    if (pendingSkip_ > 0) {
      --pendingSkip_;
      return;
    }
    emit(units);
  }

  void apply(std::string_view word, std::optional<int> parameter) {
    Group& g = group();
    // Inside the font table "\fN" names the entry being defined instead of selecting a font. After
    // "{\f1\fcharset204 Arial;}" font 1 maps to 1251, so a later "\f1" in the text decodes "\'cf"
    // as U+041F.
    if (g.mode == Mode::fontTable) {
      if (word == "f" && parameter) {
        currentFont_ = *parameter;
      } else if (word == "fcharset" && parameter && currentFont_) {
        fontCodePages_[*currentFont_] = codePageOfCharset(*parameter);
      } else if (word == "cpg" && parameter && currentFont_) {
        fontCodePages_[*currentFont_] = *parameter;
      }
      return;
    }
    if (g.destination || skipped(word)) {
      // An ignorable destination is read only when it is one of ours; none is.
      flushBytes();
      // Nested groups copy the flag, so everything up to this group's closing brace stays out of
      // the text.
      g.skip = true;
      return;
    }
    if (word == "fonttbl") {
      flushBytes();
      // Skipping keeps the font names out of the text, while the mode still lets the table's words
      // reach the branch above.
      g.skip = true;
      g.mode = Mode::fontTable;
      return;
    }
    if (word == "bin") {
      flushBytes();
      const auto n = static_cast<std::size_t>(std::max(parameter.value_or(0), 0));
      // Raw data may hold braces and backslashes, so it is jumped over, not parsed, and never past
      // the end of the input. The whole block counts as one fallback character.
      pos_ = std::min(in_.size(), pos_ + n);
      if (pendingSkip_ > 0) --pendingSkip_;
      return;
    }
    if (word == "u" && parameter) {
      int value = *parameter;
      // Units from 0x8000 up may be written as negative 16-bit numbers: -3913 becomes 61623.
      if (value < 0) value += 65536;
      if (value >= 0 && value <= 0xFFFF) emit(static_cast<char16_t>(value));
      pendingSkip_ = g.uc;
      return;
    }
    if (word == "uc" && parameter) {
      g.uc = std::max(*parameter, 0);
      return;
    }
    if (word == "ansicpg" && parameter) {
      // Waiting bytes were written under the old code page and must be decoded with it.
      flushBytes();
      documentCodePage_ = *parameter;
      return;
    }
    // The document's character set when it names one instead of a code page (Mac Roman, the IBM
    // PC's code page 437, or its code page 850).
    static const std::map<std::string_view, int> characterSets{{"mac", 10000}, {"pc", 437}, {"pca", 850}};
    if (const auto found = characterSets.find(word); found != characterSets.end()) {
      flushBytes();
      documentCodePage_ = found->second;
      return;
    }
    if (word == "f" && parameter) {
      flushBytes();
      const auto found = fontCodePages_.find(*parameter);
      // A font that the table gave no code page falls back to the document's.
      g.codePage = found == fontCodePages_.end() ? 0 : found->second;
      return;
    }
    if (word == "v") {
      flushBytes();
      // Both "\v" and "\v1" hide the text that follows; "\v0" shows it again.
      g.hidden = parameter.value_or(1) != 0;
      return;
    }
    if (word == "plain") {
      flushBytes();
      g.hidden = false;
      return;
    }
    if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row" ||
        word == "nestrow") {
      return skipOr(u"\n");
    }
    // Cells end in a tab and rows in a line feed, so "a\cell b\cell\row" becomes "a", tab, "b",
    // tab, line feed.
    if (word == "tab" || word == "cell" || word == "nestcell") return skipOr(u"\t");
    static const std::map<std::string_view, std::u16string_view> symbols{
        {"emdash", u"\u2014"},    {"endash", u"\u2013"},    {"lquote", u"\u2018"}, {"rquote", u"\u2019"},
        {"ldblquote", u"\u201C"}, {"rdblquote", u"\u201D"}, {"bullet", u"\u2022"}, {"emspace", u"\u2003"},
        {"enspace", u"\u2002"},   {"qmspace", u"\u2005"},   {"zwj", u"\u200D"},    {"zwnj", u"\u200C"},
        {"zwbo", u"\u200B"},      {"ltrmark", u"\u200E"},   {"rtlmark", u"\u200F"}};
    if (const auto found = symbols.find(word); found != symbols.end()) return skipOr(found->second);
    // Every other word only formats the text.
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  std::vector<Group> groups_;
  std::u16string text_;
  std::string bytes_;  // undecoded bytes of the current run
  int pendingSkip_ = 0;
  int documentCodePage_ = 1252;
  std::optional<int> currentFont_;
  std::map<int, int> fontCodePages_;
  std::map<int, Converter> converters_;
};

}  // namespace

std::optional<std::string> RtfText::plainText(std::string_view rtf) { return Reader(rtf).run(); }

}  // namespace brisel::core
