#pragma once

// Small random models written as real model folders, and a forward pass in double precision
// computed straight from the definitions, for checking the runtime against.

#include "model/runtime/Kernels.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace brisel::runtime::test {

struct RawTensor {
  std::string name;
  std::string dtype;  // "F32", "BF16", "F16", "U32"
  std::vector<std::int64_t> shape;
  std::string bytes;
};

// Writes a safetensors file: length, JSON header (padded to 8 bytes), data in the given order.
void writeSafetensors(const std::filesystem::path& file, const std::vector<RawTensor>& tensors);
std::string headerJson(const std::vector<RawTensor>& tensors);

struct TinyOptions {
  std::string type = "qwen3";  // or "qwen2"
  int bits = 4;                // 0: unquantised
  int groupSize = 64;
  std::string scaleType = "BF16";  // scales and biases of quantised matrices
  std::string denseType = "F32";   // unquantised matrices
  bool tied = true;
  int layers = 2;
  int hidden = 128;
  int heads = 4;
  int kvHeads = 2;
  int headDim = 32;
  int intermediate = 192;
  int vocab = 160;
  double ropeTheta = 10000.0;
  std::vector<int> eos = {};
  bool sharded = false;  // two shards and an index instead of model.safetensors
  std::uint64_t seed = 1;
};

class TinyModel {
 public:
  TinyModel(const std::filesystem::path& directory, const TinyOptions& options);

  // Scores of the token after the last of `tokens`, the whole sequence recomputed in double, with the
  // keys and values rounded to bf16 as the key-value cache holds them.
  std::vector<double> referenceLogits(const std::vector<std::int32_t>& tokens) const;

  const TinyOptions& options() const { return options_; }
  const std::vector<RawTensor>& tensors() const { return tensors_; }

 private:
  using Matrix = std::vector<double>;  // rows x cols, row-major
  void addMatrix(const std::string& prefix, int rows, int cols, bool withBias);
  void addVector(const std::string& name, int size, double centre, double spread);

  TinyOptions options_;
  std::map<std::string, Matrix> values_;
  std::vector<RawTensor> tensors_;
  std::uint64_t rng_;
};

// Reads a JSON config for a TinyOptions (what TinyModel writes as config.json).
std::string tinyConfigJson(const TinyOptions& options);

// Restores the kernels chosen at start-up when a test switched them.
class KernelScope {
 public:
  explicit KernelScope(Isa isa) : previous_(kernels()) { useKernels(isa); }
  // A set made outside the dispatch (the amx set over the tests' model of the tiles).
  explicit KernelScope(const KernelSet& set) : previous_(kernels()) { detail::useKernelSet(set); }
  ~KernelScope() { detail::useKernelSet(previous_); }
  KernelScope(const KernelScope&) = delete;
  KernelScope& operator=(const KernelScope&) = delete;

 private:
  const KernelSet& previous_;
};

}  // namespace brisel::runtime::test
