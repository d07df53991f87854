#pragma once
// The maker's driver library, bound by name on first use: the library is loaded at the first call of
// any of its functions, and each function is looked up at its own first call. A library or function
// that cannot be found throws DriverBindingError, which the window turns into a message and an exit.

#include "driver/DriverApi.h"
#include "driver/QztDriver.h"
#include "driver/SharedLibrary.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace xscale::driver {

class DriverBindingError : public std::runtime_error {
public:
    // The library could not be loaded.
    DriverBindingError(std::string fileName, LoadFailure failure);
    // The library has no function of that name.
    DriverBindingError(std::string fileName, std::string function);

    const std::string& fileName() const { return fileName_; }
    // Empty when the library itself could not be loaded.
    const std::string& function() const { return function_; }
    // Why the library could not be loaded.
    const LoadFailure& failure() const { return failure_; }

private:
    std::string fileName_;
    std::string function_;
    LoadFailure failure_;
};

class DriverLibrary final : public DriverApi {
public:
    // Looks for the library beside the program (programDirectory), then in the system's locations.
    explicit DriverLibrary(std::filesystem::path programDirectory);

    int32_t openDevice(int32_t deviceIndex) override;
    int32_t closeDevice(int32_t handle) override;
    int32_t getDeviceDescriptor(char* text, int32_t length, int32_t handle) override;
    int32_t configure(int32_t sampleRate, int32_t mode, int32_t handle) override;
    int32_t timeOut(int32_t milliseconds, int32_t handle) override;
    int32_t start(int32_t handle) override;
    int32_t dataIn(int32_t* samples, int32_t count, int32_t handle) override;
    int32_t stop(int32_t handle) override;
    int32_t getDeviceInformation(char* text, int32_t length, int32_t handle) override;
    int32_t setUserInformation(char* text, int32_t length, int32_t handle) override;
    int32_t getDeviceId(int32_t handle) override;
    int32_t resetDevice(int32_t handle) override;

private:
    template <typename Function> Function bound(Function& slot, const char* name);

    std::filesystem::path programDirectory_;
    std::unique_ptr<SharedLibrary> library_;

    decltype(&QZT_OpenDevice) openDevice_ = nullptr;
    decltype(&QZT_CloseDevice) closeDevice_ = nullptr;
    decltype(&QZT_GetDeviceDescriptor) getDeviceDescriptor_ = nullptr;
    decltype(&QZT_Configure) configure_ = nullptr;
    decltype(&QZT_TimeOut) timeOut_ = nullptr;
    decltype(&QZT_Start) start_ = nullptr;
    decltype(&QZT_DataIn) dataIn_ = nullptr;
    decltype(&QZT_Stop) stop_ = nullptr;
    decltype(&QZT_GetDeviceInformation) getDeviceInformation_ = nullptr;
    decltype(&QZT_SetUserInformation) setUserInformation_ = nullptr;
    decltype(&QZT_GetDeviceID) getDeviceId_ = nullptr;
    decltype(&QZT_ResetDevice) resetDevice_ = nullptr;
};

} // namespace xscale::driver
