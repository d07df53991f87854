#pragma once
// A steady clock that moves only when a test moves it, for the driver's times and the device's pace.

#include "driver/TimedDriver.h"

#include <chrono>

namespace xscale::fakes {

class ControlledClock final : public driver::SteadyClock {
public:
    driver::Nanoseconds now() const override { return at; }
    void advance(driver::Nanoseconds by) { at += by; }

    driver::Nanoseconds at = std::chrono::hours(1);
};

// A time in milliseconds, fractions kept to the nanosecond.
inline driver::Nanoseconds ms(double milliseconds) {
    return std::chrono::round<driver::Nanoseconds>(std::chrono::duration<double, std::milli>(milliseconds));
}

} // namespace xscale::fakes
