/*
 * Sorts the duration of each driver call into a logarithmic histogram and estimates a median from
 * it without storing single calls. After a call, took reads the clock and passes the difference to
 * add, which picks the bin with binOf. Later, median turns a bin back into a time with binStart,
 * so binOf and binStart must agree on every bin bound.
 */
#include "driver/TimedDriver.h"

#include <algorithm>
#include <bit>

namespace xscale::driver {

namespace {

class StandardSteadyClock final : public SteadyClock {
public:
    Nanoseconds now() const override {
        return std::chrono::duration_cast<Nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    }
};

} // namespace

const SteadyClock& steadyClock() {
    static const StandardSteadyClock clock;
    return clock;
}

std::size_t CallTimes::binOf(Nanoseconds took) {
    const auto ticks = static_cast<uint64_t>(std::max<Nanoseconds::rep>(took.count(), 0));
    const int octave = static_cast<int>(std::bit_width(ticks)) - 1;
    if (octave < kLowestOctave) {
        return 0;
    }
    if (octave >= kLowestOctave + kOctaves) {
        return kBins - 1;
    }
    // The three bits below the leading one pick the eighth of the octave.
    const auto eighth = static_cast<std::size_t>((ticks >> (octave - 3)) & 7u);
    return 1 + static_cast<std::size_t>(octave - kLowestOctave) * kBinsPerOctave + eighth;
}

Nanoseconds CallTimes::binStart(std::size_t bin) {
    if (bin == 0) {
        return Nanoseconds(0);
    }
    if (bin >= kBins - 1) {
        return Nanoseconds(int64_t{1} << (kLowestOctave + kOctaves));
    }
    const int octave = kLowestOctave + static_cast<int>((bin - 1) / kBinsPerOctave);
    const auto eighth = static_cast<int64_t>((bin - 1) % kBinsPerOctave);
    return Nanoseconds((kBinsPerOctave + eighth) << (octave - 3));
}

void CallTimes::add(Nanoseconds took) {
    took = std::max(took, Nanoseconds(0));
    // The first call sets both bounds, else shortest_ would stay at its initial 0.
    shortest_ = count_ == 0 ? took : std::min(shortest_, took);
    longest_ = count_ == 0 ? took : std::max(longest_, took);
    ++count_;
    ++bins_[binOf(took)];
}

Nanoseconds CallTimes::median() const {
    if (count_ == 0) {
        return Nanoseconds(0);
    }
    const uint64_t rank = (count_ + 1) / 2;
    uint64_t below = 0;
    std::size_t bin = 0;
    // Ends within the array, as the bins add up to count_ and rank never exceeds it.
    while (below + bins_[bin] < rank) {
        below += bins_[bin];
        ++bin;
    }
    // The top bin has no end: its calls are as long as the longest at most.
    const Nanoseconds middle =
        bin == kBins - 1 ? longest_ : binStart(bin) + (binStart(bin + 1) - binStart(bin)) / 2;
    // A lone call of 1500 ns has the bin middle 1472; clamping gives back 1500.
    return std::clamp(middle, shortest_, longest_);
}

void TimedDriver::took(DriverFunction function, Nanoseconds from) {
    const Nanoseconds to = clock_.now();
    Timed& timed = timed_[index(function)];
    timed.times.add(to - from);
    timed.last = CallSpan{from, to};
}

} // namespace xscale::driver
