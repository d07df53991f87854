#pragma once
// The driver's calls timed on a steady clock: a DriverApi that passes each call on and notes how long it
// took. What is kept is fixed in size, a few counters and a histogram a function, so that it stays the same
// however long the program runs. The clock is handed in, so that tests can move it themselves.

#include "driver/DriverApi.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace xscale::driver {

// Each function of the driver's list, in its order.
// QZT_DataIn: QZT_DataIn,
enum class DriverFunction : std::size_t {
#define XSCALE_FUNCTION_ID(result, name, method, parameters, arguments) name,
    QZT_DRIVER_FUNCTIONS(XSCALE_FUNCTION_ID)
#undef XSCALE_FUNCTION_ID
};
inline constexpr std::size_t kDriverFunctions = 0
#define XSCALE_COUNT_ONE(result, name, method, parameters, arguments) +1
    QZT_DRIVER_FUNCTIONS(XSCALE_COUNT_ONE)
#undef XSCALE_COUNT_ONE
    ;
// QZT_DataIn: "QZT_DataIn",
inline constexpr const char* kDriverFunctionNames[kDriverFunctions] = {
#define XSCALE_FUNCTION_NAME(result, name, method, parameters, arguments) #name,
    QZT_DRIVER_FUNCTIONS(XSCALE_FUNCTION_NAME)
#undef XSCALE_FUNCTION_NAME
};
inline constexpr std::size_t index(DriverFunction function) {
    return static_cast<std::size_t>(function);
}
inline const char* functionName(DriverFunction function) {
    return kDriverFunctionNames[index(function)];
}

using Nanoseconds = std::chrono::nanoseconds;

// A clock that never goes back, read around each driver call.
class SteadyClock {
public:
    virtual ~SteadyClock() = default;
    virtual Nanoseconds now() const = 0;
};
// std::chrono::steady_clock's.
const SteadyClock& steadyClock();

// How long one function's calls took: how many there were, the shortest and the longest, and a histogram of
// fixed bins from which the median is read. The bins are eight an octave from 2^10 ns (about 1 µs) to 2^34 ns
// (about 17 s), with one below and one above them: each is an eighth of its lower bound wide, so that its
// middle lies within 6.25 % of any time in it.
class CallTimes {
public:
    static constexpr int kBinsPerOctave = 8;
    static constexpr int kLowestOctave = 10;
    static constexpr int kOctaves = 24;
    static constexpr std::size_t kBins = kOctaves * kBinsPerOctave + 2;

    void add(Nanoseconds took);
    uint64_t count() const { return count_; }
    Nanoseconds shortest() const { return shortest_; }
    Nanoseconds longest() const { return longest_; }
    // The middle of the bin that holds the lower median, kept within the shortest and the longest; 0 with
    // no call.
    Nanoseconds median() const;

    // The bin that holds `took`, and where a bin begins.
    static std::size_t binOf(Nanoseconds took);
    static Nanoseconds binStart(std::size_t bin);

private:
    uint64_t count_ = 0;
    Nanoseconds shortest_{};
    Nanoseconds longest_{};
    std::array<uint64_t, kBins> bins_{};
};

// When a call began and ended on the clock.
struct CallSpan {
    Nanoseconds from{};
    Nanoseconds to{};
};

class TimedDriver final : public DriverApi {
public:
    // `inner` and `clock` outlive the timed driver.
    TimedDriver(DriverApi& inner, const SteadyClock& clock) : inner_(inner), clock_(clock) {}

    const CallTimes& times(DriverFunction function) const { return timed_[index(function)].times; }
    // The last call of `function`; none before its first.
    const std::optional<CallSpan>& lastCall(DriverFunction function) const {
        return timed_[index(function)].last;
    }
    const SteadyClock& clock() const { return clock_; }

    // A call that throws is passed on untimed: it ends the program.
    // QZT_DataIn: int32_t dataIn(int32_t* samples, int32_t count, int32_t handle) override {
    //     const Nanoseconds from = clock_.now(); const int32_t answer = inner_.dataIn(samples, count,
    //     handle); took(DriverFunction::QZT_DataIn, from); return answer; }
#define XSCALE_TIMED(result, name, method, parameters, arguments)                                            \
    result method parameters override {                                                                      \
        const Nanoseconds from = clock_.now();                                                               \
        const result answer = inner_.method arguments;                                                       \
        took(DriverFunction::name, from);                                                                    \
        return answer;                                                                                       \
    }
    QZT_DRIVER_FUNCTIONS(XSCALE_TIMED)
#undef XSCALE_TIMED

private:
    void took(DriverFunction function, Nanoseconds from);

    struct Timed {
        CallTimes times;
        std::optional<CallSpan> last;
    };
    DriverApi& inner_;
    const SteadyClock& clock_;
    std::array<Timed, kDriverFunctions> timed_{};
};

} // namespace xscale::driver
