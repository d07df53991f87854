// The driver's calls timed on the clock handed in: each passed on with its answer, every function timed
// apart, and the median read from a histogram of fixed bins within 6.25 % of the calls' own.

#include "driver/TimedDriver.h"

#include "ControlledClock.h"
#include "RecordingDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

namespace xscale::driver {
namespace {

using fakes::ControlledClock;
using fakes::ms;

// Compares the histogram's median with one taken from the sorted calls themselves, over 300 trials
// of 1 to 99 calls. The fixed seed makes every run draw the same sequence.
TEST(CallTimes, TheMedianIsWithinItsBinOfTheCallsOwn) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> counts(1, 99);
    // From the lowest bin's end, about 1 µs, to 10 s, as evenly in each octave as across them.
    std::uniform_real_distribution<double> exponent(std::log(1024.0), std::log(1e10));
    for (int trial = 0; trial < 300; ++trial) {
        CallTimes times;
        std::vector<Nanoseconds> took(static_cast<std::size_t>(counts(random)));
        for (Nanoseconds& call : took) {
            // Exponentiating an evenly drawn logarithm gives short and long calls equal weight per
            // octave; drawing the times evenly would leave the low bins almost untested.
            call = Nanoseconds(static_cast<int64_t>(std::exp(exponent(random))));
            times.add(call);
        }
        std::sort(took.begin(), took.end());
        // With an even count the lower of the two middle calls is taken: index 1 of 4 calls, index
        // 2 of 5.
        const Nanoseconds lowerMedian = took[(took.size() - 1) / 2];
        SCOPED_TRACE(::testing::Message()
                     << took.size() << " calls, median " << lowerMedian.count() << " ns");
        EXPECT_EQ(times.count(), took.size());
        EXPECT_EQ(times.shortest(), took.front());
        EXPECT_EQ(times.longest(), took.back());
        // A sixteenth is half a bin at the start of an octave: from 1024 ns bins are 128 wide, and
        // half of that is 64, or 1024 / 16. The extra nanosecond allows for whole-number rounding.
        EXPECT_LE(std::abs((times.median() - lowerMedian).count()), lowerMedian.count() / 16 + 1);
    }
}

// Pins the bin edges: everything below 1024 ns shares bin 0, the octave from 1024 to 2047 is split
// into eight bins of 128 ns, and the last bin takes everything from 2^34 ns up.
TEST(CallTimes, EachTimeFallsInTheBinThatBeginsAtOrBelowIt) {
    const struct {
        Nanoseconds took;
        std::size_t bin;
    } cases[] = {
        {Nanoseconds(0), 0},
        {Nanoseconds(-5), 0}, // a clock that stepped back counts as no time
        {Nanoseconds(1023), 0},
        {Nanoseconds(1024), 1},
        {Nanoseconds(1024 + 127), 1},
        {Nanoseconds(1024 + 128), 2},
        {Nanoseconds(2047), 8},
        {Nanoseconds(2048), 9},
        {Nanoseconds((int64_t{1} << 34) - 1), CallTimes::kBins - 2},
        {Nanoseconds(int64_t{1} << 34), CallTimes::kBins - 1},
        {std::chrono::hours(1000), CallTimes::kBins - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.took.count());
        EXPECT_EQ(CallTimes::binOf(c.took), c.bin);
        // Times of zero or less are put in bin 0 by rule, so the lower bound is checked for
        // positive times only.
        if (c.took > Nanoseconds(0)) {
            EXPECT_LE(CallTimes::binStart(c.bin), c.took);
        }
        // The last bin is open-ended and has no following bin whose start could bound it.
        if (c.bin + 1 < CallTimes::kBins) {
            EXPECT_GT(CallTimes::binStart(c.bin + 1), c.took);
        }
    }
    // One call is its own median, whatever its bin.
    CallTimes one;
    one.add(ms(34.2));
    // The match must be exact, not merely within the bin's 6.25 %.
    EXPECT_EQ(one.median(), ms(34.2));
    EXPECT_EQ(CallTimes().median(), Nanoseconds(0));
}

// Each call takes the time set for its function on the test's clock.
class SlowDriver final : public fakes::RecordingDriver {
public:
    // The clock is held by reference and must be the one given to the TimedDriver, or the advances
    // below would not show up as call time.
    explicit SlowDriver(ControlledClock& clock) : clock_(clock) {}
    Nanoseconds opening = ms(2);
    Nanoseconds reading = ms(34.2);
    bool readThrows = false;

    int32_t openDevice(int32_t deviceIndex) override {
        clock_.advance(opening);
        return RecordingDriver::openDevice(deviceIndex);
    }
    int32_t dataIn(int32_t* samples, int32_t count, int32_t handle) override {
        clock_.advance(reading);
        // Thrown after the clock has moved, so time has passed in the failed call that a timer
        // could wrongly record.
        if (readThrows) {
            throw std::runtime_error("no QZT_DataIn");
        }
        return RecordingDriver::dataIn(samples, count, handle);
    }

private:
    ControlledClock& clock_;
};

TEST(TimedDriver, PassesEachCallOnAndTimesEachFunctionApart) {
    ControlledClock clock;
    SlowDriver inner(clock);
    // A negative answer must come back unchanged, and its call still counts as timed.
    inner.dataInResult = -6;
    TimedDriver timed(inner, clock);
    const Nanoseconds start = clock.at;
    int32_t samples[8] = {};

    EXPECT_EQ(timed.openDevice(0), inner.handle);
    EXPECT_EQ(timed.dataIn(samples, 8, inner.handle), -6);
    inner.reading = ms(40);
    clock.advance(ms(1)); // the program's own work between two calls
    EXPECT_EQ(timed.dataIn(samples, 8, inner.handle), -6);
    EXPECT_EQ(timed.closeDevice(inner.handle), 0);

    EXPECT_EQ(inner.calls, (std::vector<std::string>{"QZT_OpenDevice(0)", "QZT_DataIn(samples, 8, 7)",
                                                     "QZT_DataIn(samples, 8, 7)", "QZT_CloseDevice(7)"}));
    const CallTimes& open = timed.times(DriverFunction::QZT_OpenDevice);
    EXPECT_EQ(open.count(), 1u);
    EXPECT_EQ(open.longest(), ms(2));
    const CallTimes& read = timed.times(DriverFunction::QZT_DataIn);
    EXPECT_EQ(read.count(), 2u);
    EXPECT_EQ(read.shortest(), ms(34.2));
    EXPECT_EQ(read.longest(), ms(40));
    // SlowDriver leaves closeDevice alone, so the clock stands still during that call.
    EXPECT_EQ(timed.times(DriverFunction::QZT_CloseDevice).longest(), Nanoseconds(0));
    // Asserted, since the next lines dereference the result.
    ASSERT_TRUE(timed.lastCall(DriverFunction::QZT_DataIn));
    // The second read begins 2 + 34.2 + 1 = 37.2 ms after the start and ends at 77.2 ms; the 1 ms
    // between the calls belongs to neither read.
    EXPECT_EQ(timed.lastCall(DriverFunction::QZT_DataIn)->from, start + ms(2) + ms(34.2) + ms(1));
    EXPECT_EQ(timed.lastCall(DriverFunction::QZT_DataIn)->to, start + ms(2) + ms(34.2) + ms(1) + ms(40));
    EXPECT_EQ(timed.times(DriverFunction::QZT_Start).count(), 0u);
    EXPECT_FALSE(timed.lastCall(DriverFunction::QZT_Start));
}

// The exception reaches the caller, and the failed call leaves neither a count nor a last call
// behind.
TEST(TimedDriver, ACallThatThrowsGoesOnUntimed) {
    ControlledClock clock;
    SlowDriver inner(clock);
    inner.readThrows = true;
    TimedDriver timed(inner, clock);
    int32_t samples[1] = {};
    EXPECT_THROW(timed.dataIn(samples, 1, 7), std::runtime_error);
    EXPECT_EQ(timed.times(DriverFunction::QZT_DataIn).count(), 0u);
    EXPECT_FALSE(timed.lastCall(DriverFunction::QZT_DataIn));
}

} // namespace
} // namespace xscale::driver
