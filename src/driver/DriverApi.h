#pragma once
// The device as the acquisition logic sees it: the driver library's functions, one method each, with
// the library's own arguments (see QztDriver.h for what each one does). The program binds the real
// library through DriverLibrary; tests put a recording fake in its place.

#include <cstdint>

namespace xscale::driver {

// What QZT_OpenDevice answers when no device does.
inline constexpr int32_t kNoDevice = -1;

class DriverApi {
public:
    virtual ~DriverApi() = default;

    virtual int32_t openDevice(int32_t deviceIndex) = 0;
    virtual int32_t closeDevice(int32_t handle) = 0;
    virtual int32_t getDeviceDescriptor(char* text, int32_t length, int32_t handle) = 0;
    virtual int32_t configure(int32_t sampleRate, int32_t mode, int32_t handle) = 0;
    virtual int32_t timeOut(int32_t milliseconds, int32_t handle) = 0;
    virtual int32_t start(int32_t handle) = 0;
    virtual int32_t dataIn(int32_t* samples, int32_t count, int32_t handle) = 0;
    virtual int32_t stop(int32_t handle) = 0;
    virtual int32_t getDeviceInformation(char* text, int32_t length, int32_t handle) = 0;
    virtual int32_t setUserInformation(char* text, int32_t length, int32_t handle) = 0;
    virtual int32_t getDeviceId(int32_t handle) = 0;
    virtual int32_t resetDevice(int32_t handle) = 0;
};

} // namespace xscale::driver
