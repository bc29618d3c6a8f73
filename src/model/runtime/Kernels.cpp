#include "model/runtime/Kernels.h"

#include "model/runtime/RuntimeError.h"

#include <cpuid.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>

namespace brisel::runtime {

namespace {

// The reference kernels: plain loops over WeightMatrix::at's definition, decoded a row at a time.

void genericDecodeRow(const WeightMatrix& w, int row, int k0, int k1, float* out) {
  if (!w.quantized()) {
    std::size_t base = std::size_t(row) * std::size_t(w.cols);
    for (int k = k0; k < k1; ++k) out[k - k0] = loadFloat(w.dense, w.denseType, base + std::size_t(k));
    return;
  }
  const unsigned char* rowBytes = w.packed + std::size_t(row) * w.packedRowBytes();
  std::size_t groupBase = std::size_t(row) * std::size_t(w.groupsPerRow());
  unsigned mask = (1u << w.bits) - 1u;
  int k = k0;
  while (k < k1) {
    int group = k / w.groupSize;
    int groupEnd = std::min(k1, (group + 1) * w.groupSize);
    float scale = loadFloat(w.scales, w.scaleType, groupBase + std::size_t(group));
    float bias = loadFloat(w.biases, w.biasType, groupBase + std::size_t(group));
    for (; k < groupEnd; ++k) {
      std::size_t bit = std::size_t(k) * std::size_t(w.bits);
      unsigned code = (rowBytes[bit / 8] >> (bit % 8)) & mask;
      out[k - k0] = scale * float(code) + bias;
    }
  }
}

void genericMatvec(const WeightMatrix& w, const VectorOperand& operand, float* y, int r0, int r1) {
  const float* x = operand.x;
  std::vector<float> row(std::size_t(w.cols));
  for (int r = r0; r < r1; ++r) {
    genericDecodeRow(w, r, 0, w.cols, row.data());
    float sum = 0.0f;
    for (int k = 0; k < w.cols; ++k) sum += row[std::size_t(k)] * x[k];
    y[r - r0] = sum;
  }
}

void genericMatmul(const WeightMatrix& w, const float* x, int m0, int m1, float* y, int ldy, int r0, int r1,
                   float* scratch) {
  int rows = r1 - r0;
  int tokens = m1 - m0;
  float* panel = scratch;
  float* acc = scratch + std::size_t(kMatmulMaxRows) * kMatmulBlockCols;
  std::fill(acc, acc + std::size_t(rows) * std::size_t(tokens), 0.0f);
  for (int kb = 0; kb < w.cols; kb += kMatmulBlockCols) {
    int ke = std::min(w.cols, kb + kMatmulBlockCols);
    for (int r = 0; r < rows; ++r)
      genericDecodeRow(w, r0 + r, kb, ke, panel + std::size_t(r) * kMatmulBlockCols);
    for (int r = 0; r < rows; ++r) {
      float* out = acc + std::size_t(r) * std::size_t(tokens);
      const float* weights = panel + std::size_t(r) * kMatmulBlockCols;
      for (int k = kb; k < ke; ++k) {
        float weight = weights[k - kb];
        for (int m = 0; m < tokens; ++m) out[m] += weight * x[tiledActivationIndex(w.cols, k, m0 + m)];
      }
    }
  }
  for (int m = 0; m < tokens; ++m) {
    for (int r = 0; r < rows; ++r) {
      const std::size_t at = ldy == kTiledOutput
                                 ? tiledActivationIndex(w.rows, r0 + r, m0 + m)
                                 : std::size_t(m0 + m) * std::size_t(ldy) + std::size_t(r0 + r);
      y[at] = acc[std::size_t(r) * std::size_t(tokens) + std::size_t(m)];
    }
  }
}

float genericDot(const float* a, const float* b, int n) {
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

void genericAxpy(float a, const float* x, float* y, int n) {
  for (int i = 0; i < n; ++i) y[i] += a * x[i];
}

float genericKeyDot(const float* q, const std::uint16_t* key, int n) {
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) sum += q[i] * bf16ToFloat(key[i]);
  return sum;
}

void genericValueAxpy(float a, const std::uint16_t* values, int position, float* y, int n) {
  const std::uint16_t* value = values + valueIndex(position, 0, n);
  for (int i = 0; i < n; ++i) y[i] += a * bf16ToFloat(value[2 * i]);
}

constexpr detail::CachedRowOps kGenericRowOps{genericKeyDot, genericValueAxpy};

void genericAttend(const float* q, const std::uint16_t* keys, const std::uint16_t* values, int n, int headDim,
                   float scale, float* out, float* scores) {
  detail::attendByPositions(kGenericRowOps, q, keys, values, n, headDim, scale, out, scores);
}

void genericAttendQueries(const float* q, int ldq, int queries, int heads, const std::uint16_t* keys,
                          const std::uint16_t* values, int firstCount, int headDim, float scale, float* out,
                          int ldo, float* scratch) {
  detail::attendEachQuery(genericAttend, q, ldq, queries, heads, keys, values, firstCount, headDim, scale,
                          out, ldo, scratch);
}

void genericAttendQueriesRange(const float* q, int ldq, int queries, int heads, const std::uint16_t* keys,
                               const std::uint16_t* values, int firstCount, int headDim, float scale,
                               int begin, int end, float* out, int ldo, float* stats, float* scratch) {
  detail::attendRangeByPositions(kGenericRowOps, q, ldq, queries, heads, keys, values, firstCount, headDim,
                                 scale, begin, end, out, ldo, stats, scratch);
}

const KernelSet kGeneric{Isa::generic,
                         genericMatvec,
                         genericMatmul,
                         genericDecodeRow,
                         genericDot,
                         genericAxpy,
                         genericAttend,
                         nullptr,
                         genericAttendQueries,
                         detail::genericSwiglu,
                         nullptr,
                         nullptr,
                         genericAttendQueriesRange};

// F16C (leaf 1, ECX bit 29) straight from cpuid: not every compiler's __builtin_cpu_supports knows it.
bool cpuHasF16C() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & (1u << 29)) != 0;
}

// AVX-VNNI (leaf 7, subleaf 1, EAX bit 4) straight from cpuid as well.
bool cpuHasAvxVnni() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid_count(7, 1, &eax, &ebx, &ecx, &edx) && (eax & (1u << 4)) != 0;
}

bool cpuHas(Isa isa) {
  __builtin_cpu_init();
  switch (isa) {
    case Isa::generic:
      return true;
    case Isa::avx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && cpuHasF16C();
    case Isa::avxvnni:
      return cpuHas(Isa::avx2) && cpuHasAvxVnni();
    case Isa::avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
             __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && cpuHasF16C();
    case Isa::avx512vnni:
      return cpuHas(Isa::avx512) && __builtin_cpu_supports("avx512vnni");
    case Isa::avx512bf16:
      return cpuHas(Isa::avx512vnni) && __builtin_cpu_supports("avx512bf16");
  }
  return false;
}

// The set of `isa`, or null when the build lacks it. Entering an ISA file's entry point may already
// run that set's instructions (copying a set of AVX-512 code may use zmm registers): callers ask
// cpuHas first, and only then come here.
const KernelSet* setFor(Isa isa) {
  switch (isa) {
    case Isa::generic:
      return &kGeneric;
    case Isa::avx2:
      return detail::avx2Kernels();
    case Isa::avxvnni:
      return detail::avxVnniKernels();
    case Isa::avx512:
      return detail::avx512Kernels();
    case Isa::avx512vnni:
      return detail::avx512VnniKernels();
    case Isa::avx512bf16:
      return detail::avx512Bf16Kernels();
  }
  return nullptr;
}

constexpr Isa kAllIsas[] = {Isa::generic, Isa::avx2,       Isa::avxvnni,
                            Isa::avx512,  Isa::avx512vnni, Isa::avx512bf16};

// The best supported set, no higher than the one the environment asks for.
Isa bestIsa() {
  const Isa cap = detail::requestedIsa(std::getenv("BRISEL_RUNTIME_KERNELS")).value_or(Isa::avx512bf16);
  Isa best = Isa::generic;
  for (Isa isa : kAllIsas) {
    if (isa <= cap && isaSupported(isa)) best = isa;
  }
  return best;
}

std::atomic<const KernelSet*>& current() {
  static std::atomic<const KernelSet*> active{&kernelsFor(bestIsa())};
  return active;
}

}  // namespace

std::string_view isaName(Isa isa) {
  switch (isa) {
    case Isa::generic:
      return "generic";
    case Isa::avx2:
      return "avx2";
    case Isa::avxvnni:
      return "avxvnni";
    case Isa::avx512:
      return "avx512";
    case Isa::avx512vnni:
      return "avx512vnni";
    case Isa::avx512bf16:
      return "avx512bf16";
  }
  return "?";
}

std::optional<Isa> detail::requestedIsa(const char* value) {
  if (!value || !*value) return std::nullopt;
  for (Isa isa : kAllIsas) {
    if (isaName(isa) == value) return isa;
  }
  throw RuntimeError(
      "BRISEL_RUNTIME_KERNELS names no kernel set: use generic, avx2, avxvnni, avx512, avx512vnni "
      "or avx512bf16.");
}

// The processor is asked first: no set's entry point runs before cpuid confirmed its instructions.
bool isaSupported(Isa isa) { return cpuHas(isa) && setFor(isa) != nullptr; }

std::vector<Isa> supportedIsas() {
  std::vector<Isa> out;
  for (Isa isa : kAllIsas) {
    if (isaSupported(isa)) out.push_back(isa);
  }
  return out;
}

const KernelSet& kernels() { return *current().load(std::memory_order_acquire); }

const KernelSet& kernelsFor(Isa isa) {
  if (!isaSupported(isa))
    throw RuntimeError("The " + std::string(isaName(isa)) + " kernels cannot run on this processor.");
  return *setFor(isa);
}

void useKernels(Isa isa) { current().store(&kernelsFor(isa), std::memory_order_release); }

bool leveledMatmulHandles(const WeightMatrix& w) {
  return w.bits == 4 && (w.groupSize == 64 || w.groupSize == 128) && w.cols % w.groupSize == 0;
}

bool fastKernelsHandle(const WeightMatrix& w) {
  if (w.cols % 64 != 0) return false;
  if (!w.quantized()) return true;
  return (w.bits == 4 || w.bits == 8) && w.groupSize % 64 == 0;
}

VectorOperand prepareVector(const float* x, int n, int groupSize, float* sums, float* pairs,
                            std::int8_t* levels, float* steps) {
  PartwiseVector vector(x, n, groupSize, sums, pairs, levels, steps);
  vector.prepare(0, n);
  return vector.finish();
}

PartwiseVector::PartwiseVector(const float* x, int n, int groupSize, float* sums, float* pairs,
                               std::int8_t* levels, float* steps)
    : x_(x),
      n_(n),
      groupSize_(groupSize),
      sums_(sums),
      pairs_(n % 32 == 0 ? pairs : nullptr),
      steps_(steps),
      levels_(levels) {
  // The levels come with the group sums; without them, the sums and the float pairs are made here.
  leveled_ = kernels().levels && levels && steps && n % 128 == 0 && groupSize % 32 == 0 &&
             (128 % groupSize == 0 || groupSize % 128 == 0);
  unit_ = leveled_ ? std::lcm(groupSize, 128) : pairs_ ? std::lcm(groupSize, 32) : groupSize;
}

void PartwiseVector::prepare(int begin, int end) {
  if (!leveled_) return prepareFloats(begin, end);
  // A part whose inputs are not finite or hold a tiny group sends the whole vector to floats.
  if (unleveled_.load(std::memory_order_relaxed)) return;
  const int g = begin / groupSize_;
  if (!kernels().levels(x_ + begin, end - begin, groupSize_, levels_ + begin, levels_ + n_ + begin,
                        steps_ + g, sums_ + g)) {
    unleveled_.store(true, std::memory_order_relaxed);
  }
}

void PartwiseVector::prepareFloats(int begin, int end) {
  groupSums(x_ + begin, end - begin, groupSize_, sums_ + begin / groupSize_);
  if (!pairs_) return;
  for (int block = begin; block < end; block += 32) {
    for (int t = 0; t < 16; ++t) {
      pairs_[block + t] = x_[block + 2 * t];
      pairs_[block + 16 + t] = x_[block + 2 * t + 1];
    }
  }
}

VectorOperand PartwiseVector::finish() {
  VectorOperand operand;
  operand.x = x_;
  operand.groupSums = sums_;
  if (leveled_ && !unleveled_.load(std::memory_order_relaxed)) {
    operand.coarse = levels_;
    operand.fine = levels_ + n_;
    operand.steps = steps_;
    return operand;
  }
  if (leveled_) prepareFloats(0, n_);
  operand.pairs = pairs_;
  return operand;
}

void groupSums(const float* x, int n, int groupSize, float* out) {
  for (int g = 0; g * groupSize < n; ++g) {
    float sum = 0.0f;
    int end = std::min(n, (g + 1) * groupSize);
    for (int i = g * groupSize; i < end; ++i) sum += x[i];
    out[g] = sum;
  }
}

void detail::attendByPositions(const CachedRowOps& ops, const float* q, const std::uint16_t* keys,
                               const std::uint16_t* values, int n, int headDim, float scale, float* out,
                               float* scores) {
  float best = -std::numeric_limits<float>::infinity();
  for (int j = 0; j < n; ++j) {
    scores[j] = ops.keyDot(q, keys + keyIndex(j, 0, headDim), headDim) * scale;
    best = std::max(best, scores[j]);
  }
  float total = 0.0f;
  for (int j = 0; j < n; ++j) {
    scores[j] = std::exp(scores[j] - best);
    total += scores[j];
  }
  std::fill(out, out + headDim, 0.0f);
  const float inverse = 1.0f / total;
  for (int j = 0; j < n; ++j) ops.valueAxpy(scores[j] * inverse, values, j, out, headDim);
}

void detail::attendEachQuery(void (*attend)(const float*, const std::uint16_t*, const std::uint16_t*, int,
                                            int, float, float*, float*),
                             const float* q, int ldq, int queries, int heads, const std::uint16_t* keys,
                             const std::uint16_t* values, int firstCount, int headDim, float scale,
                             float* out, int ldo, float* scratch) {
  for (int i = 0; i < queries; ++i) {
    const int m = i / heads;
    const std::size_t head = std::size_t(i % heads) * std::size_t(headDim);
    attend(q + std::size_t(m) * std::size_t(ldq) + head, keys, values, firstCount + m, headDim, scale,
           out + std::size_t(m) * std::size_t(ldo) + head, scratch);
  }
}

void detail::attendRangeByPositions(const CachedRowOps& ops, const float* q, int ldq, int queries, int heads,
                                    const std::uint16_t* keys, const std::uint16_t* values, int firstCount,
                                    int headDim, float scale, int begin, int end, float* out, int ldo,
                                    float* stats, float* scores) {
  const std::size_t stride = std::size_t(headDim);
  for (int i = 0; i < queries; ++i) {
    const int m = i / heads;
    const std::size_t head = std::size_t(i % heads) * stride;
    const float* query = q + std::size_t(m) * std::size_t(ldq) + head;
    float* row = out + std::size_t(m) * std::size_t(ldo) + head;
    const int last = std::min(end, firstCount + m);
    float best = -std::numeric_limits<float>::infinity();
    for (int j = begin; j < last; ++j) {
      scores[j - begin] = ops.keyDot(query, keys + keyIndex(j, 0, headDim), headDim) * scale;
      best = std::max(best, scores[j - begin]);
    }
    std::fill(row, row + headDim, 0.0f);
    float total = 0.0f;
    for (int j = begin; j < last; ++j) {
      const float weight = std::exp(scores[j - begin] - best);
      total += weight;
      ops.valueAxpy(weight, values, j, row, headDim);
    }
    stats[2 * i] = best;
    stats[2 * i + 1] = total;
  }
}

void mergeAttention(const float* sums, std::size_t partStride, const float* stats, std::size_t statsStride,
                    int parts, int headDim, float* out) {
  float best = -std::numeric_limits<float>::infinity();
  for (int p = 0; p < parts; ++p) best = std::max(best, stats[std::size_t(p) * statsStride]);
  std::fill(out, out + headDim, 0.0f);
  float total = 0.0f;
  for (int p = 0; p < parts; ++p) {
    const float* part = stats + std::size_t(p) * statsStride;
    if (part[1] == 0.0f) continue;  // a range this query does not see
    const float factor = std::exp(part[0] - best);
    total += factor * part[1];
    kernels().axpy(factor, sums + std::size_t(p) * partStride, out, headDim);
  }
  const float inverse = 1.0f / total;
  for (int d = 0; d < headDim; ++d) out[d] *= inverse;
}

void detail::genericSwiglu(float* gate, const float* up, int n) {
  for (int i = 0; i < n; ++i) gate[i] = gate[i] / (1.0f + std::exp(-gate[i])) * up[i];
}

const KernelSet& detail::genericKernels() { return kGeneric; }

}  // namespace brisel::runtime
