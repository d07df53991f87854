// A driver library of the maker's file name that is not the simulated device: it appends every call to
// the file named by XSCALE_TEST_DRIVER_LOG, answers opens with XSCALE_TEST_DRIVER_OPEN (default 5), and
// takes XSCALE_TEST_DRIVER_DATAIN_MS milliseconds (default 0) over each read, as a long block does.
// Built again without each function the program calls, to show what a library that lacks one does, and
// without the two functions the program never calls, to show that it does not need them.

#include "driver/QztDriver.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

void log(const std::string& line) {
    const char* path = std::getenv("XSCALE_TEST_DRIVER_LOG");
    if (!path) {
        return;
    }
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fputs((line + "\n").c_str(), file);
        std::fclose(file);
    }
}

std::string n(int32_t value) {
    return std::to_string(value);
}

void writeText(char* text, int32_t length, const char* value) {
    if (length > 0) {
        std::strncpy(text, value, static_cast<std::size_t>(length - 1));
        text[length - 1] = '\0';
    }
}

} // namespace

extern "C" {

#ifndef XSCALE_LACK_QZT_OpenDevice
QZT_EXPORT int32_t QZT_CALL QZT_OpenDevice(int32_t deviceIndex) {
    log("QZT_OpenDevice(" + n(deviceIndex) + ")");
    const char* open = std::getenv("XSCALE_TEST_DRIVER_OPEN");
    return open ? static_cast<int32_t>(std::atoi(open)) : 5;
}
#endif
#ifndef XSCALE_LACK_QZT_CloseDevice
QZT_EXPORT int32_t QZT_CALL QZT_CloseDevice(int32_t handle) {
    log("QZT_CloseDevice(" + n(handle) + ")");
    return 0;
}
#endif
#ifndef XSCALE_LACK_QZT_GetDeviceDescriptor
QZT_EXPORT int32_t QZT_CALL QZT_GetDeviceDescriptor(char* text, int32_t length, int32_t handle) {
    log("QZT_GetDeviceDescriptor(text, " + n(length) + ", " + n(handle) + ")");
    writeText(text, length, "LOGDRIVER8 eight channels");
    return 0;
}
#endif
#ifndef XSCALE_LACK_QZT_Configure
QZT_EXPORT int32_t QZT_CALL QZT_Configure(int32_t sampleRate, int32_t mode, int32_t handle) {
    log("QZT_Configure(" + n(sampleRate) + ", " + n(mode) + ", " + n(handle) + ")");
    return 0;
}
#endif
#ifndef XSCALE_LACK_QZT_TimeOut
QZT_EXPORT int32_t QZT_CALL QZT_TimeOut(int32_t milliseconds, int32_t handle) {
    log("QZT_TimeOut(" + n(milliseconds) + ", " + n(handle) + ")");
    return 0;
}
#endif
#ifndef XSCALE_LACK_QZT_Start
QZT_EXPORT int32_t QZT_CALL QZT_Start(int32_t handle) {
    log("QZT_Start(" + n(handle) + ")");
    return 0;
}
#endif
#ifndef XSCALE_LACK_QZT_DataIn
QZT_EXPORT int32_t QZT_CALL QZT_DataIn(int32_t* samples, int32_t count, int32_t handle) {
    log("QZT_DataIn(samples, " + n(count) + ", " + n(handle) + ")");
    if (const char* wait = std::getenv("XSCALE_TEST_DRIVER_DATAIN_MS")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(wait)));
    }
    for (int32_t i = 0; i < count; ++i) {
        samples[i] = 1 << 20;
    }
    return 0;
}
#endif
#ifndef XSCALE_LACK_QZT_Stop
QZT_EXPORT int32_t QZT_CALL QZT_Stop(int32_t handle) {
    log("QZT_Stop(" + n(handle) + ")");
    return 0;
}
#endif
#ifndef XSCALE_LACK_QZT_GetDeviceInformation
QZT_EXPORT int32_t QZT_CALL QZT_GetDeviceInformation(char* text, int32_t length, int32_t handle) {
    log("QZT_GetDeviceInformation(text, " + n(length) + ", " + n(handle) + ")");
    writeText(text, length, "Logging driver");
    return 0;
}
#endif
#ifndef XSCALE_LACK_QZT_SetUserInformation
QZT_EXPORT int32_t QZT_CALL QZT_SetUserInformation(char*, int32_t length, int32_t handle) {
    log("QZT_SetUserInformation(text, " + n(length) + ", " + n(handle) + ")");
    return 0;
}
#endif
#ifndef XSCALE_LACK_QZT_GetDeviceID
QZT_EXPORT int32_t QZT_CALL QZT_GetDeviceID(int32_t handle) {
    log("QZT_GetDeviceID(" + n(handle) + ")");
    return 1;
}
#endif
#ifndef XSCALE_LACK_QZT_ResetDevice
QZT_EXPORT int32_t QZT_CALL QZT_ResetDevice(int32_t handle) {
    log("QZT_ResetDevice(" + n(handle) + ")");
    return 0;
}
#endif

} // extern "C"
