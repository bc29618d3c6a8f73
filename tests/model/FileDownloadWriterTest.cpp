#include "model/download/FileDownloadWriter.h"
#include "ModelTestSupport.h"

#include "support/TempHome.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace brisel::model {
namespace {

namespace fs = std::filesystem;
using test::bytesOf;

std::span<const std::uint8_t> span(std::string_view s) { return platform::asBytes(s); }

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string hexSha(std::string_view bytes) { return platform::hexEncode(platform::sha256(span(bytes))); }

// Feeds `body` in pieces of the given sizes (cycling through them).
int writeInPieces(FileDownloadWriter& writer, std::string_view body, const std::vector<std::size_t>& sizes) {
  std::size_t at = 0;
  for (std::size_t i = 0; at < body.size(); ++i) {
    const std::size_t n = std::min(sizes[i % sizes.size()], body.size() - at);
    if (const int error = writer.write(span(body.substr(at, n)))) return error;
    at += n;
  }
  return 0;
}

class FileDownloadWriterTest : public ::testing::Test {
 protected:
  brisel::test::TempHome home;
  fs::path file = home.root() / "landing.download";
};

// The digest and the file hold exactly the bytes written, however the writes line up with the blocks.
TEST_F(FileDownloadWriterTest, TheDigestCoversExactlyTheBytesThatReachedTheFile) {
  struct Case {
    const char* name;
    std::size_t blockSize;
    std::size_t blocks;
    std::size_t length;
    std::vector<std::size_t> pieces;
  };
  const Case cases[] = {
      {"empty body", 64, 2, 0, {1}},
      {"less than one block", 64, 2, 10, {3}},
      {"exactly one block", 64, 2, 64, {64}},
      {"whole blocks, the ring used many times over", 64, 2, 64 * 50, {16}},
      {"writes straddling block ends", 64, 3, 1000, {7, 13, 100}},
      {"writes larger than a block", 64, 2, 5000, {300, 1}},
      {"default blocks, one large write",
       FileDownloadWriter::kBlockSize,
       FileDownloadWriter::kBlocks,
       3 * FileDownloadWriter::kBlockSize + 17,
       {3 * FileDownloadWriter::kBlockSize + 17}},
      {"default blocks, network-sized writes",
       FileDownloadWriter::kBlockSize,
       FileDownloadWriter::kBlocks,
       5 * FileDownloadWriter::kBlockSize - 1,
       {16384, 1000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string body = bytesOf(c.length);
    FileDownloadWriter writer(c.blockSize, c.blocks);
    ASSERT_TRUE(writer.open(file, 0));
    ASSERT_EQ(writeInPieces(writer, body, c.pieces), 0);
    ASSERT_EQ(writer.close(), 0);
    EXPECT_EQ(writer.flushed(), static_cast<std::int64_t>(c.length));
    EXPECT_EQ(platform::hexEncode(writer.finish()), hexSha(body));
    EXPECT_EQ(readAll(file), body);
  }
}

// A resumed transfer: the bytes already on disk stay, and the digest goes on from their hash state.
TEST_F(FileDownloadWriterTest, AResumedFileContinuesTheDigestOfItsPrefix) {
  const std::string body = bytesOf(3000);
  const std::size_t kept = 1234;
  {
    std::ofstream out(file, std::ios::binary);
    out << body.substr(0, kept) << "stale tail that the new bytes overwrite";
  }
  platform::Sha256 prefix;
  prefix.update(span(std::string_view(body).substr(0, kept)));
  FileDownloadWriter writer(100, 2);
  ASSERT_TRUE(writer.open(file, static_cast<std::int64_t>(kept), std::move(prefix)));
  ASSERT_EQ(writeInPieces(writer, std::string_view(body).substr(kept), {33}), 0);
  ASSERT_EQ(writer.close(), 0);
  EXPECT_EQ(writer.flushed(), static_cast<std::int64_t>(body.size() - kept));
  EXPECT_EQ(platform::hexEncode(writer.finish()), hexSha(body));
  EXPECT_EQ(readAll(file), body);
}

// sync() puts the buffered bytes on disk (what a resume record may then name) and writing goes on.
TEST_F(FileDownloadWriterTest, SyncWritesOutTheBufferAndTheDigestCarriesOn) {
  const std::string body = bytesOf(500);
  FileDownloadWriter writer(128, 2);
  ASSERT_TRUE(writer.open(file, 0));
  ASSERT_EQ(writer.write(span(std::string_view(body).substr(0, 200))), 0);
  EXPECT_EQ(writer.flushed(), 128);
  ASSERT_EQ(writer.sync(), 0);
  EXPECT_EQ(writer.flushed(), 200);
  EXPECT_EQ(readAll(file), body.substr(0, 200));
  ASSERT_EQ(writer.write(span(std::string_view(body).substr(200))), 0);
  ASSERT_EQ(writer.close(), 0);
  EXPECT_EQ(platform::hexEncode(writer.finish()), hexSha(body));
  EXPECT_EQ(writer.sync(), EBADF);
}

// A cancelled or failed transfer drops its writer while blocks still wait for the hasher; the next
// file through the same writer must not see any of them in its digest or its bytes.
TEST_F(FileDownloadWriterTest, BlocksDroppedWhileTheHasherRunsStayOutOfTheNextDigest) {
  const std::string first = bytesOf(64 * 1000, 1);
  const std::string second = bytesOf(1500, 2);
  FileDownloadWriter writer(64, 4);
  ASSERT_TRUE(writer.open(file, 0));
  ASSERT_EQ(writeInPieces(writer, first, {100}), 0);
  ASSERT_EQ(writer.write(span("partial block, never written")), 0);
  writer.drop();
  EXPECT_FALSE(writer.isOpen());
  EXPECT_EQ(readAll(file).size(), first.size());
  EXPECT_THROW(writer.finish(), std::logic_error);

  const fs::path other = home.root() / "other.download";
  ASSERT_TRUE(writer.open(other, 0));
  ASSERT_EQ(writeInPieces(writer, second, {10}), 0);
  ASSERT_EQ(writer.close(), 0);
  EXPECT_EQ(platform::hexEncode(writer.finish()), hexSha(second));
  EXPECT_EQ(readAll(other), second);
}

// Opening again closes the previous file with its buffered bytes and starts a fresh digest.
TEST_F(FileDownloadWriterTest, ReopeningClosesTheOldFileAndStartsANewDigest) {
  const std::string first = bytesOf(1000, 3);
  const std::string second = bytesOf(700, 4);
  FileDownloadWriter writer(256, 2);
  ASSERT_TRUE(writer.open(file, 0));
  ASSERT_EQ(writer.write(span(first)), 0);
  ASSERT_TRUE(writer.open(file, 0));  // truncates: the server sent the whole file again
  EXPECT_EQ(writer.flushed(), 0);
  ASSERT_EQ(writer.write(span(second)), 0);
  ASSERT_EQ(writer.close(), 0);
  EXPECT_EQ(platform::hexEncode(writer.finish()), hexSha(second));
  EXPECT_EQ(readAll(file), second);
}

TEST_F(FileDownloadWriterTest, AFailedWriteIsReportedAsItsErrno) {
  // Writing to /dev/full fails the way a full volume does.
  ASSERT_TRUE(fs::exists("/dev/full"));
  const std::string body = bytesOf(1000);
  for (const bool fillsABlock : {true, false}) {
    SCOPED_TRACE(fillsABlock ? "a block fills" : "the last bytes at close");
    FileDownloadWriter writer(fillsABlock ? 100 : 4096, 2);
    ASSERT_TRUE(writer.open("/dev/full", 0));
    const int error = writer.write(span(body));
    if (fillsABlock) {
      EXPECT_EQ(error, ENOSPC);
      EXPECT_EQ(writer.flushed(), 0);
      writer.drop();
    } else {
      EXPECT_EQ(error, 0);
      EXPECT_EQ(writer.close(), ENOSPC);
    }
    EXPECT_EQ(writer.flushed(), 0);
  }
}

TEST_F(FileDownloadWriterTest, OpenFailsForAFolderThatIsMissing) {
  FileDownloadWriter writer;
  EXPECT_FALSE(writer.open(home.root() / "missing" / "landing.download", 0));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_THROW(writer.finish(), std::logic_error);
}

// The destructor joins the hasher with blocks still queued and bytes still buffered, and what was
// buffered reaches the file.
TEST_F(FileDownloadWriterTest, GoingAwayMidTransferWritesTheBufferAndStopsTheHasher) {
  const std::string body = bytesOf(64 * 500 + 5);
  {
    FileDownloadWriter writer(64, 3);
    ASSERT_TRUE(writer.open(file, 0));
    ASSERT_EQ(writeInPieces(writer, body, {64}), 0);
  }
  EXPECT_EQ(readAll(file), body);
}

}  // namespace
}  // namespace brisel::model
