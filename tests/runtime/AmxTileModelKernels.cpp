// The amx kernels over the tile model: the same templates as the library's set (AmxKernels.h), built
// here in an AVX-512 region of their own with the model in place of the tile instructions.
#include "model/runtime/IsaRegion.h"
#include "model/runtime/Kernels.h"
#include "runtime/AmxTileModel.h"

#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

// The standard headers come before this line so that their inline code is not built for these
// instruction sets; AmxKernels.h comes after it because its templates must be.
BRISEL_ISA_BEGIN("avx512f,avx512bw,avx512vl,avx512dq,avx2,fma,f16c,avx512vnni,avx512bf16")

#include "model/runtime/AmxKernels.h"

namespace brisel::runtime::test {
namespace {

// Hides the model's methods by name rather than overriding them, so a fault takes effect only in
// kernels instantiated on this type. The products mark their target tile, and store damages the
// memory after the model has written it.
template <TileFault Fault>
class FaultyTiles : public TileModel {
 public:
  template <int C, int A, int B>
  void dpbusd() {
    TileModel::dpbusd<C, A, B>();
    kind_[C] = Kind::bytes;
  }
  template <int C, int A, int B>
  void dpbf16ps() {
    TileModel::dpbf16ps<C, A, B>();
    kind_[C] = Kind::bf16;
  }
  template <int T>
  void store(void* base, std::size_t stride) {
    TileModel::store<T>(base, stride);
    auto* first = static_cast<unsigned char*>(base);
    // Byte 1 holds bits 8 to 15 of the first little-endian 32-bit sum, so a sum of 5 is stored as
    // 261.
    if (Fault == TileFault::flippedSum && kind_[T] == Kind::bytes) first[1] ^= 1;  // 256 off
    if (Fault == TileFault::notANumber && kind_[T] == Kind::bf16) {
      const float nan = std::numeric_limits<float>::quiet_NaN();
      std::memcpy(first, &nan, sizeof nan);
    }
    // Ignores the mark, and needs room for 16 full rows at the given stride.
    if (Fault == TileFault::lostStores) {
      for (int r = 0; r < 16; ++r) std::memset(first + std::size_t(r) * stride, 0, 64);
    }
  }

 private:
  enum class Kind { none, bytes, bf16 };
  Kind kind_[8] = {};
};

KernelSet makeSet() { return amx::tileSet<TileModel>(kernelsFor(Isa::avx512bf16)); }

template <TileFault Fault>
const KernelSet* faulty() {
  // Each fault has its own static set, so returned pointers stay valid.
  static const KernelSet set = amx::tileSet<FaultyTiles<Fault>>(kernelsFor(Isa::avx512bf16));
  return &set;
}

}  // namespace
}  // namespace brisel::runtime::test

BRISEL_ISA_END

namespace brisel::runtime::test {

const KernelSet* modelledAmxKernels() {
  // Must precede makeSet, which is itself compiled for AVX-512.
  if (!isaSupported(Isa::avx512bf16)) return nullptr;
  static const KernelSet set = makeSet();
  return &set;
}

const KernelSet* faultyAmxKernels(TileFault fault) {
  if (!isaSupported(Isa::avx512bf16)) return nullptr;
  // Turns the runtime value into a template argument.
  switch (fault) {
    case TileFault::flippedSum:
      return faulty<TileFault::flippedSum>();
    case TileFault::notANumber:
      return faulty<TileFault::notANumber>();
    case TileFault::lostStores:
      return faulty<TileFault::lostStores>();
  }
  return nullptr;
}

}  // namespace brisel::runtime::test
