/*
 * Checks Attachment from two sides: reading real files from a scratch folder, and plain value
 * behaviour such as kinds, size text, storage and hashing. The reading tests write bytes through
 * the fixture, pass the path to Attachment::read and compare text, size, kind and the truncated
 * mark. Their numbers fix two limits that belong together: text is kept up to 8000 graphemes, and
 * the first 32000 bytes are looked at, four for each of them. The value tests build records
 * directly and touch no files.
 */
#include "core/records/Attachment.h"
#include "core/text/Graphemes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <unordered_set>

namespace brisel::core {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A folder of its own per test, removed afterwards.
class AttachmentRead : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // Two random numbers make it unlikely that tests running at the same time share a folder.
    dir_ = fs::temp_directory_path() / ("brisel-attachment-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The overload with an error code does not throw, so a failed cleanup cannot fail a test that
    // has passed.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path dir_;
};

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// `total` characters of which `bad` are lone 0xFF bytes (each one malformed sequence), spread out.
std::string withMalformed(std::size_t total, std::size_t bad) {
  std::string out;
  // Bad bytes land at positions 3, 10, 17 and so on until `bad` runs out, so letters always
  // separate them. A total of 100 has 14 such positions, and a larger `bad` would be placed only
  // in part.
  for (std::size_t i = 0; i < total; ++i) out += (i % 7 == 3 && bad > 0) ? (--bad, '\xFF') : 'a';
  return out;
}

TEST_F(AttachmentRead, TextFilesAndTheirLimits) {
  const std::string grin = "\xF0\x9F\x98\x80";  // one four-byte character
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::size_t> characters;  // none: no text
    bool truncated;
  };
  // exactly.txt is 8000 times 4 bytes, so it fills the 32000-byte window uncut, and one more byte
  // sets the truncated mark. A zero at index 31999 is still seen and makes the file binary, while
  // one at index 32000 is not. Two malformed bytes pass in 100 characters and ten in 1000; one
  // more in either loses the text.
  const Case cases[] = {
      {"empty.txt", "", 0, false},
      {"Makefile", "all:\n\tcc main.c\n", 16, false},
      {".env", "KEY=value\n", 10, false},
      {"NOTES.TXT", "Upper-case extension", 20, false},
      {"photo.png", "not really a picture", std::nullopt, false},
      {"report.docx", "PK\x03\x04", std::nullopt, false},
      {"exactly.txt", repeat(grin, 8000), 8000, false},
      {"one-more.txt", repeat(grin, 8000) + "x", 8000, true},
      {"long.md", std::string(10000, 'a'), 8000, true},
      {"zero.txt", "text\0more"s, std::nullopt, false},
      {"late-zero.log", std::string(31999, 'a') + '\0', std::nullopt, false},
      {"zero-after-limit.log", std::string(32000, 'a') + '\0', 8000, true},
      {"two-bad.txt", withMalformed(100, 2), 100, false},
      {"three-bad.txt", withMalformed(100, 3), std::nullopt, false},
      {"ten-bad.txt", withMalformed(1000, 10), 1000, false},
      {"eleven-bad.txt", withMalformed(1000, 11), std::nullopt, false},
  };
  for (const auto& c : cases) {
    const Attachment a = Attachment::read(write(c.name, c.bytes));
    EXPECT_EQ(a.name, c.name);
    EXPECT_EQ(a.source, "Device");
    EXPECT_EQ(a.kind, Attachment::kindOf(c.name));
    EXPECT_FALSE(a.restored);
    // Presence is compared before length, because an empty text (0 characters) and no text at all
    // are different results.
    EXPECT_EQ(a.text.has_value(), c.characters.has_value()) << c.name;
    if (a.text && c.characters) {
      EXPECT_EQ(graphemeCount(*a.text), *c.characters) << c.name;
    }
    EXPECT_EQ(a.truncated, c.truncated) << c.name;
  }
}

TEST_F(AttachmentRead, KeepsTheFirstCharactersAndSizeText) {
  const Attachment a = Attachment::read(write("numbers.csv", std::string(12345, '7')));
  ASSERT_TRUE(a.text);
  EXPECT_EQ(*a.text, std::string(8000, '7'));
  // The size describes the whole file of 12345 bytes, not the 8000 characters kept.
  EXPECT_EQ(a.size, "12 KB");
  EXPECT_EQ(a.kind, Attachment::Kind::csv);

  // Differs from byteCountText, which writes "0 bytes" for zero.
  EXPECT_EQ(Attachment::read(write("empty.txt", "")).size, "") << "an empty file has no size text";
  const Attachment grins = Attachment::read(write("grins.txt", repeat("\xF0\x9F\x98\x80", 8000) + "x"));
  EXPECT_EQ(*grins.text, repeat("\xF0\x9F\x98\x80", 8000)) << "the same text as without the extra byte";
}

TEST_F(AttachmentRead, Utf16WithAByteOrderMark) {
  // The explicit lengths matter: built from the bare literal, the string would end at the first
  // zero byte.
  const std::string little = std::string("\xFF\xFE", 2) + std::string("H\0i\0 \0\xAC\x20", 8);  // "Hi €"
  const std::string big = std::string("\xFE\xFF", 2) + std::string("\0H\0i\0 \x20\xAC", 8);
  // The result is UTF-8 without the mark, and the mark keeps the zero bytes from counting as
  // binary.
  EXPECT_EQ(Attachment::read(write("le.txt", little)).text, "Hi \u20AC");
  EXPECT_EQ(Attachment::read(write("be.txt", big)).text, "Hi \u20AC");
  // An unpaired surrogate is not UTF-16; with its zero bytes it then counts as binary.
  const std::string lone = std::string("\xFF\xFE", 2) + std::string("A\0\x00\xD8", 4);
  EXPECT_EQ(Attachment::read(write("lone.txt", lone)).text, std::nullopt);

  // A long file whose read stops inside a surrogate pair still reads as text, cut before the pair.
  std::string units = std::string("\xFF\xFE", 2) + repeat(std::string("a\0", 2), 15998);
  // The mark and 15998 two-byte letters fill 31998 bytes, so a window of 32000 ends after the high
  // half D83D. That half must be dropped; treated like the unpaired surrogate above, it would cost
  // the whole text.
  units += std::string("\x3D\xD8\x00\xDE", 4);  // U+1F600 across bytes 31998-32001
  units += repeat(std::string("b\0", 2), 10);
  const Attachment cut = Attachment::read(write("cut.txt", units));
  ASSERT_TRUE(cut.text);
  EXPECT_EQ(*cut.text, std::string(8000, 'a'));
  EXPECT_TRUE(cut.truncated);
}

TEST_F(AttachmentRead, UnreadableFilesGiveNoTextAndNeverThrow) {
  const Attachment missing = Attachment::read(dir_ / "gone.txt");
  EXPECT_EQ(missing.name, "gone.txt");
  EXPECT_EQ(missing.size, "");
  EXPECT_EQ(missing.text, std::nullopt);
  EXPECT_FALSE(missing.truncated);

  // A named pipe with nobody writing must not hang the reader.
  const fs::path fifo = dir_ / "pipe.txt";
  // A blocking open of a pipe for reading waits for a writer, so a plain open would never return
  // here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const Attachment piped = Attachment::read(fifo);
  EXPECT_EQ(piped.size, "");
  // Reading nothing gives an empty text, unlike the missing file above, which gives none.
  EXPECT_EQ(piped.text, std::optional<std::string>("")) << "nothing to read";

  if (::geteuid() != 0) {  // root reads everything
    const fs::path locked = write("locked.txt", "secret");
    fs::permissions(locked, fs::perms::none);
    const Attachment a = Attachment::read(locked);
    EXPECT_EQ(a.text, std::nullopt);
    // The size needs no read permission on the file, so it is known even though the text is not.
    EXPECT_EQ(a.size, "6 bytes");
  }
}

TEST(Attachment, KindOfName) {
  struct Case {
    const char* name;
    Attachment::Kind kind;
  };
  using K = Attachment::Kind;
  // Images and csv keep their kind whatever the name says, while "invoice" in any case, anywhere
  // in the name, wins over pdf and txt. Unlisted endings such as tsv, and names without one, fall
  // back to doc.
  const Case cases[] = {
      {"Invoice-March.PDF", K::invoice},
      {"invoice.png", K::chart},
      {"invoice.csv", K::csv},
      {"data.tsv", K::doc},
      {"notes.jsonl", K::doc},
      {"Book1.XLSX", K::sheet},
      {"old.xls", K::doc},
      {"macro.xlsm", K::sheet},
      {"IMG_0001.HEIC", K::chart},
      {"tool.py", K::code},
      {"app.ts", K::code},
      {"paper.pdf", K::paper},
      {"README", K::doc},
      {"MY INVOICE.txt", K::invoice},
      {"Ünvoice.pdf", K::paper},
  };
  for (const auto& c : cases) EXPECT_EQ(Attachment::kindOf(c.name), c.kind) << c.name;
  EXPECT_EQ(Attachment("scan.jpeg", std::nullopt, "", "Device").kind, K::chart);
  EXPECT_EQ(Attachment("scan.jpeg", K::doc, "", "Device").kind, K::doc) << "a given kind wins";
}

TEST(Attachment, ByteCountText) {
  struct Case {
    std::uint64_t bytes;
    const char* text;
  };
  // Units step by 1000, with no decimals for KB, one for MB and two for GB, and trailing zeros
  // dropped. Rounding can carry into the next unit: 999999 bytes are 999.999 KB, which would round
  // to 1000 KB and so become 1 MB.
  const Case cases[] = {
      {0, "0 bytes"},          {1, "1 byte"},           {999, "999 bytes"},
      {1000, "1 KB"},          {1499, "1 KB"},          {1500, "2 KB"},
      {12345, "12 KB"},        {999499, "999 KB"},      {999999, "1 MB"},
      {1234567, "1.2 MB"},     {2000000, "2 MB"},       {999950000, "1 GB"},
      {1234567890, "1.23 GB"}, {5000000000000, "5 TB"}, {18446744073709551615ull, "18.45 EB"},
  };
  for (const auto& c : cases) EXPECT_EQ(byteCountText(c.bytes), c.text) << c.bytes;
}

TEST(Attachment, OnlyFourFieldsAreStored) {
  Attachment a("payees.csv", std::nullopt, "2 KB", "Files", "address,amount\n0xabc,1\n", true);
  a.cutNote = "the first rows";
  a.detail = "read on this device";
  a.recipients = std::vector<RecipientTable::Row>{{"0xabc", "1", 2, 1, false}};
  // The kind was left open above, yet it is stored as "csv", because the constructor settles it
  // from the name.
  const Json j = encode(a);
  EXPECT_EQ(j, Json::parse(R"({"name":"payees.csv","kind":"csv","size":"2 KB","source":"Files"})"));

  const Attachment back = decode<Attachment>(j);
  EXPECT_TRUE(back.restored);
  EXPECT_EQ(back.text, std::nullopt);
  EXPECT_FALSE(back.truncated);
  EXPECT_EQ(back.cutNote, std::nullopt);
  EXPECT_EQ(back.detail, std::nullopt);
  EXPECT_EQ(back.recipients, std::nullopt);
  EXPECT_FALSE(back == a);

  Attachment bare("payees.csv", std::nullopt, "2 KB", "Files");
  // Equality includes the restored mark, so a decoded record differs from a fresh one with the
  // same four fields.
  EXPECT_FALSE(back == bare) << "only the restored mark differs";
  bare.restored = true;
  EXPECT_TRUE(back == bare);
}

TEST(Attachment, EqualAttachmentsHashAlike) {
  Attachment precomposed("caf\u00e9.txt", std::nullopt, "1 KB", "Device", "cr\u00e8me", false);
  precomposed.recipients = std::vector<RecipientTable::Row>{{"0xabc", "1.5", 3, std::nullopt, true}};
  // An e followed by U+0301 is canonically equivalent to U+00E9 but has other bytes. Since the two
  // records compare equal, a hash over the raw bytes would break unordered_set, which needs equal
  // keys to hash alike.
  Attachment decomposed("cafe\u0301.txt", std::nullopt, "1 KB", "Device", "cre\u0300me", false);
  decomposed.recipients = std::vector<RecipientTable::Row>{{"0xabc", "1.5", 3, std::nullopt, true}};
  ASSERT_TRUE(precomposed == decomposed);
  EXPECT_EQ(std::hash<Attachment>{}(precomposed), std::hash<Attachment>{}(decomposed));
  EXPECT_EQ((std::unordered_set<Attachment>{precomposed, decomposed}.size()), 1u);

  Attachment otherRow = decomposed;
  // A single changed column is enough, so equality reaches into the recipient rows.
  otherRow.recipients->at(0).column = 1;
  EXPECT_FALSE(otherRow == decomposed);
  EXPECT_EQ((std::unordered_set<Attachment>{precomposed, otherRow}.size()), 2u);

  const RecipientTable::Row a{"0xabc", "1", 1, std::nullopt, false};
  const RecipientTable::Row b{"0xabc", "1", 1, 0, false};
  EXPECT_FALSE(a == b) << "no column is not column 0";
}

}  // namespace
}  // namespace brisel::core
