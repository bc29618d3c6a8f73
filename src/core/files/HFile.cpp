/*
 * Derives everything the library shows or decides about a file from its record, mainly from the
 * extension of its name, and reads the stored index back into records. A single table maps
 * extensions to kind, label and filter group, and the label, group and readability checks all go
 * through kind(). decodeText parses the index, falls back to salvage when the parse fails, then
 * decodes each record and admits only those whose stored name passes safeStoredName.
 */
#include "core/files/HFile.h"

#include "core/documents/AttachmentReader.h"
#include "core/json/SafeJSON.h"
#include "core/records/Attachment.h"
#include "core/text/TextPattern.h"
#include "platform/JsonSalvage.h"
#include "platform/Uuid.h"

#include <algorithm>
#include <array>
#include <exception>

namespace brisel::core {

namespace {

// The extensions must be in lower case, because kind() lowers the name's extension before it
// compares. Kind::other has no row.
struct KindRow {
  HFile::Kind kind;
  std::string_view label;
  HFile::Group group;
  std::vector<std::string_view> extensions;
};

const std::array<KindRow, 5>& kindTable() {
  static const std::array<KindRow, 5> table{{
      {HFile::Kind::text, "Text", HFile::Group::docs, {"txt", "md", "markdown", "rtf", "log"}},
      {HFile::Kind::code,
       "Code",
       HFile::Group::docs,
       {"swift", "ts", "js", "json", "py", "rs", "go", "sol", "yml", "yaml", "toml", "html", "css", "sh",
        "prompt"}},
      {HFile::Kind::table, "Table", HFile::Group::tables, {"csv", "tsv"}},
      {HFile::Kind::image,
       "Image",
       HFile::Group::images,
       {"png", "jpg", "jpeg", "heic", "gif", "webp", "tiff"}},
      {HFile::Kind::pdf, "PDF", HFile::Group::pdfs, {"pdf"}},
  }};
  return table;
}

// Gives null for a kind without a row. kindLabel and group dereference the result after ruling out
// only Kind::other, so a new kind needs a row in the table.
const KindRow* rowOf(HFile::Kind kind) {
  for (const auto& row : kindTable())
    if (row.kind == kind) return &row;
  return nullptr;
}

}  // namespace

std::optional<std::string> HFile::extension(std::string_view name) {
  // The last path component's text after its last dot; a name that is only a leading dot (".env")
  // or ends in a dot has none, as the system's path functions have it.
  if (const auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const auto dot = name.rfind('.');
  // "archive.tar.gz" gives "gz", while "a.b/c" gives none, since the directory part is removed
  // before the dot is searched for.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
  return std::string(name.substr(dot + 1));
}

HFile::Kind HFile::kind(std::string_view name) {
  const auto ext = extension(name);
  if (!ext) return Kind::other;
  const std::string lower = text::lowercased(*ext);
  for (const auto& row : kindTable()) {
    if (std::find(row.extensions.begin(), row.extensions.end(), lower) != row.extensions.end())
      return row.kind;
  }
  return Kind::other;
}

std::string HFile::storedName(std::string_view id, std::string_view pickedName) {
  std::string out(id);
  // The picked name adds only its extension, which can hold neither a slash nor a dot, so the rest
  // of that name never reaches the stored one.
  if (const auto ext = extension(pickedName)) out += "." + *ext;
  return out;
}

bool HFile::safeStoredName(std::string_view stored) {
  constexpr std::size_t idLength = 36;
  // Checked first, so that the 36 characters of the UUID text are all there.
  if (stored.size() < idLength) return false;
  const auto id = stored.substr(0, idLength);
  const auto uuid = platform::Uuid::parse(id);
  // Writing the parsed UUID back and comparing accepts just the one canonical spelling; the same
  // UUID in lower case is refused.
  if (!uuid || uuid->uuidString() != id) return false;
  const auto rest = stored.substr(idLength);
  if (rest.empty()) return true;
  // A dot with nothing after it is refused, which matches extension(): it never gives an empty
  // text, so storedName does not produce such a name.
  if (rest.size() < 2 || rest[0] != '.') return false;
  // An extension is the text after the last dot, so it holds no dot, and no slash can be in a name.
  return std::none_of(rest.begin() + 1, rest.end(), [](char c) { return c == '/' || c == '\0' || c == '.'; });
}

std::string HFile::kindLabel() const {
  const Kind k = kind();
  if (k != Kind::other) return std::string(rowOf(k)->label);
  const auto ext = extension(name);
  // A name with an unlisted extension is labelled by it, so "a.zip" shows "ZIP".
  return ext ? text::uppercased(*ext) : std::string("File");
}

HFile::Group HFile::group() const {
  const Kind k = kind();
  return k == Kind::other ? Group::docs : rowOf(k)->group;
}

namespace {
bool hasText(HFile::Kind k) {
  return k == HFile::Kind::text || k == HFile::Kind::code || k == HFile::Kind::table || k == HFile::Kind::pdf;
}
}  // namespace

bool HFile::readable() const {
  // The sign is tested before the cast to an unsigned type; a negative size is never readable.
  if (bytes < 0 || static_cast<std::uintmax_t>(bytes) > AttachmentReader::maxFileBytes) return false;
  return hasText(kind());
}

bool HFile::tooLargeToRead() const {
  // Uses the same bound as readable(), so the two are never true together. Both are false for a
  // picture of any size.
  return bytes > 0 && static_cast<std::uintmax_t>(bytes) > AttachmentReader::maxFileBytes && hasText(kind());
}

std::string HFile::whenText(platform::Date now, const UserCalendar& calendar) const {
  // The year is part of the comparison, so a file added on the same day and month of an earlier
  // year shows its date, not a time.
  if (calendar.format(added, "yyyy-MM-dd") == calendar.format(now, "yyyy-MM-dd"))
    return calendar.formatSkeleton(added, "jmm");
  return calendar.formatSkeleton(added, "MMMd");
}

std::string HFile::detailsLine() const {
  // The size formatter takes an unsigned number, so a negative size from the index is shown as
  // zero instead of a huge value.
  std::string line =
      kindLabel() + ", " + byteCountText(static_cast<std::uint64_t>(std::max<std::int64_t>(bytes, 0)));
  if (project) line += ", " + *project;
  return line;
}

std::string_view HFile::symbol() const {
  switch (kind()) {
    case Kind::text:
      return "doc.text";
    case Kind::code:
      return "chevron.left.forwardslash.chevron.right";
    case Kind::table:
      return "tablecells";
    case Kind::image:
      return "photo";
    case Kind::pdf:
      return "doc.richtext";
    case Kind::other:
      return "doc";
  }
  return "doc";
}

std::string_view HFile::title(Group g) {
  switch (g) {
    case Group::all:
      return "All";
    case Group::docs:
      return "Docs";
    case Group::pdfs:
      return "PDFs";
    case Group::tables:
      return "Tables";
    case Group::images:
      return "Images";
  }
  return "All";
}

// The JSON library finds this function and from_json by their signatures; the get<HFile>() call in
// decodeText ends up in from_json. The keys of both must stay the same, or written records no
// longer decode.
void to_json(Json& j, const HFile& file) {
  j = ObjectWriter()
          .put("id", file.id)
          .put("name", file.name)
          .put("stored", file.stored)
          .put("added", file.added)
          .put("bytes", file.bytes)
          .put("project", file.project)
          .take();
}

void from_json(const Json& j, HFile& file) {
  const ObjectReader r(j);
  file.id = r.required<std::string>("id");
  file.name = r.required<std::string>("name");
  file.stored = r.required<std::string>("stored");
  file.added = r.required<platform::Date>("added");
  file.bytes = r.required<std::int64_t>("bytes");
  file.project = r.optional<std::string>("project");
}

// Throws only when the text as a whole is unusable: no list can be found, or it is nested too
// deeply. Trouble with a single record becomes a line in problems and the other records are kept.
FileIndex::Reading FileIndex::decodeText(std::string_view text) {
  Reading reading;
  const auto notAList = [] {
    return DecodingError(DecodingError::Kind::typeMismatch, "The library index is not a list of files.");
  };
  Json list;
  bool tooDeep = false;
  // Returning false makes the parser discard values without raising an error. The flag stays set
  // once raised, so the rest is discarded too, and it has to be tested after the parse.
  const Json::parser_callback_t depthGuard = [&](int depth, Json::parse_event_t, Json&) {
    if (depth > maxDepth) tooDeep = true;
    return !tooDeep;
  };
  try {
    list = Json::parse(text.begin(), text.end(), depthGuard);
  } catch (const std::exception&) {
    // Not JSON as a whole (cut off, or a byte that is not UTF-8): take what each record still holds.
    const std::string wrapped = "{\"files\":" + std::string(text) + "}";
    // The salvage result is an object with named members, so the bare list is wrapped as the
    // member "files" to be found again afterwards.
    auto salvage = platform::JsonSalvage::read(wrapped, maxDepth);
    if (!salvage || !salvage->object.contains("files") || !salvage->object["files"].is_array())
      throw notAList();
    list = std::move(salvage->object["files"]);
    reading.problems = salvage->problems;
    if (!salvage->whole.contains("files")) reading.problems.push_back("the list is cut off");
  }
  // Comes before the list test, because a discarded parse result is not an array either and would
  // be reported as the wrong error.
  if (tooDeep)
    throw DecodingError(DecodingError::Kind::dataCorrupted, "The library index is nested too deeply.");
  if (!list.is_array()) throw notAList();
  std::size_t index = 0;
  for (const auto& item : list) {
    try {
      HFile file = item.get<HFile>();
      // This is the gate for names from the index: a record that fails is left out of files, so
      // code that joins stored to a folder path does not meet it.
      if (!HFile::safeStoredName(file.stored)) {
        reading.problems.push_back("record " + std::to_string(index) +
                                   ": the stored name is not a file of the library");
      } else {
        reading.files.push_back(std::move(file));
      }
    } catch (const std::exception& e) {
      reading.problems.push_back("record " + std::to_string(index) + ": " + e.what());
    }
    // Counts refused records as well, so the number in a problem line is the record's position in
    // the list, starting at 0.
    ++index;
  }
  return reading;
}

std::string_view utf8Prefix(std::string_view data, std::int64_t limit) {
  if (limit < 1) return {};
  // The cast cannot turn a negative limit into a huge one, since limits below 1 have already
  // returned.
  if (data.size() <= static_cast<std::uint64_t>(limit)) return data;
  std::size_t cut = static_cast<std::size_t>(limit);
  for (int moves = 0; moves < 4 && cut > 0; ++moves) {
    // data[cut] is the first byte left out, and it exists because the data is longer than the
    // limit. If it is a continuation byte, the cut would split a character. With the bytes C3 A9
    // and a limit of 1, data[1] is A9, so the cut moves to 0 and the result is empty.
    if ((static_cast<unsigned char>(data[cut]) & 0xC0) != 0x80) break;
    --cut;
  }
  return data.substr(0, cut);
}

}  // namespace brisel::core
