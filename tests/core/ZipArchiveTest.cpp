/*
 * Exercises ZipArchive from raw bytes to extracted members. Apart from two archives loaded from
 * disk, the input is built in memory: ZipWriter collects members, finish() serialises them, open()
 * parses the central directory and read() extracts one member by name. Damage is done at one of
 * two points, either in w.records or the arguments of finish(), or in the finished bytes. The
 * tests keep two levels of refusal apart: a bad directory makes open() come back empty, while a
 * bad member fails only in read() and leaves its neighbours readable.
 */
#include "core/documents/ZipArchive.h"

#include "ZipArchiveTestWriter.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace brisel::core {
namespace {

using platform::Bytes;
using test::bytesOf;
using test::textOf;
using test::ZipWriter;

// Throws when the file is missing, so a wrong data directory shows up as that error and not as a
// parse failure on empty bytes.
Bytes fixture(const std::string& name) {
  const auto text = platform::readFile(std::filesystem::path(BRISEL_TEST_DATA_DIR) / "archives" / name);
  if (!text) throw std::runtime_error("missing fixture " + name);
  return bytesOf(*text);
}

// Keeps a refused member (nullopt) distinct from a member that is truly empty (""), which the
// expectations on zero-length members rely on.
std::optional<std::string> readText(const ZipArchive& zip, std::string_view name) {
  const auto bytes = zip.read(name);
  if (!bytes) return std::nullopt;
  return textOf(*bytes);
}

// One number per line, so numbers(3) is "1\n2\n3\n". Different limits give different texts, which
// lets a mix-up between members show.
std::string numbers(int upTo) {
  std::string s;
  for (int i = 1; i <= upTo; ++i) s += std::to_string(i) + "\n";
  return s;
}

TEST(ZipArchive, ReadsArchivesWrittenByInfoZip) {
  const auto zip = ZipArchive::open(fixture("infozip.zip"));
  ASSERT_TRUE(zip);
  ASSERT_EQ(zip->entries().size(), 2u);
  EXPECT_EQ(zip->entries()[0], (ZipArchive::Entry{"small.txt", 0, 3, 3, 0}));
  EXPECT_EQ(zip->entries()[1].name, "numbers.txt");
  EXPECT_EQ(zip->entries()[1].method, 8);
  EXPECT_EQ(readText(*zip, "small.txt"), "hi\n");
  EXPECT_EQ(readText(*zip, "numbers.txt"), numbers(2000));
  EXPECT_FALSE(zip->read("missing.txt"));
  EXPECT_FALSE(zip->entry("Small.txt")) << "names match exactly";

  // Written from a pipe, the member's local header has no sizes and a data descriptor follows the
  // data; the central directory's sizes are the ones used.
  const auto streamed = ZipArchive::open(fixture("infozip-streamed.zip"));
  ASSERT_TRUE(streamed);
  // Info-ZIP names a member read from standard input "-".
  EXPECT_EQ(readText(*streamed, "-"), numbers(500));
}

TEST(ZipArchive, ReadsStoredAndDeflatedMembers) {
  ZipWriter w;
  w.add("a.txt", "stored text", 0);
  // The distinct tail shows that decoding reaches the last bytes of the long run; 100000 + 3 gives
  // the size checked below.
  w.add("b.xml", std::string(100000, 'x') + "end", 8);
  w.add("empty", "", 8);
  const auto zip = ZipArchive::open(w.finish());
  ASSERT_TRUE(zip);
  EXPECT_EQ(readText(*zip, "a.txt"), "stored text");
  EXPECT_EQ(readText(*zip, "b.xml"), std::string(100000, 'x') + "end");
  EXPECT_EQ(readText(*zip, "empty"), "");
  EXPECT_EQ(zip->entry("b.xml")->size, 100003);
}

// Locating the end record: it sits in the last 22 bytes plus at most a 65535-byte comment.
TEST(ZipArchive, FindsTheEndRecordWithinItsWindow) {
  EXPECT_FALSE(ZipArchive::open(Bytes{}));
  Bytes bare;
  ZipWriter::appendEndRecord(bare, 0, 0, 0);
  // 22 bytes is the end record with no comment, and alone it makes a valid archive with no
  // entries. One byte less must be refused.
  ASSERT_EQ(bare.size(), 22u);
  EXPECT_FALSE(ZipArchive::open(Bytes(bare.begin(), bare.end() - 1))) << "21 bytes";
  const auto empty = ZipArchive::open(bare);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->entries().empty());

  ZipWriter w;
  w.add("a", "alpha");
  // 65535 is the largest value the 16-bit comment length can hold, so this puts the record as far
  // from the end as the format allows.
  const auto withComment = ZipArchive::open(w.finish(std::string(65535, 'c')));
  ASSERT_TRUE(withComment) << "a full-length comment";
  EXPECT_EQ(readText(*withComment, "a"), "alpha");

  Bytes tooFar = w.finish();
  tooFar.insert(tooFar.end(), 65536, 'c');  // the record now starts 65558 bytes before the end
  EXPECT_FALSE(ZipArchive::open(tooFar));

  // Two end records in the window: the one closer to the end wins.
  Bytes twice = w.finish();
  ZipWriter::appendEndRecord(twice, 0, 0, 0);
  const auto later = ZipArchive::open(twice);
  ASSERT_TRUE(later);
  EXPECT_TRUE(later->entries().empty());
}

TEST(ZipArchive, RejectsAMalformedCentralDirectory) {
  struct Case {
    const char* what;
    // Each archive is built only when the loop calls make().
    std::function<Bytes()> make;
  };
  const Case cases[] = {
      {"more records claimed than present",
       [] {
         ZipWriter w;
         w.add("a", "alpha");
         // The end record says two entries, but only one directory record precedes it.
         return w.finish({}, 2);
       }},
      {"directory offset past the end",
       [] {
         ZipWriter w;
         w.add("a", "alpha");
         return w.finish({}, std::nullopt, 0xFFFFFFF0);
       }},
      {"directory offset at a local header",
       [] {
         ZipWriter w;
         w.add("a", "alpha");
         // Offset 0 is inside the file, so a bounds check would pass; the bytes there carry the
         // local header signature, not that of a directory record.
         return w.finish({}, std::nullopt, 0);
       }},
      {"name runs past the end",
       [] {
         ZipWriter w;
         w.add("a", "alpha");
         Bytes b = w.finish();
         // The only record's name length (offset 28) now claims most of the file.
         const std::size_t record = b.size() - 22 - 46 - 1;
         // The length is little-endian, so FF 7F reads as 0x7FFF, or 32767 bytes, far beyond this
         // small archive.
         b[record + 28] = 0xFF;
         b[record + 29] = 0x7F;
         return b;
       }},
  };
  for (const auto& c : cases) EXPECT_FALSE(ZipArchive::open(c.make())) << c.what;
}

TEST(ZipArchive, RefusesMembersThatCannotBeReadAsDeclared) {
  ZipWriter w;
  const std::string text = "the quick brown fox jumps over the lazy dog, again and again and again";
  w.add("ok", text);
  // add() returns the index of the record it appended, and the vector is indexed only after that
  // append, so the assignment reaches the new element. Only the directory record changes; the
  // local header keeps the true sizes.
  w.records[w.add("short", text)].size = static_cast<std::uint32_t>(text.size() + 1);  // stream ends early
  w.records[w.add("long", text)].size = 10;  // stream holds more than declared
  w.records[w.add("method12", text)].method = 12;
  w.records[w.add("zip64", text)].size = 0xFFFFFFFF;
  w.records[w.add("far", text)].localOffset = 0x7FFFFFFF;
  w.records[w.add("past", text)].compressedSize = 0x00FFFFFF;
  // The low three bits of the first byte are all set, which selects the reserved DEFLATE block
  // type, so decoding fails at once.
  w.addRaw("corrupt", bytesOf("\xFF\xFF\xFF\xFF"), 8, 100);
  const auto zip = ZipArchive::open(w.finish());
  ASSERT_TRUE(zip);
  EXPECT_EQ(readText(*zip, "ok"), text);
  for (const char* name : {"short", "long", "method12", "zip64", "far", "past", "corrupt"}) {
    // Listing and reading are separate: a member that cannot be extracted still has its entry.
    EXPECT_TRUE(zip->entry(name)) << name;
    EXPECT_FALSE(zip->read(name)) << name;
  }
}

TEST(ZipArchive, FollowsTheCentralDirectoryForSizesAndOrder) {
  ZipWriter w;
  // A stored member gives exactly its compressed size, whatever size it declares.
  w.records[w.add("stored", "0123456789", 0)].size = 3;
  // A deflated member declaring size 0 is empty without being decoded.
  w.records[w.add("zero", "not empty", 8)].size = 0;
  w.add("dup", "first", 0);
  w.add("dup", "second", 0);
  Bytes b = w.finish();
  const auto zip = ZipArchive::open(b);
  ASSERT_TRUE(zip);
  EXPECT_EQ(readText(*zip, "stored"), "0123456789");
  EXPECT_EQ(readText(*zip, "zero"), "");
  EXPECT_EQ(readText(*zip, "dup"), "first");
  // Index 2 is the first "dup", after "stored" and "zero". With duplicate names, entry() and
  // read() must agree on the earlier one.
  EXPECT_EQ(zip->entry("dup")->localOffset, zip->entries()[2].localOffset);

  // Only "PK" of the local signature is checked (bytes 2 and 3 may be those of a data descriptor);
  // anything else there is refused.
  Bytes relabelled = b;
  relabelled[2] = 0x07;
  relabelled[3] = 0x08;
  EXPECT_EQ(readText(*ZipArchive::open(relabelled), "stored"), "0123456789");
  Bytes broken = b;
  // Offset 1 lies in the local header of "stored", the first member. The directory is untouched,
  // so open() still succeeds and the refusal comes from read().
  broken[1] = 'X';
  EXPECT_FALSE(ZipArchive::open(broken)->read("stored"));
}

TEST(ZipArchive, DecodesNamesAsUtf8WithReplacement) {
  ZipWriter w;
  w.add("caf\xC3\xA9.txt", "ok");
  // FF can never occur in UTF-8, and C3 needs a continuation byte that "(" is not. Each becomes
  // one replacement, and "(" is kept.
  w.add("bad\xFF\xC3(.txt", "ok");
  w.add("cut\xE2\x82", "ok");
  const auto zip = ZipArchive::open(w.finish());
  ASSERT_TRUE(zip);
  EXPECT_EQ(zip->entries()[0].name, "caf\u00E9.txt");
  EXPECT_EQ(zip->entries()[1].name, "bad\uFFFD\uFFFD(.txt");
  EXPECT_EQ(zip->entries()[2].name, "cut\uFFFD") << "a truncated sequence is one replacement";
  // Lookup takes the decoded name.
  EXPECT_EQ(readText(*zip, "caf\u00E9.txt"), "ok");
}

TEST(ZipArchive, CapsTheUncompressedSize) {
  // Both sides of the limit are tested: exactly the cap must read in full, and one byte more must
  // be refused.
  const std::string exact(ZipArchive::maxEntrySize, '\0');
  ZipWriter w;
  w.add("exact", exact);
  w.add("over", exact + "!");
  const auto zip = ZipArchive::open(w.finish());
  ASSERT_TRUE(zip);
  const auto read = zip->read("exact");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), static_cast<std::size_t>(ZipArchive::maxEntrySize));
  EXPECT_FALSE(zip->read("over")) << "one byte past 64 MiB";
}

// Archives built to exhaust the reader: each must fail cleanly, without a crash and without
// allocating more than the capped member size.
TEST(ZipArchive, RefusesHostileArchives) {
  struct Case {
    const char* what;
    std::function<Bytes()> make;
    const char* member;
  };
  const Case cases[] = {
      {"deflate bomb past the cap",
       [] {
         ZipWriter w;
         w.add("bomb", std::string(ZipArchive::maxEntrySize + 4096, 'A'));
         return w.finish();
       },
       "bomb"},
      {"deflate bomb declaring a small size",
       [] {
         ZipWriter w;
         // The stream really holds 8 MiB, so the declared 4096 has to bound the output while
         // inflating.
         w.records[w.add("bomb", std::string(8 << 20, 'A'))].size = 4096;
         return w.finish();
       },
       "bomb"},
      {"size beyond what the stream could ever inflate to",
       [] {
         ZipWriter w;
         // The declared size equals the cap, so the cap alone would let it through. DEFLATE
         // expands by roughly 1032 to 1 at most, so a stream of a few bytes cannot reach 64 MiB.
         w.records[w.add("tiny", "abc")].size = ZipArchive::maxEntrySize;
         return w.finish();
       },
       "tiny"},
      {"entries overlapping the next member",
       [] {
         // The first entry's data claims to run through the second member's header.
         ZipWriter w;
         w.add("outer", std::string(1000, 'x'), 0);
         w.add("inner", std::string(1000, 'y'), 0);
         // The data starts at 35 (30-byte header plus 5-byte name) and now claims 2100 bytes,
         // ending at 2135. The second header starts at 1035 and the directory at 2070. Both sizes
         // grow together, so the stored member stays consistent with itself.
         w.records[0].compressedSize += 1100;
         w.records[0].size += 1100;
         return w.finish();
       },
       "outer"},
      {"two entries sharing one local header",
       [] {
         ZipWriter w;
         w.add("one", std::string(5000, 'z'));
         // Both records now point at local offset 0, though the body holds a single member.
         w.records.push_back(w.records[0]);
         w.records[1].name = "two";
         return w.finish();
       },
       "two"},
      {"member data running into the central directory",
       [] {
         ZipWriter w;
         // The ten extra bytes still lie inside the file, so a check against the end of the file
         // would not catch them; the limit is the start of the directory.
         w.records[w.add("tail", "abcdef", 0)].compressedSize = 6 + 10;
         return w.finish();
       },
       "tail"},
  };
  for (const auto& c : cases) {
    const auto zip = ZipArchive::open(c.make());
    ASSERT_TRUE(zip) << c.what;
    EXPECT_FALSE(zip->read(c.member)) << c.what;
  }

  // Entries that only touch (one ends where the next begins) are fine.
  ZipWriter w;
  // "one" occupies 30 + 3 + 5 = 38 bytes and "two" starts at 38, so an overlap check must accept
  // equality.
  w.add("one", "first", 0);
  w.add("two", "second", 0);
  const auto zip = ZipArchive::open(w.finish());
  EXPECT_EQ(readText(*zip, "one"), "first");
  EXPECT_EQ(readText(*zip, "two"), "second");
}

TEST(ZipArchive, SharedBetweenThreadsAfterBuilding) {
  ZipWriter w;
  for (int i = 0; i < 8; ++i) w.add("m" + std::to_string(i), numbers(1000 + i));
  const auto zip = ZipArchive::open(w.finish());
  ASSERT_TRUE(zip);
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      // A refused read compares unequal to the text and adds 0, so the total reaches 4 × 8 = 32
      // only if every concurrent read was right.
      for (int i = 0; i < 8; ++i) good += readText(*zip, "m" + std::to_string(i)) == numbers(1000 + i);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(good, 32);
}

}  // namespace
}  // namespace brisel::core
