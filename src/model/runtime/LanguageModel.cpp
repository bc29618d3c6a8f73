#include "model/runtime/LanguageModel.h"

#include "model/runtime/BufferCache.h"
#include "model/runtime/Kernels.h"
#include "model/runtime/RowStreams.h"
#include "model/runtime/RuntimeError.h"
#include "model/runtime/ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace brisel::runtime {

namespace {

// Tokens fed through the layers together; longer inputs go in steps of this many, which bounds the
// work areas and keeps the blocked products' operands in cache.
constexpr int kChunkTokens = 512;

// Positions per task of one token's attention (a multiple of kAttendRangeAlignment): a range's keys
// and values (a few hundred kilobytes per head group) are read in microseconds, and the ranges do
// not depend on the thread count, so neither do the results.
constexpr int kDecodeRangePositions = 11 * kAttendRangeAlignment;
// The shortest range of positions that a few tokens' attention over a long cache is split into.
constexpr int kShortestAttendRange = 16 * kAttendRangeAlignment;

std::string shapeText(const std::vector<std::int64_t>& shape) {
  std::string text = "[";
  for (std::size_t i = 0; i < shape.size(); ++i) text += (i ? ", " : "") + std::to_string(shape[i]);
  return text + "]";
}

const TensorView& require(const WeightFiles& files, const std::string& name) {
  const TensorView* view = files.find(name);
  if (!view) throw RuntimeError("The model is missing the tensor " + name + ".");
  return *view;
}

[[noreturn]] void wrongShape(const TensorView& view, const std::string& expected) {
  throw RuntimeError("The tensor " + view.name + " has the shape " + shapeText(view.shape) + " and type " +
                     std::string(dtypeName(view.dtype)) + "; the model needs " + expected + ".");
}

WeightMatrix loadMatrix(const WeightFiles& files, const std::string& prefix, int rows, int cols) {
  const TensorView& weight = require(files, prefix + ".weight");
  const TensorView* scales = files.find(prefix + ".scales");
  WeightMatrix out;
  out.rows = rows;
  out.cols = cols;
  std::string expected = std::to_string(rows) + " x " + std::to_string(cols) + " weights";
  if (!scales) {
    if (!isFloatType(weight.dtype) || weight.shape != std::vector<std::int64_t>{rows, cols}) {
      wrongShape(weight, "[" + std::to_string(rows) + ", " + std::to_string(cols) + "] floats");
    }
    out.dense = weight.data;
    out.denseType = weight.dtype;
    return out;
  }
  const TensorView& biases = require(files, prefix + ".biases");
  if (weight.dtype != DType::u32 || weight.shape.size() != 2 || weight.shape[0] != rows ||
      weight.shape[1] <= 0) {
    wrongShape(weight, expected + " packed into 32-bit words");
  }
  std::int64_t packedBits = weight.shape[1] * 32;
  if (packedBits % cols != 0 || (packedBits / cols != 4 && packedBits / cols != 8)) {
    wrongShape(weight, expected + " of 4 or 8 bits");
  }
  out.bits = int(packedBits / cols);
  if (!isFloatType(scales->dtype) || scales->shape.size() != 2 || scales->shape[0] != rows ||
      scales->shape[1] <= 0 || cols % scales->shape[1] != 0) {
    wrongShape(*scales, "one float per group of each of " + std::to_string(rows) + " rows");
  }
  out.groupSize = int(cols / scales->shape[1]);
  if (out.groupSize != 32 && out.groupSize != 64 && out.groupSize != 128) {
    wrongShape(*scales, "groups of 32, 64 or 128 inputs");
  }
  if (!isFloatType(biases.dtype) || biases.shape != scales->shape)
    wrongShape(biases, "the shape of " + scales->name);
  out.packed = weight.data;
  out.scales = scales->data;
  out.scaleType = scales->dtype;
  out.biases = biases.data;
  out.biasType = biases.dtype;
  return out;
}

std::vector<float> loadVector(const WeightFiles& files, const std::string& name, int size) {
  const TensorView& view = require(files, name);
  if (!isFloatType(view.dtype) || view.shape != std::vector<std::int64_t>{size}) {
    wrongShape(view, "[" + std::to_string(size) + "] floats");
  }
  std::vector<float> out(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i) out[std::size_t(i)] = loadFloat(view.data, view.dtype, std::size_t(i));
  return out;
}

void rmsNorm(const float* x, const float* weight, int n, float eps, float* out) {
  float sum = kernels().dot(x, x, n);
  float scale = 1.0f / std::sqrt(sum / float(n) + eps);
  for (int i = 0; i < n; ++i) out[i] = x[i] * scale * weight[i];
}

// Weights of the shortest slice of the key-value-query loop of one token, whose slices are handed
// out in turn (its heads wait for one another, so the keys and values must be the first rows every
// thread takes, where the ranges of the other loops would leave them to one or two threads). The
// slices shrink toward the loop's end, and the threads take the last ones as they finish, so the
// loop ends when the last of these does: a short one (a few microseconds of reading) keeps the
// threads' ends close together. Each slice also starts a stream from memory afresh, which its first
// few kilobytes wait for: slices of 8 KiB decoded 10-20 % slower than these at 8 and 16 threads.
constexpr std::size_t kShortestSliceBytes = 32768;

// Bytes of a unit of the one-token loops, which run as ranges (ThreadPool::parallelRanges): each
// thread reads its share of a loop's rows as one stream, unit after unit, and a thread whose share is
// done takes the back half of the largest share left, down to single units, so a unit is the finest
// grain in which the loop's end is balanced. A thread that instead takes slices one after another
// from wherever the loop has got to starts a stream afresh with each: measured here on 8 threads,
// such slices of 14, 56 and 224 KiB streamed at 44, 66 and 77 % of a plain read, where a thread's
// own run of units of 14 or 56 KiB streamed at 74 and 84 %. A unit is still a slice to its kernel,
// which fetches nothing past its end, so longer ones stream a little better: the lite model decoded
// 5-10 % faster on 8 and 16 threads in units of 64 KiB than of 16 or 32, and no faster in 128.
constexpr std::size_t kUnitBytes = 65536;

// Bytes of one row of w read by a one-token product.
std::size_t rowBytes(const WeightMatrix& w) { return w.byteCount() / std::size_t(std::max(1, w.rows)); }

// Rows of the shortest slice of a loop whose tasks read `bytes` per row.
int shortestSlice(std::size_t bytes) {
  return int(std::max<std::size_t>(1, (kShortestSliceBytes + bytes - 1) / std::max<std::size_t>(1, bytes)));
}

// Rows of one matrix in a one-token product.
struct RowTask {
  int which, r0, r1;
};

// Slices of one-token products over matrices of `rows` rows each, largest first: each takes about a
// third of an equal share of what is left (at least `minimum` rows, in multiples of 4), so the loop
// ends on short slices and the threads finish close together.
std::vector<RowTask> shrinkingSlices(const std::vector<int>& rows, int threads, int minimum) {
  long left = 0;
  for (int count : rows) left += count;
  std::vector<RowTask> tasks;
  for (int which = 0; which < int(rows.size()); ++which) {
    for (int r = 0; r < rows[std::size_t(which)];) {
      int size = int(std::max<long>(minimum, (left / (3L * threads) + 3) / 4 * 4));
      int r1 = std::min(rows[std::size_t(which)], r + size);
      tasks.push_back({which, r, r1});
      left -= r1 - r;
      r = r1;
    }
  }
  return tasks;
}

// The units of a one-token loop over matrices of `rows` rows each that read `bytes` per row: each
// matrix's rows in turn, about kUnitBytes at a time in a multiple of four rows (which the vector
// kernels take side by side), so that matrices of the same rows are cut alike.
std::vector<RowTask> rowUnits(const std::vector<int>& rows, std::size_t bytes) {
  const int height = int(std::max<std::size_t>(4, (kUnitBytes / std::max<std::size_t>(1, bytes) + 2) / 4 * 4));
  std::vector<RowTask> units;
  for (int which = 0; which < int(rows.size()); ++which) {
    for (int r = 0; r < rows[std::size_t(which)]; r += height)
      units.push_back({which, r, std::min(rows[std::size_t(which)], r + height)});
  }
  return units;
}

// A slice of rows and tokens of one matrix in a product of several tokens.
struct MatmulTask {
  int which, r0, r1, m0, m1;
};

// The slices of a product of `tokens` tokens with matrices of `rows` rows each, every slice taking
// all tokens of up to kMatmulMaxTokens. A long input has slices enough at the largest height. A
// short one has few, and a last round that leaves most threads idle costs as much as a full one:
// the threads take the slices in order, each the next as it finishes, so the slices of one block of
// tokens shrink toward the end, and those of several blocks take the height whose loop would end
// soonest, every slice costing its rows plus a fixed cost of unpacking the codes and starting up
// (a few rows' worth).
std::vector<MatmulTask> matmulSlices(const std::vector<int>& rows, int tokens, int threads) {
  auto slices = [&](int height) {
    std::vector<MatmulTask> tasks;
    for (int i = 0; i < int(rows.size()); ++i) {
      for (int r = 0; r < rows[std::size_t(i)]; r += height) {
        for (int m = 0; m < tokens; m += kMatmulMaxTokens) {
          tasks.push_back(
              {i, r, std::min(rows[std::size_t(i)], r + height), m, std::min(tokens, m + kMatmulMaxTokens)});
        }
      }
    }
    return tasks;
  };
  // Many slices at the largest height end close together anyway.
  if (std::accumulate(rows.begin(), rows.end(), 0L) / kMatmulMaxRows >= 16L * threads)
    return slices(kMatmulMaxRows);
  // Tokens of one block: slices that shrink with the rows left, from the largest height down to 8
  // rows, so that the loop ends on short ones. A thread takes the next as it finishes; the last
  // round, which would leave most threads idle behind a full-height slice, is cut fine.
  if (tokens <= kMatmulMaxTokens) {
    std::vector<MatmulTask> tasks;
    long left = std::accumulate(rows.begin(), rows.end(), 0L);
    for (int i = 0; i < int(rows.size()); ++i) {
      for (int r = 0; r < rows[std::size_t(i)];) {
        const long share = left / (2L * std::max(1, threads)) / 8 * 8;
        const int r1 = std::min(rows[std::size_t(i)], r + int(std::clamp<long>(share, 8, kMatmulMaxRows)));
        tasks.push_back({i, r, r1, 0, tokens});
        left -= r1 - r;
        r = r1;
      }
    }
    return tasks;
  }
  const double fixedRows = 2.0 + 64.0 / double(kMatmulMaxTokens);
  std::vector<MatmulTask> best;
  double bestEnd = 0;
  for (int height : {kMatmulMaxRows, 32, 24, 16, 8}) {
    std::vector<MatmulTask> tasks = slices(height);
    std::vector<double> busy(std::size_t(std::max(1, threads)), 0.0);
    for (const auto& task : tasks) {
      auto next = std::min_element(busy.begin(), busy.end());
      *next += (task.r1 - task.r0 + fixedRows) * double(task.m1 - task.m0);
    }
    const double end = *std::max_element(busy.begin(), busy.end());
    if (best.empty() || end < bestEnd * 0.98) {
      best = std::move(tasks);
      bestEnd = end;
    }
  }
  return best;
}

// Adds the slice [begin, end) of a vector that several threads write to the counts of the runs of
// `unit` entries (out of n) that it covers, and calls completed(run, runBegin, runEnd) for each run
// whose last entries it wrote.
template <class Completed>
void countWritten(std::atomic<int>* written, int unit, int n, int begin, int end, Completed&& completed) {
  for (int run = begin / unit; run * unit < end; ++run) {
    int runBegin = run * unit, runEnd = std::min(n, runBegin + unit);
    int covered = std::min(end, runEnd) - std::max(begin, runBegin);
    if (written[run].fetch_add(covered, std::memory_order_acq_rel) + covered == runEnd - runBegin) {
      completed(run, runBegin, runEnd);
    }
  }
}

// One token's input to a quantised product, written in slices by several threads: each run of it
// is prepared for the product as soon as its last slice lands, by whoever wrote that slice. For a
// dense matrix the input is used as it is.
class InputInProgress {
 public:
  InputInProgress(const WeightMatrix& w, const float* x, int n, float* sums, float* pairs,
                  std::int8_t* levels, float* steps)
      : n_(n) {
    if (w.quantized()) vector_.emplace(x, n, w.groupSize, sums, pairs, levels, steps);
    unit_ = vector_ ? vector_->unit() : n;
    written_ = std::vector<std::atomic<int>>(std::size_t((n + unit_ - 1) / unit_));
    dense_.x = x;
  }
  void wrote(int begin, int end) {
    if (!vector_) return;
    countWritten(written_.data(), unit_, n_, begin, end,
                 [&](int, int runBegin, int runEnd) { vector_->prepare(runBegin, runEnd); });
  }
  // Once every slice is written.
  VectorOperand operand() { return vector_ ? vector_->finish() : dense_; }

 private:
  int n_, unit_ = 1;
  std::optional<PartwiseVector> vector_;
  std::vector<std::atomic<int>> written_;
  VectorOperand dense_;
};

struct Projection {
  const WeightMatrix* weight;
  float* out;  // tokens x weight->rows, or tiled activations of weight->rows inputs when `tiled`
  bool tiled = false;
};

}  // namespace

std::unique_ptr<LanguageModel> LanguageModel::load(const std::filesystem::path& directory, ThreadPool& pool,
                                                   WeightLayout layout) {
  std::unique_ptr<LanguageModel> model(new LanguageModel());
  model->pool_ = &pool;
  model->configuration_ = ModelConfiguration::load(directory);
  model->files_ = std::make_unique<WeightFiles>(directory);
  const auto& c = model->configuration_;
  const auto& files = *model->files_;
  int qDim = c.attentionHeads * c.headDim;
  int kvDim = c.kvHeads * c.headDim;
  model->embedding_ = loadMatrix(files, "model.embed_tokens", c.vocabularySize, c.hiddenSize);
  if (c.tieWordEmbeddings) {
    model->head_ = model->embedding_;
  } else {
    model->head_ = loadMatrix(files, "lm_head", c.vocabularySize, c.hiddenSize);
  }
  model->finalNorm_ = loadVector(files, "model.norm.weight", c.hiddenSize);
  model->layers_.resize(std::size_t(c.layerCount));
  for (int i = 0; i < c.layerCount; ++i) {
    std::string prefix = "model.layers." + std::to_string(i) + ".";
    Layer& layer = model->layers_[std::size_t(i)];
    layer.q = loadMatrix(files, prefix + "self_attn.q_proj", qDim, c.hiddenSize);
    layer.k = loadMatrix(files, prefix + "self_attn.k_proj", kvDim, c.hiddenSize);
    layer.v = loadMatrix(files, prefix + "self_attn.v_proj", kvDim, c.hiddenSize);
    layer.o = loadMatrix(files, prefix + "self_attn.o_proj", c.hiddenSize, qDim);
    layer.gate = loadMatrix(files, prefix + "mlp.gate_proj", c.intermediateSize, c.hiddenSize);
    layer.up = loadMatrix(files, prefix + "mlp.up_proj", c.intermediateSize, c.hiddenSize);
    layer.down = loadMatrix(files, prefix + "mlp.down_proj", c.hiddenSize, c.intermediateSize);
    if (c.attentionBias) {
      layer.qBias = loadVector(files, prefix + "self_attn.q_proj.bias", qDim);
      layer.kBias = loadVector(files, prefix + "self_attn.k_proj.bias", kvDim);
      layer.vBias = loadVector(files, prefix + "self_attn.v_proj.bias", kvDim);
    }
    if (c.qkNorm) {
      layer.qNorm = loadVector(files, prefix + "self_attn.q_norm.weight", c.headDim);
      layer.kNorm = loadVector(files, prefix + "self_attn.k_norm.weight", c.headDim);
    }
    layer.inputNorm = loadVector(files, prefix + "input_layernorm.weight", c.hiddenSize);
    layer.postNorm = loadVector(files, prefix + "post_attention_layernorm.weight", c.hiddenSize);
  }
  if (layout == WeightLayout::rowStreams) {
    std::vector<NamedMatrix> matrices = {{"model.embed_tokens", &model->embedding_}};
    if (!c.tieWordEmbeddings) matrices.push_back({"lm_head", &model->head_});
    for (int i = 0; i < c.layerCount; ++i) {
      const std::string prefix = "model.layers." + std::to_string(i) + ".";
      Layer& layer = model->layers_[std::size_t(i)];
      for (auto [name, matrix] : {std::pair{"self_attn.q_proj", &layer.q}, std::pair{"self_attn.k_proj", &layer.k},
                                  std::pair{"self_attn.v_proj", &layer.v}, std::pair{"self_attn.o_proj", &layer.o},
                                  std::pair{"mlp.gate_proj", &layer.gate}, std::pair{"mlp.up_proj", &layer.up},
                                  std::pair{"mlp.down_proj", &layer.down}})
        matrices.push_back({prefix + name, matrix});
    }
    model->rowStreams_ = useRowStreams(directory, files, matrices, pool);
    if (c.tieWordEmbeddings) model->head_ = model->embedding_;
  }
  // The weights are read front to back, layer after layer, from wherever they are read.
  if (model->rowStreams_)
    model->rowStreams_->willNeed();
  else
    files.willNeed();
  int half = c.headDim / 2;
  model->inverseFrequencies_.resize(std::size_t(half));
  for (int i = 0; i < half; ++i) {
    model->inverseFrequencies_[std::size_t(i)] =
        float(std::pow(c.ropeTheta, -2.0 * double(i) / double(c.headDim)));
  }
  return model;
}

std::vector<KVCache> LanguageModel::newCache() const {
  std::vector<KVCache> caches;
  caches.reserve(layers_.size());
  for (std::size_t i = 0; i < layers_.size(); ++i)
    caches.emplace_back(configuration_.kvHeads, configuration_.headDim);
  return caches;
}

std::size_t LanguageModel::weightBytesPerToken() const {
  std::size_t bytes = head_.byteCount();
  bytes += embedding_.byteCount() / std::size_t(std::max(1, embedding_.rows));
  for (const auto& layer : layers_) {
    for (const WeightMatrix* w :
         {&layer.q, &layer.k, &layer.v, &layer.o, &layer.gate, &layer.up, &layer.down}) {
      bytes += w->byteCount();
    }
  }
  return bytes;
}

void LanguageModel::forward(std::span<const std::int32_t> tokens, std::vector<KVCache>& cache,
                            std::vector<float>* logits) {
  const auto& c = configuration_;
  if (tokens.empty()) throw RuntimeError("The model was given no tokens to read.");
  if (cache.size() != layers_.size())
    throw RuntimeError("The key-value cache does not belong to this model.");
  for (const auto& layerCache : cache) {
    if (layerCache.kvHeads() != c.kvHeads || layerCache.headDim() != c.headDim ||
        layerCache.offset() != cache[0].offset()) {
      throw RuntimeError("The key-value cache does not belong to this model.");
    }
  }
  for (auto token : tokens) {
    if (token < 0 || token >= embedding_.rows) {
      throw RuntimeError("The token id " + std::to_string(token) + " is outside the model's vocabulary.");
    }
  }
  if (std::size_t(cache[0].offset()) + tokens.size() > std::size_t(std::numeric_limits<int>::max() / 2)) {
    throw RuntimeError("The input is longer than the model can hold.");
  }
  // Room for the whole input at once, rather than a copy of the cache each time a chunk outgrows it.
  for (auto& layerCache : cache) layerCache.reserve(int(tokens.size()));
  for (std::size_t start = 0; start < tokens.size(); start += kChunkTokens) {
    std::size_t count = std::min<std::size_t>(kChunkTokens, tokens.size() - start);
    bool last = start + count == tokens.size();
    forwardChunk(tokens.subspan(start, count), cache, last ? logits : nullptr);
  }
}

void LanguageModel::forwardChunk(std::span<const std::int32_t> tokens, std::vector<KVCache>& cache,
                                 std::vector<float>* logits) {
  const auto& c = configuration_;
  const KernelSet& k = kernels();
  ThreadPool& threads = pool();
  const int threadCount = threads.threadCount();
  const int tokenCount = int(tokens.size());
  const int hidden = c.hiddenSize;
  const int headDim = c.headDim;
  const int half = headDim / 2;
  const int qDim = c.attentionHeads * headDim;
  const int kvDim = c.kvHeads * headDim;
  const int inter = c.intermediateSize;
  const int start = cache[0].offset();
  const int total = start + tokenCount;
  const int paddedTokens = (tokenCount + kTokenAlignment - 1) / kTokenAlignment * kTokenAlignment;
  const int widest = std::max({hidden, qDim, inter});
  const float eps = float(c.rmsNormEps);
  const float attentionScale = 1.0f / std::sqrt(float(headDim));
  const int groupFactor = c.attentionHeads / c.kvHeads;

  for (auto& layerCache : cache) layerCache.reserve(tokenCount);

  const std::size_t n = std::size_t(tokenCount);
  Buffer residual(n * std::size_t(hidden)), normed(n * std::size_t(hidden));
  Buffer queries(n * std::size_t(qDim)), keys(n * std::size_t(kvDim)), values(n * std::size_t(kvDim));
  Buffer attended(n * std::size_t(qDim)), update(n * std::size_t(hidden));
  // One token's gate and up rows, or several tokens' as tiled activations.
  const std::size_t feedForwardRows = tokenCount > 1 ? std::size_t(paddedTokens) : 1;
  Buffer gate(feedForwardRows * std::size_t(inter)), up(feedForwardRows * std::size_t(inter));
  Buffer transposed(tokenCount > 1 ? std::size_t(widest) * std::size_t(paddedTokens) : 0);
  Buffer sums(3 * std::size_t(widest)), pairs(3 * std::size_t(widest)), steps(3 * std::size_t(widest));
  // Two 8-bit levels of each prepared vector: 2 * widest bytes apiece, in floats.
  Buffer levels(3 * std::size_t(widest) / 2);
  auto levelsFor = [&](std::size_t i) {
    return reinterpret_cast<std::int8_t*>(levels.data()) + i * 2 * std::size_t(widest);
  };
  // The integer products' levels of one input of several tokens: a 16-bit word per input and token
  // (in floats), and a step and a sum per group of at least 64 inputs and token.
  // Where the set has them, the products of several tokens take one 8-bit level of the activations
  // (TokenBytes) in place of two, in the same buffers, with an offset per group beside them.
  const bool byteProducts = k.tokenBytes && k.byteMatmul;
  const bool tokenLevels = tokenCount > 1 && (k.tokenLevels || byteProducts);
  Buffer tokenWords(tokenLevels ? std::size_t(widest) * std::size_t(paddedTokens) / 2 : 0);
  Buffer tokenSteps(tokenLevels ? std::size_t(widest) / 64 * std::size_t(paddedTokens) : 0);
  Buffer tokenSums(tokenLevels ? std::size_t(widest) / 64 * std::size_t(paddedTokens) : 0);
  Buffer tokenOffsets(tokenLevels && byteProducts ? std::size_t(widest) / 64 * std::size_t(paddedTokens) : 0);
  // Attention tasks take a block of queries of one head, or, for a short input, of all the query
  // heads of one group (which share their keys and values, so these are read once for the group
  // rather than once per head), about kAttendMaxQueries query rows a block.
  const int stacked =
      tokenCount <= 4 * kAttendMaxQueries && groupFactor > 1 && groupFactor <= kAttendMaxQueries ? groupFactor
                                                                                                 : 1;
  const int headGroups = c.attentionHeads / stacked;
  const int queryBlocks = (tokenCount + kAttendMaxQueries / stacked - 1) / (kAttendMaxQueries / stacked);
  const int blockTokens = (tokenCount + queryBlocks - 1) / queryBlocks;
  // Attention of a few queries over a long cache goes in ranges of positions, as many as keep each
  // at least kShortestAttendRange long, up to 16: threads claim the tasks one at a time, so short
  // ones let every thread work to the end of the loop (even beside one that the host delays), while
  // a range's own costs (its queries laid out, its rows merged) stay small beside its positions.
  int partPositions = total;
  const int attentionParts = [&] {
    const int tasks = headGroups * queryBlocks;
    if (!k.attendQueriesRange || tokenCount == 1 || tasks >= 3 * threadCount) return 1;
    const int best = std::min(16, total / kShortestAttendRange);
    if (best <= 1) return 1;
    partPositions =
        (total / best + kAttendRangeAlignment - 1) / kAttendRangeAlignment * kAttendRangeAlignment;
    return (total + partPositions - 1) / partPositions;
  }();
  // Each range's unnormalised rows and statistics, row (head / stacked * n + m) * stacked + head %
  // stacked, so that the rows of one task lie together.
  auto partRow = [&](int head, int m) {
    return (std::size_t(head / stacked) * n + std::size_t(m)) * std::size_t(stacked) +
           std::size_t(head % stacked);
  };
  // One token on a long cache attends group by group, the query heads of a group together (so that
  // its keys and values are read once, not once per head), over ranges of kDecodeRangePositions
  // positions that tasks of their own take after the token's key, value and query rows, each range's
  // rows then merged. On a short cache, without a range kernel, or with groups too large for one,
  // each head attends alone as soon as it is finished: the heads spread over more threads then.
  const bool groupedStep = tokenCount == 1 && total > kDecodeRangePositions &&
                           k.attendQueriesRange != nullptr && groupFactor <= kAttendMaxQueries;
  const int stepParts = groupedStep ? (total + kDecodeRangePositions - 1) / kDecodeRangePositions : 0;
  const int sumParts = std::max(attentionParts > 1 ? attentionParts : 0, stepParts);
  Buffer partSums(std::size_t(sumParts) * std::size_t(c.attentionHeads) * n * std::size_t(headDim));
  Buffer partStats(std::size_t(sumParts) * std::size_t(c.attentionHeads) * n * 2);
  Buffer ropeCos(n * std::size_t(half)), ropeSin(n * std::size_t(half));
  // Per thread: room for the product's tiles (several tokens only) and for attention scores over
  // every position, rounded up so that a run of tokens keeps reusing one cached buffer.
  const std::size_t scratchFloats = (tokenCount > 1 ? kMatmulScratchFloats
                                     : groupedStep  ? kAttendScratchFloats
                                                    : 0) +
                                    (std::size_t(total) + 16 + 1023) / 1024 * 1024;
  Buffer scratch(std::size_t(threadCount) * scratchFloats);

  for (int m = 0; m < tokenCount; ++m) {
    for (int i = 0; i < half; ++i) {
      double angle = double(start + m) * double(inverseFrequencies_[std::size_t(i)]);
      ropeCos.data()[std::size_t(m) * half + i] = float(std::cos(angle));
      ropeSin.data()[std::size_t(m) * half + i] = float(std::sin(angle));
    }
  }

  // Runs body(m) for every token, in parallel when there are many: in runs of consecutive tokens,
  // two a thread, since one token's work is about what taking a task from the shared counter costs.
  auto perToken = [&](auto&& body) {
    if (tokenCount < 8) {
      for (int m = 0; m < tokenCount; ++m) body(m);
      return;
    }
    const int runs = std::min(tokenCount, 2 * threadCount);
    threads.parallelFor(runs, [&](int run, int) {
      const int end = int(long(tokenCount) * (run + 1) / runs);
      for (int m = int(long(tokenCount) * run / runs); m < end; ++m) body(m);
    });
  };

  // One token's x prepared for each quantised matrix; matrices of one group size share it.
  auto prepareOperands = [&](const std::vector<Projection>& projections, const float* x, int cols) {
    std::vector<VectorOperand> operands(projections.size());
    for (std::size_t i = 0; i < projections.size(); ++i) {
      const WeightMatrix& w = *projections[i].weight;
      operands[i].x = x;
      if (!w.quantized()) continue;
      auto same = std::find_if(
          projections.begin(), projections.begin() + std::ptrdiff_t(i),
          [&](const Projection& p) { return p.weight->quantized() && p.weight->groupSize == w.groupSize; });
      if (same != projections.begin() + std::ptrdiff_t(i)) {
        operands[i] = operands[std::size_t(same - projections.begin())];
      } else {
        operands[i] = prepareVector(x, cols, w.groupSize, sums.data() + i * std::size_t(widest),
                                    pairs.data() + i * std::size_t(widest), levelsFor(i),
                                    steps.data() + i * std::size_t(widest));
      }
    }
    return operands;
  };

  // Slices and units of the one-token loops, worked out once: every layer has the same shapes, and a
  // plan of a few hundred takes microseconds, which would be spent again in each loop of each layer.
  std::map<std::pair<std::vector<int>, int>, std::vector<RowTask>> plans;
  auto slicesFor = [&](const std::vector<int>& rows, int minimum) -> const std::vector<RowTask>& {
    auto [entry, added] = plans.try_emplace({rows, minimum});
    if (added) entry->second = shrinkingSlices(rows, threadCount, minimum);
    return entry->second;
  };
  std::map<std::pair<std::vector<int>, std::size_t>, std::vector<RowTask>> unitPlans;
  auto unitsFor = [&](const std::vector<int>& rows, std::size_t bytes) -> const std::vector<RowTask>& {
    auto [entry, added] = unitPlans.try_emplace({rows, bytes});
    if (added) entry->second = rowUnits(rows, bytes);
    return entry->second;
  };

  std::map<std::vector<int>, std::vector<MatmulTask>> matmulPlans;
  auto matmulSlicesFor = [&](const std::vector<int>& rows) -> const std::vector<MatmulTask>& {
    auto [entry, added] = matmulPlans.try_emplace(rows);
    if (added) entry->second = matmulSlices(rows, tokenCount, threadCount);
    return entry->second;
  };

  // One token's out = W x for each projection, with x prepared for each.
  auto multiplyVector = [&](const std::vector<Projection>& projections,
                            const std::vector<VectorOperand>& operands) {
    std::vector<int> rows;
    std::size_t bytes = 0;
    for (const auto& p : projections) {
      rows.push_back(p.weight->rows);
      bytes = std::max(bytes, rowBytes(*p.weight));
    }
    const std::vector<RowTask>& units = unitsFor(rows, bytes);
    threads.parallelRanges(int(units.size()), [&](int u, int) {
      const RowTask& unit = units[std::size_t(u)];
      const Projection& p = projections[std::size_t(unit.which)];
      k.matvec(*p.weight, operands[std::size_t(unit.which)], p.out + unit.r0, unit.r0, unit.r1);
    });
  };

  // The group size whose levels the integer products of these projections take (that of the first
  // that takes them), or 0 when none does.
  auto levelsGroup = [&](const std::vector<Projection>& projections) {
    if (!k.tokenLevels && !byteProducts) return 0;
    for (const auto& p : projections) {
      if (leveledMatmulHandles(*p.weight)) return p.weight->groupSize;
    }
    return 0;
  };
  auto* words = reinterpret_cast<std::int16_t*>(tokenWords.data());
  // Tasks of whole groups of inputs (at least 64) of one tile of tokens, for the loops that lay out
  // or finish tiled activations and make their levels: about four a thread, each as many groups as
  // that leaves.
  struct TileBlock {
    int tile, k0, k1;
  };
  auto tileBlocks = [&](int cols, int groupSize) {
    const int unit = std::max(64, groupSize);
    const int units = (cols + unit - 1) / unit, tiles = paddedTokens / kTokenAlignment;
    const int blockCols = unit * std::max(1, units * tiles / (4 * threadCount));
    const int kBlocks = (cols + blockCols - 1) / blockCols;
    return std::pair{kBlocks * tiles, [=](int task) {
                       const int k0 = task % kBlocks * blockCols;
                       return TileBlock{task / kBlocks, k0, std::min(cols, k0 + blockCols)};
                     }};
  };
  // The levels of one block of tiled activations xt; false when they cannot be made.
  auto levelBlock = [&](const float* xt, int cols, int groupSize, const TileBlock& block) {
    if (byteProducts)
      return k.tokenBytes(xt, cols, groupSize, block.tile, block.tile + 1, block.k0 / groupSize,
                          block.k1 / groupSize, reinterpret_cast<std::uint8_t*>(words), tokenSteps.data(),
                          tokenSums.data(), tokenOffsets.data());
    return k.tokenLevels(xt, cols, groupSize, block.tile, block.tile + 1, block.k0 / groupSize,
                         block.k1 / groupSize, words, tokenSteps.data(), tokenSums.data());
  };
  // The levels made by a loop of levelBlock, or none (group size 0) when some block's could not be
  // made: inputs that are not finite or hold a tiny group keep the float product.
  auto madeLevels = [&](int cols, int groupSize, bool usable) {
    TokenLevels leveled;
    if (!groupSize || !usable) return leveled;
    leveled.groupSize = groupSize;
    leveled.cols = cols;
    leveled.words = words;
    leveled.steps = tokenSteps.data();
    leveled.sums = tokenSums.data();
    return leveled;
  };

  // out = W xt for each projection, xt being tiled activations of `cols` inputs with their levels
  // (when `leveled` has a group size).
  auto multiplyTiled = [&](const std::vector<Projection>& projections, const float* xt,
                           const TokenLevels& leveled) {
    auto usesLevels = [&](const WeightMatrix& w) {
      return leveled.groupSize && leveledMatmulHandles(w) && w.groupSize == leveled.groupSize;
    };
    // Slices of rows, all tokens of up to kMatmulMaxTokens at once, worked out once per shape.
    std::vector<int> rows;
    for (const auto& p : projections) rows.push_back(p.weight->rows);
    const std::vector<MatmulTask>& tasks = matmulSlicesFor(rows);
    threads.parallelFor(int(tasks.size()), [&](int t, int thread) {
      const MatmulTask& task = tasks[std::size_t(t)];
      const Projection& p = projections[std::size_t(task.which)];
      float* work = scratch.data() + std::size_t(thread) * scratchFloats;
      const int ldy = p.tiled ? kTiledOutput : p.weight->rows;
      if (usesLevels(*p.weight) && byteProducts) {
        const TokenBytes bytes{reinterpret_cast<const std::uint8_t*>(leveled.words),
                               leveled.steps,
                               leveled.sums,
                               tokenOffsets.data(),
                               leveled.cols,
                               leveled.groupSize};
        k.byteMatmul(*p.weight, bytes, task.m0, task.m1, p.out, ldy, task.r0, task.r1, work);
      } else if (usesLevels(*p.weight)) {
        k.leveledMatmul(*p.weight, leveled, task.m0, task.m1, p.out, ldy, task.r0, task.r1, work);
      } else {
        k.matmul(*p.weight, xt, task.m0, task.m1, p.out, ldy, task.r0, task.r1, work);
      }
    });
  };

  // Lays x (tokens x cols, row-major) out in tiles of tokens, so that the products' inner loops run
  // along tokens, and makes the levels of `groupSize` (if any) in the same loop.
  auto layOut = [&](const float* x, int cols, int groupSize) {
    float* xt = transposed.data();
    // Named rather than bound: clang 14 cannot capture a structured binding in a lambda.
    const auto tiling = tileBlocks(cols, groupSize);
    const int blocks = tiling.first;
    const auto& blockAt = tiling.second;
    std::atomic<bool> usable{true};
    threads.parallelFor(blocks, [&](int task, int) {
      const TileBlock block = blockAt(task);
      const int m0 = block.tile * kTokenAlignment, m1 = std::min(tokenCount, m0 + kTokenAlignment);
      for (int kk = block.k0; kk < block.k1; ++kk) {
        float* row = xt + tiledActivationIndex(cols, kk, m0);
        for (int m = m0; m < m1; ++m) row[m - m0] = x[std::size_t(m) * std::size_t(cols) + std::size_t(kk)];
        for (int m = m1; m < m0 + kTokenAlignment; ++m) row[m - m0] = 0.0f;
      }
      if (groupSize && !levelBlock(xt, cols, groupSize, block))
        usable.store(false, std::memory_order_relaxed);
    });
    return madeLevels(cols, groupSize, usable.load());
  };

  // out = W x for each projection, x being several tokens x cols row-major.
  auto project = [&](const std::vector<Projection>& projections, const float* x, int cols) {
    multiplyTiled(projections, transposed.data(), layOut(x, cols, levelsGroup(projections)));
  };

  // A feed-forward block of several tokens: the gate and up products come out as tiled activations,
  // where the gated activation is taken in place, ready for the down product with no reordering.
  auto feedForward = [&](const Layer& layer) {
    float* gateTiled = gate.data();
    float* upTiled = up.data();
    const std::vector<Projection> pair = {{&layer.gate, gateTiled, true}, {&layer.up, upTiled, true}};
    multiplyTiled(pair, transposed.data(), layOut(normed.data(), hidden, levelsGroup(pair)));
    const std::vector<Projection> down = {{&layer.down, update.data()}};
    const int groupSize = levelsGroup(down);
    const auto tiling = tileBlocks(inter, groupSize);
    const int blocks = tiling.first;
    const auto& blockAt = tiling.second;
    std::atomic<bool> usable{true};
    threads.parallelFor(blocks, [&](int task, int) {
      const TileBlock block = blockAt(task);
      const int m0 = block.tile * kTokenAlignment, valid = std::min(kTokenAlignment, tokenCount - m0);
      for (int kk = block.k0; kk < block.k1; ++kk) {
        float* row = gateTiled + tiledActivationIndex(inter, kk, m0);
        k.swiglu(row, upTiled + tiledActivationIndex(inter, kk, m0), valid);
        // The products leave the padding tokens as they were.
        std::fill(row + valid, row + kTokenAlignment, 0.0f);
      }
      if (groupSize && !levelBlock(gateTiled, inter, groupSize, block))
        usable.store(false, std::memory_order_relaxed);
    });
    multiplyTiled(down, gateTiled, madeLevels(inter, groupSize, usable.load()));
  };

  float* h = residual.data();
  perToken([&](int m) {
    k.decodeRow(embedding_, tokens[std::size_t(m)], 0, hidden, h + std::size_t(m) * hidden);
  });

  for (std::size_t layerIndex = 0; layerIndex < layers_.size(); ++layerIndex) {
    const Layer& layer = layers_[layerIndex];
    KVCache& layerCache = cache[layerIndex];

    // The later layers' input norms run with the previous layer's last residual addition.
    if (layerIndex == 0) {
      perToken([&](int m) {
        rmsNorm(h + std::size_t(m) * hidden, layer.inputNorm.data(), hidden, eps,
                normed.data() + std::size_t(m) * hidden);
      });
    }
    // Biases, per-head norms and rotary positions of one token's heads; the new keys and values go to
    // the cache, and each query head attends to the cached positions and the new ones up to its own.
    auto rotate = [&](int m, float* head, const std::vector<float>& norm) {
      if (!norm.empty()) rmsNorm(head, norm.data(), headDim, eps, head);
      const float* cosines = ropeCos.data() + std::size_t(m) * half;
      const float* sines = ropeSin.data() + std::size_t(m) * half;
      for (int i = 0; i < half; ++i) {
        float a = head[i], b = head[i + half];
        head[i] = a * cosines[i] - b * sines[i];
        head[i + half] = a * sines[i] + b * cosines[i];
      }
    };
    auto addBias = [](float* head, const std::vector<float>& bias, int offset, int count) {
      if (bias.empty()) return;
      for (int i = 0; i < count; ++i) head[i] += bias[std::size_t(offset + i)];
    };
    auto finishQueryHead = [&](int m, int head) {
      float* q = queries.data() + std::size_t(m) * qDim + std::size_t(head) * headDim;
      addBias(q, layer.qBias, head * headDim, headDim);
      rotate(m, q, layer.qNorm);
    };
    auto finishKeyHead = [&](int m, int head) {
      float* kk = keys.data() + std::size_t(m) * kvDim + std::size_t(head) * headDim;
      addBias(kk, layer.kBias, head * headDim, headDim);
      rotate(m, kk, layer.kNorm);
      layerCache.storeKey(head, start + m, kk);
    };
    auto finishValueHead = [&](int m, int head) {
      float* v = values.data() + std::size_t(m) * kvDim + std::size_t(head) * headDim;
      addBias(v, layer.vBias, head * headDim, headDim);
      layerCache.storeValue(head, start + m, v);
    };
    // One token's query head against every cached position, its own included.
    auto attendHead = [&](int head, int thread) {
      int kvHead = head / groupFactor;
      float* scores = scratch.data() + std::size_t(thread) * scratchFloats;
      const float* q = queries.data() + std::size_t(head) * headDim;
      float* out = attended.data() + std::size_t(head) * headDim;
      k.attend(q, layerCache.keys(kvHead), layerCache.values(kvHead), start + 1, headDim, attentionScale, out,
               scores);
    };

    if (tokenCount == 1) {
      // One loop computes the key, value and query rows in slices, keys and values first. Whoever
      // completes a head's last slice finishes that head. Then the token attends: with groupedStep,
      // tasks after the slices take one range of positions of one head group each, once the group's
      // heads are finished (their slices were all claimed before these tasks, so are running or
      // done), and whoever ends a group's last range merges its heads' ranges; otherwise a query
      // head, once finished, waits for its key-value head and attends alone. Either way each head's
      // output is prepared for the output projection as it is done (in the second operand slot: the
      // first holds this loop's operand).
      std::vector<Projection> parts = {
          {&layer.k, keys.data()}, {&layer.v, values.data()}, {&layer.q, queries.data()}};
      std::vector<VectorOperand> operands = prepareOperands(parts, normed.data(), hidden);
      const std::vector<RowTask>& tasks =
          slicesFor({kvDim, kvDim, qDim},
                    shortestSlice(std::max({rowBytes(layer.k), rowBytes(layer.v), rowBytes(layer.q)})));
      // Rows computed so far per head (keys, then values, then queries); finished halves (key and
      // value) per key-value head; finished query heads and attended ranges per group.
      std::vector<std::atomic<int>> computed(std::size_t(2 * c.kvHeads + c.attentionHeads));
      std::vector<std::atomic<int>> ready(std::size_t(c.kvHeads));
      std::vector<std::atomic<int>> queriesReady(std::size_t(c.kvHeads)), rangesDone(std::size_t(c.kvHeads));
      std::atomic<bool> failed{false};
      const int firstHead[3] = {0, c.kvHeads, 2 * c.kvHeads};
      InputInProgress outputInput(layer.o, attended.data(), qDim, sums.data() + std::size_t(widest),
                                  pairs.data() + std::size_t(widest), levelsFor(1),
                                  steps.data() + std::size_t(widest));
      auto waitFor = [&](const std::atomic<int>& counter, int value) {
        while (counter.load(std::memory_order_acquire) < value) {
          if (failed.load(std::memory_order_relaxed)) return false;
          std::this_thread::yield();
        }
        return true;
      };
      const std::size_t partStride = std::size_t(c.attentionHeads) * std::size_t(headDim);
      const std::size_t statsStride = std::size_t(c.attentionHeads) * 2;
      auto attendRange = [&](int group, int part, int thread) {
        if (!waitFor(ready[std::size_t(group)], 2) || !waitFor(queriesReady[std::size_t(group)], groupFactor))
          return;
        const int head0 = group * groupFactor;
        const int begin = part * kDecodeRangePositions, end = std::min(total, begin + kDecodeRangePositions);
        k.attendQueriesRange(
            queries.data() + std::size_t(head0) * headDim, qDim, groupFactor, groupFactor,
            layerCache.keys(group), layerCache.values(group), total, headDim, attentionScale, begin, end,
            partSums.data() + std::size_t(part) * partStride + std::size_t(head0) * headDim, qDim,
            partStats.data() + std::size_t(part) * statsStride + std::size_t(head0) * 2,
            scratch.data() + std::size_t(thread) * scratchFloats);
        if (rangesDone[std::size_t(group)].fetch_add(1, std::memory_order_acq_rel) + 1 < stepParts) return;
        for (int head = head0; head < head0 + groupFactor; ++head) {
          mergeAttention(partSums.data() + std::size_t(head) * headDim, partStride,
                         partStats.data() + std::size_t(head) * 2, statsStride, stepParts, headDim,
                         attended.data() + std::size_t(head) * headDim);
        }
        outputInput.wrote(head0 * headDim, (head0 + groupFactor) * headDim);
      };
      const int slices = int(tasks.size());
      threads.parallelFor(slices + c.kvHeads * stepParts, [&](int t, int thread) {
        try {
          if (t >= slices) return attendRange((t - slices) % c.kvHeads, (t - slices) / c.kvHeads, thread);
          const RowTask& task = tasks[std::size_t(t)];
          const Projection& p = parts[std::size_t(task.which)];
          k.matvec(*p.weight, operands[std::size_t(task.which)], p.out + task.r0, task.r0, task.r1);
          const int rows = task.which == 2 ? qDim : kvDim;
          countWritten(computed.data() + firstHead[task.which], headDim, rows, task.r0, task.r1,
                       [&](int head, int, int) {
                         if (task.which < 2) {
                           if (task.which == 0)
                             finishKeyHead(0, head);
                           else
                             finishValueHead(0, head);
                           ready[std::size_t(head)].fetch_add(1, std::memory_order_release);
                           return;
                         }
                         finishQueryHead(0, head);
                         if (groupedStep) {
                           queriesReady[std::size_t(head / groupFactor)].fetch_add(1,
                                                                                   std::memory_order_release);
                           return;
                         }
                         if (!waitFor(ready[std::size_t(head / groupFactor)], 2)) return;
                         attendHead(head, thread);
                         outputInput.wrote(head * headDim, (head + 1) * headDim);
                       });
        } catch (...) {
          failed.store(true);
          throw;
        }
      });
      multiplyVector({{&layer.o, update.data()}}, {outputInput.operand()});
    } else {
      project({{&layer.q, queries.data()}, {&layer.k, keys.data()}, {&layer.v, values.data()}}, normed.data(),
              hidden);
      perToken([&](int m) {
        for (int head = 0; head < c.attentionHeads; ++head) finishQueryHead(m, head);
        for (int head = 0; head < c.kvHeads; ++head) {
          finishKeyHead(m, head);
          finishValueHead(m, head);
        }
      });
      // Causal attention: each query sees the cached positions and the new ones up to its own. Blocks
      // of consecutive queries of one head or group; the blocks that see the most positions go first.
      static_assert(kAttendScratchFloats <= kMatmulScratchFloats);
      const int parts = attentionParts;
      const int blocks = headGroups * queryBlocks;
      auto blockAt = [&](int block, int& firstHead, int& m0, int& m1) {
        firstHead = block % headGroups * stacked;
        m0 = (queryBlocks - 1 - block / headGroups) * blockTokens;
        m1 = std::min(tokenCount, m0 + blockTokens);
      };
      if (parts > 1) {
        // A few queries on a long cache: each task takes one range of positions of a block, and
        // whoever ends a block's last range merges the block's ranges, query by query and head by
        // head, in the same loop.
        const std::size_t partStride = std::size_t(c.attentionHeads) * n * std::size_t(headDim);
        const std::size_t statsStride = std::size_t(c.attentionHeads) * n * 2;
        std::vector<std::atomic<int>> rangesDone(static_cast<std::size_t>(blocks));
        threads.parallelFor(blocks * parts, [&](int task, int thread) {
          const int part = task / blocks, block = task % blocks;
          int firstHead, m0, m1;
          blockAt(block, firstHead, m0, m1);
          const int kvHead = firstHead / groupFactor;
          const int begin = part * partPositions, end = part + 1 == parts ? total : begin + partPositions;
          const std::size_t row = partRow(firstHead, m0);
          k.attendQueriesRange(queries.data() + std::size_t(m0) * qDim + std::size_t(firstHead) * headDim,
                               qDim, (m1 - m0) * stacked, stacked, layerCache.keys(kvHead),
                               layerCache.values(kvHead), start + m0 + 1, headDim, attentionScale, begin, end,
                               partSums.data() + std::size_t(part) * partStride + row * std::size_t(headDim),
                               stacked * headDim,
                               partStats.data() + std::size_t(part) * statsStride + row * 2,
                               scratch.data() + std::size_t(thread) * scratchFloats);
          if (rangesDone[std::size_t(block)].fetch_add(1, std::memory_order_acq_rel) + 1 < parts) return;
          for (int m = m0; m < m1; ++m) {
            for (int head = firstHead; head < firstHead + stacked; ++head) {
              const std::size_t merged = partRow(head, m);
              mergeAttention(partSums.data() + merged * std::size_t(headDim), partStride,
                             partStats.data() + merged * 2, statsStride, parts, headDim,
                             attended.data() + std::size_t(m) * qDim + std::size_t(head) * headDim);
            }
          }
        });
      } else {
        threads.parallelFor(blocks, [&](int task, int thread) {
          int firstHead, m0, m1;
          blockAt(task, firstHead, m0, m1);
          const int kvHead = firstHead / groupFactor;
          const std::size_t offset = std::size_t(m0) * qDim + std::size_t(firstHead) * headDim;
          k.attendQueries(queries.data() + offset, qDim, (m1 - m0) * stacked, stacked,
                          layerCache.keys(kvHead), layerCache.values(kvHead), start + m0 + 1, headDim,
                          attentionScale, attended.data() + offset, qDim,
                          scratch.data() + std::size_t(thread) * scratchFloats);
        });
      }
      project({{&layer.o, update.data()}}, attended.data(), qDim);
    }

    perToken([&](int m) {
      float* row = h + std::size_t(m) * hidden;
      const float* add = update.data() + std::size_t(m) * hidden;
      k.axpy(1.0f, add, row, hidden);
      rmsNorm(row, layer.postNorm.data(), hidden, eps, normed.data() + std::size_t(m) * hidden);
    });
    if (tokenCount == 1) {
      // One token: the gate rows and then the up rows in units, so that each thread's share is one
      // stream (a unit of both would switch between two); whoever completes the second of a unit's
      // two products combines them, and whoever completes a run of the down projection's inputs
      // prepares that run for it (in the third operand slot: the first holds the gate and up
      // products' operand, still in use).
      std::vector<Projection> pair = {{&layer.gate, gate.data()}, {&layer.up, up.data()}};
      std::vector<VectorOperand> operands = prepareOperands(pair, normed.data(), hidden);
      const std::vector<RowTask>& units =
          unitsFor({inter, inter}, std::max(rowBytes(layer.gate), rowBytes(layer.up)));
      const std::size_t half = units.size() / 2;  // unit u of the gate rows has the rows of unit half + u
      std::vector<std::atomic<int>> halvesDone(half);
      InputInProgress downInput(layer.down, gate.data(), inter, sums.data() + 2 * std::size_t(widest),
                                pairs.data() + 2 * std::size_t(widest), levelsFor(2),
                                steps.data() + 2 * std::size_t(widest));
      threads.parallelRanges(int(units.size()), [&](int u, int) {
        const RowTask& unit = units[std::size_t(u)];
        const Projection& p = pair[std::size_t(unit.which)];
        k.matvec(*p.weight, operands[std::size_t(unit.which)], p.out + unit.r0, unit.r0, unit.r1);
        if (halvesDone[std::size_t(u) % half].fetch_add(1, std::memory_order_acq_rel) != 1) return;
        k.swiglu(gate.data() + unit.r0, up.data() + unit.r0, unit.r1 - unit.r0);
        downInput.wrote(unit.r0, unit.r1);
      });
      VectorOperand downOperand = downInput.operand();
      multiplyVector({{&layer.down, update.data()}}, {downOperand});
    } else {
      feedForward(layer);
    }
    const Layer* next = layerIndex + 1 < layers_.size() ? &layers_[layerIndex + 1] : nullptr;
    perToken([&](int m) {
      float* row = h + std::size_t(m) * hidden;
      const float* add = update.data() + std::size_t(m) * hidden;
      k.axpy(1.0f, add, row, hidden);
      if (next) rmsNorm(row, next->inputNorm.data(), hidden, eps, normed.data() + std::size_t(m) * hidden);
    });
  }
  for (auto& layerCache : cache) layerCache.commit(tokenCount);

  if (!logits) return;
  // Only the last position's scores are needed for the next token.
  const float* last = h + std::size_t(tokenCount - 1) * hidden;
  std::vector<float> finalHidden(static_cast<std::size_t>(hidden));
  rmsNorm(last, finalNorm_.data(), hidden, eps, finalHidden.data());
  logits->assign(std::size_t(c.vocabularySize), 0.0f);
  VectorOperand operand;
  operand.x = finalHidden.data();
  if (head_.quantized()) {
    operand = prepareVector(finalHidden.data(), hidden, head_.groupSize, sums.data(), pairs.data(),
                            levelsFor(0), steps.data());
  }
  const std::vector<RowTask>& units = unitsFor({head_.rows}, rowBytes(head_));
  threads.parallelRanges(int(units.size()), [&](int u, int) {
    const RowTask& unit = units[std::size_t(u)];
    k.matvec(head_, operand, logits->data() + unit.r0, unit.r0, unit.r1);
  });
}

}  // namespace brisel::runtime
