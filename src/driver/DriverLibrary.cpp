#include "driver/DriverLibrary.h"

#include <type_traits>

namespace xscale::driver {

namespace {

// The maker's 32-bit library is __stdcall. Called in the C convention it would leave the stack off by
// its arguments' bytes after every call, and the other way round crash at once; so the pointers the
// binding calls through are held here to the convention spelt out, not to QztDriver.h's QZT_CALL.
#if defined(_WIN32) && !defined(_WIN64)
#define XSCALE_DRIVER_CONVENTION __stdcall
#else
#define XSCALE_DRIVER_CONVENTION
#endif
using Call = int32_t(XSCALE_DRIVER_CONVENTION*)(int32_t);
using TwoIntegerCall = int32_t(XSCALE_DRIVER_CONVENTION*)(int32_t, int32_t);
using ThreeIntegerCall = int32_t(XSCALE_DRIVER_CONVENTION*)(int32_t, int32_t, int32_t);
using TextCall = int32_t(XSCALE_DRIVER_CONVENTION*)(char*, int32_t, int32_t);
using SampleCall = int32_t(XSCALE_DRIVER_CONVENTION*)(int32_t*, int32_t, int32_t);
#undef XSCALE_DRIVER_CONVENTION

static_assert(std::is_same_v<decltype(&QZT_OpenDevice), Call>);
static_assert(std::is_same_v<decltype(&QZT_CloseDevice), Call>);
static_assert(std::is_same_v<decltype(&QZT_GetDeviceDescriptor), TextCall>);
static_assert(std::is_same_v<decltype(&QZT_Configure), ThreeIntegerCall>);
static_assert(std::is_same_v<decltype(&QZT_TimeOut), TwoIntegerCall>);
static_assert(std::is_same_v<decltype(&QZT_Start), Call>);
static_assert(std::is_same_v<decltype(&QZT_DataIn), SampleCall>);
static_assert(std::is_same_v<decltype(&QZT_Stop), Call>);
static_assert(std::is_same_v<decltype(&QZT_GetDeviceInformation), TextCall>);
static_assert(std::is_same_v<decltype(&QZT_SetUserInformation), TextCall>);
static_assert(std::is_same_v<decltype(&QZT_GetDeviceID), Call>);
static_assert(std::is_same_v<decltype(&QZT_ResetDevice), Call>);

std::string loadFailureText(const std::string& fileName, const LoadFailure& failure) {
    if (failure.libraryBits != 0) {
        return "cannot load " + fileName + ": it is a " + std::to_string(failure.libraryBits) +
               "-bit library, and this program is " + std::to_string(kProgramBits) + "-bit";
    }
    return "cannot load " + fileName + ": " + failure.text +
           (failure.code != 0 ? " (error " + std::to_string(failure.code) + ")" : "");
}

} // namespace

DriverBindingError::DriverBindingError(std::string fileName, LoadFailure failure)
    : std::runtime_error(loadFailureText(fileName, failure)), fileName_(std::move(fileName)),
      failure_(std::move(failure)) {}

DriverBindingError::DriverBindingError(std::string fileName, std::string function)
    : std::runtime_error(fileName + " has no function " + function), fileName_(std::move(fileName)),
      function_(std::move(function)) {}

DriverLibrary::DriverLibrary(std::filesystem::path programDirectory)
    : programDirectory_(std::move(programDirectory)) {}

template <typename Function> Function DriverLibrary::bound(Function& slot, const char* name) {
    if (!slot) {
        if (!library_) {
            LoadFailure failure;
            library_ = SharedLibrary::load(programDirectory_, kDriverFileName, failure);
            if (!library_) {
                throw DriverBindingError(kDriverFileName, std::move(failure));
            }
        }
        void* address = library_->symbol(name);
        if (!address) {
            throw DriverBindingError(kDriverFileName, name);
        }
        slot = reinterpret_cast<Function>(address);
    }
    return slot;
}

int32_t DriverLibrary::openDevice(int32_t deviceIndex) {
    return bound(openDevice_, "QZT_OpenDevice")(deviceIndex);
}
int32_t DriverLibrary::closeDevice(int32_t handle) {
    return bound(closeDevice_, "QZT_CloseDevice")(handle);
}
int32_t DriverLibrary::getDeviceDescriptor(char* text, int32_t length, int32_t handle) {
    return bound(getDeviceDescriptor_, "QZT_GetDeviceDescriptor")(text, length, handle);
}
int32_t DriverLibrary::configure(int32_t sampleRate, int32_t mode, int32_t handle) {
    return bound(configure_, "QZT_Configure")(sampleRate, mode, handle);
}
int32_t DriverLibrary::timeOut(int32_t milliseconds, int32_t handle) {
    return bound(timeOut_, "QZT_TimeOut")(milliseconds, handle);
}
int32_t DriverLibrary::start(int32_t handle) {
    return bound(start_, "QZT_Start")(handle);
}
int32_t DriverLibrary::dataIn(int32_t* samples, int32_t count, int32_t handle) {
    return bound(dataIn_, "QZT_DataIn")(samples, count, handle);
}
int32_t DriverLibrary::stop(int32_t handle) {
    return bound(stop_, "QZT_Stop")(handle);
}
int32_t DriverLibrary::getDeviceInformation(char* text, int32_t length, int32_t handle) {
    return bound(getDeviceInformation_, "QZT_GetDeviceInformation")(text, length, handle);
}
int32_t DriverLibrary::setUserInformation(char* text, int32_t length, int32_t handle) {
    return bound(setUserInformation_, "QZT_SetUserInformation")(text, length, handle);
}
int32_t DriverLibrary::getDeviceId(int32_t handle) {
    return bound(getDeviceId_, "QZT_GetDeviceID")(handle);
}
int32_t DriverLibrary::resetDevice(int32_t handle) {
    return bound(resetDevice_, "QZT_ResetDevice")(handle);
}

} // namespace xscale::driver
