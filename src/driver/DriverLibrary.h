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

    // QZT_DataIn: int32_t dataIn(int32_t* samples, int32_t count, int32_t handle) override;
#define XSCALE_DRIVER_METHOD(result, name, method, parameters, arguments) result method parameters override;
    QZT_DRIVER_FUNCTIONS(XSCALE_DRIVER_METHOD)
#undef XSCALE_DRIVER_METHOD

private:
    template <typename Function> Function bound(Function& slot, const char* name);

    std::filesystem::path programDirectory_;
    std::unique_ptr<SharedLibrary> library_;

    // Each function's address, once it has been looked up.
    // QZT_DataIn: decltype(&QZT_DataIn) dataIn_ = nullptr;
#define XSCALE_DRIVER_SLOT(result, name, method, parameters, arguments) decltype(&name) method##_ = nullptr;
    QZT_DRIVER_FUNCTIONS(XSCALE_DRIVER_SLOT)
#undef XSCALE_DRIVER_SLOT
};

} // namespace xscale::driver
