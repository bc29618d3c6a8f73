// Kernels for processors with AVX-512 BF16 besides VNNI: attention of several queries multiplies the
// bf16 keys and values of the cache in bf16 dot products (vdpbf16ps), two products per 32-bit lane
// and instruction, summed in floats. The queries (times the scale) and the softmax weights are
// rounded to bf16 for these products; scores, the softmax and the sums stay in floats. Everything
// else is the VNNI set's. Only this file's region has the BF16 instructions (IsaRegion.h), and it
// is only entered after cpuid said so.
#include "model/runtime/IsaRegion.h"
#include "model/runtime/Kernels.h"

// GCC 12's AVX-512 headers build some intrinsics on a deliberately undefined register, which its
// optimiser then reports as uninitialised; the values are fully defined.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

BRISEL_ISA_BEGIN("avx512f,avx512bw,avx512vl,avx512dq,avx2,fma,f16c,avx512vnni,avx512bf16")

#include "model/runtime/Avx512Attention.h"
#include "model/runtime/Avx512Bf16Products.h"
#include "model/runtime/Avx512Inline.h"

namespace brisel::runtime {

namespace {

using avx512::Bf16Products;

void attendQueries(const float* q, int ldq, int queries, int heads, const std::uint16_t* keys,
                   const std::uint16_t* values, int firstCount, int headDim, float scale, float* out, int ldo,
                   float* scratch) {
  if (!avx512::tiledAttentionTakes(headDim)) {
    return detail::avx512Kernels()->attendQueries(q, ldq, queries, heads, keys, values, firstCount, headDim,
                                                  scale, out, ldo, scratch);
  }
  avx512::attendTiled<Bf16Products>(q, ldq, queries, heads, keys, values, firstCount, headDim, scale, out,
                                    ldo, scratch, 0, firstCount + queries, nullptr);
}

void attendQueriesRange(const float* q, int ldq, int queries, int heads, const std::uint16_t* keys,
                        const std::uint16_t* values, int firstCount, int headDim, float scale, int begin,
                        int end, float* out, int ldo, float* stats, float* scratch) {
  if (!avx512::tiledAttentionTakes(headDim)) {
    return detail::avx512Kernels()->attendQueriesRange(q, ldq, queries, heads, keys, values, firstCount,
                                                       headDim, scale, begin, end, out, ldo, stats, scratch);
  }
  avx512::attendTiled<Bf16Products>(q, ldq, queries, heads, keys, values, firstCount, headDim, scale, out,
                                    ldo, scratch, begin, end, stats);
}

KernelSet makeSet() {
  KernelSet set = *detail::avx512VnniKernels();
  set.isa = Isa::avx512bf16;
  set.attendQueries = attendQueries;
  set.attendQueriesRange = attendQueriesRange;
  return set;
}

}  // namespace
}  // namespace brisel::runtime

BRISEL_ISA_END

namespace brisel::runtime {

const KernelSet* detail::avx512Bf16Kernels() {
  static const KernelSet set = makeSet();
  return &set;
}

}  // namespace brisel::runtime
