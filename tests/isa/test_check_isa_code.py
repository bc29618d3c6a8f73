#!/usr/bin/env python3
"""The instruction-set check's own test: usage: test_check_isa_code.py CXX SOURCE_DIR

Compiles small kernel files with the project's compiler and checks that the check flags each way
in to AVX code that the dispatch does not guard, and passes the form the kernel files use."""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_isa_code  # noqa: E402

HEADER = """
#include <algorithm>
#include <immintrin.h>
inline float shared(const float* p, int n) { float s = 0; for (int i = 0; i < n; ++i) s += p[i] * 2.0f; return s; }
"""

BODY = """
namespace {
float kernel(float* p, int n) {
  std::fill(p, p + n, 1.0f);
  return shared(p, n) + std::min(p[0], p[1]) + _mm256_cvtss_f32(_mm256_loadu_ps(p));
}
}
"""

CASES = [
    # (name, flags, source, faults expected)
    ("file-wide flags leave weak AVX copies of shared inline code", ["-O0", "-mavx2"],
     HEADER + BODY + "float (*entry())(float*, int) { return kernel; }\n", True),
    ("a static initialiser beside AVX code", ["-O2", "-mavx2"],
     HEADER + BODY + "extern float input[8];\nfloat value = kernel(input, 8);\n", True),
    ("AVX code with external linkage", ["-O2"],
     HEADER + "__attribute__((target(\"avx2\"))) float exported(const float* p) {"
     " return _mm256_cvtss_f32(_mm256_loadu_ps(p)); }\n", True),
    ("tile code with external linkage", ["-O2"],
     "void exported(const void* p) { asm volatile(\"tileloadd (%0,%1,1), %%tmm0\\n\\ttdpbusd %%tmm2, %%tmm1, %%tmm0\\n\\t"
     "tilerelease\" : : \"r\"(p), \"r\"(64L) : \"memory\"); }\n", True),
    ("the kernel files' region", ["-O0"],
     '#include "model/runtime/IsaRegion.h"\n' + HEADER + 'BRISEL_ISA_BEGIN("avx2,fma,f16c")\n' + BODY +
     "BRISEL_ISA_END\nfloat (*entry())(float*, int) { return kernel; }\n", False),
    ("the kernel files' region, optimised", ["-O3"],
     '#include "model/runtime/IsaRegion.h"\n' + HEADER + 'BRISEL_ISA_BEGIN("avx2,fma,f16c")\n' + BODY +
     "BRISEL_ISA_END\nfloat (*entry())(float*, int) { return kernel; }\n", False),
]


def main(argv):
    if len(argv) != 3:
        print(__doc__.splitlines()[0], file=sys.stderr)
        return 2
    cxx, source_dir = argv[1], argv[2]
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        for i, (name, flags, source, faulty) in enumerate(CASES):
            cpp = os.path.join(scratch, f"case{i}.cpp")
            obj = os.path.join(scratch, f"case{i}.o")
            with open(cpp, "w") as out:
                out.write(source)
            subprocess.run([cxx, "-std=c++20", "-c", *flags, "-I", os.path.join(source_dir, "src"), cpp, "-o", obj],
                           check=True)
            faults, objects = check_isa_code.check([obj])
            if objects != 1 or bool(faults) != faulty:
                failures += 1
                print(f"FAIL {name}: {objects} object(s) with AVX code, faults {faults}")
            else:
                print(f"ok   {name}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
