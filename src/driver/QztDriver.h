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

// The functions, each once, with what the program relies on from it. X(result, name, method, parameters,
// arguments): the result's type, the library's name for it, the DriverApi method that calls it, its
// parameters, and their names in order as a call passes them on. QZT_DRIVER_FUNCTIONS is the functions
// the program calls, then those it never calls, which a library may lack. Everything that declares,
// binds, exports, forwards or fakes the functions is made from it; the tests of what the program does
// when a function is missing are made from the two sub-lists. sim/DriverExports.cmake reads their text
// for the exports (each parameter a pointer or a 32-bit integer, 4 bytes on a 32-bit stack) and for the
// test libraries.
// clang-format off
#define QZT_DRIVER_CALLED_FUNCTIONS(X)                                                                       \
    /* Opens the device with the given index (the program always passes 0).                                  \
       Returns a handle for the calls below, or -1 when no device answers. */                                \
    X(int32_t, QZT_OpenDevice, openDevice, (int32_t deviceIndex), (deviceIndex))                             \
    /* Releases the handle. The result is not looked at. */                                                  \
    X(int32_t, QZT_CloseDevice, closeDevice, (int32_t handle), (handle))                                     \
    /* Writes the device's descriptor text into text, at most length bytes (the program passes 64).          \
       The 10th character codes the channel count: '2', '4', '8' or '6' (for 16). */                         \
    X(int32_t, QZT_GetDeviceDescriptor, getDeviceDescriptor, (char* text, int32_t length, int32_t handle),   \
      (text, length, handle))                                                                                \
    /* Sets the sample rate per channel (32000) for the next acquisition; mode is always 0. */               \
    X(int32_t, QZT_Configure, configure, (int32_t sampleRate, int32_t mode, int32_t handle),                 \
      (sampleRate, mode, handle))                                                                            \
    /* Sets how long QZT_DataIn may wait for its samples, in milliseconds (the program passes 5000). */      \
    X(int32_t, QZT_TimeOut, timeOut, (int32_t milliseconds, int32_t handle), (milliseconds, handle))         \
    /* Starts an acquisition. */                                                                             \
    X(int32_t, QZT_Start, start, (int32_t handle), (handle))                                                 \
    /* Fills samples[0 .. count - 1] with count entries interleaved by channel: entry k * channels + c is    \
       sample k of channel c, a 24-bit signed value in a 32-bit entry (2^23 is full scale). The caller's     \
       buffer holds at least count entries; nothing past them may be written. */                             \
    X(int32_t, QZT_DataIn, dataIn, (int32_t* samples, int32_t count, int32_t handle),                        \
      (samples, count, handle))                                                                              \
    /* Stops the acquisition. */                                                                             \
    X(int32_t, QZT_Stop, stop, (int32_t handle), (handle))                                                   \
    /* Writes the device's information text into text, at most length bytes (the program passes 2048). */    \
    X(int32_t, QZT_GetDeviceInformation, getDeviceInformation, (char* text, int32_t length, int32_t handle), \
      (text, length, handle))                                                                                \
    /* Hands the device a user-information text of length bytes (the program passes 500). The device may     \
       overwrite the buffer; the program shows it as the call left it. */                                    \
    X(int32_t, QZT_SetUserInformation, setUserInformation, (char* text, int32_t length, int32_t handle),     \
      (text, length, handle))
// Declared for completeness; the program never calls these, and runs with a library that lacks them.
#define QZT_DRIVER_UNCALLED_FUNCTIONS(X)                                                                     \
    X(int32_t, QZT_GetDeviceID, getDeviceId, (int32_t handle), (handle))                                     \
    X(int32_t, QZT_ResetDevice, resetDevice, (int32_t handle), (handle))
#define QZT_DRIVER_FUNCTIONS(X) QZT_DRIVER_CALLED_FUNCTIONS(X) QZT_DRIVER_UNCALLED_FUNCTIONS(X)
// clang-format on
//
// Where the list is expanded and what each expansion makes of every function (each expander's comment
// writes it out for QZT_DataIn, so that searching for a function's name finds its generated code):
//   driver/QztDriver.h          QZT_DECLARE: the library's declaration, below
//   driver/DriverApi.h          XSCALE_DRIVER_METHOD: the interface's pure virtual method
//   driver/DriverLibrary.h      XSCALE_DRIVER_METHOD: the binding's method; XSCALE_DRIVER_SLOT: the
//                               library function's address, once looked up
//   driver/DriverLibrary.cpp    XSCALE_CHECK_CONVENTION, XSCALE_CHECK_ARGUMENTS: compile-time checks of
//                               each row; XSCALE_DRIVER_CALL: the method that calls the library
//   driver/TimedDriver.h        XSCALE_FUNCTION_ID, XSCALE_FUNCTION_NAME: each function's id and name,
//                               which the report's look-up takes; XSCALE_TIMED: the method that times
//                               the ticks' call on the steady clock
//   sim/Exports.cpp             QZT_SIM_EXPORT: the simulated device's exported function
//   sim/DriverExports.cmake     reads this file's text: the exported names and their 32-bit symbols,
//                               and the names in each sub-list
//   tests/support/CMakeLists.txt  from those names, a test library lacking the uncalled functions and
//                                 one lacking each called function
//   tests/sim/SimLibrary.h      XSCALE_SIM_FUNCTION: the sim tests' pointer to the function;
//                               XSCALE_SIM_CALL: the method of the simulated device as a DriverApi
//   tests/sim/SimLibrary.cpp    XSCALE_BIND: its look-up in the built simulated device
//   tests/support/QuietDriver.h       XSCALE_ANSWER_ZERO: a fake's method that answers 0
//   tests/support/ForwardingDriver.h  XSCALE_FORWARD: a fake's method that passes the call on
//   tests/support/RecordingDriver.h   XSCALE_RECORD: a fake's method that records the call's text
//   tests/support/LoggingDriverLibrary.cpp  XSCALE_LOGGED: a test library's function that logs the call
//   tests/support/DriverCalls.h       XSCALE_CALL_ONCE: a call with arguments made for its parameters
//   tests/ui/FaultTableTest.cpp       XSCALE_CALLED_NAME, of the called sub-list: a row of the test of a
//                                     library lacking the function, which fails, naming it, until
//                                     missingFunctions() says what the program does then
// The program calls each function through DriverApi in acquisition/, each call marked with the library's
// name. The parameters and arguments columns are taken apart by driver/DriverListText.h, and in CMake by
// sim/DriverExports.cmake. The binding with every expansion written out, as the compiler reads it:
//   cmake --build --preset release --target driver_binding_expanded
// writes build/release/expanded/DriverLibrary.cpp.

extern "C" {

// QZT_DataIn: QZT_EXPORT int32_t QZT_CALL QZT_DataIn(int32_t* samples, int32_t count, int32_t handle);
#define QZT_DECLARE(result, name, method, parameters, arguments) QZT_EXPORT result QZT_CALL name parameters;
QZT_DRIVER_FUNCTIONS(QZT_DECLARE)
#undef QZT_DECLARE

} // extern "C"

namespace xscale::driver {

// The library's file name on this platform; the base name is the same everywhere.
#if defined(_WIN32)
inline constexpr const char* kDriverFileName = "QZT Driver _STD.dll";
#else
inline constexpr const char* kDriverFileName = "QZT Driver _STD.so";
#endif

} // namespace xscale::driver
