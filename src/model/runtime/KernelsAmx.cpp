// Kernels for processors with AMX: the 4-bit products of many tokens multiply the codes with the two
// 8-bit levels of the inputs on the tiles' byte products (tdpbusd), and the attention of several
// queries multiplies the bf16 keys and values of the cache on their bf16 products (tdpbf16ps); the
// kernels themselves are AmxKernels.h's, over the tile instructions below. Everything else is the
// avx512bf16 set's. Only this file's region has the tile instructions (IsaRegion.h), and it is only
// entered after cpuid, the operating system's state and its leave to use the tiles said so.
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

BRISEL_ISA_BEGIN("avx512f,avx512bw,avx512vl,avx512dq,avx2,fma,f16c,avx512vnni,avx512bf16,amx-tile,amx-int8,amx-bf16")

#include "model/runtime/AmxKernels.h"

namespace brisel::runtime {

namespace {

// The tile instructions. Written here rather than through GCC 12's intrinsics, whose tile load names
// no memory at all and whose ldtilecfg names only the configuration's first eight bytes: the compiler
// may then sink or drop the stores they read (the unpacked codes, the configuration itself). Each
// operation below says what it reads and writes; the products touch only tiles, and as volatile
// statements they keep their order among the loads and stores.
struct ProcessorTiles {
  void configure(const amx::TileConfig& config) { asm volatile("ldtilecfg %0" : : "m"(config)); }
  void release() { asm volatile("tilerelease" : : : "memory"); }
  template <int T>
  void load(const void* base, std::size_t stride) {
    asm volatile("tileloadd (%0,%1,1), %%tmm%c2" : : "r"(base), "r"(stride), "i"(T) : "memory");
  }
  template <int T>
  void zero() {
    asm volatile("tilezero %%tmm%c0" : : "i"(T));
  }
  template <int C, int A, int B>
  void dpbusd() {
    asm volatile("tdpbusd %%tmm%c0, %%tmm%c1, %%tmm%c2" : : "i"(B), "i"(A), "i"(C));
  }
  template <int C, int A, int B>
  void dpbf16ps() {
    asm volatile("tdpbf16ps %%tmm%c0, %%tmm%c1, %%tmm%c2" : : "i"(B), "i"(A), "i"(C));
  }
  template <int T>
  void store(void* base, std::size_t stride) {
    asm volatile("tilestored %%tmm%c2, (%0,%1,1)" : : "r"(base), "r"(stride), "i"(T) : "memory");
  }
};

KernelSet makeSet() { return amx::tileSet<ProcessorTiles>(*detail::avx512Bf16Kernels()); }

}  // namespace
}  // namespace brisel::runtime

BRISEL_ISA_END

namespace brisel::runtime {

const KernelSet* detail::amxKernels() {
  static const KernelSet set = makeSet();
  return &set;
}

}  // namespace brisel::runtime
