// The calling convention at run time, on 32-bit Windows: the driver's functions are __stdcall and take
// their arguments off the stack themselves. A library built in the C convention leaves them there and
// still answers correctly, so the stack sinks by the arguments' bytes at every call until it overflows
// (or the binding returns through a displaced frame). Thousands of rounds of every function of the list
// through the binding must leave the stack pointer where it was.

#include "driver/DriverLibrary.h"

#include "DriverCalls.h"
#include "SimEnvironment.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>

using xscale::driver::DriverLibrary;
using xscale::driver::executableDirectory;
using xscale::fakes::callEverythingButOpen;
using xscale::fakes::CallOutcome;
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
    const uintptr_t before = stackPointer();
    for (int round = 0; round < 5000; ++round) {
        const int32_t handle = driver.openDevice(0);
        ASSERT_GT(handle, 0);
        for (const CallOutcome& outcome : callEverythingButOpen(driver, handle)) {
            ASSERT_GE(outcome.result, 0) << outcome.name << " in round " << round;
        }
        const uintptr_t after = stackPointer();
        ASSERT_EQ(after, before) << "the stack moved by " << static_cast<intptr_t>(before - after)
                                 << " bytes in round " << round;
    }
    xscale::fakes::unsetSimSettings();
}
