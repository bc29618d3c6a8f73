/*
 * Works out which kernel sets the processor can run and checks the runtime's choice against them.
 * The list is built from cpuid and the system's answers, lowest set first, and the check walks it
 * in that order to find the highest set within the requested cap. The environment is read on each
 * call, so nothing is cached here.
 */
#include "support/ExpectedKernels.h"

#include <asm/prctl.h>
#include <cpuid.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>

namespace brisel::runtime::test {

std::vector<Isa> processorIsas() {
  __builtin_cpu_init();
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // The registers hold an answer only when __get_cpuid succeeds, so the bit is tested after the
  // call.
  const bool f16c = __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & (1u << 29)) != 0;
  const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && f16c;
  const bool avxVnni = avx2 && __get_cpuid_count(7, 1, &eax, &ebx, &ecx, &edx) && (eax & (1u << 4)) != 0;
  // From here each set requires the one before it, but none requires avxvnni: a processor may list
  // generic, avx2, avx512.
  const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
  const bool vnni = avx512 && __builtin_cpu_supports("avx512vnni");
  const bool bf16 = vnni && __builtin_cpu_supports("avx512bf16");
  // The tiles with their int8 and bf16 products, their state saved by the system, and the system's
  // leave for this process to use them.
  const unsigned tiles = (1u << 22) | (1u << 24) | (1u << 25), tileState = (1u << 17) | (1u << 18);
  // Bit 27 of ecx says the system has enabled xgetbv, which faults otherwise. It is tested before
  // the leaf 7 call overwrites ecx.
  bool amx = bf16 && __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & (1u << 27)) != 0 &&
             __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && (edx & tiles) == tiles;
  if (amx) {
    unsigned low = 0, high = 0;
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    amx = (low & tileState) == tileState && ::syscall(SYS_arch_prctl, ARCH_REQ_XCOMP_PERM, 18ul) == 0;
  }
  std::vector<Isa> out{Isa::generic};
  for (auto [isa, present] :
       {std::pair{Isa::avx2, avx2}, std::pair{Isa::avxvnni, avxVnni}, std::pair{Isa::avx512, avx512},
        std::pair{Isa::avx512vnni, vnni}, std::pair{Isa::avx512bf16, bf16}, std::pair{Isa::amx, amx}})
    if (present) out.push_back(isa);
  return out;
}

void expectTheKernelsInUse() {
  const Isa inUse = kernels().isa;
  std::cout << "kernels in use: " << isaName(inUse) << std::endl;
  ::testing::Test::RecordProperty("kernels", std::string(isaName(inUse)));
  const auto cap = detail::requestedIsa(std::getenv("BRISEL_RUNTIME_KERNELS"));
  Isa best = Isa::generic;
  // The last set within the cap wins, which relies on the ascending order: generic, avx2, avx512
  // with a cap of avx2 gives avx2.
  for (Isa isa : processorIsas()) {
    if (!cap || isa <= *cap) best = isa;
  }
  EXPECT_EQ(isaName(inUse), isaName(best)) << "the best set the processor has";
  // An empty value counts as unset.
  if (const char* expected = std::getenv("BRISEL_EXPECT_KERNELS"); expected && *expected) {
    EXPECT_EQ(isaName(inUse), expected) << "BRISEL_EXPECT_KERNELS";
  }
}

bool underEmulation() {
  const char* value = std::getenv("BRISEL_TEST_EMULATED");
  return value && std::string(value) == "1";
}

}  // namespace brisel::runtime::test
