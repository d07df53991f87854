#pragma once
// Everything the renderer's kernels include, and nothing else. WaveformRendererAvx2.cpp includes this
// before the region it compiles for AVX2, so that the kernels header, included inside it, brings in no
// code of its own to be compiled for AVX2: an inline function of a library header compiled there could
// be the one copy the linker keeps, and run on a processor without AVX2. The kernel_includes test fails
// when WaveformKernels.h includes anything but this.

#include "processor/Processor.h"

#include <bit>
#include <cfloat>
#include <cstddef>
#include <cstdint>

#if XSCALE_SSE2
#include <emmintrin.h>
#endif
#if XSCALE_AVX2
#include <immintrin.h>
#endif
