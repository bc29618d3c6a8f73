// The runtime's own layout of the quantised matrices, each row's scales and biases beside its codes
// (RowStreams.h): the layout holds the same matrix, and the model folder's copy in it is made once,
// used while it was made from the folder's weight files as they are, and made again when they change.
#include "model/runtime/LanguageModel.h"
#include "model/runtime/ModelContainer.h"
#include "model/runtime/RowStreams.h"
#include "model/runtime/SafeTensors.h"
#include "model/runtime/ThreadPool.h"
#include "platform/Hex.h"
#include "platform/Log.h"
#include "platform/crypto/Digest.h"
#include "support/TinyModel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace brisel::runtime {
namespace {

namespace fs = std::filesystem;
using test::TinyModel;
using test::TinyOptions;

class Folder {
 public:
  Folder() : path_(fs::temp_directory_path() / ("brisel-rows-" + std::to_string(::getpid()) + "-" + std::to_string(next()++))) {
    fs::create_directories(path_);
  }
  ~Folder() {
    std::error_code error;
    fs::remove_all(path_, error);
  }
  const fs::path& path() const { return path_; }
  fs::path copy() const { return path_ / kModelCacheFolder / kRowStreamsFile; }
  fs::path digest() const { return path_ / kModelCacheFolder / kRowStreamsDigestFile; }

 private:
  static int& next() {
    static int value = 0;
    return value;
  }
  fs::path path_;
};

// A matrix in a model file's layout, from random bytes.
struct Matrix {
  std::vector<unsigned char> codes, scales, biases;
  WeightMatrix w;
  Matrix(int rows, int cols, int bits, int groupSize, DType type) {
    std::mt19937 rng(std::uint32_t(rows * 31 + cols + bits));
    codes.resize(std::size_t(rows) * std::size_t(cols) * std::size_t(bits) / 8);
    for (auto& byte : codes) byte = static_cast<unsigned char>(rng());
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int i = 0; i < rows * (cols / groupSize); ++i) {
      for (auto* to : {&scales, &biases}) {
        const float value = uniform(rng);
        if (type == DType::f32) {
          to->insert(to->end(), reinterpret_cast<const unsigned char*>(&value),
                     reinterpret_cast<const unsigned char*>(&value) + 4);
        } else {
          const std::uint16_t half = type == DType::bf16 ? floatToBf16(value) : floatToF16(value);
          to->push_back(static_cast<unsigned char>(half & 0xFF));
          to->push_back(static_cast<unsigned char>(half >> 8));
        }
      }
    }
    w.rows = rows;
    w.cols = cols;
    w.bits = bits;
    w.groupSize = groupSize;
    w.packed = codes.data();
    w.scales = scales.data();
    w.biases = biases.data();
    w.scaleType = w.biasType = type;
  }
};

// The layout holds every entry of the matrix where the definition reads it, whatever the bits, group
// size and type of its scales and biases, with rows of whole cache lines; a slice of rows written
// alone lands where the whole matrix has it.
TEST(RowStreamsTest, TheLayoutHoldsTheSameMatrix) {
  struct Case {
    int rows, cols, bits, groupSize;
    DType type;
  };
  for (const Case& c : {Case{5, 320, 4, 64, DType::bf16}, Case{3, 512, 4, 128, DType::f16},
                        Case{4, 96, 4, 32, DType::f32}, Case{6, 256, 8, 64, DType::bf16},
                        Case{2, 2560, 4, 64, DType::bf16}}) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols) + ", " + std::to_string(c.bits) + " bits");
    Matrix m(c.rows, c.cols, c.bits, c.groupSize, c.type);
    ASSERT_TRUE(rowStreamsTake(m.w));
    const std::size_t stride = rowStreamStride(m.w);
    EXPECT_EQ(stride % 64, 0u);
    EXPECT_GE(stride, m.w.byteCount() / std::size_t(c.rows));
    EXPECT_LT(stride, m.w.byteCount() / std::size_t(c.rows) + 64);
    std::vector<unsigned char> rows(stride * std::size_t(c.rows), 0xEE), slice(stride * std::size_t(c.rows - 1), 0xEE);
    writeRowStreams(m.w, 0, c.rows, rows.data());
    writeRowStreams(m.w, 1, c.rows, slice.data());
    EXPECT_TRUE(std::equal(slice.begin(), slice.end(), rows.begin() + std::ptrdiff_t(stride)));
    const WeightMatrix streams = rowStreamMatrix(m.w, rows.data());
    EXPECT_EQ(streams.byteCount(), m.w.byteCount());
    for (int r = 0; r < c.rows; ++r) {
      for (int k = 0; k < c.cols; ++k) ASSERT_EQ(streams.at(r, k), m.w.at(r, k)) << r << ", " << k;
    }
  }
  // Scales and biases of two types, or no codes at all, stay in the files' layout.
  Matrix mixed(2, 128, 4, 64, DType::bf16);
  mixed.w.biasType = DType::f16;
  EXPECT_FALSE(rowStreamsTake(mixed.w));
  EXPECT_FALSE(rowStreamsTake(WeightMatrix{}));
}

// The copy's digest is SHA-256 over the SHA-256 digests of its data's pieces, whether taken as the
// bytes stream out (in runs that end anywhere, on a piece's end too) or over the whole in memory on
// several threads; no data is no pieces, and a piece's end is no piece of its own.
TEST(RowStreamsTest, TheCopysDigestIsOfItsDataInPieces) {
  constexpr std::size_t piece = kRowStreamsDigestPiece;
  std::vector<unsigned char> data(2 * piece + 1);
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (auto& byte : data) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    byte = static_cast<unsigned char>(state);
  }
  std::vector<platform::Digest32> pieces;
  for (std::size_t at = 0; at < data.size(); at += piece)
    pieces.push_back(platform::sha256(std::span(data).subspan(at, std::min(piece, data.size() - at))));
  auto definition = [&](std::size_t count) {
    platform::Sha256 whole;
    for (std::size_t i = 0; i < count; ++i) whole.update(pieces[i]);
    return "sha256-of-pieces 16777216 " + platform::hexEncode(whole.finish()) + "\n";
  };
  ThreadPool pool(3);
  struct Case {
    std::size_t bytes, pieces;
    std::vector<std::size_t> runs;  // what the writer hands over at a time; the rest in one run
  };
  for (const Case& c : {Case{0, 0, {}}, Case{piece, 1, {piece - 5, 5}},
                        Case{2 * piece + 1, 3, {1, piece - 1, 3, piece - 3}}}) {
    SCOPED_TRACE(c.bytes);
    const std::span<const unsigned char> whole(data.data(), c.bytes);
    EXPECT_EQ(RowStreamsDigest::of(whole, pool), definition(c.pieces));
    RowStreamsDigest streamed;
    std::size_t at = 0;
    for (const std::size_t run : c.runs) {
      streamed.update(whole.subspan(at, run));
      at += run;
    }
    streamed.update(whole.subspan(at));
    EXPECT_EQ(streamed.finish(), definition(c.pieces));
  }
}

std::vector<float> logitsOf(const fs::path& folder, WeightLayout layout, WeightLayout* used = nullptr) {
  ThreadPool pool(2);
  auto model = LanguageModel::load(folder, pool, layout);
  if (used) *used = model->weightLayout();
  auto cache = model->newCache();
  std::vector<float> logits;
  const std::vector<std::int32_t> prompt = {3, 17, 42, 5, 99, 8, 61, 2, 33, 70};
  model->forward(prompt, cache, &logits);
  const std::int32_t next[1] = {11};
  model->forward(next, cache, &logits);
  return logits;
}

std::string fileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// What the load logged about the copy: the line that says it was made or read.
std::string copyLine(const platform::Log::Capture& capture) {
  for (const auto& line : capture.lines()) {
    if (line.category == "local-model") return line.message;
  }
  return "";
}

// A model reads its matrices from the copy, which the first load makes, and computes exactly what it
// computes from its files' own layout: the prompt's products, a decode step's and the embedding rows.
TEST(RowStreamsTest, AModelReadsTheCopyAndComputesWhatItsFilesHold) {
  for (const bool sharded : {false, true}) {
    SCOPED_TRACE(sharded ? "sharded" : "one file");
    Folder folder;
    TinyOptions options;
    options.sharded = sharded;
    options.tied = !sharded;
    TinyModel tiny(folder.path(), options);
    platform::Log::Capture capture;
    WeightLayout used = WeightLayout::files;
    const auto fromCopy = logitsOf(folder.path(), WeightLayout::rowStreams, &used);
    EXPECT_EQ(used, WeightLayout::rowStreams);
    EXPECT_NE(copyLine(capture).find("Laid the model's weights out"), std::string::npos) << capture.text();
    ASSERT_TRUE(fs::exists(folder.copy()));
    EXPECT_EQ(fromCopy, logitsOf(folder.path(), WeightLayout::files));
    SafeTensorsFile copy(folder.copy());
    for (const auto& file : fs::directory_iterator(folder.path())) {
      if (file.path().extension() != ".safetensors") continue;
      EXPECT_EQ(copy.metadata().count("brisel.source." + file.path().filename().string()), 1u) << file.path();
    }
  }
}

// Each load checks the copy against the weight files: it is used again while they are as they were
// (also when only the file system's record of them changed), and made again when a file's size or
// content differs or the copy itself cannot be used. Whatever happened, the model computes what its
// files hold now.
TEST(RowStreamsTest, TheCopyIsMadeAgainOnlyWhenTheWeightsChange) {
  struct Case {
    const char* name;
    std::function<void(const Folder&)> change;
    bool madeAgain, filesChanged;
  };
  auto rewrite = [](std::uint64_t seed, int intermediate) {
    return [=](const Folder& folder) {
      TinyOptions options;
      options.seed = seed;
      options.intermediate = intermediate;
      fs::remove(folder.path() / "model.safetensors");
      TinyModel(folder.path(), options);
    };
  };
  const std::vector<Case> cases = {
      {"nothing", [](const Folder&) {}, false, false},
      {"the weights touched, their bytes the same",
       [](const Folder& folder) {
         const fs::path file = folder.path() / "model.safetensors";
         fs::last_write_time(file, fs::last_write_time(file) + std::chrono::hours(1));
       },
       false, true},
      {"the weights copied back over themselves",
       [](const Folder& folder) {
         const fs::path file = folder.path() / "model.safetensors", aside = folder.path() / "aside";
         fs::copy_file(file, aside);
         fs::rename(aside, file);
       },
       false, true},
      {"other weights of the same size", rewrite(2, 192), true, true},
      {"weights of another size", rewrite(1, 256), true, true},
      {"the copy cut short",
       [](const Folder& folder) { fs::resize_file(folder.copy(), fs::file_size(folder.copy()) / 2); }, true, false},
      {"the copy unreadable", [](const Folder& folder) { std::ofstream(folder.copy(), std::ios::trunc) << "x"; }, true,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    TinyModel(folder.path(), TinyOptions{});
    logitsOf(folder.path(), WeightLayout::rowStreams);
    const auto before = SafeTensorsFile(folder.copy()).metadata();
    c.change(folder);
    platform::Log::Capture capture;
    WeightLayout used = WeightLayout::files;
    const auto logits = logitsOf(folder.path(), WeightLayout::rowStreams, &used);
    EXPECT_EQ(used, WeightLayout::rowStreams);
    EXPECT_NE(copyLine(capture).find(c.madeAgain ? "Laid the model's weights out" : "Reading the model's weights"),
              std::string::npos)
        << capture.text();
    EXPECT_EQ(logits, logitsOf(folder.path(), WeightLayout::files));
    // The copy records the files as they are now, so the next load takes no digest.
    const auto after = SafeTensorsFile(folder.copy()).metadata();
    const std::string key = "brisel.checked.model.safetensors";
    EXPECT_EQ(after.at(key) != before.at(key), c.filesChanged) << after.at(key);
    platform::Log::Capture again;
    logitsOf(folder.path(), WeightLayout::rowStreams);
    EXPECT_NE(copyLine(again).find("Reading the model's weights"), std::string::npos) << again.text();
  }
}

// Where a byte of the copy's data changes on the disk, the copy's own digest (written beside it as it
// was made) catches it at the next load, which makes the copy again from the weight files: the model
// never reads the damaged bytes as weights, and computes what its files hold. The same when the
// digest is missing (a copy from before digests were kept) or is not the copy's.
TEST(RowStreamsTest, ADamagedCopyIsCaughtByItsDigestAndMadeAgain) {
  // The offset in the copy of the middle byte of one matrix's rows, so that the change lands in
  // weights and not in the gaps between matrices.
  auto weightByte = [](const Folder& folder) {
    SafeTensorsFile copy(folder.copy());
    const TensorView& rows = copy.tensors().at("model.layers.1.mlp.up_proj.rows");
    return std::uint64_t(rows.data - copy.dataSection().data()) + std::uint64_t(copy.headerText().size()) +
           8 + rows.byteCount / 2;
  };
  auto overwrite = [](const fs::path& file, std::uint64_t at, const std::string& bytes) {
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekp(std::streamoff(at));
    stream.write(bytes.data(), std::streamsize(bytes.size()));
  };
  struct Case {
    const char* name;
    std::function<void(const Folder&)> damage;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"one byte of a weight changed",
       [&](const Folder& folder) {
         const std::uint64_t at = weightByte(folder);
         std::ifstream in(folder.copy(), std::ios::binary);
         in.seekg(std::streamoff(at));
         const char byte = char(in.get() ^ 0x10);
         in.close();
         overwrite(folder.copy(), at, std::string(1, byte));
       },
       "does not match its digest"},
      {"its second half zeroed",
       [&](const Folder& folder) {
         const std::uint64_t size = fs::file_size(folder.copy());
         overwrite(folder.copy(), size / 2, std::string(size - size / 2, '\0'));
       },
       "does not match its digest"},
      {"its digest missing", [](const Folder& folder) { fs::remove(folder.digest()); },
       "has no digest beside it"},
      {"another copy's digest",
       [](const Folder& folder) {
         std::string text = fileText(folder.digest());
         text[text.size() - 2] = text[text.size() - 2] == '0' ? '1' : '0';
         std::ofstream(folder.digest(), std::ios::trunc) << text;
       },
       "does not match its digest"},
      {"cut short",
       [](const Folder& folder) { fs::resize_file(folder.copy(), fs::file_size(folder.copy()) - 100); },
       "lies outside the file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    TinyModel(folder.path(), TinyOptions{});
    const auto reference = logitsOf(folder.path(), WeightLayout::files);
    EXPECT_EQ(logitsOf(folder.path(), WeightLayout::rowStreams), reference);
    ASSERT_TRUE(fs::is_regular_file(folder.digest()));
    const std::string digest = fileText(folder.digest());
    c.damage(folder);
    platform::Log::Capture capture;
    WeightLayout used = WeightLayout::files;
    EXPECT_EQ(logitsOf(folder.path(), WeightLayout::rowStreams, &used), reference);
    EXPECT_EQ(used, WeightLayout::rowStreams);
    ASSERT_EQ(capture.lines().size(), 1u) << capture.text();
    EXPECT_EQ(capture.lines()[0].level, platform::Log::Level::warning);
    EXPECT_NE(capture.lines()[0].message.find(c.why), std::string::npos) << capture.text();
    EXPECT_NE(capture.lines()[0].message.find("Laid the model's weights out again"), std::string::npos)
        << capture.text();
    // The copy made again is the first one, and its digest with it; the next load takes it as it is.
    EXPECT_EQ(fileText(folder.digest()), digest);
    platform::Log::Capture again;
    EXPECT_EQ(logitsOf(folder.path(), WeightLayout::rowStreams), reference);
    EXPECT_NE(copyLine(again).find("Reading the model's weights"), std::string::npos) << again.text();
  }
}

// Where the folder cannot hold a copy (its cache folder's name is taken by a file), the model reads
// its files' own layout and says so once.
TEST(RowStreamsTest, WithoutACopyTheFilesLayoutIsRead) {
  Folder folder;
  TinyModel(folder.path(), TinyOptions{});
  std::ofstream(folder.path() / kModelCacheFolder) << "not a folder";
  platform::Log::Capture capture;
  WeightLayout used = WeightLayout::rowStreams;
  const auto logits = logitsOf(folder.path(), WeightLayout::rowStreams, &used);
  EXPECT_EQ(used, WeightLayout::files);
  ASSERT_EQ(capture.lines().size(), 1u) << capture.text();
  EXPECT_EQ(capture.lines()[0].level, platform::Log::Level::warning);
  EXPECT_NE(capture.lines()[0].message.find("reads its weights as its files lay them out"), std::string::npos);
  EXPECT_EQ(logits, logitsOf(folder.path(), WeightLayout::files));
  EXPECT_TRUE(fs::is_regular_file(folder.path() / kModelCacheFolder));
}

// A model read through the factory reads its files, and the copy an earlier load laid out goes,
// with one line saying so; the model computes what it computed from the copy.
TEST(RowStreamsTest, TheFactoryReadsTheFilesAndRemovesAnEarlierCopy) {
  Folder folder;
  TinyModel(folder.path(), TinyOptions{});
  const auto fromCopy = logitsOf(folder.path(), WeightLayout::rowStreams);
  ASSERT_TRUE(fs::is_regular_file(folder.path() / kModelCacheFolder / kRowStreamsFile));
  platform::Log::Capture capture;
  ThreadPool pool(2);
  const auto container = ModelFactory(pool).loadContainer(folder.path());
  EXPECT_FALSE(fs::exists(folder.path() / kModelCacheFolder));
  ASSERT_EQ(capture.lines().size(), 1u) << capture.text();
  EXPECT_NE(capture.lines()[0].message.find("Removed the model's weights laid out"), std::string::npos);
  const auto logits = container->perform([](ModelContext& context) {
    EXPECT_EQ(context.model->weightLayout(), WeightLayout::files);
    auto cache = context.model->newCache();
    std::vector<float> out;
    const std::vector<std::int32_t> prompt = {3, 17, 42, 5, 99, 8, 61, 2, 33, 70};
    context.model->forward(prompt, cache, &out);
    const std::int32_t next[1] = {11};
    context.model->forward(next, cache, &out);
    return out;
  });
  EXPECT_EQ(logits, fromCopy);
  // Nothing to remove the next time, and nothing said.
  platform::Log::Capture quiet;
  ModelFactory(pool).loadContainer(folder.path());
  EXPECT_TRUE(quiet.lines().empty()) << quiet.text();
}

}  // namespace
}  // namespace brisel::runtime
