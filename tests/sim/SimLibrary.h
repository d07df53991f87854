#pragma once
// The built simulated device, bound the way the program binds the driver: dlopen of the file and dlsym
// of each of the driver's functions; the same as a DriverApi. Plus a fixture that starts every test
// from default settings.

#include "DriverCalls.h"
#include "driver/DriverApi.h"
#include "driver/QztDriver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qzt_sim_test {

struct SimLibrary {
#define XSCALE_SIM_FUNCTION(result, name, method, parameters, arguments) decltype(&name) method = nullptr;
    QZT_DRIVER_FUNCTIONS(XSCALE_SIM_FUNCTION)
#undef XSCALE_SIM_FUNCTION
    std::string failure; // empty when every function was found
};

// Loaded once per process and never unloaded, like the program's binding.
const SimLibrary& simLibrary();

// The built simulated device as a DriverApi, for the helpers that call through one.
class SimDriver final : public xscale::driver::DriverApi {
public:
    explicit SimDriver(const SimLibrary& sim) : sim_(sim) {}

    // QZT_DataIn: int32_t dataIn(int32_t* samples, int32_t count, int32_t handle) override {
    //     return sim_.dataIn(samples, count, handle); }
#define XSCALE_SIM_CALL(result, name, method, parameters, arguments)                                         \
    result method parameters override {                                                                      \
        return sim_.method arguments;                                                                        \
    }
    QZT_DRIVER_FUNCTIONS(XSCALE_SIM_CALL)
#undef XSCALE_SIM_CALL

private:
    const SimLibrary& sim_;
};

// An entry value that no 24-bit sample can take, to show what a call left untouched.
inline constexpr int32_t kUntouched = xscale::fakes::CallBuffers::kUntouched;
inline constexpr char kUntouchedChar = xscale::fakes::CallBuffers::kUntouchedChar;

// The exact raw level of channel c with QZT_SIM_SIGNAL=dc.
int32_t dcLevel(int channel);

class SimTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens device 0 (failing the test if it does not open); the fixture closes it at the end.
    int32_t open();
    void close();
    // Opens, and starts an acquisition.
    int32_t openAndStart();
    // A DataIn of count entries into a buffer with `guard` untouched entries after them.
    struct Read {
        int32_t result = 0;
        std::vector<int32_t> entries; // count + guard
    };
    Read read(int32_t count, int32_t guard = 8);

    const SimLibrary& sim = simLibrary();
    int32_t handle_ = -1;
};

} // namespace qzt_sim_test
