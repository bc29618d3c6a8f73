/*
 * Reads the visible cells of a spreadsheet package as rows of strings, and turns such rows into
 * CSV lines. read runs one small Expat handler each over the shared strings, the sheet list, the
 * relationships and the styles, finds each visible sheet's member through its relationship id, and
 * then runs SheetRows over it. SheetRows holds references to the shared strings and cell looks, so
 * those are parsed first and must outlive it. A missing or malformed member costs its own content
 * while the rest is still read; without an archive or a workbook member there is no result at all.
 */
#include "core/documents/XLSXText.h"

#include "core/documents/ZipArchive.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <limits>
#include <map>
#include <memory>

namespace brisel::core {

namespace {

// Counted from 0: column XFD is 24 * 676 + 6 * 26 + 4 = 16384, less 1.
constexpr int kMaxColumn = 16383;

// Lets the handlers match "x:row" and "row" alike. The result is a view into the caller's name.
std::string_view localName(std::string_view name) {
  const auto colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

using Attributes = const XML_Char**;

// Expat's list alternates names and values and ends with a null, hence the step of two. Names must
// match in full, prefix included. The returned view lasts no longer than the callback, so handlers
// copy what they keep.
std::optional<std::string_view> attribute(Attributes attrs, std::string_view name) {
  for (auto a = attrs; a && a[0]; a += 2) {
    if (name == a[0]) return std::string_view(a[1]);
  }
  return std::nullopt;
}

// One streaming pass over an XML member. Each handler is used for one document only.
class Handler {
 public:
  virtual ~Handler() = default;
  virtual void start(std::string_view name, Attributes attrs) = 0;
  // Expat may deliver one run of text in several calls, so an override has to append, not assign.
  virtual void characters(std::string_view) {}
  virtual void end(std::string_view name) = 0;

  // Parses `bytes` with this handler. A malformed document keeps whatever was collected before the
  // fault. No namespace processing: names arrive with their prefixes and are reduced here.
  void parse(const platform::Bytes& bytes) {
    // The unique_ptr owns the parser; parser_ is a plain copy that lets abort reach it from inside
    // a callback, and it is null again once parsing ends.
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                        &XML_ParserFree);
    if (!parser) return;
    parser_ = parser.get();
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(
        parser_,
        [](void* self, const XML_Char* name, const XML_Char** attrs) {
          static_cast<Handler*>(self)->start(localName(name), attrs);
        },
        [](void* self, const XML_Char* name) { static_cast<Handler*>(self)->end(localName(name)); });
    XML_SetCharacterDataHandler(parser_, [](void* self, const XML_Char* s, int len) {
      static_cast<Handler*>(self)->characters(std::string_view(s, static_cast<std::size_t>(len)));
    });
    // Fed in slices, so that no length overflows Expat's int and a stop takes effect promptly.
    constexpr std::size_t kSlice = 1 << 20;
    const char* data = reinterpret_cast<const char*>(bytes.data());
    bool ok = true;
    // A syntax error or an abort makes XML_Parse report failure, which ends the loop before the
    // next slice.
    for (std::size_t at = 0; ok && at < bytes.size(); at += kSlice) {
      const std::size_t n = std::min(kSlice, bytes.size() - at);
      ok = XML_Parse(parser_, data + at, static_cast<int>(n), XML_FALSE) == XML_STATUS_OK;
    }
    // The empty final call tells Expat that the document is complete; it is skipped after a
    // failure or an abort.
    if (ok) XML_Parse(parser_, nullptr, 0, XML_TRUE);
    parser_ = nullptr;
  }

 protected:
  void abort() {
    if (parser_) XML_StopParser(parser_, XML_FALSE);
  }

 private:
  XML_Parser parser_ = nullptr;
};

// Cells refer to these strings by position, so every "si" adds an entry, even an empty one. The
// "t" runs of a rich string are joined: "Pay" and "ee" give "Payee".
class SharedStrings final : public Handler {
 public:
  std::vector<std::string> out;

  void start(std::string_view name, Attributes) override {
    if (name == "si") {
      inSI_ = true;
      cur_.clear();
    } else if (name == "t") {
      inT_ = true;
    } else if (name == "rPh") {
      inRPh_ = true;  // phonetic guide text, not part of the string
    }
  }
  void characters(std::string_view s) override {
    if (inSI_ && inT_ && !inRPh_) cur_ += s;
  }
  void end(std::string_view name) override {
    if (name == "si") {
      inSI_ = false;
      out.push_back(std::move(cur_));
      // A moved-from string has no specified content, so it is cleared before reuse.
      cur_.clear();
    } else if (name == "t") {
      inT_ = false;
    } else if (name == "rPh") {
      inRPh_ = false;
    }
  }

 private:
  std::string cur_;
  bool inT_ = false, inSI_ = false, inRPh_ = false;
};

// rid is the key under which Rels holds the sheet's target.
struct WorkbookSheet {
  std::string name;
  std::string rid;
  bool hidden = false;
};

class Workbook final : public Handler {
 public:
  std::vector<WorkbookSheet> out;

  void start(std::string_view name, Attributes attrs) override {
    if (name != "sheet" || !attrs || !attrs[0]) return;
    const auto sheetName = attribute(attrs, "name");
    if (!sheetName) return;
    // The relationship id is written with a namespace prefix ("r:id"); take the first "id".
    std::optional<std::string_view> rid;
    for (auto a = attrs; a[0]; a += 2) {
      if (localName(a[0]) == "id") {
        rid = a[1];
        break;
      }
    }
    if (!rid) return;
    // Hidden sheets stay in the list, so that read can tell a workbook whose sheets are all hidden
    // from one without a usable list.
    const auto state = attribute(attrs, "state");
    out.push_back({std::string(*sheetName), std::string(*rid),
                   state && (*state == "hidden" || *state == "veryHidden")});
  }
  void end(std::string_view) override {}
};

// Maps relationship ids to targets. When an id occurs twice, the later target wins.
class Rels final : public Handler {
 public:
  std::map<std::string, std::string, std::less<>> out;

  void start(std::string_view name, Attributes attrs) override {
    if (name != "Relationship") return;
    const auto id = attribute(attrs, "Id");
    const auto target = attribute(attrs, "Target");
    if (id && target) out[std::string(*id)] = std::string(*target);
  }
  void end(std::string_view) override {}
};

// Column index of a cell reference ("A1" is 0, "AA10" is 26), or -1 when it starts with no letter.
int columnOf(std::string_view reference) {
  // Base 26 with digits from 1 to 26: "AA" gives 1, then 1 * 26 + 1 = 27, and 26 after the final
  // subtraction.
  int col = 0;
  for (char c : reference) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    col = col * 26 + (c - 'A' + 1);
    // Stopping here keeps a long run of letters from overflowing int; the result is still above
    // kMaxColumn, so place ignores the cell.
    if (col > kMaxColumn + 1) break;  // dropped anyway
  }
  return col - 1;
}

// Accepts one optional sign and then digits to the very end of the text. Spaces, trailing
// characters, a second sign or a value outside long long give nothing.
std::optional<long long> parseInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
  unsigned long long magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // The negative range reaches one further: 9223372036854775808 is accepted with a minus sign and
  // refused without.
  if (magnitude >
      static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + (negative ? 1 : 0)) {
    return std::nullopt;
  }
  // Subtracting in unsigned arithmetic wraps, so even the lowest long long comes out without
  // signed overflow.
  return negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
}

// Made once and kept. Under a user locale with a decimal comma, plain strtod would stop at the
// point and read "1.5" as 1.
locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

std::string shortest(double value, std::chars_format format) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
  if (ec != std::errc()) return {};
  return std::string(buffer, end);
}

// A numeric cell value as the assistant should read it: integers keep their exact digits, whole
// decimals lose their ".0", other values take their shortest round-trip form.
std::string renderNumber(const std::string& text) {
  // Plain digits never pass through a double, so an account number of 20 digits keeps all of them.
  if (text.find_first_of(".Ee") == std::string::npos) return text;
  if (text.empty()) return text;
  const unsigned char first = static_cast<unsigned char>(text[0]);
  // strtod skips leading white space; text that starts with some is returned as it stands instead.
  if (first == '\0' || first == ' ' || (first >= '\t' && first <= '\r')) return text;
  char* end = nullptr;
  const double value = strtod_l(text.c_str(), &end, cLocale());
  // The whole text must be a number: "1.5x" is returned unchanged, as is "1e999" below, which
  // overflows to infinity.
  if (end == text.c_str() || end != text.c_str() + text.size()) return text;
  if (!std::isfinite(value)) return text;
  // Below 1e15 a double holds every whole number exactly and the cast fits: "12.0" gives "12" and
  // "1.5E3" gives "1500".
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  const double magnitude = std::fabs(value);
  // "0.10000000000000001" becomes "0.1" here, while a tiny "1E-7" goes on to the scientific form
  // "1e-07".
  if (magnitude >= 1e-4 && magnitude < 1e15) return shortest(value, std::chars_format::fixed);
  return shortest(value, std::chars_format::scientific);
}

// What a cell style draws: a cell whose style draws none of its value (white letters on no fill or
// a white one, or a number format of empty sections such as ";;;") shows the user nothing, so it is
// no text of the sheet, as hidden rows and columns are not.
struct CellLook {
  // Also governs booleans and error values, since SheetRows treats every type except its three
  // text ones this way.
  bool blankNumbers = false;
  bool blankText = false;
};

// Cells name a style by its position in cellXfs, and each xf there names its font and fill by
// position too. An xf is resolved as soon as it is met, which relies on formats, fonts and fills
// standing before cellXfs in the member.
class Styles final : public Handler {
 public:
  // By cell style index (a cell's "s").
  std::vector<CellLook> looks;

  void start(std::string_view name, Attributes attrs) override {
    if (name == "numFmt") {
      const auto id = parseInteger(attribute(attrs, "numFmtId").value_or(""));
      const auto code = attribute(attrs, "formatCode");
      if (id && code && formats_.size() < kMaxStyles) formats_[*id] = std::string(*code);
    } else if (name == "font") {
      inFont_ = true;
      // Added before any colour is seen, so a font without one still takes up its index and counts
      // as not white.
      if (fonts_.size() < kMaxStyles) fonts_.push_back(false);
    } else if (name == "color" && inFont_ && !fonts_.empty()) {
      fonts_.back() = white(attrs);
    } else if (name == "fill") {
      inFill_ = true;
      if (fills_.size() < kMaxStyles) fills_.push_back(true);  // no pattern: the page shows through
    } else if (name == "patternFill" && inFill_ && !fills_.empty()) {
      const auto pattern = attribute(attrs, "patternType");
      fills_.back() = !pattern || *pattern == "none";
    } else if (name == "fgColor" && inFill_ && !fills_.empty()) {
      // A fill without a pattern stays unpainted whatever colour it names; otherwise the
      // foreground colour decides.
      fills_.back() = fills_.back() || white(attrs);
    } else if (name == "gradientFill" && inFill_ && !fills_.empty()) {
      fills_.back() = false;
    } else if (name == "cellXfs") {
      // cellStyleXfs holds xf elements as well, but a cell's "s" doesn't count those, so they must
      // not enter looks.
      inCellXfs_ = true;
    } else if (name == "xf" && inCellXfs_ && looks.size() < kMaxStyles) {
      CellLook look;
      const auto font = parseInteger(attribute(attrs, "fontId").value_or("0")).value_or(0);
      const auto fill = parseInteger(attribute(attrs, "fillId").value_or("0")).value_or(0);
      // An index out of range counts as a font that is not white, but as a fill that is not
      // painted.
      const bool whiteFont = font >= 0 && static_cast<std::size_t>(font) < fonts_.size() &&
                             fonts_[static_cast<std::size_t>(font)];
      const bool whiteFill = fill < 0 || static_cast<std::size_t>(fill) >= fills_.size() ||
                             fills_[static_cast<std::size_t>(fill)];
      if (whiteFont && whiteFill) look = {true, true};
      const auto format = parseInteger(attribute(attrs, "numFmtId").value_or("0")).value_or(0);
      // Holds just the formats the member spells out; a built-in number is not found and blanks
      // nothing.
      if (const auto code = formats_.find(format); code != formats_.end()) {
        const auto sections = formatSections(code->second);
        // The first three sections are for positive, negative and zero values, the fourth for
        // text. ";;;" has four empty sections and blanks both kinds, ";;" blanks numbers alone,
        // and "0;;" blanks neither.
        const std::size_t numeric = std::min<std::size_t>(sections.size(), 3);
        if (sections.size() >= 2 &&
            std::all_of(sections.begin(), sections.begin() + static_cast<std::ptrdiff_t>(numeric),
                        [](const std::string& section) { return section.empty(); }))
          look.blankNumbers = true;
        if (sections.size() >= 4 && sections[3].empty()) look.blankText = true;
      }
      looks.push_back(look);
    }
  }
  void end(std::string_view name) override {
    if (name == "font") inFont_ = false;
    if (name == "fill") inFill_ = false;
    if (name == "cellXfs") inCellXfs_ = false;
  }

 private:
  static constexpr std::size_t kMaxStyles = 65536;

  // White as a colour attribute gives it: an RGB of FFFFFF (any alpha), the theme's first colour
  // (the light background one) untinted, or palette entries 1 and 9.
  static bool white(Attributes attrs) {
    // The first of rgb, theme and indexed that is present decides; the others are not consulted.
    if (const auto rgb = attribute(attrs, "rgb")) {
      if (rgb->size() < 6) return false;
      const auto tail = rgb->substr(rgb->size() - 6);
      return std::all_of(tail.begin(), tail.end(), [](char c) { return c == 'F' || c == 'f'; });
    }
    if (const auto theme = attribute(attrs, "theme")) {
      const auto tint = attribute(attrs, "tint");
      // A positive tint lightens, which leaves white as it is; a negative one darkens it.
      return *theme == "0" && (!tint || tint->empty() || tint->front() != '-');
    }
    if (const auto indexed = attribute(attrs, "indexed")) return *indexed == "1" || *indexed == "9";
    return false;
  }

  // The sections of a number format, cut at ";" outside quotes and escapes; each trimmed of spaces.
  static std::vector<std::string> formatSections(std::string_view code) {
    // Starts with one section, so n separators give n + 1 sections, empty ones included.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
      const char c = code[i];
      if (c == '"') quoted = !quoted;
      // A backslash and the character after it are taken as a pair, so an escaped ";" doesn't cut
      // and an escaped quote doesn't open a quotation.
      if (!quoted && c == '\\' && i + 1 < code.size()) {
        out.back() += c;
        out.back() += code[++i];
        continue;
      }
      if (!quoted && c == ';') {
        out.emplace_back();
        continue;
      }
      if (c != ' ') out.back() += c;
    }
    return out;
  }

  std::map<long long, std::string> formats_;
  std::vector<bool> fonts_;  // white letters
  std::vector<bool> fills_;  // no fill, or a white one
  bool inFont_ = false, inFill_ = false, inCellXfs_ = false;
};

// Builds one row at a time from the cells of a worksheet. Hidden columns are listed ahead of the
// rows, so hidden_ is filled before the first cell is placed.
class SheetRows final : public Handler {
 public:
  SheetRows(const std::vector<std::string>& shared, const std::vector<CellLook>& looks)
      : shared_(shared), looks_(looks) {}

  // In document order. Row numbers are not read, so rows the sheet skips leave no empty entry
  // here.
  std::vector<std::vector<std::string>> rows;
  bool capped = false;

  void start(std::string_view name, Attributes attrs) override {
    if (name == "row") {
      row_.clear();
      // Rows and columns the sheet hides (by hand or by a filter) are not what the user sees: they
      // are left out, so neither the assistant nor the payee rows read them.
      hiddenRow_ = isTrue(attribute(attrs, "hidden"));
      // So is a row drawn less than a point high.
      if (const auto height = attribute(attrs, "ht"); height && isTrue(attribute(attrs, "customHeight"))) {
        char* end = nullptr;
        const std::string text(*height);
        const double points = strtod_l(text.c_str(), &end, cLocale());
        // A height that can't be read leaves the row visible.
        if (end != text.c_str() && points < 1) hiddenRow_ = true;
      }
    } else if (name == "col") {
      if (isTrue(attribute(attrs, "hidden"))) {
        const auto low = parseInteger(attribute(attrs, "min").value_or(""));
        const auto high = parseInteger(attribute(attrs, "max").value_or(""));
        // Ranges arrive counted from 1 with both ends included: min 2 and max 3 become 1 and 2,
        // columns B and C.
        if (low && high && *low >= 1 && *high >= *low && hidden_.size() < 1024)
          hidden_.emplace_back(std::min<long long>(*low, kMaxColumn + 1) - 1,
                               std::min<long long>(*high, kMaxColumn + 1) - 1);
      }
    } else if (name == "c") {
      type_ = std::string(attribute(attrs, "t").value_or(""));
      value_.clear();
      const auto style = parseInteger(attribute(attrs, "s").value_or("0")).value_or(0);
      look_ = style >= 0 && static_cast<std::size_t>(style) < looks_.size()
                  ? looks_[static_cast<std::size_t>(style)]
                  : CellLook{};
      const auto reference = attribute(attrs, "r");
      // A cell without a reference follows the last one placed. The cap keeps the value within int
      // and just past kMaxColumn, where place ignores it.
      col_ = reference ? columnOf(*reference)
                       : static_cast<int>(std::min<std::size_t>(row_.size(), kMaxColumn + 1));
    } else if (name == "v") {
      inV_ = true;
    } else if (name == "is") {
      inIS_ = true;
    } else if (name == "t") {
      inT_ = true;
    }
  }

  void characters(std::string_view s) override {
    // Text outside a value or an inline string, such as a formula, is not collected.
    if (inV_ || (inIS_ && inT_)) value_ += s;
  }

  void end(std::string_view name) override {
    if (name == "v") {
      inV_ = false;
    } else if (name == "t") {
      inT_ = false;
    } else if (name == "is") {
      inIS_ = false;
    } else if (name == "c") {
      const bool text = type_ == "s" || type_ == "inlineStr" || type_ == "str";
      // A cell that draws nothing is still placed, as an empty string, so that its neighbours keep
      // their columns.
      place((text ? look_.blankText : look_.blankNumbers) ? std::string() : cellText());
    } else if (name == "row") {
      // Dropped before the limit is tested, so hidden rows don't count towards maxRows.
      if (hiddenRow_) {
        row_.clear();
        hiddenRow_ = false;
      } else if (rows.size() < XLSXText::Sheet::maxRows) {
        rows.push_back(std::move(row_));
        row_.clear();
      } else {
        // Reached at the first visible row beyond the limit; a sheet of exactly maxRows rows is
        // not marked as capped.
        capped = true;
        abort();
      }
    }
  }

 private:
  std::string cellText() {
    if (type_ == "s") {
      // The value of a shared string cell is an index into shared_; one that is unreadable or out
      // of range gives empty text.
      const auto index = parseInteger(value_);
      if (!index || *index < 0 || static_cast<unsigned long long>(*index) >= shared_.size()) return {};
      return shared_[static_cast<std::size_t>(*index)];
    }
    if (type_ == "b") return value_ == "1" ? "TRUE" : "FALSE";
    if (type_ == "inlineStr" || type_ == "str" || type_ == "e") return value_;
    return renderNumber(value_);
  }

  static bool isTrue(std::optional<std::string_view> value) {
    return value && (*value == "1" || *value == "true");
  }

  void place(std::string text) {
    if (col_ < 0 || col_ > kMaxColumn) return;
    // Hidden columns are emptied rather than removed, so the columns after them don't shift.
    for (const auto& [low, high] : hidden_) {
      if (col_ >= low && col_ <= high) text.clear();
    }
    const auto col = static_cast<std::size_t>(col_);
    // Fills gaps with empty cells: after A alone, a cell in D (3) grows the row from 1 to 3 before
    // it is added. A second cell for the same column replaces the first.
    if (row_.size() < col) row_.resize(col);
    if (row_.size() == col) {
      row_.push_back(std::move(text));
    } else {
      row_[col] = std::move(text);
    }
  }

  const std::vector<std::string>& shared_;
  const std::vector<CellLook>& looks_;
  CellLook look_;
  std::vector<std::string> row_;
  int col_ = 0;
  std::string type_;
  std::string value_;
  bool inV_ = false, inIS_ = false, inT_ = false;
  bool hiddenRow_ = false;
  std::vector<std::pair<long long, long long>> hidden_;  // hidden column ranges, from A = 0
};

// Finder-style order of member names: runs of digits compare as numbers, letters without case.
bool naturalLess(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && isDigit(a[ei])) ++ei;
      while (ej < b.size() && isDigit(b[ej])) ++ej;
      // Leading zeros are then dropped down to the last digit, so "007" equals "7" and "000" is
      // "0".
      std::string_view da = a.substr(i, ei - i), db = b.substr(j, ej - j);
      while (da.size() > 1 && da[0] == '0') da.remove_prefix(1);
      while (db.size() > 1 && db[0] == '0') db.remove_prefix(1);
      // Without leading zeros the longer run is the larger number, so "sheet2" comes before
      // "sheet10" and no run is too long to compare.
      if (da.size() != db.size()) return da.size() < db.size();
      if (da != db) return da < db;
      i = ei;
      j = ej;
      continue;
    }
    const char ca = lower(a[i]), cb = lower(b[j]);
    if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
    ++i;
    ++j;
  }
  if ((a.size() - i) != (b.size() - j)) return (a.size() - i) < (b.size() - j);
  // Names that differ just in case or leading zeros fall back to byte order, so two different
  // names never compare as equal.
  return a < b;
}

// Archive names have no leading slash and start at the package root: "/xl/a.xml" loses its slash,
// "worksheets/sheet1.xml" gains "xl/", and "xl/a.xml" stays.
std::string resolveTarget(std::string_view target) {
  if (!target.empty() && target[0] == '/') return std::string(target.substr(1));
  if (!target.starts_with("xl/")) return "xl/" + std::string(target);
  return std::string(target);
}

}  // namespace

std::optional<std::vector<XLSXText::Sheet>> XLSXText::sheets(std::string_view file) {
  return read(ZipArchive::open(file));
}

std::optional<std::vector<XLSXText::Sheet>> XLSXText::sheets(const platform::Bytes& file) {
  return read(ZipArchive::open(file));
}

std::optional<std::vector<XLSXText::Sheet>> XLSXText::read(const std::optional<ZipArchive>& zip) {
  if (!zip || !zip->entry("xl/workbook.xml")) return std::nullopt;

  SharedStrings shared;
  if (const auto bytes = zip->read("xl/sharedStrings.xml")) shared.parse(*bytes);
  Workbook workbook;
  if (const auto bytes = zip->read("xl/workbook.xml")) workbook.parse(*bytes);
  Rels rels;
  if (const auto bytes = zip->read("xl/_rels/workbook.xml.rels")) rels.parse(*bytes);
  Styles styles;
  if (const auto bytes = zip->read("xl/styles.xml")) styles.parse(*bytes);

  struct Target {
    std::string name;
    std::string path;
  };
  std::vector<Target> targets;
  // Keeps the fallback below from listing worksheets that the workbook hides.
  bool anyHidden = false;
  for (const auto& sheet : workbook.out) {
    anyHidden = anyHidden || sheet.hidden;
    if (sheet.hidden) continue;
    const auto rel = rels.out.find(sheet.rid);
    if (rel == rels.out.end()) continue;
    targets.push_back({sheet.name, resolveTarget(rel->second)});
  }

  if (targets.empty() && !anyHidden) {
    // Without a usable sheet list, read the worksheet members themselves in their natural order.
    constexpr std::string_view prefix = "xl/worksheets/", stem = "xl/worksheets/sheet", suffix = ".xml";
    for (const auto& entry : zip->entries()) {
      const std::string_view path = entry.name;
      if (path.size() >= stem.size() + suffix.size() && path.starts_with(stem) && path.ends_with(suffix)) {
        // The name is the path without folder and suffix: "xl/worksheets/sheet2.xml" gives
        // "sheet2".
        targets.push_back(
            {std::string(path.substr(prefix.size(), path.size() - prefix.size() - suffix.size())),
             std::string(path)});
      }
    }
    std::stable_sort(targets.begin(), targets.end(),
                     [](const Target& a, const Target& b) { return naturalLess(a.path, b.path); });
  }

  std::vector<Sheet> out;
  for (const auto& target : targets) {
    const auto bytes = zip->read(target.path);
    if (!bytes) continue;
    // A new handler for each sheet, because hidden columns and the capped flag belong to one
    // sheet.
    SheetRows rows(shared.out, styles.looks);
    rows.parse(*bytes);
    out.push_back({target.name, std::move(rows.rows), rows.capped});
  }
  return out;
}

// Trailing empty cells are cut and rows with nothing left are skipped, so a line's index need not
// be its row's index.
std::vector<std::string> XLSXText::csv(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::string> lines;
  for (const auto& row : rows) {
    std::size_t count = row.size();
    while (count > 0 && row[count - 1].empty()) --count;
    if (count == 0) continue;
    std::string line;
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) line += ',';
      const std::string& cell = row[i];
      // A cell with a comma, quote or line feed is quoted and its quotes doubled: a,"b" becomes
      // "a,""b""". A line may therefore contain a line feed.
      if (cell.find_first_of(",\"\n") == std::string::npos) {
        line += cell;
        continue;
      }
      line += '"';
      for (char c : cell) {
        if (c == '"') line += '"';
        line += c;
      }
      line += '"';
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace brisel::core
