/*
 * Shuts the device down on an error path, dropping whatever the driver calls throw.
 */
#include "acquisition/DeviceRelease.h"

namespace xscale::acquisition {

void releaseAfterFailure(driver::DriverApi& driver, int32_t handle, bool started) noexcept {
    if (started) {
        // Has its own try, so that a stop that throws does not keep the close from running.
        try {
            driver.stop(handle); // QZT_Stop
        } catch (...) {
        }
    }
    try {
        driver.closeDevice(handle); // QZT_CloseDevice
    } catch (...) {
    }
}

} // namespace xscale::acquisition
