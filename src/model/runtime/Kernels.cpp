/*
 * Chooses the set of arithmetic kernels the runtime computes with and holds the plain reference
 * versions. The active set is one atomic pointer: its first use picks the best set that cpuid, the
 * build and BRISEL_RUNTIME_KERNELS allow, and useKernels can swap it later. PartwiseVector
 * prepares the input of a vector product as rounded levels or as floats, in one or more parts.
 * Attention runs whole, or over ranges of positions whose partial results mergeAttention joins.
 * The AMX set is offered by setFor only after its results on a fixed block match those of the set
 * below it.
 */
#include "model/runtime/Kernels.h"

#include "model/runtime/RuntimeError.h"
#include "platform/Log.h"

#include <asm/prctl.h>
#include <cpuid.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

namespace brisel::runtime {

namespace {

// The reference kernels: plain loops over WeightMatrix::at's definition, decoded a row at a time.

void genericDecodeRow(const WeightMatrix& w, int row, int k0, int k1, float* out) {
  if (!w.quantized()) {
    std::size_t base = std::size_t(row) * std::size_t(w.cols);
    for (int k = k0; k < k1; ++k) out[k - k0] = loadFloat(w.dense, w.denseType, base + std::size_t(k));
    return;
  }
  const unsigned char* rowBytes = w.rowCodes(row);
  std::size_t groupBase = w.groupIndex(row, 0);
  unsigned mask = (1u << w.bits) - 1u;
  int k = k0;
  while (k < k1) {
    // Scale and bias change at group borders, so the inner loop stops there or at k1, whichever
    // comes first. With groups of 64 and a range of 100 to 300, the first stretch is 100 to 127 in
    // group 1.
    int group = k / w.groupSize;
    int groupEnd = std::min(k1, (group + 1) * w.groupSize);
    float scale = loadFloat(w.scales, w.scaleType, groupBase + std::size_t(group));
    float bias = loadFloat(w.biases, w.biasType, groupBase + std::size_t(group));
    for (; k < groupEnd; ++k) {
      std::size_t bit = std::size_t(k) * std::size_t(w.bits);
      // One byte is read per code, so a code must not straddle two bytes. With 4 bits, k = 5
      // starts at bit 20: byte 2, shifted by 4, the high half.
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
    // The output starts at r0 here, whereas genericMatmul places its rows by their absolute index.
    y[r - r0] = sum;
  }
}

void genericMatmul(const WeightMatrix& w, const float* x, int m0, int m1, float* y, int ldy, int r0, int r1,
                   float* scratch) {
  int rows = r1 - r0;
  int tokens = m1 - m0;
  // The scratch holds the decoded block first, with room for kMatmulMaxRows rows, and the running
  // sums behind it. More rows than that would run the block into the sums.
  float* panel = scratch;
  float* acc = scratch + std::size_t(kMatmulMaxRows) * kMatmulBlockCols;
  std::fill(acc, acc + std::size_t(rows) * std::size_t(tokens), 0.0f);
  // Each pass decodes one block of columns and adds it to the sums. They are kept by row, with the
  // tokens side by side, so one weight updates a contiguous run of tokens; y is written only after
  // the last block.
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
      // With kTiledOutput the result takes the layout of an input with w.rows columns, so it can
      // feed another product as it is. Otherwise ldy is the distance between the rows of two
      // tokens.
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
  // The two positions of a pair alternate entry by entry, hence the step of two from the
  // position's first entry.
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

// The entries are matched to the set's fields by position. A null entry is a kernel this set does
// not offer, and has to be tested for before a call.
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
                         genericAttendQueriesRange,
                         nullptr,
                         nullptr};

// F16C (leaf 1, ECX bit 29) straight from cpuid: not every compiler's __builtin_cpu_supports knows it.
bool cpuHasF16C() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // __get_cpuid returns 0 when the processor lacks the leaf, and then the registers are not looked
  // at.
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & (1u << 29)) != 0;
}

// AVX-VNNI (leaf 7, subleaf 1, EAX bit 4) straight from cpuid as well.
bool cpuHasAvxVnni() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid_count(7, 1, &eax, &ebx, &ecx, &edx) && (eax & (1u << 4)) != 0;
}

// The operating system's leave to use the tiles' data (Linux 5.16 and later hand it out per process,
// on request; without it the first tile instruction ends the process). Asked once: the answer holds
// for every thread of the process.
bool amxPermitted() {
  constexpr unsigned long kTileData = 18;  // XFEATURE_XTILEDATA
  // A kernel that does not know the request makes syscall return -1, which counts as a refusal.
  // The static keeps a refusal as well as a grant.
  static const bool granted = ::syscall(SYS_arch_prctl, ARCH_REQ_XCOMP_PERM, kTileData) == 0;
  return granted;
}

// AMX with its int8 and bf16 products (leaf 7, EDX bits 24, 25 and 22), tile state saved by the
// operating system (XCR0 bits 17 and 18, read with xgetbv once OSXSAVE says it may be), and the
// process's leave to use it.
bool cpuHasAmx() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // xgetbv is an invalid instruction unless OSXSAVE is set, so this test has to come before it.
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || (ecx & (1u << 27)) == 0) return false;
  constexpr unsigned kTiles = (1u << 22) | (1u << 24) | (1u << 25);
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) || (edx & kTiles) != kTiles) return false;
  unsigned low = 0, high = 0;
  asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  constexpr unsigned kTileState = (1u << 17) | (1u << 18);
  if ((low & kTileState) != kTileState) return false;
  // Permission is asked last, so a processor or system without tile support never gets as far as
  // the request.
  return amxPermitted();
}

bool cpuHas(Isa isa) {
  // Makes the checks below valid even when this runs during static initialisation; repeating it is
  // harmless.
  __builtin_cpu_init();
  switch (isa) {
    case Isa::generic:
      return true;
    case Isa::avx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && cpuHasF16C();
    case Isa::avxvnni:
      return cpuHas(Isa::avx2) && cpuHasAvxVnni();
    case Isa::avx512:
      // AVX-VNNI is not required here, so a processor may support avx512 and not avxvnni. The
      // supported sets can therefore have a gap in the middle.
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
             __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && cpuHasF16C();
    case Isa::avx512vnni:
      return cpuHas(Isa::avx512) && __builtin_cpu_supports("avx512vnni");
    case Isa::avx512bf16:
      return cpuHas(Isa::avx512vnni) && __builtin_cpu_supports("avx512bf16");
    case Isa::amx:
      return cpuHas(Isa::avx512bf16) && cpuHasAmx();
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
    case Isa::amx: {
      // Checked once, at first use, against the set below it.
      static const KernelSet* const checked =
          detail::selfChecked(detail::amxKernels(), *detail::avx512Bf16Kernels());
      // Null after a failed check, so isaSupported reports amx as unsupported and bestIsa stays
      // with a lower set.
      return checked;
    }
  }
  return nullptr;
}

// The order matters: bestIsa keeps the last entry that passes, so a better set has to stand after
// the ones it should replace.
constexpr Isa kAllIsas[] = {Isa::generic,    Isa::avx2,       Isa::avxvnni, Isa::avx512,
                            Isa::avx512vnni, Isa::avx512bf16, Isa::amx};

// The best supported set, no higher than the one the environment asks for.
Isa bestIsa() {
  // An unset or empty variable means no cap. An unknown name throws instead of being ignored.
  const Isa cap = detail::requestedIsa(std::getenv("BRISEL_RUNTIME_KERNELS")).value_or(Isa::amx);
  Isa best = Isa::generic;
  for (Isa isa : kAllIsas) {
    // The cap is compared first, so a lower cap also spares the tile permission request and the
    // AMX self-check. An unsupported set does not end the loop, since a later one may still be
    // supported.
    if (isa <= cap && isaSupported(isa)) best = isa;
  }
  return best;
}

std::atomic<const KernelSet*>& current() {
  // If bestIsa throws, the static stays uninitialised and the next call tries again. The AMX
  // self-check can run inside this initialiser, so nothing on that path may call kernels():
  // entering the initialiser again from within is undefined behaviour.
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
    case Isa::amx:
      return "amx";
  }
  return "?";
}

std::optional<Isa> detail::requestedIsa(const char* value) {
  if (!value || !*value) return std::nullopt;
  for (Isa isa : kAllIsas) {
    // The match is exact, including case.
    if (isaName(isa) == value) return isa;
  }
  throw RuntimeError(
      "BRISEL_RUNTIME_KERNELS names no kernel set: use generic, avx2, avxvnni, avx512, avx512vnni, "
      "avx512bf16 or amx.");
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

// The acquire pairs with the release in useKernels and useKernelSet, so a thread that sees a new
// pointer also sees the set it points to. Two calls may return different sets if another thread
// switches in between.
const KernelSet& kernels() { return *current().load(std::memory_order_acquire); }

const KernelSet& kernelsFor(Isa isa) {
  if (!isaSupported(isa))
    throw RuntimeError("The " + std::string(isaName(isa)) + " kernels cannot run on this processor.");
  return *setFor(isa);
}

// kernelsFor throws before anything is stored, so an unsupported request leaves the active set as
// it was.
void useKernels(Isa isa) { current().store(&kernelsFor(isa), std::memory_order_release); }

// Takes the set without asking the processor, and keeps only its address: the set must outlive its
// use, and the caller answers for its instructions.
void detail::useKernelSet(const KernelSet& set) { current().store(&set, std::memory_order_release); }

bool leveledMatmulHandles(const WeightMatrix& w) {
  return w.bits == 4 && (w.groupSize == 64 || w.groupSize == 128) && w.cols % w.groupSize == 0;
}

bool fastKernelsHandle(const WeightMatrix& w) {
  // 4032 columns pass (63 blocks of 64); 4000 do not, as 32 would be left over.
  if (w.cols % 64 != 0) return false;
  if (!w.quantized()) return true;
  return (w.bits == 4 || w.bits == 8) && w.groupSize % 64 == 0;
}

// Runs the three steps of PartwiseVector with the whole vector as one part. The operand points
// into x and the caller's buffers, so these must stay alive and unchanged while it is in use.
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
  // The smallest span that holds both whole groups and whole blocks; parts should begin at
  // multiples of it. Groups of 64 give 128 with levels and 64 with pairs, and groups of 256 give
  // 256 either way.
  unit_ = leveled_ ? std::lcm(groupSize, 128) : pairs_ ? std::lcm(groupSize, 32) : groupSize;
}

// Parts may be prepared by several threads, since each writes only its own stretch of the buffers.
// begin must lie on a group border, because it is divided by the group size to find the first sum.
void PartwiseVector::prepare(int begin, int end) {
  if (!leveled_) return prepareFloats(begin, end);
  // A part whose inputs are not finite or hold a tiny group sends the whole vector to floats.
  if (unleveled_.load(std::memory_order_relaxed)) return;
  const int g = begin / groupSize_;
  // The levels buffer holds 2n entries: the coarse levels in the first n and the fine ones in the
  // second, while steps and sums have one entry per group.
  if (!kernels().levels(x_ + begin, end - begin, groupSize_, levels_ + begin, levels_ + n_ + begin,
                        steps_ + g, sums_ + g)) {
    // Relaxed order is enough, because the flag guards no other data: finish() has to run after
    // all parts are done anyway, and a part that misses the flag merely does work that is then
    // dropped.
    unleveled_.store(true, std::memory_order_relaxed);
  }
}

void PartwiseVector::prepareFloats(int begin, int end) {
  groupSums(x_ + begin, end - begin, groupSize_, sums_ + begin / groupSize_);
  if (!pairs_) return;
  // Splits each block of 32 into its even entries and then its odd ones: x[0], x[2] to x[30], then
  // x[1], x[3] to x[31].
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
  // The parts made levels and no pairs, so after a rejection the floats are prepared here for the
  // whole vector, on the calling thread. This also overwrites the sums, some of which a rejected
  // or skipped part may not have written.
  if (leveled_) prepareFloats(0, n_);
  operand.pairs = pairs_;
  return operand;
}

void groupSums(const float* x, int n, int groupSize, float* out) {
  // The last group may be short: 100 inputs in groups of 64 give sums over 0 to 63 and 64 to 99.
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
    // Subtracting the best score makes the largest exponent 0, so exp cannot overflow and the
    // total is at least 1. The softmax is unchanged, since the common factor cancels in the
    // division. With n = 0 no loop runs and out stays zero.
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
    // Queries are numbered head by head within a token. With 4 heads, query 6 is head 2 of token
    // 1. All of them read the same keys and values, and each further token sees one more position.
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
    // A token sees positions up to its own only, so a range may be cut short or be empty for the
    // earlier tokens. An empty one leaves a zero row, a best of minus infinity and a total of 0.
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
    // The row is left undivided, with weights relative to this range's best score. mergeAttention
    // needs both numbers to bring ranges onto a common scale.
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
    // Comparing with exactly 0 works because a range with finite scores has a total of at least 1,
    // from its best position's exp(0).
    if (part[1] == 0.0f) continue;  // a range this query does not see
    // Moves a part from its own best score to the overall one. With bests of 2 and 5, the first
    // part is scaled by exp(-3) and the second by 1, which gives the weights of a single pass over
    // all positions.
    const float factor = std::exp(part[0] - best);
    total += factor * part[1];
    kernels().axpy(factor, sums + std::size_t(p) * partStride, out, headDim);
  }
  const float inverse = 1.0f / total;
  for (int d = 0; d < headDim; ++d) out[d] *= inverse;
}

void detail::genericSwiglu(float* gate, const float* up, int n) {
  // Works in place on gate. For a strongly negative entry such as -200 the exponential overflows
  // to infinity, and the quotient becomes a zero, not a NaN.
  for (int i = 0; i < n; ++i) gate[i] = gate[i] / (1.0f + std::exp(-gate[i])) * up[i];
}

const KernelSet& detail::genericKernels() { return kGeneric; }

// Rounds each token's inputs to signed bytes, group by group, with a step per group and token. It
// returns false at the first input that is not finite or group that is too small, leaving the
// output arrays partly written.
bool detail::referenceTokenBytes(const float* x, int cols, int groupSize, int t0, int t1, int g0, int g1,
                                 std::uint8_t* bytes, float* steps, float* sums, float* offsets) {
  const int groups = cols / groupSize;
  for (int tile = t0; tile < t1; ++tile) {
    for (int g = g0; g < g1; ++g) {
      for (int j = 0; j < kTokenAlignment; ++j) {
        const int m = tile * kTokenAlignment + j;
        auto at = [&](int k) { return x[tiledActivationIndex(cols, k, m)]; };
        float largest = 0.0f, sum = 0.0f;
        for (int k = g * groupSize; k < (g + 1) * groupSize; ++k) {
          if (!std::isfinite(at(k))) return false;
          sum += at(k);
          largest = std::max(largest, std::abs(at(k)));
        }
        if (largest != 0.0f && largest < kSmallestLeveledInput) return false;
        const float step = largest * (1.0f / 127.0f);
        // A group of zeros is allowed: its step and inverse are 0, so its levels are 0 too and
        // nothing is divided by zero.
        const float inverse = largest != 0.0f ? 1.0f / step : 0.0f;
        const std::size_t slot =
            (std::size_t(tile) * std::size_t(groups) + std::size_t(g)) * kTokenAlignment + std::size_t(j);
        steps[slot] = step;
        sums[slot] = sum;
        int levels = 0;
        for (int k = g * groupSize; k < (g + 1) * groupSize; ++k) {
          // The largest magnitude maps to 127. With a largest of 2.54 the step is 0.02, and an
          // input of 1.0 becomes level 50. The clamp catches a product that float rounding pushes
          // past the end.
          const int level = int(std::clamp(std::nearbyint(at(k) * inverse), -127.0f, 127.0f));
          levels += level;
          bytes[tokenByteIndex(cols, k, m)] = static_cast<std::uint8_t>(static_cast<std::int8_t>(level));
        }
        // The centre times what rounding lost from the group's sum. Added to step times a sum over
        // uncentred codes, it gives the same value as centred codes plus the centre times the
        // exact sum, the form referenceByteMatmul uses.
        offsets[slot] = float(kByteCodeCentre) * std::fma(-step, float(levels), sum);
      }
    }
  }
  return true;
}

void detail::referenceByteMatmul(const WeightMatrix& w, const TokenBytes& x, int m0, int m1, float* y,
                                 int ldy, int r0, int r1) {
  const int groups = w.cols / x.groupSize;
  for (int m = m0; m < m1; ++m) {
    for (int r = r0; r < r1; ++r) {
      double total = 0;
      for (int g = 0; g < groups; ++g) {
        // The integer sum is exact, and the groups are added up in double, so the result is
        // rounded to float only once, at the end.
        std::int64_t sum = 0;
        for (int k = g * x.groupSize; k < (g + 1) * x.groupSize; ++k) {
          // Two codes share a byte, the even column in the low half: k = 5 reads the high half of
          // byte 2. The weights must therefore be 4-bit.
          const int code = int((w.rowCodes(r)[k / 2] >> (k % 2 * 4)) & 0xFu);
          sum += std::int64_t(code - kByteCodeCentre) *
                 int(static_cast<std::int8_t>(x.bytes[tokenByteIndex(w.cols, k, m)]));
        }
        const std::size_t slot =
            (std::size_t(m / kTokenAlignment) * std::size_t(groups) + std::size_t(g)) * kTokenAlignment +
            std::size_t(m % kTokenAlignment);
        // The input's groups may be finer than the weights'. With 64 against 128, input group 3
        // starts at column 192 and falls in weight group 1.
        const std::size_t group = w.groupIndex(r, g * x.groupSize / w.groupSize);
        const double scale = loadFloat(w.scales, w.scaleType, group);
        // Each weight is split into scale times its centred code, and a constant of bias plus
        // centre times scale. Only the first part meets rounded levels; the constant multiplies
        // the exact sum of the inputs.
        total +=
            scale * double(x.steps[slot]) * double(sum) +
            (double(loadFloat(w.biases, w.biasType, group)) + kByteCodeCentre * scale) * double(x.sums[slot]);
      }
      const std::size_t at = ldy == kTiledOutput ? tiledActivationIndex(w.rows, r, m)
                                                 : std::size_t(m) * std::size_t(ldy) + std::size_t(r);
      y[at] = float(total);
    }
  }
}

namespace {

// Numbers in [-1, 1) from a fixed sequence, so that the self-check multiplies the same block on
// every run.
class FixedSequence {
 public:
  float next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    // The top 24 bits, less 2^23 and divided by 2^23, fit a float exactly: 0 gives -1, 2^23 gives
    // 0, and the largest value stays just below 1.
    return float(std::int64_t(state_ >> 40) - (std::int64_t(1) << 23)) / float(1 << 23);
  }

 private:
  std::uint64_t state_ = 0x2545F4914F6CDD1Dull;
};

// The largest difference between two results, relative to the largest magnitude of the second (a
// result that is not a number, in either, is an infinite difference).
double largestDifference(const std::vector<float>& a, const std::vector<float>& b) {
  double difference = 0, magnitude = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!std::isfinite(a[i]) || !std::isfinite(b[i])) return std::numeric_limits<double>::infinity();
    difference = std::max(difference, std::abs(double(a[i]) - double(b[i])));
    magnitude = std::max(magnitude, std::abs(double(b[i])));
  }
  // The floor keeps the division defined when the second result is all zeros.
  return difference / std::max(magnitude, 1e-30);
}

std::string number(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 3).ptr;
  return std::string(text, end);
}

}  // namespace

// Runs both sets on the same made-up data and returns a description of the first difference above
// its tolerance, or nullopt. Both sets must offer tokenLevels, leveledMatmul and attendQueries,
// which are called without a null test.
std::optional<std::string> detail::kernelsDisagree(const KernelSet& candidate, const KernelSet& reference) {
  FixedSequence random;
  // The 4-bit products of many tokens: 40 rows (two whole tiles of sixteen and a part), 256 inputs in
  // groups of 64 with bf16 scales and biases, 37 tokens (a part of a second tile of tokens).
  constexpr int kRows = 40, kCols = 256, kGroup = 64, kTokens = 37, kPadded = 64;
  std::vector<unsigned char> codes(std::size_t(kRows) * kCols / 2), scales, biases;
  // The sum lies in [0, 2), so the product stays below 255.8 and covers byte values 0 to 255.
  for (auto& byte : codes) byte = static_cast<unsigned char>((random.next() + 1.0f) * 127.9f);
  for (int i = 0; i < kRows * kCols / kGroup; ++i) {
    for (auto* values : {&scales, &biases}) {
      const float value = values == &scales ? 0.01f + 0.02f * std::abs(random.next()) : 0.2f * random.next();
      const std::uint16_t bits = floatToBf16(value);
      values->push_back(static_cast<unsigned char>(bits & 0xFF));
      values->push_back(static_cast<unsigned char>(bits >> 8));
    }
  }
  WeightMatrix w;
  w.rows = kRows;
  w.cols = kCols;
  w.bits = 4;
  w.groupSize = kGroup;
  w.packed = codes.data();
  w.scales = scales.data();
  w.biases = biases.data();
  w.scaleType = w.biasType = DType::bf16;
  // Tokens 37 to 63 stay zero. The levels are made for whole tiles of tokens, so the padding is
  // read and has to hold valid numbers.
  std::vector<float> x(std::size_t(kCols) * kPadded, 0.0f);
  for (int m = 0; m < kTokens; ++m) {
    for (int k = 0; k < kCols; ++k) x[tiledActivationIndex(kCols, k, m)] = random.next();
  }
  std::vector<float> scratch(std::max(kMatmulScratchFloats, kAttendScratchFloats));
  auto product = [&](const KernelSet& set) {
    std::vector<std::int16_t> words(std::size_t(kCols) * kPadded);
    std::vector<float> steps(std::size_t(kCols / kGroup) * kPadded), sums(steps.size());
    // An output the kernel fails to write stays NaN, which largestDifference counts as an infinite
    // difference. The early return below relies on this too when tokenLevels refuses the input.
    std::vector<float> y(std::size_t(kTokens) * kRows, std::numeric_limits<float>::quiet_NaN());
    if (!set.tokenLevels(x.data(), kCols, kGroup, 0, kPadded / kTokenAlignment, 0, kCols / kGroup, words.data(),
                         steps.data(), sums.data()))
      return y;
    const TokenLevels levels{words.data(), steps.data(), sums.data(), kCols, kGroup};
    set.leveledMatmul(w, levels, 0, kTokens, y.data(), kRows, 0, kRows, scratch.data());
    return y;
  };
  // The attention of 20 query rows (a part of a second vector of sixteen) after 50 cached positions,
  // over a head of 128 lanes.
  constexpr int kQueries = 20, kFirst = 50, kHead = 128, kPositions = kFirst + kQueries - 1;
  std::vector<float> q(std::size_t(kQueries) * kHead);
  for (auto& value : q) value = 2.0f * random.next();
  // The last query sees 50 + 19 = 69 positions. Values are stored in pairs, so they need room for
  // 70.
  std::vector<std::uint16_t> keys(std::size_t(kPositions) * kHead), values(std::size_t(kPositions + 1) * kHead);
  for (int j = 0; j < kPositions; ++j) {
    for (int d = 0; d < kHead; ++d) {
      keys[keyIndex(j, d, kHead)] = floatToBf16(random.next());
      values[valueIndex(j, d, kHead)] = floatToBf16(random.next());
    }
  }
  auto attention = [&](const KernelSet& set) {
    std::vector<float> out(std::size_t(kQueries) * kHead, std::numeric_limits<float>::quiet_NaN());
    set.attendQueries(q.data(), kHead, kQueries, 1, keys.data(), values.data(), kFirst, kHead,
                      1.0f / std::sqrt(float(kHead)), out.data(), kHead, scratch.data());
    return out;
  };
  // Both products round alike (the same levels, the same integer sums), so they agree to float
  // rounding; both attentions round the queries and weights to bf16, in blocks of their own sizes.
  constexpr double kProductTolerance = 1e-4, kAttentionTolerance = 2e-2;
  const double products = largestDifference(product(candidate), product(reference));
  // Written as a negated comparison so that a NaN would be rejected as well.
  if (!(products <= kProductTolerance))
    return "4-bit products differ from " + std::string(isaName(reference.isa)) + "'s by " + number(products) +
           " of their largest (at most " + number(kProductTolerance) + ")";
  const double attended = largestDifference(attention(candidate), attention(reference));
  if (!(attended <= kAttentionTolerance))
    return "attention differs from " + std::string(isaName(reference.isa)) + "'s by " + number(attended) +
           " of its largest (at most " + number(kAttentionTolerance) + ")";
  return std::nullopt;
}

const KernelSet* detail::selfChecked(const KernelSet* candidate, const KernelSet& reference) {
  // A null candidate, a set the build does not have, passes through without a warning.
  if (!candidate) return nullptr;
  if (const auto difference = kernelsDisagree(*candidate, reference)) {
    platform::Log("local-model")
        .warning("The " + std::string(isaName(candidate->isa)) + " kernels' " + *difference +
                 " on a fixed block; the runtime uses " + std::string(isaName(reference.isa)) + " instead.");
    return nullptr;
  }
  return candidate;
}

}  // namespace brisel::runtime
