/*
 * Puts a synthetic quantized model on disk and gives the benches a clock and a summary for timing
 * it. writeRandomModel turns a shape into config.json and a list of tensors; RandomWeightsWriter
 * notes them through matrix and vector and generates no bytes until write. There the order of the
 * noted entries fixes both the header's offsets and the payload, so the two loops over the entries
 * must agree. The shape accessors ask smokeRun on each call, so the same bench code gets the
 * narrow shapes in a smoke run.
 */
#pragma once

// What the runtime benchmarks share: timing and summary helpers, the two catalogued model shapes,
// and a writer of model folders with random 4-bit weights at those shapes (streamed to disk, so a 4B
// folder never sits in memory).

#include "Smoke.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace brisel::bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

struct Stats {
  double median, low, high;
};
// Sorts its own copy, so the caller's order stays. The values must not be empty; with an even
// count the upper middle is taken, so four values give the third smallest.
inline Stats stats(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

struct ModelShape {
  // The type goes into the config as model_type and also picks the attention tensors in
  // writeRandomModel. hidden, intermediate and heads * headDim serve as matrix column counts, so
  // they must be multiples of 64.
  std::string name, type;
  int hidden, layers, heads, kvHeads, headDim, intermediate, vocab;
};

inline const ModelShape kFullShape{"full 4B (qwen3)", "qwen3", 2560, 36, 32, 8, 128, 9728, 151936};
inline const ModelShape kLiteShape{"lite 1.5B (qwen2)", "qwen2", 1536, 28, 12, 2, 128, 8960, 151936};
// A smoke run's stand-ins for the two: the same kinds of layers and vocabulary, two narrow layers.
inline const ModelShape kSmokeFullShape{"smoke (qwen3)", "qwen3", 256, 2, 4, 2, 64, 512, 151936};
inline const ModelShape kSmokeLiteShape{"smoke (qwen2)", "qwen2", 256, 2, 4, 2, 64, 512, 151936};
inline const ModelShape& fullShape() { return smokeRun() ? kSmokeFullShape : kFullShape; }
inline const ModelShape& liteShape() { return smokeRun() ? kSmokeLiteShape : kLiteShape; }

// Streams a safetensors file of random 4-bit matrices (groups of 64, bf16 scales and biases) and
// constant f32 vectors.
class RandomWeightsWriter {
 public:
  // Notes a matrix as three tensors. Eight 4-bit codes share a U32, so 151936 x 2560 becomes a
  // 151936 x 320 weight of 194,478,080 bytes, with 40 scales and 40 biases per row.
  void matrix(const std::string& prefix, int rows, int cols) {
    const std::size_t groups = std::size_t(rows) * std::size_t(cols / 64);
    // Read as scale * code + bias, codes 0 to 15 spread evenly around zero up to 1/sqrt(cols): 256
    // columns give values within ±0.0625.
    const float scale = 2.0f / (15.0f * std::sqrt(float(cols)));
    add(prefix + ".weight", "U32", {rows, cols / 8}, std::size_t(rows) * std::size_t(cols) / 2, Fill::codes,
        0);
    add(prefix + ".scales", "BF16", {rows, cols / 64}, groups * 2, Fill::bf16, scale);
    add(prefix + ".biases", "BF16", {rows, cols / 64}, groups * 2, Fill::bf16, -7.5f * scale);
  }
  void vector(const std::string& name, int size, float value) {
    add(name, "F32", {size}, std::size_t(size) * 4, Fill::f32, value);
  }
  void write(const fs::path& file) const {
    // The ordered object keeps the header's names in payload order. Names must differ, since a
    // repeated one would replace the earlier range.
    nlohmann::ordered_json header = nlohmann::ordered_json::object();
    std::size_t offset = 0;
    for (const auto& e : entries_) {
      header[e.name] = {{"dtype", e.dtype}, {"shape", e.shape}, {"data_offsets", {offset, offset + e.bytes}}};
      offset += e.bytes;
    }
    // Spaces pad the header to a multiple of 8, and the length written first counts them, because
    // the data offsets start from the header's end.
    std::string text = header.dump();
    while (text.size() % 8) text += ' ';
    std::ofstream out(file, std::ios::binary);
    const std::uint64_t length = text.size();
    out.write(reinterpret_cast<const char*>(&length), 8);
    out << text;
    std::vector<char> buffer(std::size_t(16) << 20);
    // A fixed seed makes the codes the same from run to run. It must not be zero, as the shifts
    // and xors below would then yield zeros for ever.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (const auto& e : entries_) {
      for (std::size_t left = e.bytes; left;) {
        const std::size_t n = std::min(left, buffer.size());
        // Fills whole 8-byte words, so entry sizes must be multiples of 8; the shapes above give
        // such sizes.
        for (std::size_t i = 0; i + 8 <= n; i += 8) {
          std::uint64_t word = 0;
          if (e.fill == Fill::codes) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
          } else if (e.fill == Fill::bf16) {
            std::uint32_t bits;
            std::memcpy(&bits, &e.value, 4);
            // bf16 is the upper half of an f32, so 1.0f (0x3F800000) becomes 0x3F80; the lower
            // bits are cut, not rounded.
            const std::uint64_t half = bits >> 16;
            word = half | half << 16 | half << 32 | half << 48;
          } else {
            std::uint32_t bits;
            std::memcpy(&bits, &e.value, 4);
            word = std::uint64_t(bits) | std::uint64_t(bits) << 32;
          }
          std::memcpy(buffer.data() + i, &word, 8);
        }
        out.write(buffer.data(), std::streamsize(n));
        left -= n;
      }
    }
    if (!out) throw std::runtime_error("cannot write " + file.string());
  }

 private:
  enum class Fill { codes, bf16, f32 };
  struct Entry {
    std::string name, dtype;
    std::vector<std::int64_t> shape;
    std::size_t bytes;
    Fill fill;
    float value;
  };
  void add(std::string name, std::string dtype, std::vector<std::int64_t> shape, std::size_t bytes, Fill fill,
           float value) {
    entries_.push_back({std::move(name), std::move(dtype), std::move(shape), bytes, fill, value});
  }
  std::vector<Entry> entries_;
};

// A model folder (config.json and model.safetensors) of `shape` with random weights, tied embeddings.
inline void writeRandomModel(const ModelShape& s, const fs::path& folder) {
  fs::create_directories(folder);
  // The group size and bits here must match the arithmetic in matrix, or a reader would unpack the
  // weights wrongly.
  const nlohmann::json config = {
      {"model_type", s.type},           {"hidden_size", s.hidden},
      {"num_hidden_layers", s.layers},  {"intermediate_size", s.intermediate},
      {"num_attention_heads", s.heads}, {"num_key_value_heads", s.kvHeads},
      {"head_dim", s.headDim},          {"vocab_size", s.vocab},
      {"rms_norm_eps", 1e-6},           {"rope_theta", 1000000.0},
      {"tie_word_embeddings", true},    {"quantization", {{"group_size", 64}, {"bits", 4}}}};
  std::ofstream(folder / "config.json") << config.dump(2);
  RandomWeightsWriter w;
  // The attention width need not equal hidden: the full shape has q = 32 * 128 = 4096 beside
  // hidden 2560, and kv = 8 * 128 = 1024.
  const int q = s.heads * s.headDim, kv = s.kvHeads * s.headDim;
  // With tied embeddings this matrix serves as the output layer too, so no separate one is
  // written.
  w.matrix("model.embed_tokens", s.vocab, s.hidden);
  for (int i = 0; i < s.layers; ++i) {
    const std::string p = "model.layers." + std::to_string(i) + ".";
    w.matrix(p + "self_attn.q_proj", q, s.hidden);
    w.matrix(p + "self_attn.k_proj", kv, s.hidden);
    w.matrix(p + "self_attn.v_proj", kv, s.hidden);
    w.matrix(p + "self_attn.o_proj", s.hidden, q);
    if (s.type == "qwen2") {
      w.vector(p + "self_attn.q_proj.bias", q, 0.01f);
      w.vector(p + "self_attn.k_proj.bias", kv, 0.01f);
      w.vector(p + "self_attn.v_proj.bias", kv, 0.01f);
    } else {
      w.vector(p + "self_attn.q_norm.weight", s.headDim, 1.0f);
      w.vector(p + "self_attn.k_norm.weight", s.headDim, 1.0f);
    }
    w.matrix(p + "mlp.gate_proj", s.intermediate, s.hidden);
    w.matrix(p + "mlp.up_proj", s.intermediate, s.hidden);
    w.matrix(p + "mlp.down_proj", s.hidden, s.intermediate);
    w.vector(p + "input_layernorm.weight", s.hidden, 1.0f);
    w.vector(p + "post_attention_layernorm.weight", s.hidden, 1.0f);
  }
  w.vector("model.norm.weight", s.hidden, 1.0f);
  w.write(folder / "model.safetensors");
}

}  // namespace brisel::bench
