#include "support/ExpectedKernels.h"

#include <cpuid.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>

namespace brisel::runtime::test {

std::vector<Isa> processorIsas() {
  __builtin_cpu_init();
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  const bool f16c = __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & (1u << 29)) != 0;
  const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && f16c;
  const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
  const bool vnni = avx512 && __builtin_cpu_supports("avx512vnni");
  const bool bf16 = vnni && __builtin_cpu_supports("avx512bf16");
  std::vector<Isa> out{Isa::generic};
  for (auto [isa, present] : {std::pair{Isa::avx2, avx2}, std::pair{Isa::avx512, avx512},
                              std::pair{Isa::avx512vnni, vnni}, std::pair{Isa::avx512bf16, bf16}})
    if (present) out.push_back(isa);
  return out;
}

void expectTheKernelsInUse() {
  const Isa inUse = kernels().isa;
  std::cout << "kernels in use: " << isaName(inUse) << std::endl;
  ::testing::Test::RecordProperty("kernels", std::string(isaName(inUse)));
  const auto cap = detail::requestedIsa(std::getenv("BRISEL_RUNTIME_KERNELS"));
  Isa best = Isa::generic;
  for (Isa isa : processorIsas()) {
    if (!cap || isa <= *cap) best = isa;
  }
  EXPECT_EQ(isaName(inUse), isaName(best)) << "the best set the processor has";
  if (const char* expected = std::getenv("BRISEL_EXPECT_KERNELS"); expected && *expected) {
    EXPECT_EQ(isaName(inUse), expected) << "BRISEL_EXPECT_KERNELS";
  }
}

bool underEmulation() {
  const char* value = std::getenv("BRISEL_TEST_EMULATED");
  return value && std::string(value) == "1";
}

}  // namespace brisel::runtime::test
