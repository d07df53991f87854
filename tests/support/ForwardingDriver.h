#pragma once
// A driver that passes every call on to another one; tests and benchmarks override the calls they
// want to watch.

#include "driver/DriverApi.h"

namespace xscale::fakes {

class ForwardingDriver : public driver::DriverApi {
public:
    explicit ForwardingDriver(driver::DriverApi& inner) : inner_(inner) {}

    int32_t openDevice(int32_t index) override { return inner_.openDevice(index); }
    int32_t closeDevice(int32_t handle) override { return inner_.closeDevice(handle); }
    int32_t getDeviceDescriptor(char* text, int32_t length, int32_t handle) override {
        return inner_.getDeviceDescriptor(text, length, handle);
    }
    int32_t configure(int32_t rate, int32_t mode, int32_t handle) override {
        return inner_.configure(rate, mode, handle);
    }
    int32_t timeOut(int32_t milliseconds, int32_t handle) override {
        return inner_.timeOut(milliseconds, handle);
    }
    int32_t start(int32_t handle) override { return inner_.start(handle); }
    int32_t dataIn(int32_t* samples, int32_t count, int32_t handle) override {
        return inner_.dataIn(samples, count, handle);
    }
    int32_t stop(int32_t handle) override { return inner_.stop(handle); }
    int32_t getDeviceInformation(char* text, int32_t length, int32_t handle) override {
        return inner_.getDeviceInformation(text, length, handle);
    }
    int32_t setUserInformation(char* text, int32_t length, int32_t handle) override {
        return inner_.setUserInformation(text, length, handle);
    }
    int32_t getDeviceId(int32_t handle) override { return inner_.getDeviceId(handle); }
    int32_t resetDevice(int32_t handle) override { return inner_.resetDevice(handle); }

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
