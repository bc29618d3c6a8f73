#pragma once

#include "model/runtime/KVCache.h"
#include "model/runtime/ModelConfiguration.h"
#include "model/runtime/SafeTensors.h"
#include "model/runtime/WeightMatrix.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace brisel::runtime {

class ThreadPool;

// How a model reads its quantised matrices: as its files lay them out, or row by row with each row's
// scales and biases beside its codes, from a copy in the model folder's cache (RowStreams.h). The
// copy doubles the model's disk and, measured on the processors the runtime has met, decodes and
// reads prompts no faster than the files (bench/README.md): models read their files unless asked.
enum class WeightLayout { files, rowStreams };

// A transformer decoder of the qwen2 or qwen3 family (grouped-query attention with rotary
// positions, SwiGLU MLP, RMSNorm), its weights read in place from the mapped safetensors files.
// The forward pass is not reentrant: one caller at a time (ModelContainer::perform).
class LanguageModel {
 public:
  // Loads config.json and the weights of a model folder, checking that every tensor the
  // architecture needs is there with the right shape. The forward pass runs its loops on `pool`,
  // which must outlive the model. Its quantised matrices are read as the files lay them out, or
  // with `layout` rowStreams in rows of their own layout (written into the folder's cache at the
  // first such load) where a copy can be made there. Throws RuntimeError.
  static std::unique_ptr<LanguageModel> load(const std::filesystem::path& directory, ThreadPool& pool,
                                             WeightLayout layout = WeightLayout::files);

  // How the matrices are read: rowStreams only when the copy is in use.
  WeightLayout weightLayout() const { return rowStreams_ ? WeightLayout::rowStreams : WeightLayout::files; }

  const ModelConfiguration& configuration() const { return configuration_; }

  // One empty cache per layer.
  std::vector<KVCache> newCache() const;

  // Feeds `tokens` after the positions `cache` holds and appends their keys and values. When
  // `logits` is given it receives the vocabularySize scores of the next token after the last one.
  // Throws RuntimeError for an empty input, a token id outside the vocabulary, or a cache that
  // does not belong to this model; the cache is then unchanged.
  void forward(std::span<const std::int32_t> tokens, std::vector<KVCache>& cache, std::vector<float>* logits);

  // Bytes of weights read to decode one token (every matrix once, plus one embedding row).
  std::size_t weightBytesPerToken() const;

  // Moves the parallel loops to another pool (benchmarks compare thread counts this way).
  void setThreadPool(ThreadPool& pool) { pool_ = &pool; }
  ThreadPool& pool() const { return *pool_; }

 private:
  struct Layer {
    WeightMatrix q, k, v, o, gate, up, down;
    std::vector<float> qBias, kBias, vBias, qNorm, kNorm, inputNorm, postNorm;
  };
  struct Workspace;

  LanguageModel() = default;
  void forwardChunk(std::span<const std::int32_t> tokens, std::vector<KVCache>& cache,
                    std::vector<float>* logits);

  ModelConfiguration configuration_;
  std::unique_ptr<WeightFiles> files_;
  std::unique_ptr<SafeTensorsFile> rowStreams_;
  WeightMatrix embedding_;
  WeightMatrix head_;
  std::vector<float> finalNorm_;
  std::vector<Layer> layers_;
  std::vector<float> inverseFrequencies_;
  ThreadPool* pool_ = nullptr;
};

}  // namespace brisel::runtime
