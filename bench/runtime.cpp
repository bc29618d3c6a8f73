// Throughput of the on-device runtime on random-weight models at the real shapes of the full
// (4B, qwen3) and lite (1.5B, qwen2) models, 4-bit groups of 64, per kernel set and thread count:
//   decode tokens/s beside the decode bound (read bandwidth measured here / weight bytes per token),
//   the rate at which the one-token products alone stream the layers' weights, beside the read, and
//   decode on 2,000 cached positions (a reply late in a chat) beside decode;
//   prefill tokens/s of a 512- and a 2048-token prompt, the 2048 one as arithmetic beside the float
//   multiply-add peak and beside the int8 bound (the byte dot products' peak measured here, where
//   the processor has them, over the prompt's multiply-adds a token);
//   short inputs on a long cache (48 new tokens on 2,000 cached, 16 on 8,000), tokens/s beside the
//   2048-token prefill rate, logits of the last token included, and the same 48 on an empty cache,
//   which parts the products of a short input from its attention over the cache.
// Every measurement is repeated in interleaved rounds (each round runs every kernel set and thread
// count once), so a neighbour's burst of work lands on one sample of each row rather than on one
// row. The weights are read as the model file lays them out, as the app reads them, or in the
// runtime's own layout of rows from its copy in the model folder's cache (`--layouts rows`, or
// `rows,files` side by side, each from a model loaded that way). The host's steal (the share of busy
// processor time it took back) is read around each sample; samples above --steal percent are left
// out and the row shows how many were kept, and a row of medians over what is left, with min-max. The model file is loaded as after a restart (its
// pages dropped from the page cache first, so that the runtime maps it in 2 MiB pages where the
// kernel can) and read through before each kernel set's samples, so that none of them waits for
// the disk. The read bandwidth is measured on 2 MiB pages too.
//
//   bench_runtime [--models full,lite] [--threads 8,16,24] [--kernels avx512bf16,amx] [--layouts rows,files]
//                 [--repeats 5] [--steal 0.5] [--keep DIR] [--decode-only 1] [--prefill-only 1]

#include "RandomModel.h"
#include "model/runtime/BufferCache.h"
#include "model/runtime/Kernels.h"
#include "model/runtime/LanguageModel.h"
#include "model/runtime/RowStreams.h"
#include "model/runtime/SafeTensors.h"
#include "model/runtime/Sampler.h"
#include "model/runtime/ThreadPool.h"

#include <nlohmann/json.hpp>

// GCC 12's AVX-512 headers trip its uninitialised-value warning on purpose-undefined registers.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>
#include <cmath>
#include <numeric>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace brisel::runtime;
namespace fs = std::filesystem;
using brisel::bench::Clock;

namespace {

using brisel::bench::fullShape;
using brisel::bench::liteShape;
using brisel::bench::sized;
using brisel::bench::seconds;
using brisel::bench::stats;
using Shape = brisel::bench::ModelShape;

// Read bandwidth of `pool`'s threads streaming a buffer far larger than the caches, GB/s. The
// buffer is a runtime Buffer, in 2 MiB pages like the weights' mapping: the bound is the best plain
// read of the machine on pages of the size the weights are mapped in.
double readBandwidth(ThreadPool& pool, const Buffer& buffer) {
  constexpr std::size_t kChunk = std::size_t(1) << 18;  // 1 MiB of floats
  const KernelSet& k = kernels();
  std::size_t chunks = buffer.size() / kChunk;
  std::vector<float> sink(std::size_t(pool.threadCount()) * 16);
  double best = 0;
  for (int round = 0; round < 5; ++round) {
    auto start = Clock::now();
    pool.parallelFor(int(chunks), [&](int c, int thread) {
      const float* p = buffer.data() + std::size_t(c) * kChunk;
      sink[std::size_t(thread) * 16] += k.dot(p, p, int(kChunk));
    });
    best = std::max(best, double(chunks * kChunk * sizeof(float)) / seconds(start) / 1e9);
  }
  return best;
}

// The one-token products of every layer's matrices of a model folder with a fixed input, all in one
// loop with nothing between them, in units of 32 rows taken as decode's loops take theirs (each
// thread a share of its own, front to back; ThreadPool::parallelRanges): how fast the product kernel
// streams the weights. Beside the plain read it shows what decode loses in the kernel, and beside
// decode what it loses around the products.
class LayerProducts {
 public:
  // The matrices as the model file lays them out, or as its copy in rows does.
  LayerProducts(const fs::path& folder, WeightLayout layout) : files_(folder) {
    if (layout == WeightLayout::rowStreams) copy_ = std::make_unique<SafeTensorsFile>(folder / kModelCacheFolder / kRowStreamsFile);
    for (int layer = 0;; ++layer) {
      const std::string prefix = "model.layers." + std::to_string(layer) + ".";
      if (!files_.find(prefix + "mlp.down_proj.weight")) break;
      for (const char* name : {"self_attn.q_proj", "self_attn.k_proj", "self_attn.v_proj", "self_attn.o_proj",
                               "mlp.gate_proj", "mlp.up_proj", "mlp.down_proj"}) {
        WeightMatrix w = matrix(prefix + name);
        if (copy_) w = rowStreamMatrix(w, copy_->tensors().at(prefix + name + ".rows").data);
        matrices_.push_back(w);
      }
    }
    for (int i = 0; i < int(matrices_.size()); ++i) {
      const WeightMatrix& w = matrices_[std::size_t(i)];
      bytes_ += double(w.byteCount());
      for (int r = 0; r < w.rows; r += 32) slices_.push_back({i, r, std::min(w.rows, r + 32)});
      auto [input, added] = inputs_.try_emplace({w.cols, w.groupSize});
      if (!added) continue;
      const std::size_t n = std::size_t(w.cols);
      input->second.x.resize(n);
      for (std::size_t k = 0; k < n; ++k)
        input->second.x[k] = 0.01f * float(int(k * 2654435761u % 201) - 100);
      input->second.sums.resize(n);
      input->second.pairs.resize(n);
      input->second.steps.resize(n);
      input->second.levels.resize(2 * n);
      input->second.operand =
          prepareVector(input->second.x.data(), w.cols, w.groupSize, input->second.sums.data(),
                        input->second.pairs.data(), input->second.levels.data(), input->second.steps.data());
    }
  }

  // GB/s of the products on `pool`'s threads.
  double bandwidth(ThreadPool& pool) const {
    const KernelSet& k = kernels();
    std::vector<float> sink(std::size_t(pool.threadCount()) * 16);
    auto start = Clock::now();
    pool.parallelRanges(int(slices_.size()), [&](int t, int thread) {
      const Slice& slice = slices_[std::size_t(t)];
      const WeightMatrix& w = matrices_[std::size_t(slice.matrix)];
      float out[32];
      k.matvec(w, inputs_.at({w.cols, w.groupSize}).operand, out, slice.r0, slice.r1);
      sink[std::size_t(thread) * 16] += out[0];
    });
    return bytes_ / seconds(start) / 1e9;
  }

 private:
  struct Slice {
    int matrix, r0, r1;
  };
  struct Input {
    std::vector<float> x, sums, pairs, steps;
    std::vector<std::int8_t> levels;
    VectorOperand operand;
  };

  WeightMatrix matrix(const std::string& prefix) const {
    const TensorView* codes = files_.find(prefix + ".weight");
    const TensorView* scales = files_.find(prefix + ".scales");
    const TensorView* biases = files_.find(prefix + ".biases");
    if (!codes || !scales || !biases || codes->shape.size() != 2 || scales->shape.size() != 2)
      throw std::runtime_error("not a 4-bit matrix: " + prefix);
    WeightMatrix w;
    w.rows = int(codes->shape[0]);
    w.cols = int(codes->shape[1] * 8);
    w.bits = 4;
    w.groupSize = w.cols / int(scales->shape[1]);
    w.packed = codes->data;
    w.scales = scales->data;
    w.scaleType = scales->dtype;
    w.biases = biases->data;
    w.biasType = biases->dtype;
    return w;
  }

  WeightFiles files_;
  std::unique_ptr<SafeTensorsFile> copy_;
  std::vector<WeightMatrix> matrices_;
  std::vector<Slice> slices_;
  std::map<std::pair<int, int>, Input> inputs_;
  double bytes_ = 0;
};

// Independent AVX-512 fused multiply-adds in 12 registers: the core's arithmetic peak.
__attribute__((target("avx512f"))) float fmaLoop512(int iterations) {
  __m512 a = _mm512_set1_ps(0.999f), b = _mm512_set1_ps(0.001f);
  __m512 c0 = _mm512_set1_ps(0.f), c1 = _mm512_set1_ps(1.f), c2 = _mm512_set1_ps(2.f),
         c3 = _mm512_set1_ps(3.f);
  __m512 c4 = _mm512_set1_ps(4.f), c5 = _mm512_set1_ps(5.f), c6 = _mm512_set1_ps(6.f),
         c7 = _mm512_set1_ps(7.f);
  __m512 c8 = _mm512_set1_ps(8.f), c9 = _mm512_set1_ps(9.f), c10 = _mm512_set1_ps(10.f),
         c11 = _mm512_set1_ps(11.f);
  for (int it = 0; it < iterations; ++it) {
    c0 = _mm512_fmadd_ps(c0, a, b);
    c1 = _mm512_fmadd_ps(c1, a, b);
    c2 = _mm512_fmadd_ps(c2, a, b);
    c3 = _mm512_fmadd_ps(c3, a, b);
    c4 = _mm512_fmadd_ps(c4, a, b);
    c5 = _mm512_fmadd_ps(c5, a, b);
    c6 = _mm512_fmadd_ps(c6, a, b);
    c7 = _mm512_fmadd_ps(c7, a, b);
    c8 = _mm512_fmadd_ps(c8, a, b);
    c9 = _mm512_fmadd_ps(c9, a, b);
    c10 = _mm512_fmadd_ps(c10, a, b);
    c11 = _mm512_fmadd_ps(c11, a, b);
  }
  __m512 total = _mm512_add_ps(_mm512_add_ps(_mm512_add_ps(c0, c1), _mm512_add_ps(c2, c3)),
                               _mm512_add_ps(_mm512_add_ps(c4, c5), _mm512_add_ps(c6, c7)));
  total = _mm512_add_ps(total, _mm512_add_ps(_mm512_add_ps(c8, c9), _mm512_add_ps(c10, c11)));
  return _mm512_reduce_add_ps(total);
}

// The same in AVX2 registers, for a processor without AVX-512.
__attribute__((target("avx2,fma"))) float fmaLoop256(int iterations) {
  const __m256 a = _mm256_set1_ps(0.999f), b = _mm256_set1_ps(0.001f);
  __m256 c[12];
  for (int i = 0; i < 12; ++i) c[i] = _mm256_set1_ps(float(i));
  for (int it = 0; it < iterations; ++it) {
#pragma GCC unroll 12
    for (int i = 0; i < 12; ++i) c[i] = _mm256_fmadd_ps(c[i], a, b);
  }
  __m256 total = c[0];
  for (int i = 1; i < 12; ++i) total = _mm256_add_ps(total, c[i]);
  alignas(32) float lanes[8];
  _mm256_store_ps(lanes, total);
  return std::accumulate(lanes, lanes + 8, 0.0f);
}

// Lanes of the widest fused multiply-add this processor has: 16 with AVX-512, 8 with AVX2 and FMA,
// 0 without (no peak is measured then).
int fmaLanes() { return isaSupported(Isa::avx512) ? 16 : isaSupported(Isa::avx2) ? 8 : 0; }

// Peak single-precision GFLOP/s of `pool`'s threads.
double fmaPeak(ThreadPool& pool) {
  constexpr int kIterations = 2000000;
  const int lanes = fmaLanes();
  std::vector<float> sink(std::size_t(pool.threadCount()) * 16);
  double best = 0;
  for (int round = 0; round < 3; ++round) {
    auto start = Clock::now();
    pool.parallelFor(pool.threadCount(), [&](int, int thread) {
      sink[std::size_t(thread) * 16] = lanes == 16 ? fmaLoop512(kIterations) : fmaLoop256(kIterations);
    });
    double flops = double(pool.threadCount()) * kIterations * 12 * lanes * 2;
    best = std::max(best, flops / seconds(start) / 1e9);
  }
  return best;
}

// Processor time stolen by the host and busy processor time (stolen included) so far, in clock
// ticks (from /proc/stat; zeros where it is not available).
std::pair<double, double> stealTicks() {
  std::ifstream stat("/proc/stat");
  std::string label;
  stat >> label;
  if (label != "cpu") return {0, 0};
  double steal = 0, busy = 0, value = 0;
  for (int field = 0; field < 8 && stat >> value;
       ++field) {  // user nice system idle iowait irq softirq steal
    if (field != 3 && field != 4) busy += value;
    if (field == 7) steal = value;
  }
  return {steal, busy};
}

std::vector<int> parseList(const std::string& text) {
  std::vector<int> out;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ',')) out.push_back(std::stoi(item));
  return out;
}

std::vector<std::int32_t> promptTokens(int count, int vocab) {
  std::vector<std::int32_t> tokens;
  for (int i = 0; i < count; ++i) tokens.push_back(std::int32_t((i * 7919 + 13) % vocab));
  return tokens;
}

// acc += the byte products of a and b, in its own register: GCC 12's intrinsic copies the
// accumulator before each product, which halves the rate of a loop of nothing else.
__attribute__((target("avx512f,avx512vnni"))) inline __m512i dotBytes(__m512i acc, __m512i a, __m512i b) {
  asm("vpdpbusd %2, %1, %0" : "+v"(acc) : "v"(a), "v"(b));
  return acc;
}

// Independent AVX-512 byte dot products (vpdpbusd) in 16 registers: 64 multiply-adds apiece, as many
// in flight as the core issues.
constexpr int kVnniChains = 16;
__attribute__((target("avx512f,avx512vnni"))) int vnniLoop(int iterations) {
  __m512i a = _mm512_set1_epi8(3), b = _mm512_set1_epi8(-2);
  __m512i c[kVnniChains];
  for (int i = 0; i < kVnniChains; ++i) c[i] = _mm512_set1_epi32(i);
  for (int it = 0; it < iterations; ++it) {
#pragma GCC unroll 16
    for (int i = 0; i < kVnniChains; ++i) c[i] = dotBytes(c[i], a, b);
  }
  __m512i total = c[0];
  for (int i = 1; i < kVnniChains; ++i) total = _mm512_add_epi32(total, c[i]);
  return _mm512_reduce_add_epi32(total);
}

// Peak byte multiply-adds of `pool`'s threads, G a second: the int8 bound of the products.
double vnniPeak(ThreadPool& pool) {
  constexpr int kIterations = 2000000;
  std::vector<int> sink(std::size_t(pool.threadCount()) * 16);
  double best = 0;
  for (int round = 0; round < 3; ++round) {
    auto start = Clock::now();
    pool.parallelFor(pool.threadCount(),
                     [&](int, int thread) { sink[std::size_t(thread) * 16] = vnniLoop(kIterations); });
    double macs = double(pool.threadCount()) * kIterations * kVnniChains * 64;
    best = std::max(best, macs / seconds(start) / 1e9);
  }
  return best;
}

std::vector<std::string> parseNames(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ',')) out.push_back(item);
  return out;
}

// One sample: a value and the host's steal while it was taken.
struct Sample {
  double value, steal;
};

// Runs `measure` and reads the steal around it.
template <class Measure>
Sample sampled(Measure&& measure) {
  const auto before = stealTicks();
  const double value = measure();
  const auto after = stealTicks();
  const double ticks = after.second - before.second;
  return {value, ticks > 0 ? 100.0 * (after.first - before.first) / ticks : 0.0};
}

// The median with min-max of the samples at or below `limit` percent steal, and how many those
// are; all samples, with a count of 0, when none is.
struct Row {
  brisel::bench::Stats stats;
  int kept, total;
  double steal;  // largest steal among the kept samples
};
Row summarise(const std::vector<Sample>& samples, double limit) {
  std::vector<double> kept, all;
  double steal = 0, allSteal = 0;
  for (const auto& s : samples) {
    all.push_back(s.value);
    allSteal = std::max(allSteal, s.steal);
    if (s.steal <= limit) {
      kept.push_back(s.value);
      steal = std::max(steal, s.steal);
    }
  }
  if (all.empty()) return {{0, 0, 0}, 0, 0, 0};
  // No sample free of steal: the row shows them all, marked by a kept count of 0.
  if (kept.empty()) return {stats(all), 0, int(samples.size()), allSteal};
  return {stats(kept), int(kept.size()), int(samples.size()), steal};
}

// Touches every page of a file through a mapping that asks for 2 MiB pages, as the runtime's own
// does, so that its pages are in the page cache when a measurement starts (some hosts page out file
// pages that have been idle for a few seconds, and a sample would then time the disk) and any page
// brought back comes in the size the runtime's loads get from a cold file.
void warmFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  const off_t size = ::lseek(fd, 0, SEEK_END);
  void* mapping = size > 0 ? ::mmap(nullptr, std::size_t(size), PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
  ::close(fd);
  if (mapping == MAP_FAILED) return;
  ::madvise(mapping, std::size_t(size), MADV_HUGEPAGE);
  const auto* bytes = static_cast<const volatile unsigned char*>(mapping);
  unsigned sum = 0;
  for (off_t i = 0; i < size; i += 4096) sum += bytes[i];
  ::munmap(mapping, std::size_t(size));
  asm volatile("" : : "r"(sum));
}

// Drops a file's pages from the page cache, so that the next load reads it from disk as after a
// restart: pages left by the writer stay in the sizes it wrote them in.
void evictFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

// A cache of `positions` positions with small varied keys and values, made without running the
// model (a long prompt would take most of the benchmark's time); the attention's work depends on
// the count, not the contents.
std::vector<KVCache> syntheticCache(const LanguageModel& model, int positions, int room) {
  auto cache = model.newCache();
  for (auto& layer : cache) {
    layer.reserve(positions + room);
    std::vector<float> key(std::size_t(layer.headDim())), value(key.size());
    for (int head = 0; head < layer.kvHeads(); ++head) {
      for (int j = 0; j < positions; ++j) {
        for (std::size_t d = 0; d < key.size(); ++d) {
          const std::size_t i = std::size_t(j) * key.size() + d;
          key[d] = 0.01f * float(int(i * 2654435761u % 201) - 100);
          value[d] = 0.01f * float(int(i * 40503u % 201) - 100);
        }
        layer.storeKey(head, j, key.data());
        layer.storeValue(head, j, value.data());
      }
    }
    layer.commit(positions);
  }
  return cache;
}

}  // namespace

int main(int argc, char** argv) {
  // A smoke run: the small shapes, two threads, one round.
  std::vector<int> threadCounts = sized<std::vector<int>>({8, 16, 24}, {2});
  std::vector<std::string> models = {"full", "lite"};
  std::vector<std::string> kernelNames;
  std::vector<std::string> layoutNames = {"files"};
  int repeats = sized(5, 1);
  double stealLimit = 0.5;
  bool decodeOnly = false;
  bool prefillOnly = false;
  std::string keep;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--threads")
      threadCounts = parseList(value);
    else if (flag == "--repeats")
      repeats = std::max(1, std::stoi(value));
    else if (flag == "--steal")
      stealLimit = std::stod(value);
    else if (flag == "--keep")
      keep = value;
    else if (flag == "--decode-only")
      decodeOnly = value == "1";
    else if (flag == "--prefill-only")
      prefillOnly = value == "1";
    else if (flag == "--models")
      models = parseNames(value);
    else if (flag == "--kernels")
      kernelNames = parseNames(value);
    else if (flag == "--layouts")
      layoutNames = parseNames(value);
  }
  // The sets to compare: those named, else the one in use (cpuid's best, or BRISEL_RUNTIME_KERNELS).
  std::vector<Isa> isas;
  for (const auto& name : kernelNames) {
    auto isa = brisel::runtime::detail::requestedIsa(name.c_str());
    if (isa && isaSupported(*isa))
      isas.push_back(*isa);
    else
      std::printf("kernels %s: not on this processor, left out\n", name.c_str());
  }
  if (isas.empty()) isas.push_back(kernels().isa);
  std::vector<WeightLayout> layouts;
  for (const auto& name : layoutNames) {
    if (name == "rows" || name == "files")
      layouts.push_back(name == "rows" ? WeightLayout::rowStreams : WeightLayout::files);
    else
      std::printf("layout %s: not a layout (rows or files), left out\n", name.c_str());
  }
  if (layouts.empty()) layouts.push_back(WeightLayout::files);
  // Every kernel set with every layout, side by side in each round.
  struct Setup {
    Isa isa;
    WeightLayout layout;
    bool operator<(const Setup& other) const { return std::pair{isa, layout} < std::pair{other.isa, other.layout}; }
  };
  std::vector<Setup> setups;
  for (Isa isa : isas)
    for (WeightLayout layout : layouts) setups.push_back({isa, layout});
  auto label = [&](const Setup& setup) {
    return std::string(isaName(setup.isa)) + (layouts.size() > 1 ? setup.layout == WeightLayout::files ? " files" : " rows" : "");
  };
  const bool hasVnni = isaSupported(Isa::avx512vnni);
  std::printf("hardware threads: %u; kernel sets on this processor:", std::thread::hardware_concurrency());
  for (Isa isa : supportedIsas()) std::printf(" %s", std::string(isaName(isa)).c_str());
  std::printf("\n%d interleaved rounds; samples with more than %.1f%% steal are left out\n", repeats,
              stealLimit);
  fs::path root = keep.empty()
                      ? fs::temp_directory_path() / ("brisel-bench-runtime-" + std::to_string(::getpid()))
                      : fs::path(keep);
  Buffer bandwidthBuffer(std::size_t(1) << sized(28, 24));  // 1 GiB (64 MiB in a smoke run)
  std::fill(bandwidthBuffer.data(), bandwidthBuffer.data() + bandwidthBuffer.size(), 1.0f);

  for (const auto& which : models) {
    const Shape& shape = which == "lite" ? liteShape() : fullShape();
    fs::path folder = root / which;
    if (!fs::exists(folder / "model.safetensors")) {
      auto start = Clock::now();
      brisel::bench::writeRandomModel(shape, folder);
      std::printf("\nwrote %s in %.1f s\n", shape.name.c_str(), seconds(start));
    }
    // The model is loaded on a pool of its own (once per layout) and each sample lends it a pool of
    // the row's size.
    ThreadPool loading(1);
    std::map<WeightLayout, std::unique_ptr<LanguageModel>> loaded;
    std::map<WeightLayout, std::unique_ptr<LayerProducts>> layerProducts;
    auto weightsOf = [&](WeightLayout layout) {
      return layout == WeightLayout::files ? folder / "model.safetensors" : folder / kModelCacheFolder / kRowStreamsFile;
    };
    for (WeightLayout layout : layouts) {
      // Made once (and kept with --keep) before it is dropped from the page cache like the file.
      if (layout == WeightLayout::rowStreams) LanguageModel::load(folder, loading, layout);
      evictFile(weightsOf(layout));
      loaded[layout] = LanguageModel::load(folder, loading, layout);
      if (loaded[layout]->weightLayout() != layout) std::printf("layout rows: no copy could be made, reading the file\n");
      layerProducts[layout] = std::make_unique<LayerProducts>(folder, loaded[layout]->weightLayout());
    }
    evictFile(folder / "model.safetensors");
    LanguageModel* model = loaded.begin()->second.get();
    const double weightGB = double(model->weightBytesPerToken()) / 1e9;
    const auto& c = model->configuration();
    // Matrix parameters touched per prompt token (the head only for the last one), and the
    // attention's multiply-adds of a 2048-token prompt per token.
    const double perLayer =
        double(c.hiddenSize) * (2.0 * c.attentionHeads * c.headDim + 2.0 * c.kvHeads * c.headDim) +
        3.0 * double(c.hiddenSize) * c.intermediateSize;
    const double attention =
        2.0 * 2.0 * c.layerCount * c.attentionHeads * c.headDim * (2048.0 * 2049.0 / 2.0) / 2048.0;
    const double flopsPerToken = 2.0 * perLayer * c.layerCount + attention;
    std::printf("\n%s: %.3f GB of weights read per decoded token\n", shape.name.c_str(), weightGB);

    struct Samples {
      std::vector<Sample> bandwidth, products, fma, vnni, decode, decode2000, prefill512, prefill2048, chunk0,
          chunk2000, chunk8000;
    };
    std::map<std::pair<Setup, int>, Samples> all;
    const auto prompt = promptTokens(2048, c.vocabularySize);
    GenerateParameters greedy;
    greedy.temperature = 0;
    // A first round of decoding alone warms the page cache and the pools' buffers; it is not kept.
    for (int round = 0; round <= repeats; ++round) {
      for (int threads : threadCounts) {
        ThreadPool pool(threads);
        for (const Setup& setup : setups) {
          useKernels(setup.isa);
          model = loaded.at(setup.layout).get();
          const LayerProducts& products = *layerProducts.at(setup.layout);
          model->setThreadPool(pool);
          warmFile(weightsOf(model->weightLayout()));
          Samples& s = all[{setup, threads}];
          const bool keepIt = round > 0;
          auto add = [&](std::vector<Sample>& into, Sample sample) {
            if (keepIt) into.push_back(sample);
          };
          if (keepIt) {
            add(s.bandwidth, sampled([&] { return readBandwidth(pool, bandwidthBuffer); }));
            if (!prefillOnly) add(s.products, sampled([&] { return products.bandwidth(pool); }));
            if (fmaLanes() > 0) add(s.fma, sampled([&] { return fmaPeak(pool); }));
            if (hasVnni) add(s.vnni, sampled([&] { return vnniPeak(pool); }));
          }
          if (!prefillOnly || !keepIt) {
            // Decode: 24 tokens after a short prompt, greedy.
            auto cache = model->newCache();
            std::vector<float> logits;
            model->forward(promptTokens(16, c.vocabularySize), cache, &logits);
            add(s.decode, sampled([&] {
                  Sampler sampler(greedy);
                  auto start = Clock::now();
                  const int steps = 24;
                  for (int i = 0; i < steps; ++i) {
                    std::int32_t token[1] = {sampler.sample(logits)};
                    model->forward(token, cache, &logits);
                  }
                  return steps / seconds(start);
                }));
            // The same steps on 2,000 cached positions.
            auto longCache = syntheticCache(*model, 2000, 24);
            add(s.decode2000, sampled([&] {
                  auto start = Clock::now();
                  const int steps = 24;
                  for (int i = 0; i < steps; ++i) {
                    std::int32_t token[1] = {prompt[std::size_t(i)]};
                    model->forward(token, longCache, &logits);
                  }
                  return steps / seconds(start);
                }));
          }
          if (decodeOnly) continue;
          std::vector<float> logits;
          if (!keepIt) {
            // An untimed prompt first, as the peers' benches warm up: the first one's work areas and
            // cache come to the process fresh.
            auto cache = model->newCache();
            model->forward(prompt, cache, &logits);
            continue;
          }
          add(s.prefill512, sampled([&] {
                auto cache = model->newCache();
                auto start = Clock::now();
                model->forward(std::span<const std::int32_t>(prompt).first(512), cache, &logits);
                return 512 / seconds(start);
              }));
          auto cache = model->newCache();
          add(s.prefill2048, sampled([&] {
                auto start = Clock::now();
                model->forward(prompt, cache, &logits);
                return 2048 / seconds(start);
              }));
          // The same 48 tokens on an empty cache: the products of a short input without the
          // attention over a long cache.
          add(s.chunk0, sampled([&] {
                auto fresh = model->newCache();
                auto start = Clock::now();
                model->forward(std::span<const std::int32_t>(prompt).subspan(2000), fresh, &logits);
                return 48 / seconds(start);
              }));
          // A second turn: the last 48 tokens again on the first 2,000.
          trimPromptCache(cache, cache[0].offset() - 2000);
          add(s.chunk2000, sampled([&] {
                auto start = Clock::now();
                model->forward(std::span<const std::int32_t>(prompt).subspan(2000), cache, &logits);
                return 48 / seconds(start);
              }));
          auto longCache = syntheticCache(*model, 8000, 16);
          // One untimed call first, as the peers' benches warm up: the first call on a cache just
          // written runs 10-30 % slower than the ones after it.
          model->forward(std::span<const std::int32_t>(prompt).first(16), longCache, &logits);
          trimPromptCache(longCache, 16);
          add(s.chunk8000, sampled([&] {
                auto start = Clock::now();
                model->forward(std::span<const std::int32_t>(prompt).first(16), longCache, &logits);
                return 16 / seconds(start);
              }));
        }
        for (auto& entry : loaded) entry.second->setThreadPool(loading);
      }
    }

    auto cell = [](const Row& row, const char* format) {
      char text[64];
      std::snprintf(text, sizeof text, format, row.stats.median, row.stats.low, row.stats.high);
      return std::string(text);
    };
    auto kept = [](const Row& row) { return std::to_string(row.kept) + "/" + std::to_string(row.total); };
    if (!prefillOnly) {
      std::printf(
          "\ndecode (products alone: every layer's one-token products in one loop, GB/s and share of "
          "the read)\n%7s | %-16s | %9s | %17s | %13s | %6s | %14s | %5s | %19s | %5s | %5s | %5s\n",
          "threads", "kernels", "read GB/s", "decode tok/s", "decode bound", "share", "products alone",
          "share", "on 2,000 cached", "share", "kept", "steal");
      for (int threads : threadCounts) {
        for (const Setup& setup : setups) {
          const Samples& s = all[{setup, threads}];
          const Row bandwidth = summarise(s.bandwidth, stealLimit), decode = summarise(s.decode, stealLimit),
                    late = summarise(s.decode2000, stealLimit), alone = summarise(s.products, stealLimit);
          const double bound = bandwidth.stats.median / weightGB;
          std::printf(
              "%7d | %-16s | %9.1f | %s | %8.2f tok/s | %5.0f%% | %9.1f GB/s | %4.0f%% | %s | %4.0f%% | %5s "
              "| "
              "%4.1f%%\n",
              threads, label(setup).c_str(), bandwidth.stats.median,
              cell(decode, "%5.2f (%5.2f-%5.2f)").c_str(), bound, 100.0 * decode.stats.median / bound,
              alone.stats.median, 100.0 * alone.stats.median / bandwidth.stats.median,
              cell(late, "%5.2f (%5.2f-%5.2f)").c_str(), 100.0 * late.stats.median / decode.stats.median,
              kept(decode).c_str(), std::max(decode.steal, late.steal));
        }
      }
    }
    if (!decodeOnly) {
      std::printf(
          "\nprefill (GFLOP/s of the 2048-token prompt beside the float multiply-add peak; the int8 bound: "
          "the byte dot products' peak, G multiply-adds a second, over the prompt's %.2f G a token)\n",
          flopsPerToken / 2e9);
      std::printf("%7s | %-16s | %19s | %19s | %8s | %9s | %5s | %9s | %16s | %5s | %5s | %5s\n", "threads",
                  "kernels", "prefill 512 tok/s", "prefill 2048 tok/s", "GFLOP/s", "FMA peak", "share",
                  "int8 GMAC", "int8 bound tok/s", "share", "kept", "steal");
      for (int threads : threadCounts) {
        for (const Setup& setup : setups) {
          const Samples& s = all[{setup, threads}];
          const Row p512 = summarise(s.prefill512, stealLimit), p2048 = summarise(s.prefill2048, stealLimit);
          const double gflops = p2048.stats.median * flopsPerToken / 1e9;
          std::string fmaText = "-", fmaShare = "-", vnniText = "-", boundText = "-", vnniShare = "-";
          if (fmaLanes() > 0) {
            const Row fma = summarise(s.fma, stealLimit);
            char text[32];
            std::snprintf(text, sizeof text, "%.0f", fma.stats.median);
            fmaText = text;
            std::snprintf(text, sizeof text, "%.0f%%", 100.0 * gflops / fma.stats.median);
            fmaShare = text;
          }
          if (hasVnni) {
            const Row vnni = summarise(s.vnni, stealLimit);
            const double bound = vnni.stats.median * 2e9 / flopsPerToken;
            char text[32];
            std::snprintf(text, sizeof text, "%.0f", vnni.stats.median);
            vnniText = text;
            std::snprintf(text, sizeof text, "%.0f", bound);
            boundText = text;
            std::snprintf(text, sizeof text, "%.0f%%", 100.0 * p2048.stats.median / bound);
            vnniShare = text;
          }
          std::printf("%7d | %-16s | %s | %s | %8.0f | %9s | %5s | %9s | %16s | %5s | %5s | %4.1f%%\n",
                      threads, label(setup).c_str(), cell(p512, "%5.0f (%5.0f-%5.0f)").c_str(),
                      cell(p2048, "%5.0f (%5.0f-%5.0f)").c_str(), gflops, fmaText.c_str(), fmaShare.c_str(),
                      vnniText.c_str(), boundText.c_str(), vnniShare.c_str(), kept(p2048).c_str(),
                      std::max(p512.steal, p2048.steal));
        }
      }
      std::printf("\nshort inputs on a long cache (tok/s, and share of the 2048-token prefill rate)\n");
      std::printf("%7s | %-16s | %12s | %19s | %5s | %19s | %5s | %19s | %5s | %5s | %5s\n", "threads",
                  "kernels", "prefill 2048", "48, none cached", "share", "48 on 2,000 cached", "share",
                  "16 on 8,000 cached", "share", "kept", "steal");
      for (int threads : threadCounts) {
        for (const Setup& setup : setups) {
          const Samples& s = all[{setup, threads}];
          const Row p2048 = summarise(s.prefill2048, stealLimit), none = summarise(s.chunk0, stealLimit),
                    near = summarise(s.chunk2000, stealLimit), far = summarise(s.chunk8000, stealLimit);
          std::printf(
              "%7d | %-16s | %12.0f | %s | %4.0f%% | %s | %4.0f%% | %s | %4.0f%% | %5s | %4.1f%%\n", threads,
              label(setup).c_str(), p2048.stats.median,
              cell(none, "%5.0f (%5.0f-%5.0f)").c_str(), 100.0 * none.stats.median / p2048.stats.median,
              cell(near, "%5.0f (%5.0f-%5.0f)").c_str(), 100.0 * near.stats.median / p2048.stats.median,
              cell(far, "%5.0f (%5.0f-%5.0f)").c_str(), 100.0 * far.stats.median / p2048.stats.median,
              kept(near).c_str(), std::max({none.steal, near.steal, far.steal}));
        }
      }
    }
    std::fflush(stdout);
  }
  buffer_cache::clear();
  if (keep.empty()) fs::remove_all(root);
  return 0;
}
