// The calling convention at run time, on 32-bit Windows: the driver's functions are __stdcall and take
// their arguments off the stack themselves. A library built in the C convention leaves them there and
// still answers correctly, so the stack sinks by the arguments' bytes at every call until it overflows
// (or the binding returns through a displaced frame). Thousands of calls through the binding must leave
// the stack pointer where it was.

#include "driver/DriverLibrary.h"

#include "SimEnvironment.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>

using xscale::driver::DriverLibrary;
using xscale::driver::executableDirectory;
using xscale::fakes::setVariable;

namespace {

// The caller's stack pointer, less the return address this call pushes.
__attribute__((noinline)) uintptr_t stackPointer() {
    uintptr_t pointer;
    asm volatile("movl %%esp, %0" : "=r"(pointer));
    return pointer;
}

} // namespace

TEST(CallingConvention, EveryDriverCallLeavesTheStackWhereItWas) {
    xscale::fakes::unsetSimSettings();
    setVariable("QZT_SIM_REALTIME", "0");
    DriverLibrary driver(executableDirectory());
    char text[2048] = {};
    int32_t samples[64] = {};
    const uintptr_t before = stackPointer();
    for (int round = 0; round < 5000; ++round) {
        const int32_t handle = driver.openDevice(0);
        driver.getDeviceDescriptor(text, 64, handle);
        driver.configure(32000, 0, handle);
        driver.timeOut(5000, handle);
        driver.start(handle);
        driver.dataIn(samples, 64, handle);
        driver.stop(handle);
        driver.getDeviceInformation(text, 2048, handle);
        driver.setUserInformation(text, 500, handle);
        driver.getDeviceId(handle);
        driver.resetDevice(handle);
        driver.closeDevice(handle);
        const uintptr_t after = stackPointer();
        ASSERT_EQ(after, before) << "the stack moved by " << static_cast<intptr_t>(before - after)
                                 << " bytes in round " << round;
    }
    xscale::fakes::unsetSimSettings();
}
