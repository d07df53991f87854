#pragma once
// What the program's vector code may use on this processor. SSE2 is settled when compiling: every x86-64
// build has it, and so do 32-bit builds made for it (GCC, Clang and MinGW say so with __SSE2__, MSVC with
// _M_IX86_FP >= 2). AVX2 is the processor's to say, at run time, since users' machines may lack it.

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define XSCALE_SSE2 1
#else
#define XSCALE_SSE2 0
#endif

// AVX2 code is built beside the SSE2 code where the compiler can target single functions (GCC, Clang) or
// uses the instructions anywhere (MSVC).
#if XSCALE_SSE2 && (defined(__GNUC__) || defined(_MSC_VER))
#define XSCALE_AVX2 1
#else
#define XSCALE_AVX2 0
#endif

namespace xscale::processor {

// Whether the processor has AVX2 and the system saves its registers across task switches.
bool hasAvx2();

} // namespace xscale::processor
