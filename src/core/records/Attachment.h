#pragma once

#include "core/json/JsonCoding.h"
#include "core/tools/RecipientTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::core {

// One file the user attached to a chat message: its name, a coarse kind, a size text, where it came
// from and the text the assistant may read from it.
//
// Only name, kind, size and source are stored with a chat; the text never reaches disk, so an
// attachment read back from JSON is `restored` and has no text.
struct Attachment {
  enum class Kind { invoice, csv, sheet, paper, chart, code, doc };

  // The most characters (grapheme clusters) of text that read() keeps.
  static constexpr std::size_t maxChars = 8000;
  // Lower-case extensions that read() treats as text (RTF is read as its raw markup). A file without
  // an extension is read as text too.
  static constexpr std::array<std::string_view, 40> textExtensions{
      "txt",   "text", "md",  "markdown", "csv", "tsv",  "json", "jsonl",  "yaml", "yml",
      "toml",  "ini",  "xml", "html",     "htm", "css",  "js",   "jsx",    "ts",   "tsx",
      "swift", "py",   "rb",  "go",       "rs",  "java", "kt",   "c",      "h",    "cpp",
      "hpp",   "m",    "sh",  "zsh",      "sql", "sol",  "log",  "prompt", "env",  "rtf"};

  std::string name;  // the file's name as shown (its last path component)
  Kind kind = Kind::doc;
  std::string size;    // display text of the size; "" when unknown or zero
  std::string source;  // "Device" for a file picked or dropped here; the file library uses "Files"
  std::optional<std::string> text;     // what the assistant may read; none if unreadable
  bool truncated = false;              // `text` is not the whole file
  std::optional<std::string> cutNote;  // which part of the file `text` holds
  std::optional<std::string> detail;   // how the text was obtained
  std::optional<std::vector<RecipientTable::Row>> recipients;  // payee rows when the file is a table
  bool restored = false;                                       // decoded from storage

  Attachment() = default;
  // Without a kind, the kind comes from the name (kindOf).
  Attachment(std::string name, std::optional<Kind> kind, std::string size, std::string source,
             std::optional<std::string> text = std::nullopt, bool truncated = false);

  // The kind of a file by its name, case-insensitively: pictures are `chart`, .xlsx/.xlsm `sheet`,
  // .csv `csv`, a name containing "invoice" `invoice`, .ts/.js/.json/.prompt/.swift/.py `code`, .pdf
  // `paper`, anything else `doc` (first rule that matches).
  static Kind kindOf(std::string_view fileName);

  // Reads a plain-text file: the first 8000 characters of its first 32000 bytes (UTF-16 with a
  // byte-order mark, else UTF-8 with malformed bytes replaced). Never fails: a file with another
  // extension, one that can't be opened, or binary content (a zero byte, or too many malformed
  // sequences) gives an attachment without text. Blocks on file input; call it off the main thread.
  static Attachment read(const std::filesystem::path& file);

  // The attachment chip's second line: "Not loaded. Attach it again to ask about it" for a restored
  // attachment, else the size and the detail joined by ", ", leaving out whichever is empty.
  std::string chipLine() const;
  // Whether the text came from text recognition (a picture or a scanned PDF): the detail says it
  // was "read on this device". A picture in which nothing was found does not count.
  bool readFromPicture() const;

  // All ten fields; texts by canonical equivalence.
  friend bool operator==(const Attachment& a, const Attachment& b);
};

// A byte count as a file manager shows it, in decimal units: "0 bytes", "1 byte", "999 bytes",
// "12 KB" (kilobytes without decimals), "1.2 MB" (one decimal), "1.23 GB" and above (two decimals).
// Trailing zero decimals are dropped ("2 MB"), and a value that rounds up to 1000 moves to the next
// unit ("1 MB" for 999,999 bytes).
std::string byteCountText(std::uint64_t bytes);

template <>
struct EnumNames<Attachment::Kind> {
  static constexpr std::string_view typeName = "Attachment.Kind";
  static constexpr std::array<std::pair<Attachment::Kind, std::string_view>, 7> names{
      {{Attachment::Kind::invoice, "invoice"},
       {Attachment::Kind::csv, "csv"},
       {Attachment::Kind::sheet, "sheet"},
       {Attachment::Kind::paper, "paper"},
       {Attachment::Kind::chart, "chart"},
       {Attachment::Kind::code, "code"},
       {Attachment::Kind::doc, "doc"}}};
};

// JSON: exactly "name", "kind", "size" and "source", all required. A read attachment is `restored`,
// without text, notes or recipients.
void to_json(Json& j, const Attachment& attachment);
void from_json(const Json& j, Attachment& attachment);

}  // namespace brisel::core

// Consistent with Attachment's equality: texts are hashed in their NFC form.
template <>
struct std::hash<brisel::core::Attachment> {
  std::size_t operator()(const brisel::core::Attachment& attachment) const;
};
