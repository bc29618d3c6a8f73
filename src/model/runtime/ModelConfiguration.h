#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace brisel::runtime {

// The architecture of a transformer decoder, read from a model folder's "config.json", with the
// end-of-sequence ids of "generation_config.json" merged in.
struct ModelConfiguration {
  enum class Architecture { qwen2, qwen3 };

  std::string modelType;  // "qwen2" or "qwen3"
  Architecture architecture = Architecture::qwen3;
  int hiddenSize = 0;
  int layerCount = 0;
  int intermediateSize = 0;
  int attentionHeads = 0;
  int kvHeads = 0;
  int headDim = 0;
  int vocabularySize = 0;
  double rmsNormEps = 1e-6;
  double ropeTheta = 1000000.0;
  bool tieWordEmbeddings = false;
  bool attentionBias = false;  // q/k/v projections carry a bias (qwen2)
  bool qkNorm = false;         // per-head RMSNorm of queries and keys (qwen3)
  // The folder-wide quantisation, when config.json declares one; the weights themselves decide
  // per matrix (a matrix with "scales" is quantised).
  std::optional<int> quantizationGroupSize;
  std::optional<int> quantizationBits;
  std::set<std::int32_t> eosTokenIds;

  // Throws RuntimeError for a missing or malformed config.json, a size in it that is not a whole
  // number from 1 to its ceiling (a head dimension of 0 included), an unsupported architecture, or
  // either file past a model file's size or depth (ModelFileBounds.h). End-of-sequence ids outside
  // the vocabulary are left out.
  static ModelConfiguration load(const std::filesystem::path& directory);
};

}  // namespace brisel::runtime
