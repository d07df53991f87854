// The renderer's kernels for processors with AVX2: four channels a register. Only the functions of this
// region are compiled for AVX2 (GCC and Clang target them one by one; MSVC takes the instructions
// anywhere), so the program still runs on processors without it, which never reach them.

// Before the region: everything the kernels include, so that none of it is compiled for AVX2. The
// kernel_includes test fails when anything else is included inside the region.
#include "display/WaveformKernelIncludes.h"

#if XSCALE_AVX2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "display/WaveformKernels.h"

namespace xscale::display {

namespace {

// Unaligned loads and stores only: 32-bit Windows aligns the stack to no more than 16 bytes.
struct Avx2Lanes {
    using D = __m256d;
    using Half = Sse2Lanes;
    static constexpr int kLanes = 4;
    using P = __m256i;
    static constexpr int kPixels = 8;

    static P setPixels(uint32_t value) { return _mm256_set1_epi32(static_cast<int>(value)); }
    static P columnNumbers(int first) {
        return _mm256_add_epi32(_mm256_set1_epi32(first), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    static P equalPixels(P a, P b) { return _mm256_cmpeq_epi32(a, b); }
    static P loadPixels(const uint32_t* from) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    }
    static void storePixels(uint32_t* to, P pixels) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), pixels);
    }
    static P blendPixels(P image, P color, P mask) { return _mm256_blendv_epi8(image, color, mask); }

    static D load(const double* from) { return _mm256_loadu_pd(from); }
    static void store(double* to, D value) { _mm256_storeu_pd(to, value); }
    static D set(double value) { return _mm256_set1_pd(value); }
    static D add(D a, D b) { return _mm256_add_pd(a, b); }
    static D sub(D a, D b) { return _mm256_sub_pd(a, b); }
    static D mul(D a, D b) { return _mm256_mul_pd(a, b); }
    static D div(D a, D b) { return _mm256_div_pd(a, b); }
    static D min(D a, D b) { return _mm256_min_pd(a, b); }
    static D max(D a, D b) { return _mm256_max_pd(a, b); }
    // As clampTo: the comparisons answer false for NaN, which then becomes -limit.
    static D clamp(D value, double limit) {
        return _mm256_min_pd(_mm256_max_pd(value, _mm256_set1_pd(-limit)), _mm256_set1_pd(limit));
    }
    static D roundToFloat(D value) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(value)); }
    static void storeRows(int* first, int* last, D low, D high, D lastRow, const int* offset) {
        const __m128i firstRows = _mm256_cvttpd_epi32(_mm256_max_pd(low, _mm256_setzero_pd()));
        const __m128i lastRows = _mm256_cvttpd_epi32(_mm256_floor_pd(_mm256_min_pd(high, lastRow)));
        const __m128i offsets = _mm_loadu_si128(reinterpret_cast<const __m128i*>(offset));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first), _mm_add_epi32(firstRows, offsets));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(last), _mm_add_epi32(lastRows, offsets));
    }
};

} // namespace

} // namespace xscale::display

#if defined(__clang__)
#pragma clang attribute pop
#elif defined(__GNUC__)
#pragma GCC pop_options
#endif

namespace xscale::display {

const ColumnKernels kAvx2Kernels = kernelsFor<Avx2Lanes>();

} // namespace xscale::display

#endif
