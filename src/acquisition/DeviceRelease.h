#pragma once
// When a handler fails after it has opened the device (a driver function that cannot be found, or any
// other error), the device is stopped, if it was started, and closed with whatever functions the library
// has, before the error goes on to end the program: a device left open would refuse the next program
// that opens it.

#include "driver/DriverApi.h"

#include <cstdint>

namespace xscale::acquisition {

// Stops (when started) and closes the device; a call that fails in turn is passed over.
void releaseAfterFailure(driver::DriverApi& driver, int32_t handle, bool started) noexcept;

} // namespace xscale::acquisition
