#pragma once

// A kernel set that a test runs: one of the runtime's sets where this processor has it, or the amx
// set over the tile model (AmxTileModel.h), which runs wherever the avx512bf16 set does.

#include "model/runtime/Kernels.h"
#include "runtime/AmxTileModel.h"

#include <ostream>
#include <string>

namespace brisel::runtime::test {

struct KernelsUnderTest {
  Isa isa;
  bool modelled = false;

  // Null where the processor cannot run them.
  const KernelSet* set() const {
    if (modelled) return modelledAmxKernels();
    return isaSupported(isa) ? &kernelsFor(isa) : nullptr;
  }
  std::string name() const { return modelled ? "amxTileModel" : std::string(isaName(isa)); }
};

inline void PrintTo(const KernelsUnderTest& kernels, std::ostream* out) { *out << kernels.name(); }

constexpr KernelsUnderTest kAmxTileModel{Isa::amx, true};

}  // namespace brisel::runtime::test
