#include "driver/DriverLibrary.h"

namespace xscale::driver {

DriverBindingError::DriverBindingError(std::string fileName, std::string function, std::string detail)
    : std::runtime_error(function.empty() ? "cannot load " + fileName + ": " + detail
                                          : fileName + " has no function " + function),
      fileName_(std::move(fileName)), function_(std::move(function)), detail_(std::move(detail)) {}

DriverLibrary::DriverLibrary(std::filesystem::path programDirectory)
    : programDirectory_(std::move(programDirectory)) {}

template <typename Function> Function DriverLibrary::bound(Function& slot, const char* name) {
    if (!slot) {
        if (!library_) {
            std::string failure;
            library_ = SharedLibrary::load(programDirectory_, kDriverFileName, failure);
            if (!library_) {
                throw DriverBindingError(kDriverFileName, {}, failure);
            }
        }
        void* address = library_->symbol(name);
        if (!address) {
            throw DriverBindingError(kDriverFileName, name, {});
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
