/*
 * Checks how HFile classifies and stores a file by its name, how FileIndex reads a list of such
 * records, and where utf8Prefix cuts a text. Most inputs are fixed tables; two tests also ask
 * Python for the right answer. For those, python() puts the script in a temporary file and passes
 * the input on to pipeThrough(), which runs the command through the shell and collects what it
 * prints. The tests share helpers but no state, so their order does not matter.
 */
#include "core/files/HFile.h"
#include "core/documents/AttachmentReader.h"

#include "core/json/SafeJSON.h"
#include "platform/DecimalText.h"
#include "platform/Text.h"
#include "platform/Uuid.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace brisel::core {
namespace {

// The input travels in a file because popen opens a single direction. A command that cannot be
// started gives an empty text, and one that fails gives whatever it had printed, since its exit
// status is not passed on.
std::string pipeThrough(const std::string& command, const std::string& input) {
  char name[] = "/tmp/brisel-hfile-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) throw std::runtime_error("mkstemp");
  ::close(fd);
  // The temporary stream is flushed and closed at the end of this statement, so the whole input is
  // on disk before the command opens the file.
  std::ofstream(name, std::ios::binary) << input;
  std::string out;
  if (FILE* pipe = ::popen((command + " < " + name).c_str(), "r")) {
    char buffer[4096];
    // The count from fread decides how much is appended, so zero bytes in the output survive.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
  }
  std::remove(name);
  return out;
}

// Runs a Python script over `input` and gives its output.
std::string python(const std::string& script, const std::string& input) {
  char name[] = "/tmp/brisel-hfile-py-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) throw std::runtime_error("mkstemp");
  ::close(fd);
  std::ofstream(name, std::ios::binary) << script;
  // pipeThrough makes a second temporary file for the input, and the script's own must stay until
  // it returns. -B keeps Python from writing compiled modules.
  const std::string out = pipeThrough(std::string("/usr/bin/python3 -B ") + name, input);
  std::remove(name);
  return out;
}

HFile named(std::string name) {
  HFile f;
  f.name = std::move(name);
  return f;
}

const std::string kId = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";

// The kind ignores case but the stored name keeps it: "Report.PDF" is a pdf stored as the id plus
// ".PDF". What follows the last dot counts, so "archive.tar.gz" keeps ".gz", and a name whose one
// dot comes first or last, like ".env" or "draft.", has no extension.
TEST(HFileKinds, FollowTheExtensionInLowerCase) {
  struct Case {
    std::string name;
    HFile::Kind kind;
    std::string label;
    HFile::Group group;
    bool readable;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"notes", HFile::Kind::other, "File", HFile::Group::docs, false, kId},
      {"Report.PDF", HFile::Kind::pdf, "PDF", HFile::Group::pdfs, true, kId + ".PDF"},
      {"archive.tar.gz", HFile::Kind::other, "GZ", HFile::Group::docs, false, kId + ".gz"},
      {"draft.", HFile::Kind::other, "File", HFile::Group::docs, false, kId},
      {".env", HFile::Kind::other, "File", HFile::Group::docs, false, kId},
      {"plan.docx", HFile::Kind::other, "DOCX", HFile::Group::docs, false, kId + ".docx"},
      {"readme.md", HFile::Kind::text, "Text", HFile::Group::docs, true, kId + ".md"},
      {"letter.RTF", HFile::Kind::text, "Text", HFile::Group::docs, true, kId + ".RTF"},
      {"main.prompt", HFile::Kind::code, "Code", HFile::Group::docs, true, kId + ".prompt"},
      {"config.yml", HFile::Kind::code, "Code", HFile::Group::docs, true, kId + ".yml"},
      {"books.tsv", HFile::Kind::table, "Table", HFile::Group::tables, true, kId + ".tsv"},
      {"photo.JPEG", HFile::Kind::image, "Image", HFile::Group::images, false, kId + ".JPEG"},
      {"scan.tiff", HFile::Kind::image, "Image", HFile::Group::images, false, kId + ".tiff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HFile f = named(c.name);
    f.id = kId;
    f.stored = HFile::storedName(kId, c.name);
    EXPECT_EQ(f.kind(), c.kind);
    EXPECT_EQ(f.kindLabel(), c.label);
    EXPECT_EQ(f.group(), c.group);
    EXPECT_EQ(f.readable(), c.readable);
    EXPECT_EQ(f.stored, c.stored);
    EXPECT_TRUE(HFile::safeStoredName(f.stored));
    EXPECT_TRUE(f.matches(HFile::Group::all));
    EXPECT_TRUE(f.matches(c.group));
  }
}

// A text the attachment reader would refuse for its size is not offered to the assistant, and its
// size is why; a picture of any size is not readable for its kind.
TEST(HFileKinds, ATextTooLargeToReadIsNotReadable) {
  // The bound itself is still readable and one byte more is not. A size of -1 is neither readable
  // nor too large.
  const auto bound = static_cast<std::int64_t>(AttachmentReader::maxFileBytes);
  struct Case {
    const char* name;
    std::int64_t bytes;
    bool readable;
    bool tooLarge;
  };
  for (const Case& c : {Case{"log.txt", 50'000'000, false, true}, Case{"log.txt", bound, true, false},
                        Case{"log.txt", bound + 1, false, true}, Case{"paper.pdf", bound + 1, false, true},
                        Case{"main.py", bound + 1, false, true}, Case{"photo.png", bound + 1, false, false},
                        Case{"photo.png", 10, false, false}, Case{"log.txt", -1, false, false}}) {
    HFile f = named(c.name);
    f.bytes = c.bytes;
    EXPECT_EQ(f.readable(), c.readable) << c.name << " " << c.bytes;
    EXPECT_EQ(f.tooLargeToRead(), c.tooLarge) << c.name << " " << c.bytes;
  }
}

TEST(HFileKinds, GroupTitlesAreTheirRawValues) {
  EXPECT_EQ(HFile::title(HFile::Group::all), "All");
  EXPECT_EQ(HFile::title(HFile::Group::docs), "Docs");
  EXPECT_EQ(HFile::title(HFile::Group::pdfs), "PDFs");
  EXPECT_EQ(HFile::title(HFile::Group::tables), "Tables");
  EXPECT_EQ(HFile::title(HFile::Group::images), "Images");
  EXPECT_FALSE(named("a.pdf").matches(HFile::Group::docs));
}

TEST(HFileStoredNames, OnlyACopyNameOfTheLibraryIsSafe) {
  // kId.substr(0, 35) is one character short of an id. The '\0' is added as a char, so it stays
  // inside the string and the check gets all 41 characters, not the 38 before it.
  for (const std::string& bad : std::vector<std::string>{
           "", "..", ".", "/etc/passwd", "../" + kId, kId + "/x", kId + ".", kId + "..", kId + ".a.b",
           kId + "./..", kId.substr(0, 35), "3f2504e0-4f89-41d3-9a0c-0305e82c3301", kId + ".pdf/..",
           std::string(kId + ".p") + '\0' + "df", "sub/" + kId + ".txt"}) {
    EXPECT_FALSE(HFile::safeStoredName(bad)) << bad;
  }
  EXPECT_TRUE(HFile::safeStoredName(kId + ".tar"));
  EXPECT_TRUE(HFile::safeStoredName(platform::Uuid::random().uuidString()));
}

TEST(HFileJson, AddedIsSecondsSince2001AsPythonCountsThem) {
  // 2026-03-04T12:34:56.25Z
  const double expected = *platform::readDouble(platform::trimmingAsciiWhiteSpace(
      python("import datetime as d\nu = d.timezone.utc\n"
             "print(repr((d.datetime(2026, 3, 4, 12, 34, 56, 250000, u) - d.datetime(2001, 1, 1, "
             "tzinfo=u)).total_seconds()))\n",
             "")));
  // Less the 978307200 seconds from 1970 to 2001 this is 794320496.25. A quarter second has an
  // exact binary form, so no rounding enters the comparison.
  const double unix = 1772627696.25;  // the same moment in Unix time
  HFile f{.id = kId,
          .name = "a.txt",
          .stored = kId + ".txt",
          .added = platform::Date::fromUnix(unix),
          .bytes = 12,
          .project = std::nullopt};
  EXPECT_DOUBLE_EQ(f.added.secondsSinceReferenceDate, expected);
  const Json j = f;
  EXPECT_DOUBLE_EQ(j.at("added").get<double>(), expected);
  EXPECT_FALSE(j.contains("project"));
  EXPECT_EQ(j.get<HFile>(), f);
  f.project = "Taxes";
  EXPECT_EQ(Json(f).at("project"), "Taxes");
  EXPECT_EQ(Json(f).get<HFile>(), f);
}

// `extra` stands in for the bytes field, so a caller can give it the wrong type, rename it or add
// further keys.
std::string record(const std::string& stored, const std::string& extra = R"("bytes":3)") {
  return R"({"id":"X","name":"a.txt","stored":")" + stored + R"(","added":10.5,)" + extra + "}";
}

TEST(FileIndex, ReadsRecordByRecordAndDropsHostileCopies) {
  const std::string good = record(kId + ".txt");
  // Six records: the first and the last are kept, the last in spite of an unknown key. Three have
  // a refused stored name and one gives bytes as text. A bad record costs only itself, hence 2
  // files and 4 problems.
  const std::string text = "[" + good + "," + record("..") + "," + record("/etc/passwd") + "," +
                           record("../" + kId) + "," + record(kId + ".txt", R"("bytes":"3")") + "," +
                           record(kId + ".txt", R"("bytes":3,"project":"P","other":1)") + "]";
  const auto reading = FileIndex::decodeText(text);
  ASSERT_EQ(reading.files.size(), 2u);
  EXPECT_EQ(reading.files[0].bytes, 3);
  EXPECT_EQ(reading.files[1].project, "P");
  EXPECT_EQ(reading.problems.size(), 4u);
  EXPECT_TRUE(reading.damaged());
}

TEST(FileIndex, RecordsWithoutBytesLeaveTheLibraryEmpty) {
  const auto reading = FileIndex::decodeText("[" + record(kId, R"("size":3)") + "]");
  EXPECT_TRUE(reading.files.empty());
  EXPECT_TRUE(reading.damaged());
}

TEST(FileIndex, ACutOffFileKeepsItsWholeRecords) {
  // The third record breaks off inside a key, so the text as a whole is not valid JSON; the two
  // records closed before it must still come out.
  const std::string text = "[" + record(kId + ".md") + "," + record(kId + ".csv") + ",{\"id\":\"Y\",\"na";
  const auto reading = FileIndex::decodeText(text);
  ASSERT_EQ(reading.files.size(), 2u);
  EXPECT_EQ(reading.files[1].stored, kId + ".csv");
  EXPECT_TRUE(reading.damaged());
}

TEST(FileIndex, WhatIsNotAListIsUnreadable) {
  EXPECT_THROW(FileIndex::decodeText(R"({"id":"X"})"), DecodingError);
  EXPECT_THROW(FileIndex::decodeText("hello"), DecodingError);
  // Well-formed and a list, yet refused as a whole and not as one bad record: nesting this deep
  // counts as unreadable.
  EXPECT_THROW(FileIndex::decodeText(std::string(100, '[') + std::string(100, ']')), DecodingError);
  EXPECT_TRUE(FileIndex::decodeText("[]").files.empty());
  EXPECT_FALSE(FileIndex::decodeText("[]").damaged());
}

TEST(Utf8Prefix, NeverSplitsASequence) {
  const std::string ae = "a\xC3\xA9";
  // C3 A9 is one character, so a limit of 2 falls inside it and backs up to 1. A negative limit
  // counts as 0.
  EXPECT_EQ(utf8Prefix(ae, 2), "a");
  EXPECT_EQ(utf8Prefix(ae, 1), "a");
  EXPECT_EQ(utf8Prefix(ae, 3), ae);
  EXPECT_EQ(utf8Prefix(ae, 0), "");
  EXPECT_EQ(utf8Prefix(ae, -5), "");
  EXPECT_EQ(utf8Prefix(ae, 100), ae);
  // Continuation bytes alone: the cut gives back at most four.
  const std::string run(10, '\x80');
  // From 8, four bytes back leave 4; from 3, the cut reaches the start and leaves nothing.
  EXPECT_EQ(utf8Prefix(run, 8).size(), 4u);
  EXPECT_EQ(utf8Prefix(run, 3).size(), 0u);
}

TEST(Utf8Prefix, CutsValidTextWherePythonDecodesTheLongestPrefix) {
  // Random texts of one- to four-byte characters, cut at every limit; Python finds, for each, the
  // longest prefix within the limit that decodes strictly.
  std::mt19937 random(7);
  const std::vector<std::string> pieces = {"a",
                                           "Z",
                                           "\xC3\xA9",
                                           "\xD0\xB6",
                                           "\xE2\x82\xAC",
                                           "\xE4\xB8\xAD",
                                           "\xF0\x9F\x98\x80",
                                           "\xF0\x90\x8D\x88"};
  std::string input;
  std::vector<std::string> ours;
  for (int t = 0; t < 60; ++t) {
    std::string text;
    const int n = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < n; ++i) text += pieces[random() % pieces.size()];
    // Goes one past the end, so a limit larger than the text is covered too.
    for (std::size_t limit = 0; limit <= text.size() + 1; ++limit) {
      std::string hex;
      // With a signed char the byte C3 would be widened to a negative int and printed as ffffffc3,
      // which does not fit in b.
      for (unsigned char c : text) {
        char b[3];
        std::snprintf(b, sizeof b, "%02x", c);
        hex += b;
      }
      // A text has at least one piece, so hex is never empty and the script's split finds two
      // fields.
      input += hex + " " + std::to_string(limit) + "\n";
      ours.push_back(std::to_string(utf8Prefix(text, static_cast<std::int64_t>(limit)).size()));
    }
  }
  const std::string script =
      "import sys\n"
      "for line in sys.stdin:\n"
      "  h, n = line.split(); b = bytes.fromhex(h); n = int(n)\n"
      "  k = min(n, len(b))\n"
      "  while k > 0:\n"
      "    try:\n"
      "      b[:k].decode('utf-8'); break\n"
      "    except UnicodeDecodeError: k -= 1\n"
      "  print(k)\n";
  // One Python process answers the whole batch, a line per case in the order asked, which lets the
  // two vectors be compared entry by entry.
  const std::string out = python(script, input);
  std::vector<std::string> theirs;
  std::size_t start = 0;
  for (std::size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
    theirs.push_back(out.substr(start, nl - start));
  EXPECT_EQ(ours, theirs);
}

}  // namespace
}  // namespace brisel::core
