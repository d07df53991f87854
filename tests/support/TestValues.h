#pragma once
// Values the tests and the benchmarks share that the program keeps no constant for.

#include <cmath>
#include <cstdint>

namespace xscale::fakes {

// The raw sample nearest to `volts`: 2^23 is the converter's full scale, 5.16 V.
inline int32_t rawFromVolts(double volts) {
    return static_cast<int32_t>(std::lround(volts / 5.16 * 8388608));
}

// The longest block of whole multiples of 128 entries behind the lead-in that the buffers hold.
inline constexpr int32_t kLargestBlock = 999680;

} // namespace xscale::fakes
