#include "processor/Processor.h"

#if XSCALE_AVX2 && defined(_MSC_VER)
#include <intrin.h>
#endif

namespace xscale::processor {

bool hasAvx2() {
#if XSCALE_AVX2 && defined(_MSC_VER)
    int registers[4];
    __cpuid(registers, 0);
    if (registers[0] < 7) {
        return false;
    }
    __cpuid(registers, 1);
    const bool osSavesVectors = (registers[2] & (1 << 27)) != 0; // OSXSAVE
    const bool hasAvx = (registers[2] & (1 << 28)) != 0;
    // The system must save the SSE and AVX state (XCR0 bits 1 and 2).
    if (!osSavesVectors || !hasAvx || (_xgetbv(0) & 6) != 6) {
        return false;
    }
    __cpuidex(registers, 7, 0);
    return (registers[1] & (1 << 5)) != 0;
#elif XSCALE_AVX2
    // GCC's and Clang's run-time check also asks XGETBV whether the system saves the AVX state.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

} // namespace xscale::processor
