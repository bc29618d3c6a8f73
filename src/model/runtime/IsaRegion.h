#pragma once

// The region of a kernel file whose functions may use an instruction set beyond the baseline. A
// kernel file is compiled with the baseline flags of the whole program; only the functions it
// defines between BRISEL_ISA_BEGIN("avx2,fma,f16c") and BRISEL_ISA_END get those instructions.
//
// This is what keeps a processor from meeting instructions it lacks through the back door: inline
// functions and templates of shared headers (the standard library's among them) that a kernel file
// instantiates are emitted into its object as weak copies, and the linker keeps one copy for the
// whole program. Built with file-wide -m flags, that copy could be the AVX-512 one. Declared before
// the region, they keep the baseline target wherever they are instantiated; so a kernel file
// includes every standard and shared header first, opens the region, includes its instruction-set
// headers (Avx512Inline.h, Avx512Attention.h, BlockedMatmul.h), keeps its code in an anonymous
// namespace, closes the region, and then defines its one entry point (detail::avx2Kernels() and
// the like), which Kernels.cpp calls only after cpuid confirmed the set. The test
// Runtime.IsaCodeStaysBehindTheDispatch reads the built library and fails on any function with
// external linkage that holds such instructions, and on any static initialiser in an object that
// carries them.

#define BRISEL_ISA_PRAGMA(text) _Pragma(#text)

#if defined(__clang__)
#define BRISEL_ISA_BEGIN(targets) \
  BRISEL_ISA_PRAGMA(clang attribute push(__attribute__((target(targets))), apply_to = function))
#define BRISEL_ISA_END BRISEL_ISA_PRAGMA(clang attribute pop)
#else
#define BRISEL_ISA_BEGIN(targets) BRISEL_ISA_PRAGMA(GCC push_options) BRISEL_ISA_PRAGMA(GCC target(targets))
#define BRISEL_ISA_END BRISEL_ISA_PRAGMA(GCC pop_options)
#endif
