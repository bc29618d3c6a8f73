/*
 * Writes small model folders and safetensors files under the system's temp directory, loads them
 * and checks what comes back. Most of the tests damage a complete tiny model: a table row supplies
 * a function that changes files on disk and a piece of the error text that loading must then give.
 * The remaining tests read well-formed weights and configurations and compare the parsed values.
 * The last test repeats the damage pattern with extreme input and does the loading in a
 * memory-limited process. Paths carry the process id, so test processes running side by side do
 * not touch each other's files.
 */
#include "model/runtime/LanguageModel.h"
#include "model/runtime/ModelContainer.h"
#include "model/runtime/ThreadPool.h"
#include "model/runtime/RuntimeError.h"
#include "model/runtime/SafeTensors.h"
#include "support/BoundedMemory.h"
#include "support/ExpectedKernels.h"
#include "support/MappingFlags.h"
#include "support/TinyModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

namespace brisel::runtime {
namespace {

namespace fs = std::filesystem;
using test::RawTensor;
using test::TinyModel;
using test::TinyOptions;

// Binary mode keeps the bytes as stored, which matters because the damage functions cut and splice
// weight files by byte position.
std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// The stream is a temporary, so it is flushed and closed when the statement ends; the loader can
// open the file straight afterwards and see all of its bytes.
void writeAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Builds the length prefix of a safetensors file, lowest byte first whatever the byte order of the
// machine. For 258, which is 0x0102, the bytes are 02 01 and then six zeros.
std::string littleEndian64(std::uint64_t value) {
  std::string out;
  for (int i = 0; i < 8; ++i) out += char((value >> (8 * i)) & 0xFF);
  return out;
}

// A safetensors file with a hand-written header over `data`.
std::string fileWithHeader(const std::string& header, const std::string& data) {
  // The prefix counts the header alone, neither its own eight bytes nor the data. Data offsets
  // inside the header count from the first byte after it, so a test can work out by hand which
  // offsets `data` can satisfy.
  return littleEndian64(header.size()) + header + data;
}

// One row of the damage table. The name becomes part of both the gtest test name and the folder's
// path, so it must be unique and made of letters and digits only.
struct MalformedCase {
  std::string name;
  // Damages a freshly written tiny model folder.
  std::function<void(const fs::path&, const TinyModel&)> damage;
  std::string message;  // part of the error's text
};

// gtest finds this through the argument's namespace when it describes a parameter. Without it,
// gtest would fall back to dumping the struct's raw bytes.
void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

class MalformedFolders : public ::testing::TestWithParam<MalformedCase> {};

// The damage runs outside the try block, so a mistake in a damage function, such as a tensor name
// that no longer exists, fails the test instead of passing for a refusal. Only RuntimeError is
// caught; another exception type also fails the test.
TEST_P(MalformedFolders, FailWithAClearError) {
  fs::path folder =
      fs::temp_directory_path() / ("brisel-malformed-" + std::to_string(::getpid()) + "-" + GetParam().name);
  // Files left by an earlier process that had the same id could otherwise mix with the new model,
  // for example an index file that changes which weights are read.
  fs::remove_all(folder);
  TinyOptions options;
  // One layer keeps the files small and is enough, since the table only names tensors of layer 0
  // or outside the layers.
  options.layers = 1;
  TinyModel tiny(folder, options);
  GetParam().damage(folder, tiny);
  try {
    ThreadPool pool(1);
    ModelFactory(pool).loadContainer(folder);
    // This failure is not fatal, so the folder is still removed below.
    ADD_FAILURE() << "loaded a damaged folder";
  } catch (const RuntimeError& error) {
    EXPECT_THAT(error.what(), ::testing::HasSubstr(GetParam().message));
  }
  fs::remove_all(folder);
}

// Rewrites model.safetensors with the tensors changed by `edit`.
std::function<void(const fs::path&, const TinyModel&)> editTensors(
    std::function<void(std::vector<RawTensor>&)> edit) {
  // `edit` is captured by value because the returned function is stored in the parameter table and
  // runs long after this call has ended.
  return [edit](const fs::path& folder, const TinyModel& tiny) {
    // A copy, so the edit changes what is written to disk and leaves the TinyModel's own list as
    // it was.
    auto tensors = tiny.tensors();
    edit(tensors);
    test::writeSafetensors(folder / "model.safetensors", tensors);
  };
}

// The reference points into the vector and holds only until elements are added or removed.
// Throwing for an unknown name stops a renamed tensor from turning a damage function into one that
// does nothing.
RawTensor& named(std::vector<RawTensor>& tensors, const std::string& name) {
  for (auto& t : tensors) {
    if (t.name == name) return t;
  }
  throw std::logic_error("no tensor " + name);
}

// Each row aims at one particular check, so the rest of the input is kept plausible enough to get
// past the checks before it. A change to the order of checks in the loader can therefore alter
// which message a row receives.
INSTANTIATE_TEST_SUITE_P(
    Damage, MalformedFolders,
    ::testing::Values(
        MalformedCase{"missingConfig",
                      [](const fs::path& f, const TinyModel&) { fs::remove(f / "config.json"); },
                      "no config.json"},
        MalformedCase{"configNotJson",
                      [](const fs::path& f, const TinyModel&) { writeAll(f / "config.json", "{oops"); },
                      "not a JSON object"},
        MalformedCase{"unknownArchitecture",
                      [](const fs::path& f, const TinyModel&) {
                        auto text = readAll(f / "config.json");
                        // Both names have five characters. If the text held no "qwen3", find would
                        // return npos and replace would throw, so the row cannot quietly test an
                        // unchanged configuration.
                        text.replace(text.find("qwen3"), 5, "llama");
                        writeAll(f / "config.json", text);
                      },
                      "\"llama\" is not supported"},
        MalformedCase{"noWeights",
                      [](const fs::path& f, const TinyModel&) { fs::remove(f / "model.safetensors"); },
                      "no model.safetensors"},
        MalformedCase{"missingTensor", editTensors([](auto& t) {
                        // Only the scales go, yet the expected text names the weight tensor they
                        // belong to: the error is reported for the quantized weight as a whole.
                        std::erase_if(t, [](const RawTensor& x) {
                          return x.name == "model.layers.0.mlp.up_proj.scales";
                        });
                      }),
                      "model.layers.0.mlp.up_proj.weight"},
        MalformedCase{"missingNorm", editTensors([](auto& t) {
                        std::erase_if(t, [](const RawTensor& x) { return x.name == "model.norm.weight"; });
                      }),
                      "missing the tensor model.norm.weight"},
        MalformedCase{"wrongRowCount", editTensors([](auto& t) {
                        auto& w = named(t, "model.layers.0.self_attn.k_proj.weight");
                        // Shape and bytes shrink together, otherwise the file reader would refuse
                        // the size before the model compares the shape. From [64, 16], one row is
                        // 16 words of 4 bytes, so 4096 bytes become 4032.
                        w.shape[0] -= 1;
                        w.bytes.resize(w.bytes.size() - std::size_t(w.shape[1]) * 4);
                      }),
                      "model.layers.0.self_attn.k_proj.weight has the shape [63, 16]"},
        MalformedCase{"threeBitPacking", editTensors([](auto& t) {
                        auto& w = named(t, "model.layers.0.mlp.gate_proj.weight");
                        // A row of 12 words holds 384 bits, which over 128 inputs is 3 bits each.
                        // The accepted widths of 4 and 8 bits would need 16 or 32 words.
                        w.shape[1] = 12;  // 3 bits per input
                        w.bytes.resize(std::size_t(w.shape[0] * 12 * 4));
                      }),
                      "of 4 or 8 bits"},
        MalformedCase{"wrongNormLength", editTensors([](auto& t) {
                        auto& w = named(t, "model.layers.0.input_layernorm.weight");
                        // One float short of the hidden size of 128, with the bytes cut to match
                        // so that the file itself stays consistent.
                        w.shape[0] = 127;
                        w.bytes.resize(127 * 4);
                      }),
                      "[128] floats"},
        MalformedCase{"truncatedFile",
                      [](const fs::path& f, const TinyModel&) {
                        auto bytes = readAll(f / "model.safetensors");
                        // The header is untouched and still describes the full data, so the tensor
                        // stored last now ends 100 bytes past the end of the file.
                        writeAll(f / "model.safetensors", bytes.substr(0, bytes.size() - 100));
                      },
                      "lies outside the file"},
        MalformedCase{"headerLongerThanFile",
                      [](const fs::path& f, const TinyModel&) {
                        auto bytes = readAll(f / "model.safetensors");
                        // The claimed length is the size of the whole file, but only that size
                        // less 8 bytes follow the prefix. The header thus overruns by exactly the
                        // prefix, which a check that forgot those eight bytes would let through.
                        writeAll(f / "model.safetensors", littleEndian64(bytes.size()) + bytes.substr(8));
                      },
                      "header length runs past the end"},
        MalformedCase{"headerHugeLength",
                      [](const fs::path& f, const TinyModel&) {
                        // The largest 64-bit value: adding the prefix's 8 bytes wraps round to 7,
                        // which looks smaller than this 10-byte file. The bound has to be tested
                        // without that addition.
                        writeAll(f / "model.safetensors", littleEndian64(~0ull) + "{}");
                      },
                      "header length runs past the end"},
        MalformedCase{"tinyFile",
                      [](const fs::path& f, const TinyModel&) { writeAll(f / "model.safetensors", "abc"); },
                      "shorter than its header length"},
        MalformedCase{
            "offsetsPastTheData",
            [](const fs::path& f, const TinyModel&) {
              // With 12 bytes of data, a at 0 to 8 fits, while b at 8 to 16 starts inside and ends
              // 4 bytes too far. The expected text names b, so the valid tensor before it must not
              // be blamed.
              writeAll(
                  f / "model.safetensors",
                  fileWithHeader(
                      R"({"a":{"dtype":"F32","shape":[2],"data_offsets":[0,8]},"b":{"dtype":"F32","shape":[2],"data_offsets":[8,16]}})",
                      std::string(12, '\0')));
            },
            "the data of b lies outside the file"},
        MalformedCase{"offsetsReversed",
                      [](const fs::path& f, const TinyModel&) {
                        // Both offsets lie within the 8 bytes of data and the shape needs no
                        // bytes, so only their order is wrong. Subtracting them unsigned would
                        // give a huge size.
                        writeAll(f / "model.safetensors",
                                 fileWithHeader(R"({"a":{"dtype":"F32","shape":[0],"data_offsets":[8,0]}})",
                                                std::string(8, '\0')));
                      },
                      "lies outside the file"},
        MalformedCase{"sizeDisagreesWithShape",
                      [](const fs::path& f, const TinyModel&) {
                        // Three BF16 values take 6 bytes, but the offsets span 8. The range itself
                        // lies inside the data, so the comparison with the shape is what refuses
                        // it.
                        writeAll(f / "model.safetensors",
                                 fileWithHeader(R"({"a":{"dtype":"BF16","shape":[3],"data_offsets":[0,8]}})",
                                                std::string(8, '\0')));
                      },
                      "does not match its shape [3]"},
        MalformedCase{
            "shapeOverflows",
            [](const fs::path& f, const TinyModel&) {
              // The element count is 2^32 * 2^32 * 16 = 2^68, which wraps to 0 in 64 bits and
              // would then agree with the empty range [0,0]. The multiplication itself has to be
              // checked.
              writeAll(f / "model.safetensors",
                       fileWithHeader(
                           R"({"a":{"dtype":"F32","shape":[4294967296,4294967296,16],"data_offsets":[0,0]}})",
                           ""));
            },
            "overflows"},
        MalformedCase{"negativeDimension",
                      [](const fs::path& f, const TinyModel&) {
                        writeAll(
                            f / "model.safetensors",
                            fileWithHeader(R"({"a":{"dtype":"F32","shape":[-1],"data_offsets":[0,0]}})", ""));
                      },
                      "negative or non-integer dimension"},
        MalformedCase{"unknownDtype",
                      [](const fs::path& f, const TinyModel&) {
                        // The 8 bytes are the size of one such complex value, so range and size
                        // agree and the type name is the only thing left to refuse.
                        writeAll(f / "model.safetensors",
                                 fileWithHeader(R"({"a":{"dtype":"C64","shape":[1],"data_offsets":[0,8]}})",
                                                std::string(8, '\0')));
                      },
                      "unsupported dtype C64"},
        MalformedCase{"headerNestedDeeply",
                      [](const fs::path& f, const TinyModel&) {
                        // The brackets balance, so this is valid JSON; the refusal must come from
                        // the depth and not from a syntax error.
                        writeAll(f / "model.safetensors",
                                 fileWithHeader(std::string(100000, '[') + std::string(100000, ']'), ""));
                      },
                      "nests too deeply"},
        MalformedCase{"headerNotJson",
                      [](const fs::path& f, const TinyModel&) {
                        writeAll(f / "model.safetensors", fileWithHeader("[1,2", ""));
                      },
                      "header is not a JSON object"},
        MalformedCase{"indexEscapesTheFolder",
                      [](const fs::path& f, const TinyModel&) {
                        // With the single weights file gone, the index is the only way to the
                        // weights. The expected text concerns the name itself, not a file that
                        // failed to open.
                        fs::remove(f / "model.safetensors");
                        writeAll(f / "model.safetensors.index.json",
                                 R"({"weight_map":{"model.norm.weight":"../elsewhere.safetensors"}})");
                      },
                      "not a file of the model folder"},
        MalformedCase{"indexNamesAMissingShard",
                      [](const fs::path& f, const TinyModel&) {
                        // The complete model.safetensors is still in the folder, so this row also
                        // shows that an index, when present, decides which files are opened.
                        writeAll(f / "model.safetensors.index.json",
                                 R"({"weight_map":{"model.norm.weight":"model-9.safetensors"}})");
                      },
                      "model-9.safetensors cannot be opened"},
        MalformedCase{
            "tensorInTwoShards",
            [](const fs::path& f, const TinyModel& tiny) {
              // The copy holds the full set of tensors. The index assigns each name it lists to
              // one file, but naming both files is enough for the duplicates to be found.
              test::writeSafetensors(f / "copy.safetensors", tiny.tensors());
              writeAll(
                  f / "model.safetensors.index.json",
                  R"({"weight_map":{"model.norm.weight":"model.safetensors","lm_head.weight":"copy.safetensors"}})");
            },
            "appears in more than one model file"}),
    [](const auto& info) { return info.param.name; });

TEST(SafeTensorsTest, ReadsTensorsInPlaceWithMetadata) {
  fs::path file = fs::temp_directory_path() / ("brisel-st-" + std::to_string(::getpid()) + ".safetensors");
  std::string data;
  // These values are exact in binary, so the float read back can be compared with == and needs no
  // tolerance.
  float values[3] = {1.5f, -2.0f, 0.25f};
  data.append(reinterpret_cast<const char*>(values), sizeof values);
  // The second tensor has a zero dimension: 0 * 4 elements occupy no bytes, and it must still be
  // listed instead of being refused or dropped.
  test::writeSafetensors(file, {RawTensor{"v", "F32", {3}, data}, RawTensor{"e", "BF16", {0, 4}, ""}});
  SafeTensorsFile st(file);
  ASSERT_EQ(st.tensors().size(), 2u);
  const auto& v = st.tensors().at("v");
  EXPECT_EQ(v.dtype, DType::f32);
  EXPECT_EQ(v.shape, (std::vector<std::int64_t>{3}));
  EXPECT_EQ(loadFloat(v.data, v.dtype, 2), 0.25f);
  EXPECT_EQ(st.tensors().at("e").byteCount, 0u);
  // The test passes no metadata, so this entry comes from the header that the helper writes. It
  // must appear here and not as a third tensor in the count above.
  EXPECT_EQ(st.metadata().at("format"), "mlx");
  fs::remove(file);
}

TEST(SafeTensorsTest, AsksForLargePagesOnTheWeights) {
  // Both skips come before the file is written, since GTEST_SKIP leaves the test at once and would
  // leave the file behind.
  if (!test::kernelHasLargePages()) GTEST_SKIP() << "this kernel gives no large pages";
  // The user-mode emulator takes madvise's hints without passing them on to the kernel.
  if (test::underEmulation()) GTEST_SKIP() << "the emulator passes no large-page advice on";
  fs::path file =
      fs::temp_directory_path() / ("brisel-st-pages-" + std::to_string(::getpid()) + ".safetensors");
  // 3 MiB is more than one large page of 2 MiB, the usual size on x86-64. The contents do not
  // matter.
  std::string data(std::size_t(3) << 20, '\0');
  test::writeSafetensors(file, {RawTensor{"w", "U8", {std::int64_t(data.size())}, data}});
  {
    SafeTensorsFile st(file);
    // The flags are looked up by the address of the tensor's data, so the file object must still
    // be alive here.
    const std::string flags = test::mappingFlags(st.tensors().at("w").data);
    ASSERT_FALSE(flags.empty()) << "the weights' mapping is not in /proc/self/smaps";
    // In smaps, hg marks a mapping that was advised to use huge pages. It records the request
    // only, so the test does not depend on the kernel having such pages free.
    EXPECT_THAT(flags, testing::HasSubstr(" hg")) << flags;
  }
  fs::remove(file);
}

TEST(ModelConfigurationTest, ReadsBothArchitecturesAndTheStopIds) {
  fs::path folder = fs::temp_directory_path() / ("brisel-config-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  writeAll(folder / "config.json",
           R"({"model_type":"qwen2","hidden_size":1536,"num_hidden_layers":28,"intermediate_size":8960,
    "num_attention_heads":12,"num_key_value_heads":2,"vocab_size":151936,"rope_theta":1000000.0,"rms_norm_eps":1e-6,
    "tie_word_embeddings":true,"eos_token_id":151645,"quantization":{"group_size":64,"bits":4}})");
  writeAll(folder / "generation_config.json", R"({"eos_token_id":[151645,151643]})");
  auto lite = ModelConfiguration::load(folder);
  EXPECT_EQ(lite.architecture, ModelConfiguration::Architecture::qwen2);
  // No head_dim is given, so it is derived as 1536 / 12 = 128.
  EXPECT_EQ(lite.headDim, 128);
  EXPECT_TRUE(lite.attentionBias);
  EXPECT_FALSE(lite.qkNorm);
  EXPECT_EQ(lite.quantizationBits, 4);
  // 151645 occurs in both files and appears once in the set, next to 151643, which only
  // generation_config.json lists.
  EXPECT_EQ(lite.eosTokenIds, (std::set<std::int32_t>{151643, 151645}));

  writeAll(folder / "config.json",
           R"({"model_type":"qwen3","hidden_size":2560,"num_hidden_layers":36,"intermediate_size":9728,
    "num_attention_heads":32,"num_key_value_heads":8,"head_dim":128,"vocab_size":151936,"rope_theta":1000000,"tie_word_embeddings":true})");
  // Neither file names a stop id now. Had the old generation_config.json stayed, its ids would
  // fill the set that is expected to be empty below.
  fs::remove(folder / "generation_config.json");
  auto full = ModelConfiguration::load(folder);
  // The explicit member wins: dividing 2560 by 32 would have given 80.
  EXPECT_EQ(full.headDim, 128);
  EXPECT_TRUE(full.qkNorm);
  EXPECT_FALSE(full.attentionBias);
  EXPECT_TRUE(full.eosTokenIds.empty());

  writeAll(folder / "config.json",
           R"({"model_type":"qwen3","hidden_size":2560,"num_hidden_layers":36,"intermediate_size":9728,
    "num_attention_heads":32,"num_key_value_heads":7,"vocab_size":151936})");
  // Refused because 32 attention heads cannot be shared evenly among 7 key-value heads; the head
  // dimension alone would come out at a valid 80.
  EXPECT_THROW(ModelConfiguration::load(folder), RuntimeError);
  writeAll(folder / "config.json", R"({"model_type":"qwen3","hidden_size":-5,"num_hidden_layers":36})");
  EXPECT_THROW(ModelConfiguration::load(folder), RuntimeError);

  // Every size at its ceiling is read; stop ids outside the vocabulary, which the model could never
  // produce, are left out.
  writeAll(folder / "config.json",
           R"({"model_type":"qwen3","hidden_size":65536,"num_hidden_layers":1024,"intermediate_size":262144,
    "num_attention_heads":1024,"num_key_value_heads":1024,"head_dim":1024,"vocab_size":1048576,
    "eos_token_id":[1048575,1048576,-1,[7]]})");
  // 2^31 is one more than an int32 holds. The id is dropped, and the ids from config.json survive,
  // so this file adds to them and does not replace them.
  writeAll(folder / "generation_config.json", R"({"eos_token_id":2147483648})");
  const auto largest = ModelConfiguration::load(folder);
  EXPECT_EQ(largest.hiddenSize, 65536);
  EXPECT_EQ(largest.layerCount, 1024);
  EXPECT_EQ(largest.intermediateSize, 262144);
  EXPECT_EQ(largest.attentionHeads * largest.headDim, 1 << 20);
  EXPECT_EQ(largest.vocabularySize, 1 << 20);
  // 1048575 is the last id of the vocabulary, while 1048576 equals its size and is out, as is -1.
  // The 7 sits in an array inside the array, so nested lists are flattened.
  EXPECT_EQ(largest.eosTokenIds, (std::set<std::int32_t>{7, 1048575}));
  fs::remove_all(folder);
}

// ---- hostile model files

// `levels` arrays inside one another around one id: [[[...[1]...]]].
std::string nested(int levels) {
  return std::string(std::size_t(levels), '[') + "1" + std::string(std::size_t(levels), ']');
}

// The tiny model's config.json with `edit` applied.
std::function<void(const fs::path&, const TinyModel&)> editConfig(std::function<void(nlohmann::json&)> edit) {
  return [edit](const fs::path& folder, const TinyModel& tiny) {
    // Starting from the tiny model's own settings keeps the other members valid, so the edited one
    // is what gets refused.
    auto config = nlohmann::json::parse(test::tinyConfigJson(tiny.options()));
    edit(config);
    writeAll(folder / "config.json", config.dump());
  };
}

// The tiny model's config.json with `member` (JSON text, any depth) added.
std::function<void(const fs::path&, const TinyModel&)> addToConfig(const std::string& member) {
  return [member](const fs::path& folder, const TinyModel& tiny) {
    // The new member is spliced in as text, since nlohmann's dump recurses once per level and a
    // 60,000-level value could exhaust the test's own stack.
    std::string text = nlohmann::json::parse(test::tinyConfigJson(tiny.options())).dump();
    // dump writes no trailing space, so the last character is the closing brace and the member
    // goes just before it. The leading comma relies on the object already having a member.
    text.insert(text.size() - 1, "," + member);
    writeAll(folder / "config.json", text);
  };
}

// Model folders made to hurt the reader: an id nested 60,000 deep (120 KB of text) where a recursive
// reader overflows its stack, sizes of zero or past any model's that would size the model's tables
// (a configuration of 16 million layers asked for 12 GB), files too large or that never end. Each is
// refused with a sentence naming the file, in a process whose memory may grow by 256 MiB at most.
TEST(HostileModelFiles, AreRefusedWithinBoundedMemory) {
  // Names here may be free text, as they appear only in the failure trace and not in a test name
  // or a path.
  struct Case {
    std::string name;
    std::function<void(const fs::path&, const TinyModel&)> damage;
    std::string message;
  };
  // The expected texts stop before the limit itself. The oversized 1 << 24 used below is
  // 16,777,216, above all the ceilings that the configuration test above accepts.
  const std::string tooLarge = " a value larger than ";
  const std::vector<Case> cases = {
      {"an end-of-sequence id 60,000 levels deep in config.json",
       addToConfig("\"eos_token_id\":" + nested(60000)), "config.json nests deeper than 64 levels"},
      {"an end-of-sequence id 60,000 levels deep in generation_config.json",
       [](const fs::path& f, const TinyModel&) {
         writeAll(f / "generation_config.json", "{\"eos_token_id\":" + nested(60000) + "}");
       },
       "generation_config.json nests deeper than 64 levels"},
      {"a qwen3 configuration whose sizes give a head dimension of 0", editConfig([](nlohmann::json& c) {
         c.erase("head_dim");
         // Integer division gives 128 / 256 = 0, a head dimension that must be refused before
         // anything is sized or divided by it.
         c["num_attention_heads"] = 256;  // over a hidden size of 128
       }),
       "config.json has no \"head_dim\", and its other sizes give 0"},
      {"a head dimension of 0", editConfig([](nlohmann::json& c) { c["head_dim"] = 0; }),
       "config.json has an invalid \"head_dim\""},
      {"heads whose queries overflow an int", editConfig([](nlohmann::json& c) {
         // With a head dimension of 128, 2^24 heads would make 2^31 query values, one more than an
         // int can hold. Both counts are raised together so that they still divide evenly.
         c["num_attention_heads"] = 1 << 24;
         c["num_key_value_heads"] = 1 << 24;
       }),
       "config.json gives \"num_attention_heads\"" + tooLarge},
      {"a head dimension past any model's", editConfig([](nlohmann::json& c) { c["head_dim"] = 1 << 24; }),
       "config.json gives \"head_dim\"" + tooLarge},
      {"16 million layers", editConfig([](nlohmann::json& c) { c["num_hidden_layers"] = 1 << 24; }),
       "config.json gives \"num_hidden_layers\"" + tooLarge},
      {"a hidden size past an int",
       editConfig([](nlohmann::json& c) { c["hidden_size"] = std::int64_t(1) << 33; }),
       "config.json gives \"hidden_size\"" + tooLarge},
      {"an intermediate size past any model's",
       editConfig([](nlohmann::json& c) { c["intermediate_size"] = 1 << 24; }),
       "config.json gives \"intermediate_size\"" + tooLarge},
      {"a vocabulary past the ceiling", editConfig([](nlohmann::json& c) { c["vocab_size"] = 1 << 24; }),
       "config.json gives \"vocab_size\"" + tooLarge},
      {"a vocabulary of 0", editConfig([](nlohmann::json& c) { c["vocab_size"] = 0; }),
       "config.json has an invalid \"vocab_size\""},
      {"a size with a fraction", editConfig([](nlohmann::json& c) { c["hidden_size"] = 128.5; }),
       "config.json has an invalid \"hidden_size\""},
      {"no key-value heads", editConfig([](nlohmann::json& c) { c["num_key_value_heads"] = -2; }),
       "config.json has an invalid \"num_key_value_heads\""},
      {"a config.json of 17 MiB",
       [](const fs::path& f, const TinyModel& tiny) {
         // Trailing spaces are valid JSON, so the size is the only thing wrong with this file.
         writeAll(f / "config.json",
                  test::tinyConfigJson(tiny.options()) + std::string(std::size_t(17) << 20, ' '));
       },
       "config.json is larger than the 16 MiB"},
      {"a config.json that never ends",
       [](const fs::path& f, const TinyModel&) {
         fs::remove(f / "config.json");
         // Opening a pipe that has no writer blocks, so the loader must look at the file's type
         // before it opens it. The old file is removed first because mkfifo fails on an existing
         // path.
         ASSERT_EQ(::mkfifo((f / "config.json").c_str(), 0600), 0);
       },
       "config.json is not a regular file"},
      {"a weights index 100,000 levels deep",
       [](const fs::path& f, const TinyModel&) {
         writeAll(f / "model.safetensors.index.json", "{\"weight_map\":" + nested(100000) + "}");
       },
       "model.safetensors.index.json nests deeper than 64 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases run in turn and share this folder, so it is emptied before and after each one; a
    // pipe or an index left by one case would change the next.
    const fs::path folder = fs::temp_directory_path() / ("brisel-hostile-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    TinyOptions options;
    options.layers = 1;
    TinyModel tiny(folder, options);
    c.damage(folder, tiny);
    // The folder is prepared in the test process, and only the loading counts against the 256 MiB.
    // The pool is created inside the call because a forked process keeps only the calling thread.
    const std::string outcome = brisel::test::inBoundedChild(std::size_t(256) << 20, [&] {
      ThreadPool pool(1);
      ModelFactory(pool).loadContainer(folder);
      return std::string("loaded");
    });
    EXPECT_THAT(outcome,
                ::testing::StartsWith("threw: The model"));  // refused, neither out of memory nor dead
    EXPECT_THAT(outcome, ::testing::HasSubstr(c.message));
    fs::remove_all(folder);
  }
}

}  // namespace
}  // namespace brisel::runtime
