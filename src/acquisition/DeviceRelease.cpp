#include "acquisition/DeviceRelease.h"

namespace xscale::acquisition {

void releaseAfterFailure(driver::DriverApi& driver, int32_t handle, bool started) noexcept {
    if (started) {
        try {
            driver.stop(handle);
        } catch (...) {
        }
    }
    try {
        driver.closeDevice(handle);
    } catch (...) {
    }
}

} // namespace xscale::acquisition
