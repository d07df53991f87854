/*
 * Binds the simulated device's functions from a shared library at run time and wraps one device
 * handle in a test fixture. Loading collects its errors as text in failure instead of throwing,
 * and SetUp asserts that this text is empty before a test body runs. Settings are environment
 * variables, so they are unset on both sides of a test, after the device is closed.
 */
#include "SimLibrary.h"

#include "SimEnvironment.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>

namespace qzt_sim_test {
namespace {

template <typename Function>
void bind(void* library, Function& slot, const char* name, std::string& failure) {
    slot = reinterpret_cast<Function>(dlsym(library, name));
    if (!slot) {
        failure += std::string("missing ") + name + "; ";
    }
}

SimLibrary load() {
    SimLibrary sim;
    void* library = dlopen(QZT_SIM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        sim.failure = dlerror();
        return sim;
    }
#define XSCALE_BIND(result, name, method, parameters, arguments)                                             \
    bind(library, sim.method, #name, sim.failure);
    QZT_DRIVER_FUNCTIONS(XSCALE_BIND)
#undef XSCALE_BIND
    return sim;
}

} // namespace

const SimLibrary& simLibrary() {
    static const SimLibrary sim = load();
    return sim;
}

// Channel 0 gives 0.25 / 5.16 * 8388608, rounded to 406425; channel 15 gives 6502797, still under
// 8388608.
int32_t dcLevel(int channel) {
    return static_cast<int32_t>(std::lround((channel + 1) * 0.25 / 5.16 * 8388608));
}

void SimTest::SetUp() {
    ASSERT_EQ(sim.failure, "");
    xscale::fakes::unsetSimSettings();
    // Unpaced unless a test asks for the clock, so reads are instant.
    setenv("QZT_SIM_REALTIME", "0", 1);
}

void SimTest::TearDown() {
    close();
    xscale::fakes::unsetSimSettings();
}

int32_t SimTest::open() {
    handle_ = sim.openDevice(0);
    EXPECT_GT(handle_, 0);
    return handle_;
}

void SimTest::close() {
    if (handle_ > 0) {
        sim.closeDevice(handle_);
    }
    // Forgetting the handle makes a second close, such as TearDown's after a test's own, do
    // nothing.
    handle_ = -1;
}

int32_t SimTest::openAndStart() {
    open();
    EXPECT_EQ(sim.start(handle_), 0);
    return handle_;
}

SimTest::Read SimTest::read(int32_t count, int32_t guard) {
    Read read;
    // A negative count still gets a buffer of guard entries, while the device is handed the count
    // unchanged.
    read.entries.assign(static_cast<std::size_t>(std::max(count, 0) + guard), kUntouched);
    read.result = sim.dataIn(read.entries.data(), count, handle_);
    return read;
}

} // namespace qzt_sim_test
