#pragma once

// What the tests expect of the kernel dispatch on the processor they run on. The processor's sets
// are read here from cpuid independently of the runtime's own reading; BRISEL_EXPECT_KERNELS, when
// set (the runs on emulated processors set it), names the set that must be the best one.
//
// The runs on emulated processors (tests/CMakeLists.txt) also set BRISEL_TEST_EMULATED=1: a test
// that would take minutes there runs its checks on a smaller model.

#include "model/runtime/Kernels.h"

#include <vector>

namespace brisel::runtime::test {

// The sets this processor has, lowest first, from cpuid.
std::vector<Isa> processorIsas();

// Prints the kernel set in use and checks it: the best one the processor has (no higher than
// BRISEL_RUNTIME_KERNELS asks), and the one BRISEL_EXPECT_KERNELS names when that is set.
void expectTheKernelsInUse();

// True in the runs on an emulated processor.
bool underEmulation();

}  // namespace brisel::runtime::test
