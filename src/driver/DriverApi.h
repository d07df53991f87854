#pragma once
// The device as the acquisition logic sees it: the driver library's functions, one method each, with
// the library's own arguments (see QztDriver.h for what each one does). The program binds the real
// library through DriverLibrary; tests put a recording fake in its place.

#include "driver/QztDriver.h"

#include <cstdint>

namespace xscale::driver {

// What QZT_OpenDevice answers when no device does.
inline constexpr int32_t kNoDevice = -1;

class DriverApi {
public:
    virtual ~DriverApi() = default;

    // QZT_DataIn: virtual int32_t dataIn(int32_t* samples, int32_t count, int32_t handle) = 0;
#define XSCALE_DRIVER_METHOD(result, name, method, parameters, arguments)                                    \
    virtual result method parameters = 0;
    QZT_DRIVER_FUNCTIONS(XSCALE_DRIVER_METHOD)
#undef XSCALE_DRIVER_METHOD
};

} // namespace xscale::driver
