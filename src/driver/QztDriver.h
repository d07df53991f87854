#pragma once
// The binary interface of the device maker's driver library, "QZT Driver _STD.dll" on Windows and
// "QZT Driver _STD.so" elsewhere. The library is closed: these declarations are all we know of it, and
// they are what the simulated device in sim/ exports too.
//
// Every function is a C function that returns a 32-bit signed result. Integers are 32-bit signed and
// passed by value; a text buffer is a char* to single-byte text in the system's ANSI code page; the
// sample buffer is an int32_t*. On 32-bit Windows the functions use the __stdcall convention.
//
// Every use of the device is one open, calls, close sequence inside one event handler: no handle
// outlives the handler that opened it.

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define QZT_CALL __stdcall
#else
#define QZT_CALL
#endif

#if defined(_WIN32)
#define QZT_EXPORT
#else
#define QZT_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// Opens the device with the given index (the program always passes 0).
// Returns a handle for the calls below, or -1 when no device answers.
QZT_EXPORT int32_t QZT_CALL QZT_OpenDevice(int32_t deviceIndex);

// Releases the handle. The result is not looked at.
QZT_EXPORT int32_t QZT_CALL QZT_CloseDevice(int32_t handle);

// Writes the device's descriptor text into text, at most length bytes (the program passes 64).
// The 10th character codes the channel count: '2', '4', '8' or '6' (for 16).
QZT_EXPORT int32_t QZT_CALL QZT_GetDeviceDescriptor(char* text, int32_t length, int32_t handle);

// Sets the sample rate per channel (32000) for the next acquisition; mode is always 0.
QZT_EXPORT int32_t QZT_CALL QZT_Configure(int32_t sampleRate, int32_t mode, int32_t handle);

// Sets how long QZT_DataIn may wait for its samples, in milliseconds (the program passes 5000).
QZT_EXPORT int32_t QZT_CALL QZT_TimeOut(int32_t milliseconds, int32_t handle);

// Starts an acquisition.
QZT_EXPORT int32_t QZT_CALL QZT_Start(int32_t handle);

// Fills samples[0 .. count - 1] with count entries interleaved by channel: entry k * channels + c is
// sample k of channel c, a 24-bit signed value in a 32-bit entry (2^23 is full scale). The caller's
// buffer holds at least count entries; nothing past them may be written.
QZT_EXPORT int32_t QZT_CALL QZT_DataIn(int32_t* samples, int32_t count, int32_t handle);

// Stops the acquisition.
QZT_EXPORT int32_t QZT_CALL QZT_Stop(int32_t handle);

// Writes the device's information text into text, at most length bytes (the program passes 2048).
QZT_EXPORT int32_t QZT_CALL QZT_GetDeviceInformation(char* text, int32_t length, int32_t handle);

// Hands the device a user-information text of length bytes (the program passes 500). The device may
// overwrite the buffer; the program shows it as the call left it.
QZT_EXPORT int32_t QZT_CALL QZT_SetUserInformation(char* text, int32_t length, int32_t handle);

// Declared for completeness; the program never calls these two.
QZT_EXPORT int32_t QZT_CALL QZT_GetDeviceID(int32_t handle);
QZT_EXPORT int32_t QZT_CALL QZT_ResetDevice(int32_t handle);

} // extern "C"

namespace xscale::driver {

// The library's file name on this platform; the base name is the same everywhere.
#if defined(_WIN32)
inline constexpr const char* kDriverFileName = "QZT Driver _STD.dll";
#else
inline constexpr const char* kDriverFileName = "QZT Driver _STD.so";
#endif

} // namespace xscale::driver
