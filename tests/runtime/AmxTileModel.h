#pragma once

// A software model of the AMX tile operations that the amx kernels use (AmxKernels.h), so that their
// packing, tiling and edges are tested against the plain definition on processors without tiles.
// Each operation does what the processor's does, in the same shapes and the same order of
// accumulation (the instruction set reference's definitions): a load fills a tile's configured rows
// and bytes and zeroes the rest, tdpbusd adds each row of A times each column of B four byte products
// at a time in wrapping 32-bit sums, tdpbf16ps adds the two products of each pair of bf16 one after
// the other to a float, rounded after each. What the processor refuses (an instruction before the
// configuration, tiles whose shapes do not fit, a tile used twice in one product) throws
// std::logic_error here. Denormal inputs and results are kept, where the processor flushes them.
//
// The model is plain code; the kernels around it are AVX-512 and run where the processor has the
// avx512bf16 set (modelledAmxKernels).

#include "model/runtime/DType.h"
#include "model/runtime/Kernels.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace brisel::runtime::test {

class TileModel {
 public:
  // Products counted over every model since the start of the process: the tests see that a kernel
  // really ran on the tiles.
  static std::atomic<long>& products() {
    static std::atomic<long> count{0};
    return count;
  }

  template <class Config>
  void configure(const Config& config) {
    if (config.palette != 1 || config.startRow != 0) fault("ldtilecfg: palette 1 from row 0");
    for (int t = 0; t < kTiles; ++t) {
      Tile& tile = tiles_[std::size_t(t)];
      tile.rows = config.rows[t];
      tile.colsb = config.colsb[t];
      if (tile.rows > kRows || tile.colsb > kRowBytes || tile.colsb % 4 != 0 || (tile.rows == 0) != (tile.colsb == 0))
        fault("ldtilecfg: tile " + std::to_string(t) + " has no valid shape");
      tile.bytes.fill(0);
    }
    configured_ = true;
  }

  void release() {
    configured_ = false;
    for (auto& tile : tiles_) tile = Tile{};
  }

  template <int T>
  void load(const void* base, std::size_t stride) {
    Tile& tile = used<T>("tileloadd");
    tile.bytes.fill(0);
    for (int r = 0; r < tile.rows; ++r)
      std::memcpy(tile.bytes.data() + r * kRowBytes, static_cast<const unsigned char*>(base) + r * stride,
                  std::size_t(tile.colsb));
  }

  template <int T>
  void zero() {
    used<T>("tilezero").bytes.fill(0);
  }

  template <int T>
  void store(void* base, std::size_t stride) {
    const Tile& tile = used<T>("tilestored");
    for (int r = 0; r < tile.rows; ++r)
      std::memcpy(static_cast<unsigned char*>(base) + r * stride, tile.bytes.data() + r * kRowBytes,
                  std::size_t(tile.colsb));
  }

  // C[m][n] += sum over k of the four products A[m][4k + i] (unsigned) * B[k][4n + i] (signed).
  template <int C, int A, int B>
  void dpbusd() {
    auto [c, a, b] = product<C, A, B>("tdpbusd");
    for (int m = 0; m < c.rows; ++m) {
      for (int k = 0; k < a.colsb / 4; ++k) {
        for (int n = 0; n < c.colsb / 4; ++n) {
          std::int32_t sum = 0;
          for (int i = 0; i < 4; ++i)
            sum += std::int32_t(a.bytes[std::size_t(m * kRowBytes + 4 * k + i)]) *
                   std::int32_t(std::int8_t(b.bytes[std::size_t(k * kRowBytes + 4 * n + i)]));
          std::uint32_t word;
          std::memcpy(&word, c.bytes.data() + m * kRowBytes + 4 * n, 4);
          word += std::uint32_t(sum);
          std::memcpy(c.bytes.data() + m * kRowBytes + 4 * n, &word, 4);
        }
      }
    }
  }

  // C[m][n] += A[m][2k] * B[k][2n], then += A[m][2k + 1] * B[k][2n + 1], over k in turn.
  template <int C, int A, int B>
  void dpbf16ps() {
    auto [c, a, b] = product<C, A, B>("tdpbf16ps");
    auto bf16 = [](const Tile& tile, int row, int index) {
      std::uint16_t bits;
      std::memcpy(&bits, tile.bytes.data() + row * kRowBytes + 2 * index, 2);
      return bf16ToFloat(bits);
    };
    for (int m = 0; m < c.rows; ++m) {
      for (int k = 0; k < a.colsb / 4; ++k) {
        for (int n = 0; n < c.colsb / 4; ++n) {
          float sum;
          std::memcpy(&sum, c.bytes.data() + m * kRowBytes + 4 * n, 4);
          sum += bf16(a, m, 2 * k) * bf16(b, k, 2 * n);
          sum += bf16(a, m, 2 * k + 1) * bf16(b, k, 2 * n + 1);
          std::memcpy(c.bytes.data() + m * kRowBytes + 4 * n, &sum, 4);
        }
      }
    }
  }

 private:
  static constexpr int kTiles = 8, kRows = 16, kRowBytes = 64;
  struct Tile {
    int rows = 0, colsb = 0;
    std::array<unsigned char, kRows * kRowBytes> bytes{};
  };
  struct Operands {
    Tile& c;
    const Tile& a;
    const Tile& b;
  };

  [[noreturn]] static void fault(const std::string& what) { throw std::logic_error("tile model: " + what); }

  template <int T>
  Tile& used(const char* instruction) {
    static_assert(T >= 0 && T < kTiles);
    if (!configured_) fault(std::string(instruction) + " before ldtilecfg");
    Tile& tile = tiles_[std::size_t(T)];
    if (tile.rows == 0) fault(std::string(instruction) + ": tile " + std::to_string(T) + " is not configured");
    return tile;
  }

  // The shapes a product needs: C of M rows and N words, A of M rows and K words, B of K rows and N
  // words, three different tiles.
  template <int C, int A, int B>
  Operands product(const char* instruction) {
    static_assert(C != A && C != B && A != B, "a product's three tiles must differ");
    Tile& c = used<C>(instruction);
    const Tile& a = used<A>(instruction);
    const Tile& b = used<B>(instruction);
    if (c.rows != a.rows || c.colsb != b.colsb || a.colsb / 4 != b.rows)
      fault(std::string(instruction) + ": shapes do not fit");
    products().fetch_add(1, std::memory_order_relaxed);
    return {c, a, b};
  }

  bool configured_ = false;
  std::array<Tile, kTiles> tiles_{};
};

// The amx set with its tile instructions replaced by the model, everything else the avx512bf16
// set's; null where the processor lacks the avx512bf16 set.
const KernelSet* modelledAmxKernels();

// Tiles gone wrong, for the set's self-check to catch: a flipped bit in the byte products' sums, a
// bf16 product that is not a number, stores that find the tiles emptied (state the system lost).
enum class TileFault { flippedSum, notANumber, lostStores };

// modelledAmxKernels() over tiles with that fault.
const KernelSet* faultyAmxKernels(TileFault fault);

}  // namespace brisel::runtime::test
