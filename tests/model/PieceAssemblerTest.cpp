/*
 * Drives PieceAssembler through the files it keeps beside a destination: landed pieces in the
 * "parts" folder, the growing "part" file and the "pieces" record in JSON. A test lands a piece as
 * a transfer would, merges it, and reads the results back from disk. The FileDownload helpers for
 * naming, sizes, ranged digests and free space are checked here as well. The constants use pieces
 * of 4 bytes, so offsets are 0, 4 and 8.
 */
#include "model/download/PieceAssembler.h"

#include "model/download/DownloadError.h"
#include "model/download/FileDownload.h"
#include "platform/AtomicFile.h"
#include "platform/crypto/Digest.h"
#include "support/TempHome.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

namespace brisel::model {
namespace {

namespace fs = std::filesystem;

// Gives lowercase hex, the form merge compares with; the uppercase case below relies on that.
std::string hexDigest(const std::string& bytes) {
  return platform::hexEncode(platform::sha256(platform::asBytes(bytes)));
}

// The cast to unsigned char matters because toupper is undefined for negative char values.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class PieceAssemblerTest : public ::testing::Test {
 protected:
  // Plays the part of a finished transfer: the bytes are put where merge looks for piece `index`,
  // with no check of their length.
  void land(int index, const std::string& bytes) const {
    const fs::path piece = FileDownload::pieceFile(dest, index);
    fs::create_directories(piece.parent_path());
    std::ofstream(piece, std::ios::binary) << bytes;
  }
  // Empty when the file does not exist, which the tests use to show that nothing was written.
  std::optional<std::string> read(const std::string& extension) const {
    return platform::readFile(FileDownload::withExtension(dest, extension));
  }

  brisel::test::TempHome home;
  // Initialised from home, so it has to be declared after it.
  const fs::path dest = home.root() / "model.safetensors";
  PieceAssembler assembler;
  // Pieces of 4 bytes: "AAAA", "BBBB", then a short last piece "CC".
  const std::string pieces[3] = {"AAAA", "BBBB", "CC"};
};

// Piece numbers are padded to three digits but not cut, so 1234 keeps all four. Extensions are
// appended to the full name instead of replacing ".json", and a missing file has size -1.
TEST_F(PieceAssemblerTest, LandingFileNamesAndExtensions) {
  EXPECT_EQ(FileDownload::pieceFile("/m/model.safetensors", 7),
            fs::path("/m/model.safetensors.parts/007.bin"));
  EXPECT_EQ(FileDownload::pieceFile("/m/x", 1234), fs::path("/m/x.parts/1234.bin"));
  EXPECT_EQ(FileDownload::withExtension("/m/config.json", "part"), fs::path("/m/config.json.part"));
  EXPECT_EQ(FileDownload::size(dest), -1);
}

TEST_F(PieceAssemblerTest, BadPiecesAreDeletedAndChangeNothing) {
  struct Case {
    std::string name;
    std::string landed;
    std::optional<std::string> digest;
    std::optional<std::string> streamed;
  };
  const Case cases[] = {
      {"one byte short", "BBB", hexDigest("BBBB"), std::nullopt},
      {"uppercase digest", "BBBB", upper(hexDigest("BBBB")), std::nullopt},
      {"other bytes", "BBBX", hexDigest("BBBB"), std::nullopt},
      {"streamed digest differs", "BBBB", hexDigest("BBBB"), hexDigest("BBBX")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    land(1, c.landed);
    // Piece 1 belongs at offset 4 with length 4. In the last case the bytes on disk are right and
    // only the digest taken during streaming differs; that alone is enough to refuse the piece.
    EXPECT_FALSE(assembler.merge(dest, 1, 4, 4, c.digest, c.streamed));
    EXPECT_FALSE(fs::exists(FileDownload::pieceFile(dest, 1)));
    EXPECT_FALSE(read("part"));
    EXPECT_FALSE(read("pieces"));
  }
}

TEST_F(PieceAssemblerTest, PiecesMergeAtTheirOffsetsInAnyOrder) {
  land(2, pieces[2]);
  // The last piece goes first, at offset 8 with length 2, so the partial file starts with a gap of
  // eight zero bytes that pieces 0 and 1 fill later.
  ASSERT_TRUE(assembler.merge(dest, 2, 8, 2, hexDigest(pieces[2])));
  EXPECT_EQ(read("pieces"), R"({"pieces":[2]})");
  EXPECT_EQ(read("part"), std::string(8, '\0') + "CC");
  EXPECT_FALSE(fs::exists(FileDownload::pieceFile(dest, 2)));

  land(0, pieces[0]);
  ASSERT_TRUE(assembler.merge(dest, 0, 0, 4, std::nullopt));  // no digest: size check alone
  land(1, pieces[1]);
  ASSERT_TRUE(assembler.merge(dest, 1, 4, 4, hexDigest(pieces[1]), hexDigest(pieces[1])));

  EXPECT_EQ(read("part"), "AAAABBBBCC");
  EXPECT_EQ(assembler.merged(dest), (std::set<int>{0, 1, 2}));
  EXPECT_EQ(FileDownload::sha256(FileDownload::withExtension(dest, "part"), 0, std::nullopt),
            hexDigest("AAAABBBBCC"));

  // A piece merged again (a refetch after a crash before the record) stays one entry.
  land(1, pieces[1]);
  ASSERT_TRUE(assembler.merge(dest, 1, 4, 4, hexDigest(pieces[1])));
  // The record is sorted and free of duplicates, although the merges came in the order 2, 0, 1, 1.
  EXPECT_EQ(read("pieces"), R"({"pieces":[0,1,2]})");
}

TEST_F(PieceAssemblerTest, UntrustedRecordsCountAsEmptyAndAreDeleted) {
  const fs::path record = FileDownload::withExtension(dest, "pieces");
  const fs::path part = FileDownload::withExtension(dest, "part");
  struct Case {
    std::string name;
    std::string record;
    bool withPart;
    std::set<int> expected;
  };
  const Case cases[] = {
      {"record without partial file", R"({"pieces":[0,1]})", false, {}},
      {"invalid JSON", "{pieces", true, {}},
      {"wrong type", R"({"pieces":"0"})", true, {}},
      {"duplicates are harmless", R"({"pieces":[1,0,1]})", true, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code error;
    // Drops the partial file left by the case before; the case decides below whether there is one.
    fs::remove(part, error);
    platform::writeFileAtomically(record, c.record);
    if (c.withPart) platform::writeFileAtomically(part, "AAAABBBB");
    EXPECT_EQ(assembler.merged(dest), c.expected);
    // A rejected record is removed from disk, while an accepted one stays, even when it holds
    // duplicates.
    EXPECT_EQ(fs::exists(record), !c.expected.empty());
  }
  // The reverse of the first case: the partial file of the last case is still there, but without a
  // record no piece counts as merged.
  fs::remove(record);
  EXPECT_TRUE(assembler.merged(dest).empty());
}

TEST_F(PieceAssemblerTest, FinishAndReset) {
  land(0, pieces[0]);
  ASSERT_TRUE(assembler.merge(dest, 0, 0, 4, std::nullopt));
  // Landed but not merged, so the "parts" folder still holds a file when finish has to remove it.
  land(1, pieces[1]);

  assembler.finish(dest);
  EXPECT_FALSE(read("pieces"));
  EXPECT_FALSE(fs::exists(FileDownload::withExtension(dest, "parts")));
  EXPECT_TRUE(read("part"));

  // Unlike finish, which leaves the partial file for the caller, reset removes that too.
  assembler.reset(dest);
  EXPECT_FALSE(fs::exists(FileDownload::withExtension(dest, "part")));
  assembler.reset(dest);  // nothing left: still fine
}

// No length means up to the end of the file, while a length of 0 means no bytes. A range is cut at
// the end: offset 8 with length 100 covers "89", and offset 20 lies past the ten bytes and covers
// nothing.
TEST_F(PieceAssemblerTest, RangedDigests) {
  platform::writeFileAtomically(dest, "0123456789");
  const struct {
    std::int64_t offset;
    std::optional<std::int64_t> length;
    std::string bytes;
  } cases[] = {
      {0, 0, ""},
      {0, std::nullopt, "0123456789"},
      {3, std::nullopt, "3456789"},
      {2, 4, "2345"},
      {8, 100, "89"},
      {20, 5, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileDownload::sha256(dest, c.offset, c.length), hexDigest(c.bytes)) << c.offset;
  }
  // The rows above are measured by the helper; this holds the helper itself to a literal.
  EXPECT_EQ(hexDigest(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_THROW(FileDownload::sha256(home.root() / "missing", 0, std::nullopt), platform::FileError);

  std::stop_source stop;
  // Stop is requested before the call, so even this short file must end in an exception and not in
  // a digest.
  stop.request_stop();
  EXPECT_THROW(FileDownload::sha256(dest, 0, std::nullopt, stop.get_token()), DownloadCancelled);
}

TEST_F(PieceAssemblerTest, FreeSpaceOfAFolderNotYetMadeIsItsParents) {
  const auto here = FileDownload::freeSpace(home.root());
  const auto deeper = FileDownload::freeSpace(home.root() / "Models" / "owner" / "name");
  ASSERT_TRUE(here);
  ASSERT_TRUE(deeper);
  EXPECT_GT(*here, 0);
  // The two readings are taken one after the other on a live disk, so they may differ by up to 64
  // MiB.
  EXPECT_NEAR(static_cast<double>(*deeper), static_cast<double>(*here), 64.0 * 1024 * 1024);
}

}  // namespace
}  // namespace brisel::model
