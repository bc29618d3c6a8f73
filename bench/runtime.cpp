// Throughput of the on-device runtime on random-weight models at the real shapes of the full
// (4B, qwen3) and lite (1.5B, qwen2) models, 4-bit groups of 64:
//   decode tokens/s beside the decode bound (read bandwidth measured here / weight bytes per token),
//   prefill tokens/s for a 2048-token prompt beside the arithmetic peak measured here,
//   time to first token with 2000 of 2048 prompt tokens already cached,
// at several thread counts, median with min-max of the repeats. On a virtual machine the last column
// gives the share of the processors' busy time that the host took back (steal) during the row: a row
// with steal measures the neighbours as much as the runtime.
//
//   bench_runtime [--models full,lite] [--threads 8,16,24,32] [--repeats 3] [--keep DIR] [--decode-only 1]
//                 [--prefill-only 1]

#include "RandomModel.h"
#include "model/runtime/BufferCache.h"
#include "model/runtime/Kernels.h"
#include "model/runtime/LanguageModel.h"
#include "model/runtime/Sampler.h"
#include "model/runtime/ThreadPool.h"

#include <nlohmann/json.hpp>

// GCC 12's AVX-512 headers trip its uninitialised-value warning on purpose-undefined registers.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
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

using brisel::bench::kFullShape;
using brisel::bench::kLiteShape;
using brisel::bench::seconds;
using brisel::bench::stats;
using Shape = brisel::bench::ModelShape;

// Read bandwidth of `pool`'s threads streaming a buffer far larger than the caches, GB/s.
double readBandwidth(ThreadPool& pool, const std::vector<float>& buffer) {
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

// Independent AVX-512 fused multiply-adds in 12 registers: the core's arithmetic peak.
__attribute__((target("avx512f"))) float fmaLoop(int iterations) {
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

// Peak single-precision GFLOP/s of `pool`'s threads.
double fmaPeak(ThreadPool& pool) {
  constexpr int kIterations = 2000000;
  std::vector<float> sink(std::size_t(pool.threadCount()) * 16);
  double best = 0;
  for (int round = 0; round < 3; ++round) {
    auto start = Clock::now();
    pool.parallelFor(pool.threadCount(),
                     [&](int, int thread) { sink[std::size_t(thread) * 16] = fmaLoop(kIterations); });
    double flops = double(pool.threadCount()) * kIterations * 12 * 16 * 2;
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

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> threadCounts = {8, 16, 24, 32};
  std::vector<std::string> models = {"full", "lite"};
  int repeats = 3;
  bool decodeOnly = false;
  bool prefillOnly = false;
  std::string keep;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--threads")
      threadCounts = parseList(value);
    else if (flag == "--repeats")
      repeats = std::max(1, std::stoi(value));
    else if (flag == "--keep")
      keep = value;
    else if (flag == "--decode-only")
      decodeOnly = value == "1";
    else if (flag == "--prefill-only")
      prefillOnly = value == "1";
    else if (flag == "--models") {
      models.clear();
      std::stringstream stream(value);
      std::string item;
      while (std::getline(stream, item, ',')) models.push_back(item);
    }
  }
  std::printf("kernels: %s, hardware threads: %u\n", std::string(isaName(kernels().isa)).c_str(),
              std::thread::hardware_concurrency());
  fs::path root = keep.empty()
                      ? fs::temp_directory_path() / ("brisel-bench-runtime-" + std::to_string(::getpid()))
                      : fs::path(keep);
  std::vector<float> bandwidthBuffer(std::size_t(1) << 28, 1.0f);  // 1 GiB

  for (const auto& which : models) {
    const Shape& shape = which == "lite" ? kLiteShape : kFullShape;
    fs::path folder = root / which;
    if (!fs::exists(folder / "model.safetensors")) {
      auto start = Clock::now();
      brisel::bench::writeRandomModel(shape, folder);
      std::printf("\nwrote %s in %.1f s\n", shape.name.c_str(), seconds(start));
    }
    // The model is loaded on a pool of its own and each row lends it a pool of that row's size.
    ThreadPool loading(1);
    auto model = LanguageModel::load(folder, loading);
    double weightGB = double(model->weightBytesPerToken()) / 1e9;
    // Matrix parameters touched per prompt token (the head only for the last one).
    const auto& c = model->configuration();
    double perLayer =
        double(c.hiddenSize) * (2.0 * c.attentionHeads * c.headDim + 2.0 * c.kvHeads * c.headDim) +
        3.0 * double(c.hiddenSize) * c.intermediateSize;
    std::printf("\n%s: %.3f GB of weights read per decoded token\n", shape.name.c_str(), weightGB);
    std::printf("%7s | %9s | %17s | %13s | %6s | %21s | %8s | %15s | %5s\n", "threads", "read GB/s",
                "decode tok/s", "decode bound", "share", "prefill 2048 tok/s", "of peak", "ttft 2000+48 ms",
                "steal");

    for (int threads : threadCounts) {
      ThreadPool pool(threads);
      model->setThreadPool(pool);
      const auto stealBefore = stealTicks();
      double bandwidth = readBandwidth(pool, bandwidthBuffer);
      double peak = fmaPeak(pool);
      double bound = bandwidth / weightGB;

      // Decode: 24 tokens after a short prompt, greedy, per repeat.
      std::vector<double> decode;
      GenerateParameters greedy;
      greedy.temperature = 0;
      for (int r = 0; r < (prefillOnly ? 0 : repeats + 1); ++r) {
        auto cache = model->newCache();
        std::vector<float> logits;
        model->forward(promptTokens(16, c.vocabularySize), cache, &logits);
        Sampler sampler(greedy);
        auto start = Clock::now();
        const int steps = 24;
        for (int i = 0; i < steps; ++i) {
          std::int32_t token[1] = {sampler.sample(logits)};
          model->forward(token, cache, &logits);
        }
        if (r > 0) decode.push_back(steps / seconds(start));  // the first round warms the page cache
      }

      // Prefill of 2048 tokens, then the time to first token with 2000 of them cached.
      std::vector<double> prefill, ttft;
      auto prompt = promptTokens(2048, c.vocabularySize);
      for (int r = 0; r < (decodeOnly ? 0 : std::max(1, repeats - 1)); ++r) {
        auto cache = model->newCache();
        std::vector<float> logits;
        auto start = Clock::now();
        model->forward(prompt, cache, &logits);
        prefill.push_back(2048 / seconds(start));
        for (int t = 0; t < repeats; ++t) {
          trimPromptCache(cache, cache[0].offset() - 2000);
          auto begin = Clock::now();
          model->forward(std::span<const std::int32_t>(prompt).subspan(2000), cache, &logits);
          Sampler sampler(greedy);
          sampler.sample(logits);
          ttft.push_back(seconds(begin) * 1000);
        }
      }
      if (decodeOnly) {
        prefill.push_back(0);
        ttft.push_back(0);
      }
      if (prefillOnly) decode.push_back(0);
      auto d = stats(decode), p = stats(prefill), t = stats(ttft);
      double attention =
          2.0 * 2.0 * c.layerCount * c.attentionHeads * c.headDim * (2048.0 * 2049.0 / 2.0) / 2048.0;
      double prefillGflops = p.median * (2.0 * perLayer * c.layerCount + attention) / 1e9;
      const auto stealAfter = stealTicks();
      const double ticks = stealAfter.second - stealBefore.second;
      const double steal = ticks > 0 ? 100.0 * (stealAfter.first - stealBefore.first) / ticks : 0.0;
      std::printf(
          "%7d | %9.1f | %5.2f (%5.2f-%5.2f) | %8.2f tok/s | %5.0f%% | %6.0f (%6.0f-%6.0f) | %7.0f%% | %5.0f "
          "(%4.0f-%4.0f) | %4.1f%%\n",
          threads, bandwidth, d.median, d.low, d.high, bound, 100.0 * d.median / bound, p.median, p.low,
          p.high, 100.0 * prefillGflops / peak, t.median, t.low, t.high, steal);
      std::printf("        (peak %.0f GFLOP/s; prefill %.0f GFLOP/s)\n", peak, prefillGflops);
      std::fflush(stdout);
      model->setThreadPool(loading);
    }
  }
  buffer_cache::clear();
  if (keep.empty()) fs::remove_all(root);
  return 0;
}
