#pragma once
// A driver that passes every call on to another one; tests and benchmarks override the calls they
// want to watch.

#include "driver/DriverApi.h"

namespace xscale::fakes {

class ForwardingDriver : public driver::DriverApi {
public:
    explicit ForwardingDriver(driver::DriverApi& inner) : inner_(inner) {}

    // QZT_DataIn: int32_t dataIn(int32_t* samples, int32_t count, int32_t handle) override {
    //     return inner_.dataIn(samples, count, handle); }
#define XSCALE_FORWARD(result, name, method, parameters, arguments)                                          \
    result method parameters override {                                                                      \
        return inner_.method arguments;                                                                      \
    }
    QZT_DRIVER_FUNCTIONS(XSCALE_FORWARD)
#undef XSCALE_FORWARD

private:
    driver::DriverApi& inner_;
};

// Counts the blocks read, and keeps what the last read asked for and answered.
class BlockCountingDriver final : public ForwardingDriver {
public:
    using ForwardingDriver::ForwardingDriver;
    int blocks = 0;
    int32_t lastCount = 0;
    int32_t lastResult = 0;
    int32_t dataIn(int32_t* samples, int32_t count, int32_t handle) override {
        const int32_t result = ForwardingDriver::dataIn(samples, count, handle);
        lastCount = count;
        lastResult = result;
        ++blocks;
        return result;
    }
};

} // namespace xscale::fakes
